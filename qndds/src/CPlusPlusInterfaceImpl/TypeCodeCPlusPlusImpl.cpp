// Type-code wrappers: each forwards to the core query or operation of the same
// meaning, translating type codes between wrappers and core codes.
#include "TypeCodeCPlusPlusImpl.h"

#include <new>

#include "QNLog.h"
#include "TypeCodeImpl.h"
#include "TypeObject.h"

namespace DDS {

namespace {

const char* const kUnit = "qndds/src/CPlusPlusInterfaceImpl/TypeCodeCPlusPlusImpl";

void logInvalidTypeCode(const char* function, unsigned line)
{
    QNLogAquireLock();
    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, kUnit, function, line, "invalid typecode parameter.");
    QNLogReleaseLock();
}

// The core code of a wrapper made here; anything else is logged and gives null.
#define CORE_OF(tc) coreOf((tc), __FUNCTION__, __LINE__)

TypeCodeHeader* coreOf(const TypeCode* tc, const char* function, unsigned line)
{
    const TypeCodeCPlusPlusImpl* w = dynamic_cast<const TypeCodeCPlusPlusImpl*>(tc);
    if (w == NULL || w->m_cTypeCode == NULL) {
        logInvalidTypeCode(function, line);
        return NULL;
    }
    return w->m_cTypeCode;
}

TypeCode* wrapperOf(const TypeCodeHeader* c)
{
    return c != NULL ? static_cast<TypeCode*>(c->m_userObject) : NULL;
}

// The code's wrapper, made and bound when it has none; null when that fails.
TypeCode* bindWrapper(TypeCodeHeader* c)
{
    if (c->m_userObject == NULL) {
        TypeCodeCPlusPlusImpl* w = new (std::nothrow) TypeCodeCPlusPlusImpl(c);
        if (w == NULL) {
            return NULL;
        }
        c->m_userObject = static_cast<TypeCode*>(w);
    }
    return static_cast<TypeCode*>(c->m_userObject);
}

// A code just made by the core gets its wrapper; without one it is not kept.
TypeCode* adopt(TypeCodeFactoryImpl* core, TypeCodeHeader* c)
{
    if (c == NULL) {
        return NULL;
    }
    TypeCode* w = bindWrapper(c);
    if (w == NULL) {
        TypeCodeFactoryDeleteTC(core, c);
    }
    return w;
}

}  // namespace

/* ------------------------------------------------------------------ type codes */

TCTypeKind TypeCodeCPlusPlusImpl::getKind() const { return TypeCodeGetKind(m_cTypeCode); }

bool TypeCodeCPlusPlusImpl::compare(const TypeCode* typeCode2) const
{
    TypeCodeHeader* other = CORE_OF(typeCode2);
    return other != NULL && TypeCodeCompare(m_cTypeCode, other) != QN_FALSE;
}

const char* TypeCodeCPlusPlusImpl::getName() const { return TypeCodeGetName(m_cTypeCode); }

int TypeCodeCPlusPlusImpl::getMemberCount() const { return TypeCodeGetMemberCount(m_cTypeCode); }

const char* TypeCodeCPlusPlusImpl::getMemberName(unsigned index) const
{
    return TypeCodeGetMemberName(m_cTypeCode, index);
}

int TypeCodeCPlusPlusImpl::getIndexByName(const char* name) const
{
    return TypeCodeGetIndexByName(m_cTypeCode, name);
}

TypeCode* TypeCodeCPlusPlusImpl::getMemberType(unsigned index) const
{
    return wrapperOf(TypeCodeGetMemberType(m_cTypeCode, index));
}

int TypeCodeCPlusPlusImpl::getLabelCount(unsigned index) const
{
    return TypeCodeGetLabelCount(m_cTypeCode, index);
}

int TypeCodeCPlusPlusImpl::getLabel(unsigned memberIdx, unsigned labelIdx, TypeCodeExceptionCode* expCode) const
{
    return TypeCodeGetLabel(m_cTypeCode, memberIdx, labelIdx, expCode);
}

int TypeCodeCPlusPlusImpl::getDefaultIndex() const { return TypeCodeGetDefaultIndex(m_cTypeCode); }

int TypeCodeCPlusPlusImpl::getEnumVal(unsigned memberIdx, TypeCodeExceptionCode* expCode) const
{
    return TypeCodeGetEnumVal(m_cTypeCode, memberIdx, expCode);
}

const char* TypeCodeCPlusPlusImpl::getEnumString(unsigned enumVal, TypeCodeExceptionCode* expCode) const
{
    return TypeCodeGetEnumString(m_cTypeCode, enumVal, expCode);
}

bool TypeCodeCPlusPlusImpl::isMemberKey(unsigned index, TypeCodeExceptionCode* expCode) const
{
    return TypeCodeIsMemberKey(m_cTypeCode, index, expCode) != QN_FALSE;
}

int TypeCodeCPlusPlusImpl::getArrayDimensionCount() const { return TypeCodeGetArrayDimensionCount(m_cTypeCode); }

