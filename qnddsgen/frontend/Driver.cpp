#include "Driver.h"

#include <cerrno>
#include <cstdio>
#include <deque>
#include <exception>
#include <set>

#include "Ast.h"
#include "CommandLine.h"
#include "Errors.h"
#include "GenerationContext.h"
#include "GeneratorConfig.h"
#include "IdlParser.h"
#include "IdlScanner.h"
#include "LineUps.h"
#include "Logger.h"
#include "ProjectWriters.h"
#include "QosProfileExample.h"
#include "RunFiles.h"
#include "TargetChecks.h"
#include "TextUtil.h"
#include "TypeInfoBuilder.h"

namespace {

// The include line that asked for the file being opened, for its messages.
struct IncludeSite
{
    std::string path;
    SourceLoc loc;
};
IncludeSite g_includeSite;

const long long kMaxIdlFileBytes = idl_parser_yy::IdlParser::kMaxFileBytes;

std::string siteSuffix()
{
    if (g_includeSite.path.empty())
        return std::string();
    return " (" + g_includeSite.path + ":" + std::to_string(g_includeSite.loc.line) + ":" +
        std::to_string(g_includeSite.loc.column) + ")";
}

bool orderByDependency(AstRoot* root, std::vector<AstRoot*>& inProgress, std::deque<AstRoot*>& queue,
                       std::string& cycle)
{
    for (std::size_t i = 0; i < inProgress.size(); ++i) {
        if (inProgress[i] == root) {
            for (std::size_t j = i; j < inProgress.size(); ++j)
                cycle += inProgress[j]->path + " -> ";
            cycle += root->path;
            return false;
        }
    }
    inProgress.push_back(root);
    queue.push_back(root);
    for (AstRoot* child : root->includedRoots) {
        if (!orderByDependency(child, inProgress, queue, cycle)) {
            inProgress.pop_back();
            return false;
        }
    }
    inProgress.pop_back();
    return true;
}

// Runs a stage, turning every exception into one logged message and a failed stage.
template <typename Fn>
bool guarded(Fn fn)
{
    try {
        return fn();
    } catch (const err::DDSGenException& e) {
        Logger::error() << e.message();
    } catch (const char* s) {
        Logger::error() << s << "\n";
    } catch (const std::string& s) {
        Logger::error() << s << "\n";
    } catch (const std::exception& e) {
        Logger::error() << e.what() << "\n";
    } catch (...) {
        Logger::error() << "Unknown error\n";
    }
    return false;
}

using Slots = std::vector<GeneratorSlot>;

void runLineUp(const Slots& slots, bool drive)
{
    std::vector<std::unique_ptr<CodeGenerator>> made;
    for (const GeneratorSlot& s : slots) {
        if (!s.make)
            continue;
        made.push_back(s.make(GenerationContext::instance()));
        CodeGenerator& g = *made.back();
        if (s.generateOnly || !drive) {
            g.generate();
        } else {
            g.beginFile();
            g.generateScope(GenerationContext::instance().currentRootScope);
            g.endFile();
        }
    }
    while (!made.empty())
        made.pop_back();  // reverse order of construction
}

}  // namespace

bool GeneratorConfig::parseFile(AstRoot* parent, const std::string& path)
{
    currentFileName = idlNameOf(path);
    auto found = parsedRoots.find(currentFileName);
    if (found != parsedRoots.end()) {
        parent->includedRoots.push_back(found->second);
        return true;
    }
    FileRefusal refusal = FileRefusal::None;
    long long detail = 0;
    std::FILE* f = openRegularFile(path, kMaxIdlFileBytes, &refusal, &detail);
    if (f == nullptr) {
        if (refusal == FileRefusal::CannotOpen)
            Logger::error() << "打开文件 \"" << path << "\" 失败:" << detail << siteSuffix() << "\n";
        else if (refusal == FileRefusal::NotRegular)
            Logger::error() << "文件 \"" << path << "\" 不是普通文件" << siteSuffix() << "\n";
        else
            Logger::error() << "文件 \"" << path << "\" 有" << detail << "字节，超过上限" << kMaxIdlFileBytes << "字节"
                            << siteSuffix() << "\n";
        return false;
    }
    auto& scanner = idl_parser_yy::IdlScanner::instance();
    scanner.restart(f);
    int rc = 1;
    try {
        idl_parser_yy::IdlParser parser(path);
        rc = parser.parse();
    } catch (const std::string& s) {
        Logger::error() << s;
        rc = 1;
    }
    std::fclose(f);
    scanner.reset();
    if (rc != 0) {
        Logger::error() << "文件 \"" << path << "\" 解析失败\n";
        return false;
    }
    auto it = parsedRoots.find(currentFileName);
    if (it == parsedRoots.end()) {
        Logger::error() << "IDL文件为空: \"" << path << "\"\n";
        return false;
    }
    AstRoot* root = it->second;
    root->fileKey = currentFileName;
    parent->includedRoots.push_back(root);
    for (std::size_t i = 0; i < root->includes.size(); ++i) {
        IncludeSite saved = g_includeSite;
        g_includeSite = IncludeSite{path, i < root->includeLocs.size() ? root->includeLocs[i] : SourceLoc{}};
        bool ok = parseFile(root, makeSiblingPath(root->includes[i], path));
        g_includeSite = saved;
        if (!ok)
            return false;
    }
    return true;
}

