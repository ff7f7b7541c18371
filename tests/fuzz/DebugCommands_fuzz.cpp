// Command-file contents through the debug-command processing: every line is
// parsed and applied to the logger; the response must stay a bounded text.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "DomainParticipantFactoryMonitoring.h"
#include "QuietDdsLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::quietDdsLog();
    if (size == 0) {
        return 0;
    }
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (in == NULL) {
        return 0;
    }
    char response[1074];
    QNDDSProcessInteractiveCmdLines(in, response, sizeof(response));
    fclose(in);
    // A mask command must not turn the console on for the inputs that follow.
    QNLogSetMask(0, 0, 0);
    fuzzsupport::emptyDdsLogFile();
    if (strnlen(response, sizeof(response)) == sizeof(response)) {
        __builtin_trap();
    }
    // The remote command splitter over the same bytes, into buffers smaller
    // than most inputs: it must stay within them and keep the name terminated.
    char text[256];
    size_t n = size < sizeof(text) - 1 ? size : sizeof(text) - 1;
    memcpy(text, data, n);
    text[n] = '\0';
    char name[8];
    int cmds[4];
    int count = 0;
    QNDDSRemoteDbgParserCmd(text, name, sizeof(name), cmds, 4, &count);
    if (count < 0 || count > 4 || (strchr(text, ':') != NULL && strnlen(name, sizeof(name)) == sizeof(name))) {
        __builtin_trap();
    }
    return 0;
}
