/*
 * Turns the argument list into settings of the shared GeneratorConfig in two steps. parse matches
 * each option against optionTable, normalizes its value and stores it by option id; apply then
 * reads those stored values, checks them and hands them to the configuration, so parse has to
 * succeed first. Both stop at the first error, after logging it, and apply leaves the settings
 * made up to that point in place.
 */
#include "CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include "GeneratorConfig.h"
#include "LineUps.h"
#include "Logger.h"
#include "TextUtil.h"

// Spellings of one option share an id, which is what makes "-d a -output_dir b" count as a repeat.
// A spelling listed here is also refused as the value of another option.
const std::map<std::string, OptionSpec> optionTable = {
    {"-d", {OutputDir, true}},
    {"-output_dir", {OutputDir, true}},
    {"-i", {InputIdl, true}},
    {"-input_idl", {InputIdl, true}},
    {"-l", {Language, true}},
    {"-language", {Language, true}},
    {"-e", {Example, true}},
    {"-example", {Example, true}},
    {"-example_name", {ExampleName, true}},
    {"-p", {Project, true}},
    {"-project", {Project, true}},
    {"-separate", {Separate, false}},
    {"-string_bound", {StringBound, true}},
    {"-sequence_bound", {SequenceBound, true}},
    {"-u", {EnableUnbounded, false}},
    {"-enable_unbounded", {EnableUnbounded, false}},
    {"-module_type", {ModuleType, true}},
    {"-m", {ModuleType, true}},
    {"-type_name_style", {TypeNameStyle, true}},
    {"-java_package", {JavaPackage, true}},
    {"-no_serializing", {NoSerializing, false}},
    {"-h", {Help, false}},
    {"-help", {Help, false}},
};

CommandLine::CommandLine(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

bool CommandLine::parse()
{
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        const std::string& option = m_arguments[i];
        auto it = optionTable.find(option);
        if (it == optionTable.end()) {
            Logger::error() << "无法识别的选项 \"" << option << "\"\n";
            return false;
        }
        std::string value;
        if (it->second.takesValue) {
            // With "-d -i x.idl" the next argument is itself an option, so -d is reported as
            // lacking its value rather than swallowing -i.
            if (i + 1 >= m_arguments.size() || optionTable.count(m_arguments[i + 1])) {
                Logger::error() << "选项 \"" << option << "\" 缺少参数\n";
                return false;
            }
            value = m_arguments[++i];
        }
        // Runs before the value is stored, so apply sees the normalized text; for -h it also
        // prints the usage at once, even if a later argument fails.
        if (!normalizeValue(it->second.id, value)) {
            Logger::error() << "选项 \"" << option << "\" 参数错误\n";
            return false;
        }
        if (has(it->second.id)) {
            Logger::error() << "选项 \"" << option << "\" 重复\n";
            return false;
        }
        m_values[it->second.id] = value;
    }
    return true;
}

// Leaves `out` untouched when the option was not given. apply reuses one string for its options,
// so that string may be read only after a true result.
bool CommandLine::value(OptionId id, std::string& out) const
{
    auto it = m_values.find(id);
    if (it == m_values.end())
        return false;
    out = it->second;
    return true;
}

// Bounds are counted in 32 bits by the generated code: plain decimal only.
static bool isBoundText(const std::string& v)
{
    // Ten digits are enough for 4294967295 and keep strtoull far from overflow; 4294967296 passes
    // the length test and is refused by the comparison below.
    if (v.empty() || v.size() > 10)
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    return std::strtoull(v.c_str(), nullptr, 10) <= 4294967295ULL;
}

bool CommandLine::normalizeValue(OptionId id, std::string& value)
{
    switch (id) {
    case OutputDir:
        replaceAll(value, "\\", "/");
        // Drops one trailing slash, so "out\gen\" becomes "out/gen" and apply can append a package
        // with "/".
        if (!value.empty() && value.back() == '/')
            value.pop_back();
        return true;
    case InputIdl:
        replaceAll(value, "\\", "/");
        return true;
    case Help:
        m_help = true;
        printUsage();
        return true;
    case StringBound:
    case SequenceBound:
        return isBoundText(value);
    default:
        // Relies on the numeric values of OptionId: an option without a case of its own is
        // accepted only within this range, so a new id outside it makes parse report a bad
        // argument.
        return id >= 2 && id <= 13;
    }
}

