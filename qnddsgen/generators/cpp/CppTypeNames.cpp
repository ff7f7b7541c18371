/*
 * Spells IDL types for the C++ emitters and sends finished text to the output directory. The type
 * name functions build on cppTypeName, which asks GeneratorConfig for the module mode on each
 * call, so the mode must not change while names are being printed. The two file functions build
 * the same path and pass the same GB2312 converter.
 */
#include "CppTypeNames.h"

#include "CTypeNames.h"
#include "CodeGenerator.h"
#include "GeneratorConfig.h"
#include "Logger.h"
#include "TextUtil.h"

const char* const kCppBanner = "/*************************************************************/\n"
                               "/*           此文件由编译器生成，请勿随意修改                */\n"
                               "/*************************************************************/\n";

std::string cppTypeName(const TypeRef& type)
{
    // Prefix mode spells names as the C target does.
    const std::string name = rawTypeName(type);
    return GeneratorConfig::instance().namespaceModules ? name : flattenCName(name);
}

std::string cppQualifiedTypeName(const TypeRef& type)
{
    TypeRef inner = type;
    while (inner.kind == KindSequence)
        inner = recordAs<SequenceInfo>(inner)->element;
    const int k = inner.kind;
    // The element inside any nesting of sequences decides, but the name returned is that of the
    // whole type. Other elements, such as base types, get no leading "::".
    if (k != KindStruct && k != KindUnion && k != KindEnum && k != KindTypedef && k != KindFwdStruct)
        return cppTypeName(type);
    const std::string name = cppTypeName(type);
    return startsWith(name, "::") ? name : "::" + name;
}

std::string cppScopeOf(const TypeRef& type)
{
    const std::string name = cppTypeName(type);
    std::size_t p = name.rfind(':');
    // p is the second colon of the last "::", so p - 1 cuts both: "A::S" has p = 2 and gives "A".
    // At p = 0 the subtraction would wrap round and return the whole name.
    if (p == std::string::npos || p == 0)
        return std::string();
    return name.substr(0, p - 1);
}

std::string printFormat(const std::string& baseTypeName) { return cPrintFormat(baseTypeName); }

std::string plainMemberName(const std::string& path) { return memberVariableStem(path); }

int bitFieldTailWidth(const std::vector<int>& widths)
{
    int sum = 0;
    // A field that no longer fits starts a new unit: 20, 10, 5 runs 20, 30, then 5. An exact fill
    // stays 32, and no fields give 0.
    for (int w : widths)
        sum = w + sum > 32 ? w : sum + w;
    return sum;
}

std::string uint64ToString(std::uint64_t value) { return std::to_string(value); }

std::string cppDeclaredName(const TypeRef& self)
{
    if (!GeneratorConfig::instance().namespaceModules)
        return cppTypeName(self);
    switch (self.kind) {
    case KindStruct: return recordAs<StructInfo>(self)->name;
    case KindUnion: return recordAs<UnionInfo>(self)->name;
    case KindEnum: return recordAs<EnumInfo>(self)->name;
    case KindTypedef: return recordAs<TypedefInfo>(self)->name;
    case KindFwdStruct: return recordAs<FwdStructInfo>(self)->name;
    default: return cppTypeName(self);
    }
}

void cppOutputFor(CodeWriter& writer, const std::string& fileName)
{
    writer.forFile(GeneratorConfig::instance().outputDir() + "/" + fileName, gb2312FromUtf8);
}

bool writeCppOutputFile(const CodeWriter& writer, const std::string& fileName, int role)
{
    return CodeGenerator::writeOutputFile(writer, GeneratorConfig::instance().outputDir() + "/" + fileName, role,
                                          gb2312FromUtf8,
                                          "无法将生成文件 \"" + fileName + "\" 的文字转换为GB2312编码\n");
}
