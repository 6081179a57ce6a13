/*
 * Tests exercise CRefCount objects through CRefCountPtr: copies, assignment, moves and adoption
 * sharing one count, the assertion reports raised when a stack object is adopted or an object is
 * destroyed with the wrong count, null dereference, and concurrent copying. Each test that checks
 * reports installs an AssertRecorder, so failed assertions are collected as reports rather than
 * stopping the test. The recorded expressions are compared with kAdoptAssert and kDestroyAssert.
 * Counted increments a caller's counter in its destructor, so each test can count deletions
 * exactly.
 */
#include "vardex/support/refcount.h"

#include "AssertRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// A counted object whose destructor increments an optional external counter, so a test can tell
// how many times an instance was deleted.
class Counted : public CRefCount
{
public:
    // A null counter means the deletion goes unrecorded; tests that only need an object use the
    // default.
    explicit Counted(int* deleted = nullptr) : m_deleted(deleted) {}
    ~Counted() override
    {
        if (m_deleted)
            ++*m_deleted;
    }
    // A known value read through a pointer to show that it still reaches a live object.
    int value = 7;

private:
    int* m_deleted;
};

// The expected assertion text when a stack object is adopted; recorded expressions must match it
// character for character.
const std::string kAdoptAssert = "!p || (p && !((CRefCount*)(p))->IsStackObject())";
// The expected text of the destructor's count check: a heap object must end at 0, a stack object
// at 1.
const std::string kDestroyAssert = "m_lRefCount == ((m_IsStackObject) ? 1 : 0)";

TEST(CRefCount, PointerCopiesShareOneObjectDeletedOnce)
{
    AssertRecorder asserts;
    int deleted = 0;
    {
        CRefCountPtr<Counted> first(new Counted(&deleted));
        // AddRef returns the new count; the adopting constructor took the construction count of 1
        // without adding to it, so one extra reference gives 2.
        EXPECT_EQ(first->AddRef(), 2);
        EXPECT_EQ(first->Release(), 1);
        // Copying adds a reference, so the next probe returns 3: first, second and the probe
        // itself.
        CRefCountPtr<Counted> second = first;
        EXPECT_EQ(first->AddRef(), 3);
        first->Release();
        CRefCountPtr<Counted> third;
        third = second;
        CRefCountPtr<Counted>& same = third;
        third = same; // self-assignment keeps the count
        // The count here is 3 (first, second, third), so the probe gives 4 only if the
        // self-assignment neither dropped nor added a reference.
        EXPECT_EQ(third->AddRef(), 4);
        third->Release();
        // Moving hands over the reference without touching the count and leaves third empty.
        CRefCountPtr<Counted> moved = std::move(third);
        EXPECT_EQ(third.get(), nullptr);
        EXPECT_EQ(moved->value, 7);
    }
    // Four pointers left scope, one of them emptied by the move, yet the object was deleted
    // exactly once.
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(asserts.Reports().empty());
}

// A raw pointer is never adopted or handed out without saying so: `base = derived;` would
// otherwise adopt a reference nobody gave and release the object once too often.
struct Derived : Counted
{
};
// Construction from a raw pointer must be explicit, so a Counted* never turns into a pointer
// implicitly.
static_assert(!std::is_convertible_v<Counted*, CRefCountPtr<Counted>>);
static_assert(!std::is_assignable_v<CRefCountPtr<Counted>&, Derived*>);
// Nor does a pointer turn back into a raw pointer; get() is the explicit way out.
static_assert(!std::is_convertible_v<CRefCountPtr<Counted>, Counted*>);

