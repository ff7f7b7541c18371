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

/* Keys of shared libraries: built from a local type code, or read from CDR
 * bytes of either byte order. */
enum : QN_UINT32 { kTypeObjectFromTypeCode = 1, kTypeObjectReadLittleEndian = 2, kTypeObjectReadBigEndian = 3 };

/* A new record over the library in use that was built from these bytes of
 * this origin, or null. */
TypeObject* TypeObjectFindShared(QN_UINT32 origin, const void* bytes, QN_UINT32 length);
/* Lets later lookups of the key share typeObject's library while it lives;
 * an equal library offered first keeps the key. */
void TypeObjectOfferShared(const TypeObject* typeObject, QN_UINT32 origin, const void* bytes, QN_UINT32 length);
/* A type object of the type code that shares the library of an equal one in
 * use (endpoints of one type hold one library); null on failure. */
TypeObject* TypeObjectFactoryCreateShared(const TypeCodeHeader* typeCode);

#endif /* QNDDS_TYPEOBJECTIMPL_H */
