// The version text; the only unit that includes the generated build facts,
// so a new revision rebuilds nothing else.
#include "OMKKernel/OMKKernel.h"
#include "OMKVersionInfo.h"

extern "C" const char* omkVersion(void)
{
    return "Git branch: " OMK_GIT_BRANCH "\nGit Hash: " OMK_GIT_HASH "\nCompiler: " OMK_COMPILER
           "\nVersion: " OMK_VERSION "\nBuild Date: " OMK_BUILD_DATE;
}