bool GeneratorConfig::loadAndCheck()
{
    if (inputIsIdl != 1) {
        Logger::error() << "当前只支持IDL格式.\n";
        return false;
    }
    AstRoot pseudo;
    g_includeSite = IncludeSite();
    if (!parseFile(&pseudo, inputPath))
        return false;
    std::vector<AstRoot*> inProgress;
    std::deque<AstRoot*> queue;
    std::string cycle;
    if (!orderByDependency(pseudo.includedRoots.front(), inProgress, queue, cycle)) {
        Logger::error() << "检测到循环依赖。" << cycle << "\n";
        return false;
    }
    return guarded([&] {
        TypeInfoBuilder builder;
        while (!queue.empty()) {
            AstRoot* root = queue.back();
            queue.pop_back();
            if (root->checked)
                continue;
            if (!root->accept(builder))
                return false;
            root->checked = true;
        }
        GenerationContext& ctx = GenerationContext::instance();
        ctx.resolveForwardReferences(builder);
        ctx.computeTypeSizes(builder);
        checkTargetLimits(ctx, language_, outputDir_);
        if (builder.servicesLowered())
            hasInterfaces_ = true;
        if (builder.rpcTypesUsed())
            usesRpc_ = true;
        return true;
    });
}

bool GeneratorConfig::generateCode()
{
    CodeGenerator::runFailed() = false;
    auto it = lineUps().find(language_);
    if (it == lineUps().end())
        return true;
    const LanguageLineUp& l = it->second;
    Slots perFile = l.perFile;
    if (hasInterfaces_)
        perFile.insert(perFile.end(), l.perFileWithInterfaces.begin(), l.perFileWithInterfaces.end());
    const Slots& examples = hasInterfaces_ ? l.examplesWithInterfaces : l.examples;

    std::string missing;
    auto note = [&](const Slots& slots) {
        for (auto& s : slots)
            if (!s.make && missing.find(s.name) == std::string::npos)
                missing += (missing.empty() ? "" : ", ") + s.name;
    };
    note(perFile);
    if (exampleEnabled)
        note(examples);
    if (!missing.empty())
        Logger::warning() << "以下生成器尚未提供，其文件未生成：" << missing << "\n";

    GenerationContext& ctx = GenerationContext::instance();
    bool ok = guarded([&] {
        for (const std::string& name : ctx.fileNames()) {
            ctx.selectFile(name);
            runLineUp(perFile, true);
        }
        if (exampleEnabled) {
            ctx.selectFile(idlName_);
            runLineUp(examples, true);
        }
        return true;
    });
    return ok && !CodeGenerator::runFailed();
}

bool GeneratorConfig::writeQosProfileExample()
{
    // A profile file that cannot be written fails the run like any output file.
    if (exampleKind_ == "XML-EX" || exampleKind_ == "XML-SIM")
        return writeQosProfileFile();
    return true;
}

bool GeneratorConfig::generateProject()
{
    if (project_.empty())
        return true;
    auto& writers = projectWriters();
    auto it = writers.find(project_.compare(0, 3, "WIN") == 0 ? std::string("WIN") : project_);
    if (it == writers.end() || !it->second) {
        Logger::warning() << "工程类型 \"" << project_ << "\" 的工程文件生成尚未提供，未生成工程文件\n";
        return true;
    }
    return guarded([&] { return it->second(); });
}

void resetCompilerState()
{
    GeneratorConfig::instance().reset();
    GenerationContext::instance().reset();
    Logger::instance().clear();
    idl_parser_yy::IdlScanner::instance().reset();
    CodeGenerator::runFailed() = false;
    g_includeSite = IncludeSite();
    runfiles::forget();
}

int qnddsgenMain(const std::vector<std::string>& arguments)
{
    runfiles::forget();
    CommandLine commandLine(arguments);
    bool ok = commandLine.parse();
    if (ok && commandLine.helpRequested())
        return 0;
    if (ok) {
        GeneratorConfig& cfg = GeneratorConfig::instance();
        ok = commandLine.apply() && cfg.loadAndCheck() && cfg.generateCode() && cfg.writeQosProfileExample() &&
            cfg.generateProject();
        if (ok)
            Logger::info() << "生成成功\n";
    }
    // A failed run leaves the folders as they were: what it wrote is taken back.
    if (ok)
        runfiles::forget();
    else
        runfiles::undo();
    Logger::instance().printAll(3);
    return ok ? 0 : -1;
}
