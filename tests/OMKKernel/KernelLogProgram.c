/* A C model program that logs through the kernel header alone:
 *   KernelLogProgram <folder or -> <file name> <records>
 * sets a file-only kernel log at INFO, writes the records and one at VERB. */
#include "OMKKernel/OMKKernel.h"

#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    OMKLogParam param;
    int count = 1;
    int i;
    if (argc < 3)
        return 2;
    if (argc > 3)
        count = atoi(argv[3]);
    memset(&param, 0, sizeof(param));
    param.dirname = strcmp(argv[1], "-") == 0 ? NULL : argv[1];
    param.filename = argv[2];
    param.toFile = true;
    param.consoleMaxSeverity = 4;
    param.remoteMaxSeverity = 4;
    param.fileMaxSeverity = 4;
    omkLogSet(&param);
    for (i = 0; i < count; ++i)
        omkLog(__FILE__, 42, "main", 4, "hello %d %s", 7, "x");
    omkLog(__FILE__, 43, "main", 6, "hidden %d", 6);
    return 0;
}
