#pragma once
// The handle table: a handle is the address of a tagged record with its
// object right behind it, so one allocation serves both. A parent handle
// owns its children; closing one releases them first.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "OMKKernel/OMKKernel.h"
#include "Object.h"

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

    // The new handle, or null when memory runs out (object then null). A
    // parent handle that does not resolve leaves the object without parent.
    // An exception from T's constructor passes to the caller.
    template <typename T>
    static HandleWrapper* allocate(Type t, const char* name, OMKHandle parentHandle, T*& object);

    // 3 (OMK_RETCODE_BAD_PARAMETER) for a value that is no handle, which is
    // left alone; otherwise tells the object it closes (a model exits),
    // releases the children in creation order, detaches the handle from its
    // parent, destroys the object and gives 0.
    static OMKReturnCode deallocate(OMKHandle handle);

private:
    template <typename T>
    static constexpr size_t objectOffset()
    {
        return (sizeof(HandleWrapper) + alignof(T) - 1) / alignof(T) * alignof(T);
    }
    // Undoes an allocation whose object was already constructed.
    static void discard(HandleWrapper* wrapper);
};

// Null for null, OMK_INVALID_HANDLE and a value without the tag.
CObject* handle_object(OMKHandle handle);

// The object when its dynamic class is T; the handle's type is not consulted.
template <typename T>
T* handle_cast(OMKHandle handle)
{
    CObject* object = handle_object(handle);
    return object != nullptr ? dynamic_cast<T*>(object) : nullptr;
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
    CObject* parent = handle_object(parentHandle);
    if (parent == nullptr)
        parentHandle = nullptr;

    HandleWrapper* wrapper = new (block) HandleWrapper{kCode, t, nullptr};
    T* created = nullptr;
    try {
        created = new (static_cast<char*>(block) + objectOffset<T>()) T();
    } catch (...) {
        wrapper->code = 0;
        ::operator delete(block);
        throw;
    }
    wrapper->pointer = created;
    created->m_handle = wrapper;
    created->m_parentHandle = parentHandle;
    created->m_parent = parent;
    try {
        created->m_name = name != nullptr ? name : "";
        if (parent != nullptr)
            parent->m_childs.push_back(wrapper);
    } catch (const std::bad_alloc&) {
        discard(wrapper);
        return nullptr;
    }
    object = created;
    return wrapper;
}
