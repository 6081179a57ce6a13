// Deleting from a large Topics collection of libvardex.so, reached as a COM client: registered
// with the registration command, created through the registry store.

#include "platform/com/Atl.h"
#include "tests/vardex/diagnostics/VardexRegistration.h"
#include "vardex/diagnostics/VeltrixDiagnosticsLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using TopicsDelete = VardexApartmentFixture;

// Topic paths share a long start, as a server's do: each comparison of two keys runs through it.
std::string Name(int i)
{
    return "Report server/Diagnostics/Connections/Listener/" + std::to_string(i);
}

std::string Text(ISTopic* topic)
{
    CComBSTR text;
    topic->get_Topic(&text);
    return com::utf8FromUtf16(com::bstrView(text));
}

// The topics left (kept[i] for Name(i)) are at the positions their order of addition gives them,
// by ordinal, through the shared cursor and by name; a sample of them is read each way.
void ExpectTopicsInOrder(ISTopics* topics, const std::vector<bool>& kept)
{
    std::vector<int> left;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i])
            left.push_back(int(i));
    LONG count = -1;
    ASSERT_EQ(topics->get_Count(&count), S_OK);
    ASSERT_EQ(std::size_t(count), left.size());
    const std::size_t step = std::max<std::size_t>(1, left.size() / 500);
    for (std::size_t position = 0; position < left.size(); position += step) {
        const int i = left[position];
        CComPtr<ISTopic> byOrdinal;
        ASSERT_EQ(topics->get_Item(CComVariant(LONG(position + 1)), &byOrdinal), S_OK);
        EXPECT_EQ(Text(byOrdinal), Name(i));
        CComPtr<ISTopic> byName;
        ASSERT_EQ(topics->get_Item(CComVariant(Name(i).c_str()), &byName), S_OK);
        EXPECT_EQ(byName.p, byOrdinal.p);
        SHORT verbosity = -1;
        byName->get_Verbosity(&verbosity);
        EXPECT_EQ(verbosity, i % 7);
    }
    topics->Reset();
    ASSERT_EQ(topics->Skip(LONG(left.size() / 2)), S_OK);
    ISTopic* next = nullptr;
    LONG fetched = 0;
    ASSERT_EQ(topics->Next(1, &next, &fetched), S_OK);
    EXPECT_EQ(Text(next), Name(left[left.size() / 2]));
    next->Release();
}

// 100 000 topics; the sanitizer builds, many times slower at every step, take 20 000, where a
// deletion that walks the collection still takes the emptying far past the bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kTopics = 20000;
#else
constexpr int kTopics = 100000;
#endif

// Emptying a collection one topic at a time costs a few times building it, whatever the order:
// no deletion walks the whole index or moves the later elements. The aim of the plain build is 5
// times (see the benchmark); the bound leaves room for the sanitizer builds and a loaded
// machine, and a quadratic deletion passes it within the first few thousand topics. Halfway,
// the names left still find their own topics and the positions still follow the order of
// addition.
TEST_F(TopicsDelete, EmptyingALargeCollectionCostsAFewTimesBuildingIt)
{
    constexpr int kBound = 20;
    using Clock = std::chrono::steady_clock;
    std::vector<int> ascending(kTopics);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::vector<int> descending(ascending.rbegin(), ascending.rend());
    std::vector<int> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    const std::pair<const char*, const std::vector<int>*> orders[] = {
        {"front", &ascending}, {"end", &descending}, {"random", &shuffled}};
    for (const auto& [orderName, order] : orders) {
        SCOPED_TRACE(orderName);
        CComPtr<ISTopics> topics;
        ASSERT_EQ(CoCreateInstance(CLSID_Topics, nullptr, CLSCTX_INPROC_SERVER, ISTopics::iid,
                                   reinterpret_cast<void**>(&topics)),
                  S_OK);
        const auto buildStart = Clock::now();
        for (int i = 0; i < kTopics; ++i)
            ASSERT_EQ(topics->Add(CComBSTR(Name(i).c_str()), SHORT(i % 7)), S_OK);
        const auto build = Clock::now() - buildStart;

        std::vector<bool> kept(kTopics, true);
        const auto deleteStart = Clock::now();
        for (int n = 0; n < kTopics; ++n) {
            const int i = (*order)[std::size_t(n)];
            ASSERT_EQ(topics->Delete(CComBSTR(Name(i).c_str())), S_OK) << i;
            kept[std::size_t(i)] = false;
            if (n % 1000 == 0 && Clock::now() - deleteStart > build * kBound) {
                ADD_FAILURE() << n << " deletions took longer than " << kBound
                              << " times building the collection";
                break;
            }
            if (n == kTopics / 2)
                ExpectTopicsInOrder(topics, kept);
        }
        const auto emptied = Clock::now() - deleteStart;
        EXPECT_LT(emptied, build * kBound)
            << std::chrono::duration_cast<std::chrono::milliseconds>(emptied).count()
            << " ms against "
            << std::chrono::duration_cast<std::chrono::milliseconds>(build).count() << " ms";
        LONG count = -1;
        ASSERT_EQ(topics->get_Count(&count), S_OK);
        EXPECT_EQ(count, 0);
        CComPtr<ISTopic> deleted;
        EXPECT_NE(topics->get_Item(CComVariant(Name(0).c_str()), &deleted), S_OK);
    }
}

} // namespace
