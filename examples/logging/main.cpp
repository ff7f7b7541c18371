// Writes a few records from two threads into logs/example_logging.log under
// the current folder, echoing them on the console as config.ini asks.
#include <cstdio>
#include <string>

#include "QNBase/QNConfigFile.h"
#include "QNBase/QNFileSystem.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNThread.h"

namespace {

class CWorker : public base::CThread {
public:
    CWorker() : base::CThread("LogWorker") {}

protected:
    void run() override
    {
        for (int i = 0; i < 3; ++i)
            QN_LOG_CAT(base::DBUG, "worker")("step %d of 3", i + 1);
    }
};

}  // namespace

int main()
{
    base::qnSetCurrentConfigFile(base::CFileSystem::applicationDirPath() + "/config.ini");

    QN_LOG_CAT(base::INFO, "example") << "logging to the console: " << std::boolalpha
                                      << base::CLogger::isPrint2Console();
    CWorker worker;
    worker.start();
    const unsigned loopback = 0x0100007Fu;  // 127.0.0.1, first octet lowest
    QN_LOG_CAT(base::WARN, "example") << "peer " << base::outIp(loopback) << " is quiet";
    QN_LOG(base::VERB) << "above MaxLevel 5: never written";
    worker.wait();

    const std::string logFile = base::CFileSystem::currentDirectory() + "/logs/" +
                                base::details::programLogFileName(base::CFileSystem::applicationFileName());
    if (!base::CFileSystem::isFile(logFile)) {
        std::fprintf(stderr, "no log file at %s\n", logFile.c_str());
        return 1;
    }
    std::printf("log written to %s\n", logFile.c_str());
    return 0;
}
