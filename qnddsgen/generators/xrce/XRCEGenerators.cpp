#include "XRCEGenerators.h"

#include "LineUps.h"
#include "Logger.h"
#include "XRCECHeaderGenerator.h"
#include "XRCECSourceGenerator.h"

void installXrceGenerators()
{
    installGenerator("XRCECHeaderGenerator",
                     [](GenerationContext& c) { return std::make_unique<XRCECHeaderGenerator>(c); });
    installGenerator("XRCECSourceGenerator",
                     [](GenerationContext& c) { return std::make_unique<XRCECSourceGenerator>(c); });
}

// The XRCE-C functions have no parameter-list form: a MUTABLE type would be
// sent as a plain struct that no reader of the type understands.
bool holdsMutableTypes(const ModuleInfo* scope, bool report)
{
    if (!scope)
        return false;
    bool found = false;
    for (const TypeRef& e : scope->definitions) {
        const InfoRecord* where = nullptr;
        std::string name;
        if (e.kind == KindStruct && recordAs<StructInfo>(e)->extensibility == ExtMutable) {
            where = e.record;
            name = recordAs<StructInfo>(e)->qualifiedName;
        } else if (e.kind == KindUnion && recordAs<UnionInfo>(e)->extensibility == ExtMutable) {
            where = e.record;
            name = recordAs<UnionInfo>(e)->qualifiedName;
        } else if (e.kind == KindModule) {
            found = holdsMutableTypes(recordAs<ModuleInfo>(e), report) || found;
        }
        if (!where)
            continue;
        found = true;
        if (report)
            Logger::error() << "fatal error: XRCE-C 不支持 MUTABLE 扩展类型 \"" << name << "\" (" << where->sourcePath
                            << ":" << where->loc.line << ":" << where->loc.column << ")\n";
    }
    return found;
}