int TypeCodeCPlusPlusImpl::getArrayDimension(unsigned index) const
{
    return TypeCodeGetArrayDimension(m_cTypeCode, index);
}

int TypeCodeCPlusPlusImpl::getMaxLength() const { return TypeCodeGetMaxLength(m_cTypeCode); }

const TypeCode* TypeCodeCPlusPlusImpl::getBaseType() const { return wrapperOf(TypeCodeGetBaseType(m_cTypeCode)); }

const TypeCode* TypeCodeCPlusPlusImpl::getElementType() const
{
    return wrapperOf(TypeCodeGetElementType(m_cTypeCode));
}

int TypeCodeCPlusPlusImpl::addMemberToEnum(unsigned index, const char* name, unsigned value)
{
    return TypeCodeAddMemberToEnum(m_cTypeCode, index, name, value);
}

int TypeCodeCPlusPlusImpl::addMemberToUnion(unsigned index, const char* name, unsigned labelCount,
                                            unsigned* labels, const TypeCode* tc)
{
    TypeCodeHeader* c = CORE_OF(tc);
    return c != NULL ? TypeCodeAddMemberToUnion(m_cTypeCode, index, name, labelCount, labels, c) : -1;
}

int TypeCodeCPlusPlusImpl::addMemberToStruct(unsigned index, unsigned memberId, const char* name,
                                             const TypeCode* tc, bool isKey, bool isOption)
{
    TypeCodeHeader* c = CORE_OF(tc);
    return c != NULL ? TypeCodeAddMemberToStruct(m_cTypeCode, index, memberId, name, c, isKey ? QN_TRUE : QN_FALSE,
                                                 isOption ? QN_TRUE : QN_FALSE)
                     : -1;
}

int TypeCodeCPlusPlusImpl::addMemberToValueType(unsigned index, unsigned memberId, const char* name,
                                                const TypeCode* tc, bool isKey, bool isOption)
{
    TypeCodeHeader* c = CORE_OF(tc);
    return c != NULL ? TypeCodeAddMemberToValueType(m_cTypeCode, index, memberId, name, c,
                                                    isKey ? QN_TRUE : QN_FALSE, isOption ? QN_TRUE : QN_FALSE)
                     : -1;
}

int TypeCodeCPlusPlusImpl::printIDL() const { return TypeCodePrintIDL(m_cTypeCode); }

char* TypeCodeCPlusPlusImpl::getPrintableString() const { return TypeCodeGetTypePrintableString(m_cTypeCode); }

void TypeCodeCPlusPlusImpl::releasePrintableString(char* buffer) const { TypeCodeReleasePrintableString(buffer); }

TypeCodeHeader* TypeCodeCPlusPlusImpl::getImpl() { return m_cTypeCode; }

bool TypeCodeCPlusPlusImpl::hasKey() const { return TypeCodeHasKey(m_cTypeCode) != QN_FALSE; }

/* ------------------------------------------------------------------ factory */

TypeCodeFactoryCPlusPlusImpl* TypeCodeFactoryCPlusPlusImpl::m_instance = NULL;

TypeCodeFactory& TypeCodeFactory::getInstance()
{
    TypeCodeFactoryCPlusPlusImpl*& self = TypeCodeFactoryCPlusPlusImpl::m_instance;
    if (self == NULL) {
        self = new (std::nothrow) TypeCodeFactoryCPlusPlusImpl();
        if (self == NULL) {
            // Callers hold a reference: hand out one that refuses everything.
            static TypeCodeFactoryCPlusPlusImpl s_unbound;
            return s_unbound;
        }
    }
    // A core factory that could not be made is asked for again on every call.
    if (self->m_cTcFactory == NULL) {
        self->m_cTcFactory = TypeCodeFactoryGetInstance();
        if (self->m_cTcFactory != NULL) {
            self->m_cTcFactory->m_wapperFunc = &TypeCodeFactoryCPlusPlusImpl::wrapperUserObjectFun;
            self->m_cTcFactory->m_deleteFunc = &TypeCodeFactoryCPlusPlusImpl::deleteUserObjectFun;
        }
    }
    return *self;
}

void TypeCodeFactory::finalize()
{
    TypeCodeFactoryCPlusPlusImpl*& self = TypeCodeFactoryCPlusPlusImpl::m_instance;
    if (self == NULL) {
        return;
    }
    TypeCodeFactoryImpl* core = self->m_cTcFactory;
    if (core != NULL) {
        for (QN_UINT32 i = 0; i < core->m_primitiveNum; ++i) {
            TypeCodeHeader* p = &core->m_primitiveTC[i];
            if (p->m_userObject != NULL) {
                delete static_cast<TypeCode*>(p->m_userObject);
                p->m_userObject = NULL;
            }
        }
    }
    TypeCodeFactoryFinalize();
    delete self;
    self = NULL;
}

void* TypeCodeFactoryCPlusPlusImpl::wrapperUserObjectFun(TypeCodeHeader* cTypeCode)
{
    return cTypeCode != NULL ? bindWrapper(cTypeCode) : NULL;
}

