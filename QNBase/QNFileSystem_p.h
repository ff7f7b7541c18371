#pragma once
// The platform's part of reading a whole regular file (QNFileSystem_unix,
// QNFileSystem_win).
#include <cstddef>
#include <cstdint>
#include <string>

namespace base {
namespace details {

// Opens src for reading without waiting on what it is; -1 with errno set
// when it cannot. *regular and *size describe the opened file itself, so a
// path swapped after a check cannot slip past.
int openToRead(const std::string& src, bool* regular, int64_t* size);
// Bytes read (0 at the end), -1 on an error; interrupted reads are retried.
int64_t readSome(int fd, void* buffer, size_t count);
void closeFile(int fd);

}  // namespace details
}  // namespace base
