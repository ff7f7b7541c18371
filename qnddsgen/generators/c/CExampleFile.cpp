#include "CExampleFile.h"

#include "CTypeNames.h"
#include "GeneratorConfig.h"
#include "Logger.h"
#include "TextUtil.h"

void writeCExample(CodeWriter& w, GenerationContext& context, const std::string& templatePath,
                   const std::function<bool()>& buildBuiltIn, const std::string& suffix, int role)
{
    writeExampleFile(w, context, templatePath, buildBuiltIn, suffix, role, flattenCName);
}

void writeExampleFile(CodeWriter& w, GenerationContext& context, const std::string& templatePath,
                      const std::function<bool()>& buildBuiltIn, const std::string& suffix, int role,
                      const std::function<std::string(const std::string&)>& prepareName)
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    w.clear();
    if (!templatePath.empty() && w.loadFile(templatePath)) {
        Logger::warning() << "使用工作目录中的示例模板 \"" << templatePath << "\"\n";
    } else {
        if (!buildBuiltIn())
            return;
        if (!templatePath.empty())
            w.writeTemplate(templatePath);  // no template folder: this run only
    }
    std::string type = cfg.exampleTypeName();
    if (type.empty())
        throw "No valid type found to generate example.";
    std::string text = w.text();
    replaceAll(text, "$exampleName$", prepareName(type));
    // The example includes the files of the IDL file its type is defined in.
    const std::string typeFile = context.fileOfType(type);
    replaceAll(text, "$fileName$", typeFile.empty() ? context.idlBaseName() : typeFile);
    w.setText(text);
    CodeGenerator::writeOutputFile(w, cfg.outputDir() + "/" + context.idlBaseName() + suffix, role);
}

void exampleLines(CodeWriter& w, std::initializer_list<const char*> text)
{
    for (const char* l : text)
        w << l << "\n";
}
