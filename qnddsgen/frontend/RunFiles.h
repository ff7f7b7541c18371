#pragma once
// What one run of the compiler wrote, so that a failed run can take it back:
// the files it created are removed, the files it replaced get their former
// text again, and the folders it created are removed when empty.
#include <string>

namespace runfiles {

// Called before `path` is opened for writing (or appending); the first call
// for a path in a run notes whether the file was there and keeps its text.
void aboutToWrite(const std::string& path);
// Called after this run created the folder `path`.
void createdFolder(const std::string& path);
// Leaves `path` as it is whatever becomes of the run.
void keep(const std::string& path);
// Takes back everything noted since the run began, newest first.
void undo();
// Starts a new run: forgets what was noted.
void forget();

}  // namespace runfiles
