#pragma once
// Validated options and run-wide state of qnddsgen (one per process).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OutputFileRegistry.h"

class AstRoot;

struct VisualStudioVersion
{
    std::string name;
    std::string platformToolset;
    std::string toolsVersion;
};

extern const std::set<std::string> projectTypes;
extern const std::map<std::string, VisualStudioVersion> visualStudioVersions;
extern const std::map<std::string, std::string> visualStudioPlatforms;

std::string idlNameOf(const std::string& path);

class GeneratorConfig
{
public:
    static GeneratorConfig& instance();

    void reset();

    void setInputPath(const std::string& path);
    bool setOutputDir(const std::string& dir);
    bool setLanguage(const std::string& text);
    bool setExampleKind(const std::string& text);
    bool setProject(const std::string& text);
    void setExampleName(const std::string& text) { exampleName_ = text; }
    void setJavaPackage(const std::string& text) { javaPackage_ = text; }
    void setNamespaceModules(bool on);

    std::string outputDir() const { return outputDir_; }
    std::string idlName() const { return idlName_; }
    std::string language() const { return language_; }
    std::string project() const { return project_; }
    std::string exampleKind() const { return exampleKind_; }
    std::string javaPackage() const { return javaPackage_; }
    std::string exampleTypeName() const { return exampleName_.empty() ? defaultExampleTypeName : exampleName_; }
    bool hasInterfaces() const { return hasInterfaces_; }
    bool usesRpc() const { return usesRpc_; }

    // The parser stores each file's root under currentFileName; the
    // configuration owns every root until the process ends.
    void setRoot(AstRoot* root);

    // Driver stages.
    bool loadAndCheck();
    bool parseFile(AstRoot* parent, const std::string& path);
    bool generateCode();
    bool writeQosProfileExample();
    bool generateProject();
    static std::string makeSiblingPath(const std::string& includeName, const std::string& includingPath);

    std::string inputPath;
    int inputIsIdl = 0;
    std::string defaultExampleTypeName;
    std::int64_t stringBound = 255;
    std::int64_t sequenceBound = 255;
    bool exampleEnabled = false;
    bool separate = false;
    bool unbounded = false;
    bool namespaceModules = true;
    bool hasInterfaces_ = false;
    bool usesRpc_ = false;
    int typeNameStyle = 0;
    std::unique_ptr<OutputFileRegistry> outputFiles;
    std::string currentFileName;
    std::map<std::string, AstRoot*> parsedRoots;

private:
    GeneratorConfig();
    ~GeneratorConfig();

    std::vector<std::unique_ptr<AstRoot>> m_ownedRoots;

    std::string idlName_;
    std::string outputDir_;
    std::string language_;
    std::string exampleKind_;
    std::string project_;
    std::string exampleName_;
    std::string javaPackage_;
};
