#ifndef QNDDS_PROPERTYLIST_H
#define QNDDS_PROPERTYLIST_H
/* Ordered name/value lists of discovery data: 16 properties in place, the
 * rest in an overflow array; texts owned by the list (process-wide pool). */
#include "QNDDSBasicTypes.h"

struct MessageBlock;

typedef struct DDS_Property {
    char* name;
    char* value;
} DDS_Property;

#define PROPERTYLIST_INLINE_NUM 16

typedef struct DDS_PropertyList {
    QN_UINT32 size;
    DDS_Property buffer[PROPERTYLIST_INLINE_NUM];
    DDS_Property* values;
#ifdef __cplusplus
    DDS_PropertyList();
#endif
} DDS_PropertyList;

QNDDS_BEGIN_C

QNDDS_API QN_INT32 DDS_PropertyInitial(DDS_Property* property, const char* name, const char* value);
QNDDS_API QN_INT32 DDS_PropertyClear(DDS_Property* property);
QNDDS_API void DDS_PropertyListInitial(DDS_PropertyList* list);
/* Takes over newProperty's texts when given, else copies name and value. */
QNDDS_API QN_INT32 DDS_PropertyListInsert(DDS_PropertyList* list, const char* name, const char* value,
                                          DDS_Property* newProperty);
QNDDS_API QN_INT32 DDS_PropertyListCopy(DDS_PropertyList* list, const DDS_PropertyList* source);
QNDDS_API QN_INT32 DDS_PropertyListClear(DDS_PropertyList* list);
QNDDS_API DDS_Property* DDS_PropertyListAt(const DDS_PropertyList* list, QN_UINT32 index);
QNDDS_API DDS_Property* DDS_PropertyListGet(const DDS_PropertyList* list, const char* name);
QNDDS_API QN_UINT32 PropertyListGetSize(const DDS_PropertyList* list);
QNDDS_API bool PropertyListSerialize(const DDS_PropertyList* list, struct MessageBlock* block, bool littleEndian);
/* paralen: length of the parameter holding the list; its rest is skipped. */
QNDDS_API bool PropertyListDeserialize(DDS_PropertyList* list, struct MessageBlock* block, QN_UINT32 paralen,
                                       bool littleEndian);

QNDDS_END_C

#endif /* QNDDS_PROPERTYLIST_H */
