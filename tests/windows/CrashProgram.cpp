// Installs the crash handler and reads through a null pointer: the handler
// writes the minidump beside this program and its report on standard error.
#include "QNBase/QNGlobal.h"

int main()
{
    base::qnInstallExceptionFilter();
    volatile int* volatile p = nullptr;
    return *p;
}
