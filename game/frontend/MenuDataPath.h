// File names of textures, models and videos that screens and data name, built inside a class's data folder.
#pragma once

#include <cstddef>

// folder followed by name into out (size bytes). A leading separator of name is dropped; a name with a
// drive, a ".." component or that does not fit is refused (logged) with out empty. 0 / -1.
int MenuDataPath(char* out, size_t size, const char* folder, const char* name);
