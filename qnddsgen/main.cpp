// qnddsgen: IDL compiler writing type support and examples for QNDDS.
#include <string>
#include <vector>

#include "CGenerators.h"
#include "CSharpGenerators.h"
#include "CppGenerators.h"
#include "Driver.h"
#include "JavaGenerators.h"
#include "MexFunctionGenerator.h"
#include "ProjectGenerators.h"
#include "XRCEGenerators.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    installCGenerators();
    installCppGenerators();
    installXrceGenerators();
    installJavaGenerators();
    installCSharpGenerators();
    installMexGenerators();
    installProjectWriters();
    return qnddsgenMain(arguments);
}
