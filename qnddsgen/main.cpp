// qnddsgen: IDL compiler writing type support and examples for QNDDS.
#include <string>
#include <vector>

#include "CommandLine.h"
#include "GeneratorConfig.h"
#include "Logger.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine commandLine(arguments);
    bool ok = commandLine.parse();
    if (ok && commandLine.helpRequested())
        return 0;
    if (ok) {
        ok = commandLine.apply();
        if (ok) {
            Logger::info() << "生成成功\n";
        }
    }
    Logger::instance().printAll(3);
    return ok ? 0 : -1;
}
