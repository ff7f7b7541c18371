/*
 * Sorts generated file paths into lists by role and by the class their extension gives, and
 * returns them in the order registered. Paths with another extension are ignored.
 */
#include "OutputFileRegistry.h"

void OutputFileRegistry::registerOutputFile(const std::string& path, int role)
{
    auto dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    int cls;
    if (ext == ".cxx" || ext == ".cpp" || ext == ".c")
        cls = Source;
    else if (ext == ".h" || ext == ".hpp")
        cls = Header;
    else if (ext == ".java")
        cls = Java;
    else
        return;
    // Role 0 files the path under every role; other roles outside 1 to 4 are dropped.
    if (role == 0) {
        for (auto& r : m_lists)
            r[cls].push_back(path);
    } else if (role >= 1 && role <= 4) {
        m_lists[role - 1][cls].push_back(path);
    }
}

std::vector<std::string> OutputFileRegistry::filesOf(int fileClass, int role) const
{
    if (fileClass < 0 || fileClass > 2)
        return {};
    // Here role 0 joins only the lists of roles 1 and 2, in that order.
    if (role == 0) {
        std::vector<std::string> out = m_lists[0][fileClass];
        out.insert(out.end(), m_lists[1][fileClass].begin(), m_lists[1][fileClass].end());
        return out;
    }
    if (role < 1 || role > 4)
        return {};
    return m_lists[role - 1][fileClass];
}

void OutputFileRegistry::clear()
{
    for (auto& r : m_lists)
        for (auto& l : r)
            l.clear();
}
