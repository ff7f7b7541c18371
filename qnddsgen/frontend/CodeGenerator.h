#pragma once
// Base of every generator: a main writer, the definition operations and the
// dispatch of a scope's definitions to them.
#include <cstdint>
#include <string>
#include <vector>

#include "CodeWriter.h"
#include "GenerationContext.h"

class CodeGenerator
{
public:
    explicit CodeGenerator(GenerationContext& context) : m_context(context) {}
    // Virtual so the driver can hold generators through the base.
    virtual ~CodeGenerator() = default;

    virtual bool generateScope(ModuleInfo* scope);
    virtual bool generateEnum(EnumInfo*) { return ignoreDefinition(); }
    virtual bool generateTypedef(TypedefInfo*) { return ignoreDefinition(); }
    virtual bool generateInterface(InterfaceInfo*) { return ignoreDefinition(); }
    virtual bool generateFwdStruct(FwdStructInfo*) { return ignoreDefinition(); }
    virtual bool generateStruct(StructInfo*) { return ignoreDefinition(); }
    virtual bool generateUnion(UnionInfo*) { return ignoreDefinition(); }
    virtual bool generateSequence(SequenceInfo*) { return ignoreDefinition(); }
    virtual bool generate();
    virtual void beginFile() { ignoreFileFrame(); }
    virtual void endFile() { ignoreFileFrame(); }

    bool dispatchDefinition(const TypeRef& entry);
    bool checkAndGenerateScope(ModuleInfo* scope);
    // An empty line, then the scope's definitions (the C source generators' scope operation).
    bool generateScopeWithNewline(ModuleInfo* scope);
    bool checkStruct(const StructInfo* s);
    bool checkEnum(const EnumInfo* e);
    bool checkUnion(const UnionInfo* u);
    static std::int64_t dimensionProduct(const std::vector<std::int64_t>& dimensions);
    static std::string joinMarkedNames(const ModuleInfo* scope, const std::string& separator);
    // The short name of a value for generated variables ("sample.point" gives "point").
    static std::string memberAccessName(const std::string& accessPath);

    // Writes a writer's text to an output file and records it under its role;
    // a failure is logged and fails the run.
    static bool writeOutputFile(const CodeWriter& writer, const std::string& path, int role);
    // The same with the text converted on its way (an encoding); a failed
    // conversion logs `convertFailure` instead of the write error.
    static bool writeOutputFile(const CodeWriter& writer, const std::string& path, int role, CodeWriter::Convert convert,
                                const std::string& convertFailure);
    // Set by any generator whose output cannot be trusted (a failed check or write).
    static bool& runFailed();

protected:
    static bool ignoreDefinition() { return true; }
    static void ignoreFileFrame() {}

    GenerationContext& m_context;
    CodeWriter m_writer;
};
