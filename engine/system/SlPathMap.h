// Data names to host paths, in the one place every open of the file layer goes through.
// Data names use '\' and any letter case: '\' becomes '/', and when the exact name does not exist each
// component is matched without regard to case. A leading '\' names the data root; a drive path such as
// "C:\Name.tga" names a file in the program folder; a leading '/' is a host path; anything else is
// relative to the current folder.
#pragma once

#include <cstddef>

constexpr int SL_HOST_PATH_SIZE = 4096;

// NULL or "" goes back to the default, the program folder. The folder is kept with a trailing '/'.
// -1 (and the default kept) when it is too long.
int SlPathSetDataRoot(const char* folder);
// With its trailing '/'.
const char* SlPathGetDataRoot();

// out (size bytes) = the host path of name. Components that exist under another letter case take the
// case found on disk; missing ones keep the case given. -1 (out emptied) when the result does not fit.
int SlPathToHost(const char* name, char* out, size_t size);

// The file as the user would look for it, for messages: the host path of name (separators turned, letter
// case as found on disk), or name itself when it does not map. out holds size bytes.
const char* SlPathForMessage(const char* name, char* out, size_t size);