void TypeCodeFactoryCPlusPlusImpl::deleteUserObjectFun(void* cTypeCode)
{
    delete static_cast<TypeCode*>(cTypeCode);
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::getPrimitiveTC(TCTypeKind kind)
{
    TypeCodeHeader* c = TypeCodeFactoryGetPrimitiveTC(m_cTcFactory, kind);
    return c != NULL ? bindWrapper(c) : NULL;
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::createStructTC(const char* name, ExtensibilityKind kind)
{
    return adopt(m_cTcFactory, TypeCodeFactoryCreateStructTC(m_cTcFactory, name, kind));
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::createValueTypeTC(const char* name, TypeCodeModifierKind modifierKind,
                                                          ExtensibilityKind kind, const TypeCode* baseTC)
{
    TypeCodeHeader* base = CORE_OF(baseTC);
    if (base == NULL) {
        return NULL;
    }
    return adopt(m_cTcFactory, TypeCodeFactoryCreateValueTypeTC(m_cTcFactory, name, modifierKind, kind, base));
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::wrapperTypeCode(TypeCodeHeader* cTypeCode)
{
    if (cTypeCode == NULL || m_cTcFactory == NULL) {
        return NULL;
    }
    if (cTypeCode->m_userObject != NULL) {
        return static_cast<TypeCode*>(cTypeCode->m_userObject);
    }
    if (bindWrapper(cTypeCode) == NULL) {
        return NULL;
    }
    // The whole graph below gets wrappers, so member, element and base
    // queries on the result answer with wrappers too.
    switch (cTypeCode->m_tcType) {
    case DDS_TK_SEQUENCE:
    case DDS_TK_ARRAY:
        wrapperTypeCode(TypeCodeGetElementType(cTypeCode));
        break;
    case DDS_TK_STRUCT:
    case DDS_TK_UNION:
    case DDS_TK_VALUETYPE: {
        wrapperTypeCode(TypeCodeGetBaseType(cTypeCode));
        const QN_INT32 count = TypeCodeGetMemberCount(cTypeCode);
        for (QN_INT32 i = 0; i < count; ++i) {
            wrapperTypeCode(TypeCodeGetMemberType(cTypeCode, static_cast<QN_UINT32>(i)));
        }
        break;
    }
    default:
        break;
    }
    return static_cast<TypeCode*>(cTypeCode->m_userObject);
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::createEnumTC(const char* name, unsigned bitBound, ExtensibilityKind kind)
{
    return adopt(m_cTcFactory, TypeCodeFactoryCreateEnumTC(m_cTcFactory, name, bitBound, kind));
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::createUnionTC(const char* name, const TypeCode* switchTC,
                                                      unsigned defaultIdx)
{
    TypeCodeHeader* sw = CORE_OF(switchTC);
    if (sw == NULL) {
        return NULL;
    }
    return adopt(m_cTcFactory, TypeCodeFactoryCreateUnionTC(m_cTcFactory, name, sw, defaultIdx));
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::createStringTC(unsigned length)
{
    return adopt(m_cTcFactory, TypeCodeFactoryCreateStringTC(m_cTcFactory, length));
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::createSequenceTC(unsigned length, const TypeCode* tc)
{
    TypeCodeHeader* element = CORE_OF(tc);
    if (element == NULL) {
        return NULL;
    }
    return adopt(m_cTcFactory, TypeCodeFactoryCreateSequenceTC(m_cTcFactory, length, element));
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::createArrayTC(unsigned dimensionCount, const unsigned* dimensions,
                                                      const TypeCode* tc)
{
    TypeCodeHeader* element = CORE_OF(tc);
    if (element == NULL) {
        return NULL;
    }
    return adopt(m_cTcFactory, TypeCodeFactoryCreateArrayTC(m_cTcFactory, dimensionCount, dimensions, element));
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::cloneTC(const TypeCode* tc)
{
    TypeCodeHeader* source = CORE_OF(tc);
    if (source == NULL) {
        return NULL;
    }
    return adopt(m_cTcFactory, TypeCodeFactoryCloneTC(m_cTcFactory, source));
}

bool TypeCodeFactoryCPlusPlusImpl::deleteTC(TypeCode* tc)
{
    TypeCodeHeader* c = CORE_OF(tc);
    return c != NULL && TypeCodeFactoryDeleteTC(m_cTcFactory, c) != QN_FALSE;
}

TypeCode* TypeCodeFactoryCPlusPlusImpl::createFromTypeObject(const TypeObject* typeObject)
{
    if (m_cTcFactory == NULL) {
        return NULL;
    }
    TypeCodeHeader* c = TypeObjectToTypeCode(typeObject);
    if (c == NULL) {
        return NULL;
    }
    // The converted graph is wrapped whole, as member queries expect.
    TypeCode* w = wrapperTypeCode(c);
    if (w == NULL) {
        TypeCodeFactoryDeleteTC(m_cTcFactory, c);
    }
    return w;
}

}  // namespace DDS
