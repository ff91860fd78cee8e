/*
 * Opens files by the paths a Windows program uses. D3d8HostPath turns backslashes round, moves
 * drive-letter paths under the program's folder and then looks for the real spelling on a
 * case-sensitive file system; D3d8ReadFile loads the result whole.
 */
#include "D3d8Path.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string ProgramFolder()
{
    char exe[4096];
    // readlink adds no terminator, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return ".";
    exe[n] = 0;
    char* slash = strrchr(exe, '/');
    if (slash)
        *slash = 0;
    return exe;
}

// The entry of folder whose name equals name without regard to case, or name itself.
std::string MatchEntry(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be read leaves the name as given, so a path that does not exist still
    // comes back complete.
    if (!dir)
        return name;
    std::string found = name;
    while (dirent* e = readdir(dir))
        if (strcasecmp(e->d_name, name.c_str()) == 0)
        {
            found = e->d_name;
            break;
        }
    closedir(dir);
    return found;
}

// Rebuilds the path one part at a time, matching each in the folder found so far. Empty parts are
// skipped, so doubled slashes collapse.
std::string ResolveCase(const std::string& path)
{
    if (Exists(path))
        return path;
    std::string out = path[0] == '/' ? "/" : "";
    size_t start = path[0] == '/' ? 1 : 0;
    while (start < path.size())
    {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
        {
            std::string folder = out.empty() ? "" : (out == "/" ? "/" : out.substr(0, out.size() - 1));
            out += MatchEntry(folder, part);
            if (end != std::string::npos)
                out += '/';
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}
} // namespace

std::string D3d8HostPath(const char* path)
{
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // "C:\data\a.bmp" becomes the program's folder plus "/data/a.bmp"; the backslashes must be
    // replaced first.
    if (p.size() >= 3 && isalpha((unsigned char)p[0]) && p[1] == ':' && p[2] == '/')
        p = ProgramFolder() + p.substr(2);
    if (p.empty())
        return p;
    return ResolveCase(p);
}

int D3d8ReadFile(const char* path, std::vector<uint8_t>* out, std::string* error)
{
    std::string host = D3d8HostPath(path);
    FILE* f = host.empty() ? nullptr : fopen(host.c_str(), "rb");
    if (!f)
    {
        *error = std::string("cannot open the file (") + strerror(host.empty() ? ENOENT : errno) + ")";
        return -1;
    }
    struct stat st;
    // fopen can succeed on a folder, so the type is checked, and the size before memory is taken.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || (uint64_t)st.st_size > kD3d8MaxFileBytes)
    {
        fclose(f);
        *error = "not a regular file of a readable size";
        return -1;
    }
    out->resize((size_t)st.st_size);
    // An empty file succeeds with an empty vector.
    size_t got = out->empty() ? 0 : fread(out->data(), 1, out->size(), f);
    fclose(f);
    if (got != out->size())
    {
        *error = "the file could not be read whole";
        return -1;
    }
    return 0;
}
