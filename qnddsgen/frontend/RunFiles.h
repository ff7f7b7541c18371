#pragma once
// What one run of the compiler wrote, so that a failed run can take it back:
// the files it created are removed, the files it replaced get their former
// text again, the folders it created are removed when empty, and the symbolic
// links it replaced are made again as they were (dangling ones too).
//
// The run never writes through a symbolic link: a link where a file goes is
// replaced by a file of the run's own, and a link inside the output folder
// where a folder goes by a folder, so that nothing outside the folder the user
// named is created or changed.
#include <cstdio>
#include <string>

namespace runfiles {

// Called before `path` is opened for writing (or appending); the first call
// for a path in a run notes what was there: the text of a file, the target
// of a symbolic link.
void aboutToWrite(const std::string& path);
// aboutToWrite, then opens `path` as std::fopen does with `mode` ("w", "w+"
// or "a"); a symbolic link there is replaced by a new file, and anything but
// a regular file (a folder, a device, a pipe) fails the open.
std::FILE* openToWrite(const std::string& path, const char* mode);
// Called after this run created the folder `path`.
void createdFolder(const std::string& path);
// The folder the run writes into; links below it are replaced, not followed.
void setOutputFolder(const std::string& path);
// When `path` lies below the output folder and is a symbolic link, replaces
// it by an empty folder; true when a folder stands there afterwards.
bool replaceLinkByFolder(const std::string& path);
// Leaves `path` as it is whatever becomes of the run.
void keep(const std::string& path);
// Takes back everything noted since the run began, newest first.
void undo();
// Starts a new run: forgets what was noted.
void forget();

}  // namespace runfiles
