// Instance handles and their link to GUIDs.
#include "InstanceHandle_t.h"

#include <string.h>

// Copies GUIDs into instance handles and back as raw bytes and orders handles for comparison; the
// size check here keeps both copies within bounds.
static_assert(sizeof(GUID_t) == 16, "a GUID is its 16 wire bytes");

const DDS_InstanceHandle_t DDS_HANDLE_NIL_NATIVE = {{0}, QN_FALSE};

void GUIDToDDS_InstanceHandle(const GUID_t* self, DDS_InstanceHandle_t* tga)
{
    memcpy(tga->value, self, sizeof(tga->value));
    tga->valid = QN_TRUE;
}

// The valid flag is not looked at, so the nil handle comes out as an all-zero GUID.
void GUIDFromDDS_InstanceHandle(GUID_t* self, const DDS_InstanceHandle_t* handle)
{
    memcpy(self, handle->value, sizeof(handle->value));
}

QN_INT32 DDS_InstanceHandle_t_Compare(const DDS_InstanceHandle_t* handle1,
                                      const DDS_InstanceHandle_t* handle2)
{
    if (handle1 == NULL || handle2 == NULL) {
        return 0;
    }
    bool valid1 = handle1->valid != 0;
    bool valid2 = handle2->valid != 0;
    if (!valid1 && !valid2) {
        return 0;
    }
    // Invalid handles sort before valid ones, whatever bytes they hold.
    if (!valid1) {
        return -1;
    }
    if (!valid2) {
        return 1;
    }
    return memcmp(handle1->value, handle2->value, sizeof(handle1->value));
}
