#include "XRCETypeNames.h"

#include "CTypeNames.h"

namespace {

const char* const kTypeNames[] = {"",        "uint8_t",  "int8_t", "int16_t", "uint16_t", "int32_t", "uint32_t",
                                  "int64_t", "uint64_t", "float",  "double",  "double",   "bool",    "void"};
const char* const kElementNames[] = {"",
                                     "DDS_XRCE_Octet",
                                     "DDS_XRCE_Int8",
                                     "DDS_XRCE_Int16",
                                     "DDS_XRCE_UInt16",
                                     "DDS_XRCE_Int32",
                                     "DDS_XRCE_UInt32",
                                     "DDS_XRCE_Int64",
                                     "DDS_XRCE_UInt64",
                                     "DDS_XRCE_Float32",
                                     "DDS_XRCE_Float64",
                                     "DDS_XRCE_Float128",
                                     "DDS_XRCE_Boolean",
                                     ""};

std::string baseTypeColumn(const TypeRef& t, const char* const* column)
{
    int code = recordAs<BaseTypeInfo>(t)->code;
    return code >= 1 && code <= 13 ? column[code] : std::string();
}

// The qualified name of a named definition; a forward struct loses its "@" mark.
std::string definitionName(const TypeRef& t)
{
    switch (t.kind) {
    case KindFwdStruct: {
        const std::string& key = recordAs<FwdStructInfo>(t)->key;
        return key.empty() ? key : key.substr(0, key.size() - 1);
    }
    case KindStruct: return recordAs<StructInfo>(t)->qualifiedName;
    case KindUnion: return recordAs<UnionInfo>(t)->qualifiedName;
    case KindEnum: return recordAs<EnumInfo>(t)->qualifiedName;
    case KindTypedef: return recordAs<TypedefInfo>(t)->qualifiedName;
    default: return std::string();
    }
}

}  // namespace

std::string xrceSequenceName(const SequenceInfo* sequence)
{
    if (!sequence)
        return std::string();
    const TypeRef& e = sequence->element;
    std::string element;
    if (e.record) {
        if (e.kind == KindSequence)
            element = xrceSequenceName(recordAs<SequenceInfo>(e));
        else if (e.kind == KindString)
            element = "DDS_XRCE_String";
        else if (e.kind == KindBaseType)
            element = baseTypeColumn(e, kElementNames);
        else
            element = definitionName(e);
    }
    return element + "Seq";
}

std::string xrceTypeName(const TypeRef& type)
{
    if (!type.record)
        return std::string();
    switch (type.kind) {
    case KindSequence: return flattenCName(xrceSequenceName(recordAs<SequenceInfo>(type)));
    case KindString: return "char*";
    case KindBaseType: return baseTypeColumn(type, kTypeNames);
    default: return flattenCName(definitionName(type));
    }
}

std::string cPlainMemberName(const std::string& accessPath) { return memberVariableStem(accessPath); }
