/*
 * Composes one report from a sentence, a place on disk and an optional detail, then sends it to
 * the log and, when a device exists, to a message box. The folder check runs from the cheapest
 * question to the last, whether the path maps, exists, is a folder and holds an entry, and reports
 * just the first that fails.
 */
#include "DataProblem.h"

#include "Application.h"
#include "Dx8Kernel.h"
#include "SlLog.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlSystem.h"

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace
{
constexpr int kDataProblemTextSize = 2048;

// The folder on disk that a data path names, or the data path itself when it cannot be mapped.
void PlaceOnDisk(const char* path, char* out, size_t size)
{
    char host[SL_HOST_PATH_SIZE];
    if (!path || SlPathToHost(path, host, sizeof host) != 0)
        SlStrCopy(out, path ? path : "", size);
    else
        SlStrCopy(out, host, size);
}

// Stops at the first real entry. A folder that cannot be opened counts as empty.
int HoldsAnything(const char* hostFolder)
{
    DIR* dir = opendir(hostFolder);
    if (!dir)
        return 0;
    int found = 0;
    while (const dirent* entry = readdir(dir))
    {
        // Skips exactly "." and "..", which a folder lists even when empty; names such as ".x" or
        // "..a" still count.
        if (entry->d_name[0] != '.' || (entry->d_name[1] && (entry->d_name[1] != '.' || entry->d_name[2])))
        {
            found = 1;
            break;
        }
    }
    closedir(dir);
    return found;
}

int Report(const char* what, const char* lead, const char* path, const char* detail)
{
    char place[SL_HOST_PATH_SIZE];
    PlaceOnDisk(path, place, sizeof place);
    char text[kDataProblemTextSize];
    // The blank line before the detail is written just when there is a detail, so the box does not
    // end in empty lines.
    snprintf(text, sizeof text, "%s\n\n%s\n%s%s%s", what, lead, place, detail && detail[0] ? "\n\n" : "",
             detail ? detail : "");
    SlLog(SL_LOG_GENERAL, "Game: %s (%s)%s%s\n", what, place, detail && detail[0] ? ": " : "",
          detail ? detail : "");
    // Headless (no device: tests and benchmarks) there is no player to tell.
    if (D3dScreen.device)
        SlMessageBox(text, kAppWindowTitle);
    return -1;
}
} // namespace

int DataProblemReport(const char* what, const char* path, const char* detail)
{
    return Report(what, "The game looked for it here:", path, detail);
}

int DataProblemReportSave(const char* what, const char* path)
{
    return Report(what, "The game tried to save it here:", path, nullptr);
}

int DataProblemCheckFolder(const char* dataFolder)
{
    char host[SL_HOST_PATH_SIZE];
    struct stat info;
    // A null folder is reported too, with an empty place.
    if (!dataFolder || SlPathToHost(dataFolder, host, sizeof host) != 0)
        return DataProblemReport("The game's data folder cannot be found.", dataFolder, nullptr);
    SlStrTrimChar(host, '/');
    // stat follows symbolic links, so a link to a folder passes as a folder.
    if (stat(host, &info) != 0)
        return DataProblemReport("The game's data folder is missing.", dataFolder, nullptr);
    if (!S_ISDIR(info.st_mode))
        return DataProblemReport("The game's data folder is a file, not a folder.", dataFolder, nullptr);
    if (!HoldsAnything(host))
        return DataProblemReport("The game's data folder is empty.", dataFolder, nullptr);
    return 0;
}