TEST(CRefCount, AdoptingRawPointersReleasesTheOldObject)
{
    AssertRecorder asserts;
    int deletedA = 0, deletedB = 0;
    CRefCountPtr<Counted> p(new Counted(&deletedA));
    // Adopt takes over the new object's construction reference and releases the old object, whose
    // count of 1 drops to 0.
    p.Adopt(new Counted(&deletedB));
    EXPECT_EQ(deletedA, 1);
    EXPECT_EQ(deletedB, 0);
    // Adopting the pointer already held must not release it.
    p.Adopt(p.get());
    EXPECT_EQ(deletedB, 0);
    EXPECT_EQ(p->value, 7);
    // Assigning nullptr releases the held reference, which deletes B.
    p = nullptr;
    EXPECT_EQ(deletedB, 1);
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST(CRefCount, StackObjectIsReportedWhenAdoptedAndKept)
{
    AssertRecorder asserts;
    Counted onStack;
    // A stack object is expected to keep a count of 1 at destruction instead of 0.
    onStack.SetStackObject(true);
    EXPECT_TRUE(onStack.IsStackObject());
    {
        // The pointer still stores the stack object, but adopting it records one kAdoptAssert
        // report whose file is recorded as refcount.
        CRefCountPtr<Counted> p(&onStack);
        EXPECT_EQ(p.get(), &onStack);
        ASSERT_EQ(asserts.Reports().size(), 1u);
        EXPECT_EQ(asserts.Reports()[0].expression, kAdoptAssert);
        EXPECT_EQ(asserts.Reports()[0].file, "refcount");
        p->AddRef(); // the pointer's Release at scope end brings it back to 1
    }
    asserts.Clear();
    // Destroyed at scope end with count 1: no report for a stack object.
}

TEST(CRefCount, DestroyingWithAWrongCountIsReportedAndStillDestroys)
{
    AssertRecorder asserts;
    int deleted = 0;
    // Each case sets the stack flag and extra references, then deletes the object directly. A heap
    // object must be at 0, so counts of 1 and 3 are reported; a stack object must be at 1, so 1
    // passes and 2 is reported.
    struct Case
    {
        bool stackObject;
        int extraRefs; // on top of the count of 1 after construction
        bool reported;
    };
    for (const Case& c :
         {Case{false, 0, true}, Case{false, 2, true}, Case{true, 0, false}, Case{true, 1, true}}) {
        asserts.Clear();
        auto* object = new Counted(&deleted);
        object->SetStackObject(c.stackObject);
        for (int i = 0; i < c.extraRefs; ++i)
            object->AddRef();
        delete object;
        EXPECT_EQ(asserts.Expressions(), c.reported ? std::vector<std::string>{kDestroyAssert}
                                                    : std::vector<std::string>{})
            << "stack " << c.stackObject << " extra " << c.extraRefs;
    }
    // All four objects were destroyed, the reported ones included: the check reports but does not
    // stop destruction.
    EXPECT_EQ(deleted, 4);

    // Released to 0: no report.
    asserts.Clear();
    (new Counted(&deleted))->Release();
    // Release to 0 deletes the object itself, and the destructor sees 0 for a heap object, so
    // nothing is reported.
    EXPECT_EQ(deleted, 5);
    EXPECT_TRUE(asserts.Reports().empty());
}

TEST(CRefCount, NullDereferenceIsReportedAndRefused)
{
    AssertRecorder asserts;
    CRefCountPtr<Counted> none;
    // Both operator-> and operator* on an empty pointer record m_p!=0 and then throw
    // std::logic_error instead of dereferencing null.
    EXPECT_THROW((void)none->value, std::logic_error);
    EXPECT_THROW((void)(*none).value, std::logic_error);
    EXPECT_EQ(asserts.Expressions(), (std::vector<std::string>{"m_p!=0", "m_p!=0"}));
}

TEST(CRefCount, CountsStayExactAcrossThreads)
{
    int deleted = 0;
    CRefCountPtr<Counted> shared(new Counted(&deleted));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([shared] {
            for (int i = 0; i < 10000; ++i) {
                // 8 threads × 10000 iterations each make and drop two references concurrently; one
                // lost increment or decrement would show as an early deletion or a wrong count
                // below.
                CRefCountPtr<Counted> copy = shared;
                CRefCountPtr<Counted> another(copy);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(deleted, 0);
    // After the joins only shared holds a reference, so one probe AddRef gives 2.
    EXPECT_EQ(shared->AddRef(), 2);
    shared->Release();
    shared = nullptr;
    EXPECT_EQ(deleted, 1);
}

} // namespace
