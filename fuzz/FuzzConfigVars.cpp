// The configuration variables over an untrusted "Config.ini": a save of what was loaded reads back the
// same.
#include "FuzzIniFile.h"
#include "Game.h"
#include "SlLog.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Ends in a slash because file names are appended to it directly. It is global so that the exit
// handler, a lambda without captures, can reach it.
std::string gSaveFolder;

void Check(int ok)
{
    if (!ok)
        __builtin_trap();
}

Game* SetUp()
{
    char pattern[] = "/tmp/tb-fuzz-config-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    gSaveFolder = std::string(pattern) + "/";
    atexit(
        []
        {
            // The file goes first, as rmdir only removes an empty folder.
            remove((gSaveFolder + "Config.ini").c_str());
            rmdir(gSaveFolder.c_str());
        });
    Game* game = Game::Get();
    game->CreateConfigVars();
    return game;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    static Game* game = SetUp();
    if (FuzzCacheIni(data, size) != 0)
        return 0;
    game->LoadConfig(kFuzzIniName);
    SlTextUnload();
    int hRes = game->hRes, windowed = game->windowed, detail = game->defaultDetail;
    Check(game->SaveConfig(gSaveFolder.c_str()) == 0);
    // Overwritten so that a second load which left a field untouched would fail the comparison,
    // instead of passing on the value from the first load (unless that value was itself -5).
    game->hRes = game->windowed = game->defaultDetail = -5;
    game->LoadConfig((gSaveFolder + "Config.ini").c_str());
    SlTextUnload();
    Check(game->hRes == hRes && game->windowed == windowed && game->defaultDetail == detail);
    return 0;
}
