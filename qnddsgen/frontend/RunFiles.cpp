#include "RunFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace runfiles {

namespace {

struct Entry
{
    std::string path;
    bool folder = false;
    bool existed = false;  // a file that was there before the run
    std::string former;    // its text then
};

struct Journal
{
    std::vector<Entry> entries;
    std::set<std::string> seen;
};

Journal& journal()
{
    static Journal j;
    return j;
}

}  // namespace

void aboutToWrite(const std::string& path)
{
    Journal& j = journal();
    if (!j.seen.insert(path).second)
        return;
    Entry e;
    e.path = path;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return;  // a folder or device in the way: opening it fails, and it is not the run's
    if (::stat(path.c_str(), &st) == 0) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        e.existed = true;
        e.former = text.str();
    }
    j.entries.push_back(std::move(e));
}

void createdFolder(const std::string& path)
{
    Journal& j = journal();
    if (!j.seen.insert(path + "/").second)
        return;
    Entry e;
    e.path = path;
    e.folder = true;
    j.entries.push_back(std::move(e));
}

void keep(const std::string& path)
{
    Journal& j = journal();
    for (auto it = j.entries.begin(); it != j.entries.end(); ++it)
        if (!it->folder && it->path == path) {
            j.entries.erase(it);
            break;
        }
}

void undo()
{
    Journal& j = journal();
    for (auto it = j.entries.rbegin(); it != j.entries.rend(); ++it) {
        if (it->folder) {
            ::rmdir(it->path.c_str());  // only when empty: it may hold what others put there
        } else if (it->existed) {
            std::ofstream(it->path, std::ios::binary | std::ios::trunc) << it->former;
        } else {
            std::remove(it->path.c_str());
        }
    }
    forget();
}

void forget()
{
    Journal& j = journal();
    j.entries.clear();
    j.seen.clear();
}

}  // namespace runfiles
