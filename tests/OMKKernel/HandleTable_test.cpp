// Handles: allocation under a parent, resolution, and release of whole trees.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/OMKKernel.h"
#include "TestSupport.h"

namespace {

// Names of destroyed Recorders in the order their destructors ran, shared by every test here. It
// is a function-local static and so outlives each test, which is why the fixture clears it in
// SetUp.
std::vector<std::string>& destroyed()
{
    static std::vector<std::string> names;
    return names;
}

// Records its name when destroyed.
class Recorder : public CObject {
public:
    // The base part of the object still exists while this body runs, so name() can be read here.
    // The text is copied into the list and stays valid after the object is freed.
    ~Recorder() override { destroyed().push_back(name()); }
};

// Fails in its constructor, so allocate has to back out after it has begun to build the object.
class Throwing : public CObject {
public:
    Throwing() { throw std::runtime_error("cannot build"); }
};

class HandleTable : public ::testing::Test {
protected:
    void SetUp() override { destroyed().clear(); }

    // The class that gets built follows from the type of the pointer passed to allocate, here
    // Recorder. The caller owns the handle only when it has no parent; otherwise closing the
    // parent releases it too.
    static OMKHandle make(const char* name, OMKHandle parent = nullptr, Recorder** out = nullptr)
    {
        Recorder* object = nullptr;
        HandleWrapper* handle = HandleWrapper::allocate(HandleWrapper::Object, name, parent, object);
        EXPECT_NE(handle, nullptr);
        EXPECT_NE(object, nullptr);
        if (out != nullptr)
            *out = object;
        return handle;
    }
};

const OMKHandle kMinusOne = reinterpret_cast<OMKHandle>(intptr_t(-1));

}  // namespace

TEST_F(HandleTable, ClosingParentReleasesGrandchildrenFirst)
{
    const OMKHandle parent = make("parent");
    const OMKHandle first = make("first", parent);
    make("grandchild", first);
    make("second", parent);
    EXPECT_EQ(omkCloseHandle(parent), 0);
    // Depth first, children in the order they were made, each parent after its children: "first"
    // must wait for "grandchild", then comes "second", and "parent" goes last.
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"grandchild", "first", "second", "parent"}));
}

TEST_F(HandleTable, RecordLayoutAndLinks)
{
    Recorder* parentObject = nullptr;
    const OMKHandle parent = make("model", nullptr, &parentObject);
    CTimer* timer = nullptr;
    HandleWrapper* child = HandleWrapper::allocate(HandleWrapper::Timer, "tick", parent, timer);
    ASSERT_NE(child, nullptr);

    int32_t tag = 0;
    // Copied out bytewise because the tag is checked as the first four bytes of the record,
    // whatever the member there is called. The comparison is unsigned since 0x87654321 does not
    // fit a positive int32_t.
    std::memcpy(&tag, child, sizeof(tag));
    EXPECT_EQ(static_cast<uint32_t>(tag), 0x87654321u);
    EXPECT_EQ(child->type, HandleWrapper::Timer);
    EXPECT_EQ(child->pointer, timer);
    // The object lives right behind its record.
    EXPECT_EQ(reinterpret_cast<char*>(timer), reinterpret_cast<char*>(child) + sizeof(HandleWrapper));
    EXPECT_EQ(timer->selfHandle(), child);
    EXPECT_EQ(timer->parent(), parentObject);
    // The link runs both ways: the child knows its parent object, and the parent lists the child's
    // handle, which is what closing the parent follows.
    EXPECT_EQ(parentObject->m_childs, std::vector<OMKHandle>{child});

    EXPECT_STREQ(omkGetName(parent), "model");
    EXPECT_STREQ(omkGetName(child), "tick");
    EXPECT_EQ(omkGetParent(child), parent);
    EXPECT_EQ(omkGetParent(parent), nullptr);
    EXPECT_EQ(handle_object(child), timer);
    EXPECT_EQ(handle_cast<CTimer>(child), timer);
    // The object's class decides, not the handle's type.
    EXPECT_EQ(handle_cast<CTimer>(parent), nullptr);
    EXPECT_EQ(handle_cast<Recorder>(child), nullptr);
    EXPECT_EQ(omkCloseHandle(parent), 0);
}

