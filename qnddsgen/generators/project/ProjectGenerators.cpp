/*
 * Fills the projectWriters() table with one callable per project kind; each creates its writer
 * only when called and returns whether writing succeeded.
 */
#include "ProjectGenerators.h"

#include "LinuxGenerator.h"
#include "MakefileProject.h"
#include "ProjectWriters.h"
#include "VisualStudioGenerator.h"

void installProjectWriters()
{
    projectWriters()["LINUXMAKEFILE"] = [] {
        MakefileProject project;  // writes on construction
        return project.succeeded();
    };
    projectWriters()["LINUXECLIPSE"] = [] {
        LinuxGenerator eclipse;
        eclipse.generate();
        return eclipse.succeeded();
    };
    projectWriters()["WIN"] = writeVisualStudioSolution;
}
