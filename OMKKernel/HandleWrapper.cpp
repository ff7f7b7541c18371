#include "HandleWrapper.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Reads the tag without assuming the value is aligned or a handle at all.
bool carriesTag(OMKHandle handle)
{
    if (handle == nullptr || handle == reinterpret_cast<OMKHandle>(intptr_t(-1)))
        return false;
    int32_t code = 0;
    std::memcpy(&code, handle, sizeof(code));
    return code == HandleWrapper::kCode;
}

void detachFromParent(CObject* object)
{
    CObject* parent = object->m_parent;
    if (parent == nullptr)
        return;
    std::vector<OMKHandle>& siblings = parent->m_childs;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), object->m_handle), siblings.end());
}

}  // namespace

CObject* handle_object(OMKHandle handle)
{
    if (!carriesTag(handle))
        return nullptr;
    return static_cast<HandleWrapper*>(handle)->pointer;
}

void HandleWrapper::discard(HandleWrapper* wrapper)
{
    wrapper->pointer->~CObject();
    wrapper->code = 0;
    ::operator delete(wrapper);
}

OMKReturnCode HandleWrapper::deallocate(OMKHandle handle)
{
    if (!carriesTag(handle))
        return OMK_RETCODE_BAD_PARAMETER;
    HandleWrapper* wrapper = static_cast<HandleWrapper*>(handle);
    CObject* object = wrapper->pointer;
    if (object != nullptr) {
        object->closing();
        // A child closed on its own must not stay in the list its parent's
        // close walks, or the parent would release it a second time.
        detachFromParent(object);
        std::vector<OMKHandle> children;
        children.swap(object->m_childs);
        for (OMKHandle child : children)
            deallocate(child);
        object->~CObject();
    }
    // A second close of the same value then finds no tag, as long as the
    // memory has not been reused.
    wrapper->code = 0;
    ::operator delete(wrapper);
    return OMK_RETCODE_OK;
}
