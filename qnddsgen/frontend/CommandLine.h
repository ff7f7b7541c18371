#pragma once
// The qnddsgen command line: option table, parse, usage text and apply.
#include <map>
#include <string>
#include <vector>

enum OptionId : int {
    OutputDir = 0,
    InputIdl = 1,
    Language = 2,
    Example = 3,
    Project = 4,
    ExampleName = 5,
    Separate = 6,
    StringBound = 7,
    SequenceBound = 8,
    EnableUnbounded = 9,
    JavaPackage = 10,
    ModuleType = 11,
    TypeNameStyle = 12,
    NoSerializing = 13,
    Help = 14,
};

struct OptionSpec
{
    OptionId id;
    bool takesValue;
};

extern const std::map<std::string, OptionSpec> optionTable;

class CommandLine
{
public:
    explicit CommandLine(std::vector<std::string> arguments);
    ~CommandLine() = default;

    bool parse();
    bool helpRequested() const { return m_help; }
    bool value(OptionId id, std::string& out) const;
    bool normalizeValue(OptionId id, std::string& value);
    static void printUsage();
    bool apply();

private:
    bool has(OptionId id) const { return m_values.count(id) != 0; }

    std::vector<std::string> m_arguments;
    std::map<OptionId, std::string> m_values;
    bool m_help = false;
};