TEST_F(HandleTable, NullNameGivesEmptyText)
{
    const OMKHandle h = make(nullptr);
    // An empty string, not null: omkGetName returns null only for a value that is no handle, so
    // callers can tell the two apart.
    EXPECT_STREQ(omkGetName(h), "");
    EXPECT_EQ(omkCloseHandle(h), 0);
}

// Values that are no handle: refused alike by every function, and left alone.
TEST_F(HandleTable, ValuesThatAreNoHandle)
{
    // Readable memory that holds zeros where a record would have its tag.
    void* zeroed = std::calloc(1, 64);
    int64_t onStack[4] = {0, 0, 0, 0};
    struct Case {
        const char* what;
        OMKHandle value;
    };
    const Case cases[] = {
        {"null", nullptr},
        {"OMK_INVALID_HANDLE", OMK_INVALID_HANDLE},
        {"minus one", kMinusOne},
        {"zeroed heap block", zeroed},
        {"stack variable", onStack},
    };
    EXPECT_EQ(omkGetLastError(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(omkCloseHandle(c.value), OMK_RETCODE_BAD_PARAMETER);
        EXPECT_EQ(omkGetName(c.value), nullptr);
        EXPECT_EQ(omkGetParent(c.value), nullptr);
        EXPECT_EQ(handle_object(c.value), nullptr);
        EXPECT_EQ(handle_cast<CTimer>(c.value), nullptr);
        // The refusal shows in the return value alone; the last error stays at the 0 checked
        // before the loop.
        EXPECT_EQ(omkGetLastError(), 0);
    }
    EXPECT_TRUE(destroyed().empty());
    // Untouched and still ours: AddressSanitizer reports a double free otherwise.
    const std::vector<char> zeros(64, 0);
    EXPECT_EQ(std::memcmp(zeroed, zeros.data(), 64), 0);
    std::free(zeroed);
}

TEST_F(HandleTable, ParentThatDoesNotResolveLeavesObjectWithoutParent)
{
    void* zeroed = std::calloc(1, 64);
    // An unusable parent does not make allocate fail: the object is built as a root, with no
    // parent handle stored, and must be closed by itself.
    for (OMKHandle parent : {static_cast<OMKHandle>(nullptr), kMinusOne, static_cast<OMKHandle>(zeroed)}) {
        Recorder* object = nullptr;
        const OMKHandle h = make("orphan", parent, &object);
        EXPECT_EQ(omkGetParent(h), nullptr);
        EXPECT_EQ(object->m_parentHandle, nullptr);
        EXPECT_EQ(object->parent(), nullptr);
        EXPECT_EQ(omkCloseHandle(h), 0);
    }
    std::free(zeroed);
    EXPECT_EQ(destroyed().size(), 3u);
}

TEST_F(HandleTable, ChildClosedAloneIsReleasedOnce)
{
    Recorder* parentObject = nullptr;
    const OMKHandle parent = make("parent", nullptr, &parentObject);
    const OMKHandle first = make("first", parent);
    const OMKHandle grandchild = make("grandchild", first);
    const OMKHandle second = make("second", parent);

    EXPECT_EQ(omkCloseHandle(grandchild), 0);
    EXPECT_EQ(omkCloseHandle(first), 0);
    // Closing a child also unlinks it from its parent. Otherwise the parent's close would meet
    // "first" a second time, and the list below would not hold each name just once.
    EXPECT_EQ(parentObject->m_childs, std::vector<OMKHandle>{second});
    EXPECT_EQ(omkCloseHandle(parent), 0);
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"grandchild", "first", "second", "parent"}));
}

