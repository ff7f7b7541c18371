// Runs the IDL front end over the input as one in-memory file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GeneratorConfig.h"
#include "IdlParser.h"
#include "IdlScanner.h"
#include "Logger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    cfg.reset();
    Logger::instance().clear();
    cfg.currentFileName = "fuzz";
    auto& scanner = idl_parser_yy::IdlScanner::instance();
    scanner.restartText(std::string(reinterpret_cast<const char*>(data), size));
    try {
        idl_parser_yy::IdlParser parser("fuzz.idl");
        parser.parse();
    } catch (const std::string&) {
        // an unknown character ends the file
    }
    scanner.reset();
    Logger::instance().clear();
    cfg.reset();
    return 0;
}
