#pragma once
// The handle table: a handle is the address of a tagged record with its
// object right behind it, so one allocation serves both. A parent handle
// owns its children; closing one releases them first.
//
// The table knows every live handle: a value it does not hold is no handle
// and is never read, so a closed handle, or any other pointer, is answered
// as no handle instead of being followed. A call that resolves a handle
// through a HandleRef holds it until the call returns; a close takes the
// handle out of the table first and frees it only once those calls have
// returned.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "OMKKernel/OMKKernel.h"
#include "Object.h"
#include "QNBase/QNGate.h"

struct HandleWrapper {
    enum Type : int32_t {
        Invalid = 0,
        Object = 1,  // CModel
        Input = 2,   // CReceiver
        Output = 3,  // CSender
        Executor = 4,
        Luancher = 5,
        Trigger = 6,
        Timer = 7,  // CTimer
        ClockServiceStepper = 8
    };

    // The first four bytes of every live handle.
    static constexpr int32_t kCode = static_cast<int32_t>(0x87654321u);

    int32_t code;
    Type type;
    CObject* pointer;
    // Passed by every call through a HandleRef; a close closes it and holds
    // it, which waits until the last call under way has left.
    base::CGate calls{true};

    // The new handle, or null when memory runs out (object then null). A
    // parent handle that does not resolve leaves the object without parent.
    // An exception from T's constructor passes to the caller.
    template <typename T>
    static HandleWrapper* allocate(Type t, const char* name, OMKHandle parentHandle, T*& object);

    // The close of a handle (omkCloseHandle): 3 (OMK_RETCODE_BAD_PARAMETER)
    // for a value that is no handle, which is left alone; 12
    // (OMK_RETCODE_ILLEGAL_OPERATION) for a child its parent keeps. Otherwise
    // tells the object it closes (a model exits), takes the handle out of the
    // table, waits for the calls under way on it and its children, releases
    // the children in creation order, destroys the object and gives 0. An
    // object may put its close off (a model closed inside its own callback):
    // it then gives 0 at once and the object ends the close with finishClose.
    // A close of a handle another close is releasing waits for it and gives 0.
    static OMKReturnCode deallocate(OMKHandle handle);
    // The rest of a close its object put off.
    static void finishClose(OMKHandle handle);
    // Releases a handle whatever its parent says (the children of a model
    // that has no handle of its own).
    static void release(OMKHandle handle);
    // Live handles (tests).
    static size_t liveCount();

private:
    template <typename T>
    static constexpr size_t objectOffset()
    {
        return (sizeof(HandleWrapper) + alignof(T) - 1) / alignof(T) * alignof(T);
    }
    // Enters a constructed handle into the table under its parent, if any;
    // false when memory runs out.
    static bool enter(HandleWrapper* wrapper, CObject* parent, OMKHandle parentHandle);
    // Undoes an allocation whose object was already constructed.
    static void discard(HandleWrapper* wrapper);
};

// Null for a value the table does not hold. The object may be freed by a
// close on another thread as soon as this returns: a call on it holds a
// HandleRef instead.
CObject* handle_object(OMKHandle handle);

// A handle held for the time of one call: its object, and its children,
// are not freed before the reference goes.
class HandleRef {
public:
    explicit HandleRef(OMKHandle handle);
    ~HandleRef();
    HandleRef(const HandleRef&) = delete;
    HandleRef& operator=(const HandleRef&) = delete;

    // Null when the value is no live handle or its object is no T.
    template <typename T>
    T* as() const
    {
        return m_object != nullptr ? dynamic_cast<T*>(m_object) : nullptr;
    }

private:
    HandleWrapper* m_wrapper;
    CObject* m_object;
};

// The object when its dynamic class is T; the handle's type is not consulted.
// As handle_object, the object is not held once this returns.
template <typename T>
T* handle_cast(OMKHandle handle)
{
    const HandleRef ref(handle);
    return ref.as<T>();
}

template <typename T>
HandleWrapper* HandleWrapper::allocate(Type t, const char* name, OMKHandle parentHandle, T*& object)
{
    static_assert(std::is_base_of<CObject, T>::value, "a handle owns a CObject");
    static_assert(alignof(T) <= alignof(std::max_align_t), "the block is only max_align_t aligned");
    object = nullptr;
    void* block = ::operator new(objectOffset<T>() + sizeof(T), std::nothrow);
    if (block == nullptr)
        return nullptr;
    // The caller holds the parent (its own call on it, or the model being
    // built): it cannot go meanwhile.
    CObject* parent = handle_object(parentHandle);
    if (parent == nullptr)
        parentHandle = nullptr;

    HandleWrapper* wrapper = new (block) HandleWrapper{kCode, t, nullptr};
    T* created = nullptr;
    try {
        created = new (static_cast<char*>(block) + objectOffset<T>()) T();
    } catch (...) {
        wrapper->code = 0;
        wrapper->~HandleWrapper();
        ::operator delete(block);
        throw;
    }
    wrapper->pointer = created;
    created->m_handle = wrapper;
    created->m_parentHandle = parentHandle;
    created->m_parent = parent;
    try {
        created->m_name = name != nullptr ? name : "";
    } catch (const std::bad_alloc&) {
        discard(wrapper);
        return nullptr;
    }
    if (!enter(wrapper, parent, parentHandle)) {
        discard(wrapper);
        return nullptr;
    }
    object = created;
    return wrapper;
}
