// Untrusted model configuration files through the three readers: the input
// is written to a file of this process and read back as a model would.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "OMKKernel/ConfigReader.h"
#include "OMKKernel/OMKLog.h"

namespace {

// Traps rather than asserts, so a broken rule stops the run even with NDEBUG defined.
void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void quietSink(const omklog::CRecord&) {}

const std::string& inputPath()
{
    // The process id keeps parallel fuzzing processes from overwriting each other's file.
    static const std::string path = "/tmp/omk_ModelConfig_fuzz_" + std::to_string(getpid()) + ".xml";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    omklog::setLogSink(&quietSink);
    const std::string& path = inputPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    // Closing flushes the buffered bytes, so it must come before the readers open the path. Empty
    // input counts as written (0 == 0) and is read as an empty file.
    std::fclose(f);
    if (written) {
        std::string resolved;
        const std::string name = readModelInstanceName(path.c_str(), "Default", &resolved);
        check(!name.empty());
        check(resolved.empty() || resolved == path);

        TaskInfo task;
        readTaskInfo(path, &task);

        aub::ModelInitDesign design;
        if (readDesignConfig(path, &design)) {
            // Zero is refused as well. Under the default RTPS port mapping domain 232 starts at
            // 7400 + 250 * 232 = 65400, while 233 would pass 65535.
            check(design.domainId >= 1 && design.domainId <= 232);
            for (const aub::ThreadConfig& t : design.threads)
                check(!t.name.empty() && t.interval >= 1);
            for (const auto* list : {&design.inputs, &design.outputs}) {
                for (const aub::ModelIO& io : *list)
                    check(!io.interfaceName.empty() && !io.topicName.empty() &&
                          io.transmissionInterval.type != aub::ModelIO::TransmissionInterval::Disable);
            }
        } else {
            // A failed read must not leave a partly filled design behind.
            check(design.inputs.empty() && design.outputs.empty() && design.threads.empty());
        }
    }
    std::remove(path.c_str());
    return 0;
}