void CommandLine::printUsage()
{
    static const char* const text =
        "qnddsgen version 2.3.0\n"
        "用法：qnddsgen.exe\n"
        "          -d <directory>\n"
        "          -i <path>\n"
        "          -l <language>\n"
        "          [-e]\n"
        "          [-p <project>]\n"
        "          [-java_package <package_name>]\n"
        "          [-type_name_style <type_name_style>]\n"
        "          [-string_bound <bound>]\n"
        "          [-sequence_bound <bound>]\n"
        "          [-u]\n"
        "          [-h]\n"
        "   -d -output_dir <directory>：指定生成文件的输出目录，必须指定\n"
        "   -i -input_idl <path>：指定输入的IDL文件，必须指定\n"
        "   -l -language <language>：指定输出的编程语言，必须指定，目前支持C,C++,C#和java\n"
        "   -e -example： <example_type>:生成发布订阅示例代码,指定输出的实例类型，目前支持normal（标准接口） "
        "，xml-ex（Qos配置扩展接口），xml-sim（Qos配置简化接口）\n"
        "   -p -project <project>：指定生成的示例工程的类型，目前支持C，C++工程：\n"
        "      Win32VS2008、Win32VS2010、Win32VS2012、Win32VS2013、Win32VS2015、\n"
        "      Win32VS2012XP、Win32VS2013XP、Win32VS2015XP、\n"
        "      Win64VS2010、Win64VS2012、Win64VS2013、Win64VS2015、\n"
        "      LinuxMakefile\n"
        "   -java_package <package_name>:指定包名，仅在java语言中有效，将所有代码放在指定包下\n"
        "   -type_name_style <type_name_style>：指定类型名风格，\n"
        "      可选项包括\"dds_standard\"和\"qn_style\"，\n"
        "      分别表示内置类型名使用DDS标准风格或者QN定义风格，默认使用DDS标准风格\n"
        "   -string_bound <bound>：指定默认的string的bound\n"
        "   -sequence_bound <bound>：指定默认的sequence的bound\n"
        "   -u -enable_unbounded：启用sequence和string的unbounded\n"
        "   -h -help：打印帮助信息\n";
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool CommandLine::apply()
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    std::string v;

    if (!value(InputIdl, v)) {
        Logger::error() << "缺少必要的idl文件\n";
        return false;
    }
    // The suffix test is case-sensitive, so "A.IDL" is refused; the size test comes first because
    // `v.size() - 4` would wrap for shorter text.
    if (v.size() < 4 || v.compare(v.size() - 4, 4, ".idl") != 0) {
        Logger::error() << "非idl文件，请检查输入路径\n";
        return false;
    }
    cfg.setInputPath(v);
    cfg.inputIsIdl = 1;

    if (!value(OutputDir, v)) {
        Logger::error() << "缺少输出目录\n";
        return false;
    }
    if (!cfg.setOutputDir(v)) {
        Logger::error() << "输出目录 " << v << " 无法访问\n";
        return false;
    }

    if (!value(Language, v)) {
        Logger::error() << "缺少指定语言\n";
        return false;
    }
    // A language whose generators are not built yet is refused like an unknown one.
    if (!cfg.setLanguage(v) || !languageAvailable(cfg.language())) {
        Logger::error() << "指定的输出语言 \"" << v << "\" 不支持\n";
        return false;
    }

    // Checked and set even without -e, with "normal" as the default; exampleEnabled is what
    // records that the option was given.
    std::string kind = "normal";
    if (value(Example, v)) {
        cfg.exampleEnabled = true;
        kind = v;
    }
    if (!cfg.setExampleKind(kind)) {
        Logger::error() << "指定的生成样例方式 \"" << kind << "\" 不支持\n";
        return false;
    }

    if (value(ExampleName, v))
        cfg.setExampleName(v);

    // Project types depend on the output language, as the message says, so this stays behind
    // setLanguage.
    if (value(Project, v) && !cfg.setProject(v)) {
        Logger::error() << "指定的工程类型 \"" << v << "\" 在所选的输出语言下不支持\n";
        return false;
    }

    if (value(JavaPackage, v)) {
        cfg.setJavaPackage(v);
        std::string dir = cfg.outputDir();
        // The package is added as one folder, dots included: "out" with "com.x" becomes
        // "out/com.x". A directory already ending in that text, or an empty package, is left
        // alone.
        if (!v.empty() && !(dir.size() >= v.size() && dir.compare(dir.size() - v.size(), v.size(), v) == 0)) {
            dir += "/" + v;
            if (!cfg.setOutputDir(dir)) {
                Logger::error() << "创建目录 " << dir << " 失败或目录无法访问\n";
                return false;
            }
        }
    }

    // Flags carry no value: their presence alone decides.
    cfg.separate = has(Separate);
    cfg.unbounded = has(EnableUnbounded);

    // The texts were checked to be decimal numbers within 32 bits by normalizeValue.
    if (value(SequenceBound, v))
        cfg.sequenceBound = std::strtoll(v.c_str(), nullptr, 10);
    if (value(StringBound, v))
        cfg.stringBound = std::strtoll(v.c_str(), nullptr, 10);

    // Without this option the configuration keeps its own setting. "namespace" is refused for C,
    // so the language must be set before this point.
    if (value(ModuleType, v)) {
        if (v == "prefix") {
            cfg.namespaceModules = false;
        } else if (v == "namespace") {
            if (cfg.language() == "C") {
                Logger::error() << "指定的语言 \"" << cfg.language() << "\" 不支持 \"namespace\" 参数\n";
                return false;
            }
            cfg.setNamespaceModules(true);
        } else {
            Logger::error() << "指定的module_type参数 \"" << v << "\" 不支持\n";
            return false;
        }
    }

    if (value(TypeNameStyle, v)) {
        if (v == "dds_standard") {
            cfg.typeNameStyle = 0;
        } else if (v == "qn_style") {
            cfg.typeNameStyle = 1;
        } else {
            Logger::error() << "指定的type_name_style参数 \"" << v << "\" 不支持\n";
            return false;
        }
    }
    return true;
}
