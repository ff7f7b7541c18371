#include "CppSourceMembers.h"

#include "CodeGenerator.h"
#include "CppTypeNames.h"

namespace cppsrc {

void failBlock(CodeWriter& w, const std::vector<std::string>& lines)
{
    open(w, "");
    for (const std::string& l : lines)
        w.line(l);
    close(w);
}

std::string count(const std::vector<std::int64_t>& dims)
{
    return std::to_string(static_cast<unsigned long long>(CodeGenerator::dimensionProduct(dims)));
}

std::string realType(const TypeRef& type)
{
    if (type.kind == KindFwdStruct && recordAs<FwdStructInfo>(type)->resolved)
        return cppTypeName(TypeRef{KindStruct, recordAs<FwdStructInfo>(type)->resolved});
    return cppTypeName(type);
}

}  // namespace cppsrc
