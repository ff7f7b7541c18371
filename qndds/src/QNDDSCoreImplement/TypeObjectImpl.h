#ifndef QNDDS_TYPEOBJECTIMPL_H
#define QNDDS_TYPEOBJECTIMPL_H
/* The type-object printer's recursive step, with the set of names written. */
#include "QNContainerInstances.h"
#include "TypeObject.h"

/* Names the type into name (256 bytes) and appends to the text in *buffer
 * (capacity *length) the definitions it needs that printedName lacks; 0 or
 * -1. */
QN_INT32 GetTypeIdPrintableString(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId, QN_INT8** buffer,
                                  QN_UINT32* length, QN_INT8* name, PrintedTypeNameSet* printedName);

/* A new record over the same library, which counts its holders: the
 * builtin-topic copies of one announcement hold one library between them
 * instead of a deep copy each (an element is some kilobytes). A library that
 * cannot count holders (system-mode memory) is cloned. The libraries are
 * never changed once built; TypeObjectFactoryDeleteTypeObject lets the last
 * holder tear it down. Null for null or on exhausted memory. */
TypeObject* TypeObjectShare(const TypeObject* typeObject);

#endif /* QNDDS_TYPEOBJECTIMPL_H */
