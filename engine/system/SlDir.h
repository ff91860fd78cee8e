// Folders. Names go through SlPathToHost; results are 0, or -1 with errno set.
#pragma once

int SlDirCreate(const char* path);
// The folder must be empty.
int SlDirRemove(const char* path);
// Creates every folder along path, leaving existing ones alone. 0 when the whole path is a folder at the end.
int SlDirCreateTree(const char* path);
// 1 when path, trailing separators removed, names an existing folder; 0 for a missing name or a file.
int SlDirExists(const char* path);
// Deletes the files directly inside dir (not its folders). Symbolic links are removed, never followed.
int SlDirDeleteFiles(const char* dir);
// Deletes everything inside dir; dir itself stays. Symbolic links are removed as links and never followed,
// so nothing outside dir is touched. A dir that is itself a link is refused.
int SlDirDeleteTree(const char* dir);
