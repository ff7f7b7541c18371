#pragma once
// Refused reads log errors by the thousand; the harnesses keep them off the
// console and out of the working folder so that a run measures the decoders.
#include <cstdio>

#include <unistd.h>

#include "QNLog.h"

#define QUIET_DDS_LOG_NAME "qndds-fuzz"

namespace fuzzsupport {

inline bool quietDdsLog() {
    static const bool done = [] {
        QNLogParam p;
        QNLogParamInitial(&p);
        p.consoleMask = 0;
        p.fileMask = 0;
        p.distMask = 0;
        static char dir[] = P_tmpdir;
        static char name[] = QUIET_DDS_LOG_NAME;
        p.logFileDir = dir;  // copied by the logger
        p.logFileName = name;
        QNLogInitial(&p);
        return true;
    }();
    return done;
}

// A harness whose commands turn the log file on empties it after each input:
// millions of inputs would otherwise fill the disk.
inline void emptyDdsLogFile()
{
    if (truncate(P_tmpdir "/" QUIET_DDS_LOG_NAME ".ddslog", 0) != 0) {
        // Not there yet: nothing was written.
    }
}

}  // namespace fuzzsupport
