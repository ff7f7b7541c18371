#include "QNConfigFile.h"

#include <vector>

#include "QNFileSystem.h"
#include "QNGlobal.h"
#include "QNConfigFile_p.h"
#include "QNMutex.h"

namespace base {

namespace {

std::string currentConfigFile(const std::string& path)
{
    // Threads may ask for the first time together: the path is rewritten
    // and announced under one lock. Never destroyed, as callers may run late.
    static CMutex* const mutex = new CMutex(CMutex::NonRecursive);
    CMutexLocker locker(*mutex);
    static std::string& current = *new std::string;
    static bool firstUse = true;
    if (!path.empty() && CFileSystem::exists(path))
        current = CFileSystem::absolute(path);
    if (current.empty())
        current = qnGetConfigFile("config.ini", "config.ini", false);
    if (firstUse) {
        qnPrintf("应用当前配置：%s\n", current.c_str());
        // Every setting then takes its default: say where the file was
        // looked for, so that a misplaced one can be found.
        if (current.empty())
            qnPrintf("未找到配置文件config.ini，查找位置：%s\n",
                     qnJoinConfigCandidates(qnConfigFileCandidates("config.ini", "config.ini", false)).c_str());
        firstUse = false;
    }
    return current;
}

}  // namespace

std::vector<std::string> qnConfigFileCandidates(const std::string& type1, const std::string& type2, bool nodir)
{
    if (type1.empty())
        return {};
    const std::string sep(1, details::configSeparator());
    const std::string relative = nodir ? sep + type1 : sep + "config" + sep + type1;

    // A folder that cannot be told (empty) is left out: its candidate would
    // name a file at the root of the file system.
    std::vector<std::string> candidates;
    const std::string appDir = CFileSystem::applicationDirPath();
    if (!appDir.empty())
        candidates.push_back(appDir + relative);
    const std::string workDir = CFileSystem::currentDirectory();
    if (!workDir.empty())
        candidates.push_back(workDir + relative);
    const std::string parentDir = CFileSystem::parentPath(appDir);
    if (!parentDir.empty() && parentDir != appDir)
        candidates.push_back(parentDir + relative);
    if (!type2.empty())
        details::appendUserConfigCandidates(candidates, type2);
    return candidates;
}

std::string qnJoinConfigCandidates(const std::vector<std::string>& candidates)
{
    std::string text;
    for (const std::string& candidate : candidates) {
        if (!text.empty())
            text += "; ";
        text += candidate;
    }
    return text;
}

std::string qnGetConfigFile(const std::string& type1, const std::string& type2, bool nodir)
{
    for (const std::string& candidate : qnConfigFileCandidates(type1, type2, nodir)) {
        if (CFileSystem::isReadable(candidate))
            return CFileSystem::absolute(candidate);
    }
    return std::string();
}

void qnSetCurrentConfigFile(const std::string& path)
{
    currentConfigFile(path);
}

std::string qnGetCurrentConfigFile()
{
    return currentConfigFile(std::string());
}

}  // namespace base
