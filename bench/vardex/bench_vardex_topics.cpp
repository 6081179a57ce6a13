// Emptying a large Topics collection of libvardex.so, reached as a COM client: deleting each of
// 100 000 topics one by one, from the front, from the end and in a random order, against the
// floor of building the same collection (adding the 100 000 topics). Each repetition checks
// that it added or deleted every topic.

#include "bench/vardex/RegisteredVardex.h"
#include "platform/com/Atl.h"
#include "vardex/diagnostics/VeltrixDiagnosticsLib.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTopics = 100000;

// Topic paths share a long start, as a server's do.
const std::vector<CComBSTR>& Names()
{
    static const std::vector<CComBSTR> names = [] {
        RegisterVardex();
        std::vector<CComBSTR> all;
        for (int i = 0; i < kTopics; ++i)
            all.emplace_back(
                ("Report server/Diagnostics/Connections/Listener/" + std::to_string(i)).c_str());
        return all;
    }();
    return names;
}

LONG Count(ISTopics* topics)
{
    LONG count = -1;
    topics->get_Count(&count);
    return count;
}

CComPtr<ISTopics> Built()
{
    CComPtr<ISTopics> topics;
    CoCreateInstance(CLSID_Topics, nullptr, CLSCTX_INPROC_SERVER, ISTopics::iid,
                     reinterpret_cast<void**>(&topics));
    for (const CComBSTR& name : Names())
        topics->Add(name, 1);
    return topics;
}

void Build(benchmark::State& state)
{
    Names();
    for (auto _ : state) {
        CComPtr<ISTopics> topics = Built();
        state.PauseTiming();
        if (Count(topics) != kTopics)
            state.SkipWithError("a topic was not added");
        topics.Release();
        state.ResumeTiming();
    }
}

// order: the positions of the names, in the order of their deletion.
void Empty(benchmark::State& state, const std::vector<int>& order)
{
    const std::vector<CComBSTR>& names = Names();
    for (auto _ : state) {
        state.PauseTiming();
        CComPtr<ISTopics> topics = Built();
        state.ResumeTiming();
        for (int i : order)
            topics->Delete(names[std::size_t(i)]);
        state.PauseTiming();
        if (Count(topics) != 0)
            state.SkipWithError("a topic was not deleted");
        topics.Release();
        state.ResumeTiming();
    }
}

std::vector<int> Ascending()
{
    std::vector<int> order(kTopics);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

void DeleteFront(benchmark::State& state)
{
    Empty(state, Ascending());
}

void DeleteEnd(benchmark::State& state)
{
    std::vector<int> order = Ascending();
    std::reverse(order.begin(), order.end());
    Empty(state, order);
}

void DeleteRandom(benchmark::State& state)
{
    std::vector<int> order = Ascending();
    std::shuffle(order.begin(), order.end(), std::mt19937(44));
    Empty(state, order);
}

BENCHMARK(Build)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeleteFront)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeleteEnd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeleteRandom)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
