#include "HandleWrapper.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Function.h"

namespace {

// The live handles and the objects' child lists. Never destroyed: the
// library's threads may resolve a handle while the process ends.
struct Table {
    std::shared_mutex mutex;
    std::unordered_set<HandleWrapper*> live;
    // Taken out by a close that has not yet freed them.
    std::unordered_set<HandleWrapper*> leaving;
    // Woken when a leaving handle is gone.
    std::mutex waitMutex;
    std::condition_variable changed;
};

Table& table()
{
    static Table* t = new Table;
    return *t;
}

void detachFromParent(CObject* object)
{
    CObject* parent = object->m_parent;
    if (parent == nullptr)
        return;
    std::vector<OMKHandle>& siblings = parent->m_childs;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), object->m_handle), siblings.end());
}

// Until the handle is gone (another close is releasing it).
void awaitGone(HandleWrapper* wrapper)
{
    Table& t = table();
    std::unique_lock<std::mutex> lock(t.waitMutex);
    t.changed.wait(lock, [&] {
        std::shared_lock<std::shared_mutex> read(t.mutex);
        return t.live.count(wrapper) == 0 && t.leaving.count(wrapper) == 0;
    });
}

// Takes the handle and its descendants out of the table (children first in
// the list, in creation order); false when another close had taken it.
bool takeOut(HandleWrapper* wrapper, std::vector<HandleWrapper*>& order)
{
    if (table().live.erase(wrapper) == 0)
        return false;
    table().leaving.insert(wrapper);
    // No call enters from now on; those under way go on.
    wrapper->calls.close();
    CObject* object = wrapper->pointer;
    if (object != nullptr) {
        for (OMKHandle child : object->m_childs)
            takeOut(static_cast<HandleWrapper*>(child), order);
    }
    order.push_back(wrapper);
    return true;
}

// Frees a handle taken out, and its descendants, once no call is under way
// on any of them.
void releaseTaken(HandleWrapper* root, const std::vector<HandleWrapper*>& order)
{
    Table& t = table();
    // Until the calls under way on each have returned.
    for (HandleWrapper* w : order)
        w->calls.hold();
    CObject* object = root->pointer;
    if (object != nullptr) {
        {
            std::unique_lock<std::shared_mutex> write(t.mutex);
            // A child closed on its own must not stay in the list its
            // parent's close walks, or the parent would release it again.
            detachFromParent(object);
        }
        std::vector<OMKHandle> children;
        {
            std::unique_lock<std::shared_mutex> write(t.mutex);
            children.swap(object->m_childs);
        }
        for (OMKHandle child : children)
            releaseTaken(static_cast<HandleWrapper*>(child), {});
        object->~CObject();
    }
    {
        std::unique_lock<std::shared_mutex> write(t.mutex);
        t.leaving.erase(root);
    }
    root->code = 0;
    root->calls.release();
    root->~HandleWrapper();
    ::operator delete(root);
    std::lock_guard<std::mutex> lock(t.waitMutex);
    t.changed.notify_all();
}

// Takes the handle out and frees it; false when another close had it.
bool releaseNow(HandleWrapper* wrapper)
{
    std::vector<HandleWrapper*> order;
    {
        std::unique_lock<std::shared_mutex> write(table().mutex);
        if (!takeOut(wrapper, order))
            return false;
    }
    releaseTaken(wrapper, order);
    return true;
}

}  // namespace

CObject* handle_object(OMKHandle handle)
{
    if (handle == nullptr || handle == reinterpret_cast<OMKHandle>(intptr_t(-1)))
        return nullptr;
    Table& t = table();
    std::shared_lock<std::shared_mutex> read(t.mutex);
    HandleWrapper* wrapper = static_cast<HandleWrapper*>(handle);
    return t.live.count(wrapper) != 0 ? wrapper->pointer : nullptr;
}

HandleRef::HandleRef(OMKHandle handle) : m_wrapper(nullptr), m_object(nullptr)
{
    if (handle == nullptr || handle == reinterpret_cast<OMKHandle>(intptr_t(-1)))
        return;
    Table& t = table();
    std::shared_lock<std::shared_mutex> read(t.mutex);
    HandleWrapper* wrapper = static_cast<HandleWrapper*>(handle);
    if (t.live.count(wrapper) == 0 || !wrapper->calls.enter())
        return;
    m_wrapper = wrapper;
    m_object = wrapper->pointer;
}

HandleRef::~HandleRef()
{
    // A close that took the handle out waits for this; once left, nothing
    // of the wrapper is touched.
    if (m_wrapper != nullptr)
        m_wrapper->calls.leave();
}

bool HandleWrapper::enter(HandleWrapper* wrapper, CObject* parent, OMKHandle parentHandle)
{
    Table& t = table();
    std::unique_lock<std::shared_mutex> write(t.mutex);
    // A parent that a close took out meanwhile takes no new child (and is
    // not read: it may be gone).
    if (parent != nullptr && t.live.count(static_cast<HandleWrapper*>(parentHandle)) == 0)
        return false;
    try {
        t.live.insert(wrapper);
        if (parent != nullptr)
            parent->m_childs.push_back(wrapper);
    } catch (const std::bad_alloc&) {
        t.live.erase(wrapper);
        return false;
    }
    return true;
}

void HandleWrapper::discard(HandleWrapper* wrapper)
{
    wrapper->pointer->~CObject();
    wrapper->code = 0;
    wrapper->~HandleWrapper();
    ::operator delete(wrapper);
}

OMKReturnCode HandleWrapper::deallocate(OMKHandle handle)
{
    CObject* object = nullptr;
    {
        HandleRef ref(handle);
        object = ref.as<CObject>();
        if (object == nullptr) {
            // Being released by another close: done once that one is.
            if (handle != nullptr && handle != reinterpret_cast<OMKHandle>(intptr_t(-1))) {
                bool leaving = false;
                {
                    std::shared_lock<std::shared_mutex> read(table().mutex);
                    leaving = table().leaving.count(static_cast<HandleWrapper*>(handle)) != 0;
                }
                if (leaving) {
                    // Inside a callback no close waits: the one under way may
                    // be waiting for this callback.
                    if (!CCallbackScope::inside())
                        awaitGone(static_cast<HandleWrapper*>(handle));
                    return OMK_RETCODE_OK;
                }
            }
            return OMK_RETCODE_BAD_PARAMETER;
        }
        if (object->m_parent != nullptr && !object->m_parent->childMayClose())
            return OMK_RETCODE_ILLEGAL_OPERATION;
        // Called while this close holds the handle: the object cannot go meanwhile.
        switch (object->closing()) {
        case CObject::Close::Later: return OMK_RETCODE_OK;
        case CObject::Close::Elsewhere: break;
        case CObject::Close::Now: object = nullptr; break;
        }
    }
    HandleWrapper* wrapper = static_cast<HandleWrapper*>(handle);
    if (object != nullptr || !releaseNow(wrapper))
        awaitGone(wrapper);
    return OMK_RETCODE_OK;
}

void HandleWrapper::finishClose(OMKHandle handle)
{
    if (handle != nullptr)
        releaseNow(static_cast<HandleWrapper*>(handle));
}

void HandleWrapper::release(OMKHandle handle)
{
    if (handle == nullptr)
        return;
    HandleWrapper* wrapper = static_cast<HandleWrapper*>(handle);
    if (!releaseNow(wrapper))
        awaitGone(wrapper);
}

size_t HandleWrapper::liveCount()
{
    std::shared_lock<std::shared_mutex> read(table().mutex);
    return table().live.size() + table().leaving.size();
}