TEST_F(HandleTable, ConstructorExceptionPassesAndFreesTheBlock)
{
    const OMKHandle parent = make("parent");
    // A non-null start value, never dereferenced, so that null afterwards proves allocate itself
    // reset the pointer before the exception passed through.
    Throwing* object = reinterpret_cast<Throwing*>(1);
    EXPECT_THROW(HandleWrapper::allocate(HandleWrapper::Object, "bad", parent, object), std::runtime_error);
    EXPECT_EQ(object, nullptr);
    // The failed child must not stay linked, or closing the parent would follow a handle to a
    // freed block.
    EXPECT_TRUE(static_cast<Recorder*>(handle_object(parent))->m_childs.empty());
    EXPECT_EQ(omkCloseHandle(parent), 0);
}

// A handle once closed is no handle: the table no longer holds it, and its
// (freed) memory is never read.
TEST_F(HandleTable, AClosedHandleIsNoHandle)
{
    const OMKHandle h = make("gone");
    const OMKHandle child = make("child", h);
    ASSERT_EQ(omkCloseHandle(h), 0);
    // Closing the parent took the child along, so both values are dead. No handle is made in
    // between, as a new record could land on a freed address and make an old value resolve again.
    for (OMKHandle value : {h, child}) {
        EXPECT_EQ(handle_object(value), nullptr);
        EXPECT_EQ(omkGetName(value), nullptr);
        EXPECT_EQ(omkCloseHandle(value), OMK_RETCODE_BAD_PARAMETER);
    }
    // The count is not tied to this fixture, so a handle left open by an earlier test in the same
    // process would show up here as well.
    EXPECT_EQ(HandleWrapper::liveCount(), 0u);
}

namespace {

// A parent whose children go only with it, as a model's inputs and outputs.
class Keeper : public Recorder {
public:
    // Asked when a child is closed by itself; closing the parent still releases the child, as the
    // end of the test below shows.
    bool childMayClose() const override { return false; }
};

}  // namespace

TEST_F(HandleTable, AChildItsParentKeepsIsNotClosedAlone)
{
    Keeper* keeper = nullptr;
    const OMKHandle parent = HandleWrapper::allocate(HandleWrapper::Object, "keeper", nullptr, keeper);
    const OMKHandle child = make("kept", parent);
    EXPECT_EQ(omkCloseHandle(child), OMK_RETCODE_ILLEGAL_OPERATION);
    EXPECT_NE(handle_object(child), nullptr);
    EXPECT_TRUE(destroyed().empty());
    EXPECT_EQ(omkCloseHandle(parent), 0);
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"kept", "keeper"}));
}

// A close takes the handle out at once, and frees it only once the calls
// under way on it (and on its children) have returned.
TEST_F(HandleTable, ACloseWaitsForTheCallsUnderWay)
{
    const OMKHandle parent = make("parent");
    const OMKHandle child = make("child", parent);
    std::mutex mutex;
    std::condition_variable cv;
    bool held = false, release = false;
    std::vector<std::string> order;
    std::thread call([&] {
        // Holds the child, not the parent being closed, so the close must wait for calls anywhere
        // in the tree. Declared before the lock, it is let go last, after the order entry is
        // written.
        const HandleRef ref(child);
        std::unique_lock<std::mutex> lock(mutex);
        held = ref.as<CObject>() != nullptr;
        cv.notify_all();
        // Waiting gives up the mutex, which lets the main thread see held. The time limit keeps a
        // broken run from hanging forever.
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
        order.push_back("call returns");
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return held; }));
    }
    // On a thread of its own because the close blocks until the reference is gone, and this thread
    // is the one that sets release.
    std::thread close([&] { EXPECT_EQ(omkCloseHandle(parent), 0); });
    // Taken out of the table, not freed while the call holds its child.
    ASSERT_TRUE(omktest::waitUntil([&] { return handle_object(parent) == nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(handle_object(child), nullptr);
    EXPECT_TRUE(destroyed().empty());
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        cv.notify_all();
    }
    call.join();
    close.join();
    order.insert(order.end(), destroyed().begin(), destroyed().end());
    EXPECT_EQ(order, (std::vector<std::string>{"call returns", "child", "parent"}));
}
