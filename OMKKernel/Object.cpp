/*
 * Supplies the default answers a kernel object gives when its handle is closed, and builds the
 * kernel's type records from the structs a model passes in.
 */
#include "Object.h"

#include "Utils.h"

CObject::~CObject() = default;

// For objects with nothing to stop first; a subclass that must delay its close overrides this.
CObject::Close CObject::closing()
{
    return Close::Now;
}

bool CObject::childMayClose() const
{
    return true;
}

CTimer::~CTimer() = default;

TypeInfo::TypeInfo(const OMKTypeInfo& info)
    : uuid(utils::safeConvert(info.uuid, "")),
      name(utils::safeConvert(info.name, "")),
      note(utils::safeConvert(info.note, "")),
      version(utils::safeConvert(info.version, ""))
{
}

// ddsSupport is not set here and keeps its null initialisers.
TypeSupport::TypeSupport(const OMKTypeSupport& support)
    : info(support.info),
      alias(utils::safeConvert(support.alias, "")),
      unicode(utils::safeConvert(support.unicode, "")),
      size(support.size),
      fnCreate(support.fnCreate),
      fnDestroy(support.fnDestroy),
      fnInitialize(support.fnInitialize),
      fnFinalize(support.fnFinalize),
      fnCopy(support.fnCopy),
      fnSerialize(support.fnSerialize),
      fnDeserialize(support.fnDeserialize)
{
}
