// Runs the IDL front end over the input as one in-memory file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Errors.h"
#include "GenerationContext.h"
#include "GeneratorConfig.h"
#include "IdlParser.h"
#include "IdlScanner.h"
#include "Logger.h"
#include "TypeInfoBuilder.h"

// The front end keeps its state in singletons, so config, context and log are cleared before the
// parse and again after it, or one input's definitions could affect the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    cfg.reset();
    GenerationContext::instance().reset();
    Logger::instance().clear();
    cfg.currentFileName = "fuzz";
    auto& scanner = idl_parser_yy::IdlScanner::instance();
    // The explicit size keeps zero bytes inside the text instead of ending it there.
    scanner.restartText(std::string(reinterpret_cast<const char*>(data), size));
    try {
        idl_parser_yy::IdlParser parser("fuzz.idl");
        // The key matches currentFileName set above; count is tested first because indexing a
        // standard map would insert a null root.
        if (parser.parse() == 0 && cfg.parsedRoots.count("fuzz")) {
            AstRoot* root = cfg.parsedRoots["fuzz"];
            root->fileKey = "fuzz";
            TypeInfoBuilder builder;
            if (root->accept(builder)) {
                GenerationContext::instance().resolveForwardReferences(builder);
                GenerationContext::instance().computeTypeSizes(builder);
            }
        }
    } catch (const std::string&) {
        // an unknown character, or a missing base interface
    } catch (const err::DDSGenException&) {
        // a refused definition
    }
    // Placed after the try block so that refused input, which throws, is cleaned up too.
    scanner.reset();
    Logger::instance().clear();
    GenerationContext::instance().reset();
    cfg.reset();
    return 0;
}
