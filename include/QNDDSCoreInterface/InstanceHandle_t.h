#ifndef QNDDS_INSTANCEHANDLE_T_H
#define QNDDS_INSTANCEHANDLE_T_H
/* DDS instance handles: 16 bytes and a validity flag. Handles that are not
 * valid order before all valid ones and are equal among themselves. */
#include <string.h>

#include "Guid_t.h"
#include "QNDDSBasicTypes.h"

typedef struct DDS_InstanceHandle_t {
    QN_UINT8 value[16];
    QN_BOOLEAN valid;
#ifdef __cplusplus
    bool operator==(const DDS_InstanceHandle_t& right) const
    {
        return valid == right.valid && memcmp(value, right.value, sizeof(value)) == 0;
    }
    bool operator<(const DDS_InstanceHandle_t& right) const
    {
        if (!valid) {
            return right.valid != 0;
        }
        if (!right.valid) {
            return false;
        }
        return memcmp(value, right.value, sizeof(value)) < 0;
    }
#endif
} DDS_InstanceHandle_t;

QNDDS_BEGIN_C

/* All bytes zero, not valid. */
QNDDS_API extern const DDS_InstanceHandle_t DDS_HANDLE_NIL_NATIVE;

QNDDS_API void GUIDToDDS_InstanceHandle(const GUID_t* self, DDS_InstanceHandle_t* tga);
QNDDS_API void GUIDFromDDS_InstanceHandle(GUID_t* self, const DDS_InstanceHandle_t* handle);
QNDDS_API QN_INT32 DDS_InstanceHandle_t_Compare(const DDS_InstanceHandle_t* handle1,
                                                const DDS_InstanceHandle_t* handle2);

QNDDS_END_C

#ifdef __cplusplus
struct DDS_InstanceHandleCompareClass {
    bool operator()(const DDS_InstanceHandle_t& left, const DDS_InstanceHandle_t& right) const
    {
        return left < right;
    }
};
#endif

#endif /* QNDDS_INSTANCEHANDLE_T_H */
