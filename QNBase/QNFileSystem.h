#pragma once
// Path arithmetic and whole-file operations. No operation lets an error
// escape: each returns a plain failure value.
#include <cstdint>
#include <string>
#include <vector>

#include "QNByteArray.h"
#include "QNEncoding.h"

namespace base {

struct FileInfo {
    enum Type : int32_t { None = 0, NotFound = 1, RegularFile = 2, Directory = 3 };

    FileInfo() : type(None), lastWriteTime(0), size(0) {}
    explicit FileInfo(const std::string& path);

    bool isRegularFile() const { return type == RegularFile; }
    bool isDirectory() const { return type == Directory; }

    std::string filepath;
    Type type;
    int64_t lastWriteTime;  // file-time units, see CFileSystem::ticksPerTime_t
    uint64_t size;          // regular files only
};

typedef std::vector<FileInfo> FileInfoList;

// Why CFileSystem::readRegular gave no contents.
enum class FileRefusal : int32_t {
    None = 0,        // read whole
    CannotOpen = 1,  // missing or not permitted
    NotRegular = 2,  // a device, a pipe, a folder: could be read without end or block
    TooLarge = 3,    // more bytes than the caller allows
    ReadFailed = 4
};

class CFileSystem {
public:
    enum Filter : int32_t {
        Dirs = 1,
        Files = 2,
        NoDot = 0x2001,
        NoDotDot = 0x4001,
        NoDotAndDotDot = 0x6001,
        NoFilter = -1
    };

    static bool isDirectory(const std::string& src);
    static bool isFile(const std::string& src);
    static bool isReadable(const std::string& src);
    static bool isExecutable(const std::string& src);
    static bool exists(const std::string& src);
    static bool makePath(const std::string& src);
    // Makes the folder that holds src.
    static bool makeDir(const std::string& src);
    static bool removeAll(const std::string& src);
    static bool copyFiles(const std::string& src, const std::string& des);
    static bool copyFile(const std::string& src, const std::string& des);
    static uint64_t size(const std::string& src);
    // Now, and the number of file-time units in one second.
    static int64_t filetime();
    static int64_t ticksPerTime_t();
    static bool rename(const std::string& oldpath, const std::string& newpath);
    static std::string absolute(const std::string& src);
    static std::string filename(const std::string& src);
    static std::string fileSuffix(const std::string& src);
    static std::string parentPath(const std::string& src);
    static std::string currentDirectory();
    static void currentDirectory(const std::string& path);
    static std::string applicationFileName();
    static std::string applicationDirPath();
    // An empty name means the executable, any other the module of this library.
    static std::string moduleFilePath(const std::string& name);
    static std::string moduleDirPath(const std::string& name);
    static std::string homeDirPath();
    // Breadth-first and unsorted.
    static FileInfoList entryInfoList(const std::string& src, int filter = NoFilter,
                                      bool isRecursive = false);

    static CByteArray readAll(const std::string& src, bool* isOk = nullptr);
    // The whole of a regular file of at most maxBytes (below 2^31) into *out.
    // Anything else is refused before a byte is read, and opening it never
    // waits (a pipe without a writer); *why, when given, then names the file
    // and the reason in one line.
    static FileRefusal readRegular(const std::string& src, int64_t maxBytes, CByteArray* out,
                                   std::string* why = nullptr);
    static bool writeAll(const std::string& src, const CByteArray& data);
    static bool writeText(const std::string& path, const char* data, int len,
                          Charset dest = UTF8, bool bom = false, bool tabAsWs = false);

private:
    CFileSystem();
    CFileSystem(const CFileSystem&);
};

}  // namespace base
