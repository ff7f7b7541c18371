#include "ProjectWriters.h"

std::map<std::string, ProjectWriter>& projectWriters()
{
    static std::map<std::string, ProjectWriter> table;
    return table;
}
