#pragma once
// Written files by example role and file class, read by the project writers.
#include <string>
#include <vector>

class OutputFileRegistry
{
public:
    enum FileClass { Header = 0, Source = 1, Java = 2 };

    void registerOutputFile(const std::string& path, int role);
    std::vector<std::string> filesOf(int fileClass, int role) const;
    void clear();

private:
    // m_lists[role - 1][fileClass] for roles 1 to 4.
    std::vector<std::string> m_lists[4][3];
};
