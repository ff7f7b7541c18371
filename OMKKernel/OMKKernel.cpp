// The exported constants and the handle functions of the C interface.
#include "OMKKernel/OMKKernel.h"

#include "HandleWrapper.h"

extern "C" {

const OMKHandle OMK_INVALID_HANDLE = reinterpret_cast<OMKHandle>(intptr_t(-1));

// The type number in decimal: no builtin text holds a hexadecimal letter.
const char* OMK_UUID_VOID = "00000000-0000-0000-0000-000000000000";
const char* OMK_UUID_BOOL = "00000000-0000-0000-0000-000000000001";
const char* OMK_UUID_INT8 = "00000000-0000-0000-0000-000000000002";
const char* OMK_UUID_UINT8 = "00000000-0000-0000-0000-000000000003";
const char* OMK_UUID_INT16 = "00000000-0000-0000-0000-000000000004";
const char* OMK_UUID_UINT16 = "00000000-0000-0000-0000-000000000005";
const char* OMK_UUID_INT32 = "00000000-0000-0000-0000-000000000006";
const char* OMK_UUID_UINT32 = "00000000-0000-0000-0000-000000000007";
const char* OMK_UUID_INT64 = "00000000-0000-0000-0000-000000000008";
const char* OMK_UUID_UINT64 = "00000000-0000-0000-0000-000000000009";
const char* OMK_UUID_REAL32 = "00000000-0000-0000-0000-000000000010";
const char* OMK_UUID_REAL64 = "00000000-0000-0000-0000-000000000011";
const char* OMK_UUID_STRING = "00000000-0000-0000-0000-000000000012";
const char* OMK_UUID_ENUM = "00000000-0000-0000-0000-000000000013";

const char* OMK_UNICODE_VOID = "00000000000000000000000000000000";
const char* OMK_UNICODE_BOOL = "00000000000000000000000000000001";
const char* OMK_UNICODE_INT8 = "00000000000000000000000000000002";
const char* OMK_UNICODE_UINT8 = "00000000000000000000000000000003";
const char* OMK_UNICODE_INT16 = "00000000000000000000000000000004";
const char* OMK_UNICODE_UINT16 = "00000000000000000000000000000005";
const char* OMK_UNICODE_INT32 = "00000000000000000000000000000006";
const char* OMK_UNICODE_UINT32 = "00000000000000000000000000000007";
const char* OMK_UNICODE_INT64 = "00000000000000000000000000000008";
const char* OMK_UNICODE_UINT64 = "00000000000000000000000000000009";
const char* OMK_UNICODE_REAL32 = "00000000000000000000000000000010";
const char* OMK_UNICODE_REAL64 = "00000000000000000000000000000011";
const char* OMK_UNICODE_STRING = "00000000000000000000000000000012";
const char* OMK_UNICODE_ENUM = "00000000000000000000000000000013";

int omkCloseHandle(OMKHandle handle)
{
    return HandleWrapper::deallocate(handle);
}

const char* omkGetName(OMKHandle handle)
{
    CObject* object = handle_object(handle);
    return object != nullptr ? object->name().c_str() : nullptr;
}

OMKHandle omkGetParent(OMKHandle handle)
{
    CObject* object = handle_object(handle);
    return object != nullptr ? object->m_parentHandle : nullptr;
}

int omkGetLastError(void)
{
    return OMK_RETCODE_OK;
}

}  // extern "C"

int omkUuidIsValid(const OMKUuid* uuid)
{
    if (uuid == nullptr)
        return 0;
    for (unsigned char b : uuid->Data) {
        if (b != 0)
            return 1;
    }
    return 0;
}
