// Files named the Windows way: backslashes, any letter case, and drive paths ("C:\Name.tga") in the
// program's folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files larger than this are refused.
constexpr uint64_t kD3d8MaxFileBytes = 512ull << 20;

// The host path a Windows-style name refers to (the name with forward slashes when nothing matches).
std::string D3d8HostPath(const char* path);

// Reads a whole file; -1 with error set when it is missing, unreadable or too large.
int D3d8ReadFile(const char* path, std::vector<uint8_t>* out, std::string* error);
