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

#endif /* QNDDS_TYPEOBJECTIMPL_H */
