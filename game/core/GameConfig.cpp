// The configuration variables of the Game, kept in its own fields and described by a variable table.
#include "Game.h"

#include "SlDir.h"
#include "SlLog.h"
#include "VarDb.h"

namespace
{
constexpr int kConfigFlags = 3;
} // namespace

// Builds the table that LoadConfig and SaveConfig work through. It must run before either of them,
// since both return -1 without a table.
void Game::CreateConfigVars()
{
    // Drops the table of an earlier call, so calling this again rebuilds it instead of leaking the
    // old one.
    FreeConfigVars();
    mConfigVars = VarDbCreate(kGameConfigVarCapacity);
    if (!mConfigVars)
    {
        SlLog(SL_LOG_GENERAL, "Game: no memory for the configuration table\n");
        return;
    }
    VarDb* db = mConfigVars;
    char* base = reinterpret_cast<char*>(this);
    // Each variable is recorded as a byte offset from the start of the Game, and loading and
    // saving pass this as the base. A field must therefore lie inside the Game object itself; one
    // reached through a pointer cannot be described this way.
    auto at = [base](const void* field) { return (intptr_t)(static_cast<const char*>(field) - base); };

    VarDbAddBool(db, "runHwConfig", at(&runHwConfig), 1, kConfigFlags);
    // The numbers are the default, the lowest and the highest value: hRes starts at 640 and ranges
    // from 640 to 2048.
    VarDbAddInt(db, "hRes", at(&hRes), 640, 640, 2048, kConfigFlags);
    VarDbAddInt(db, "vRes", at(&vRes), 480, 480, 1280, kConfigFlags);
    // One default for the game and the application: with no key both run in a window.
    VarDbAddBool(db, "windowed", at(&windowed), 1, kConfigFlags);
    VarDbAddBool(db, "forceSoftwareVP", at(&forceSoftwareVP), 0, kConfigFlags);
    VarDbAddInt(db, "d3dFormat", at(&d3dFormat), 22, 0, 100, kConfigFlags);
    VarDbAddBool(db, "lockVsync", at(&lockVsync), 0, kConfigFlags);
    VarDbAddBool(db, "tripleBuffer", at(&tripleBuffer), 0, kConfigFlags);
    VarDbAddBool(db, "debug", at(&debug), 0, kConfigFlags);
    VarDbAddBool(db, "drawWater", at(&mWorld.drawWater), 1, kConfigFlags);
    VarDbAddBool(db, "drawDevInfo", at(&drawDevInfo), 0, kConfigFlags);
    VarDbAddBool(db, "drawModels", at(&drawModels), 1, kConfigFlags);
    VarDbAddBool(db, "drawHud", at(&mWorld.drawHud), 1, kConfigFlags);
    VarDbAddBool(db, "wireFrame", at(&wireFrame), 0, kConfigFlags);
    VarDbAddBool(db, "clearScreen", at(&clearScreen), 0, kConfigFlags);
    VarDbAddFloat(db, "observer.x", at(&observer.x), 500, 0, 2500, kConfigFlags);
    VarDbAddFloat(db, "observer.y", at(&observer.y), 80, 0, 2500, kConfigFlags);
    VarDbAddFloat(db, "observer.z", at(&observer.z), 500, 0, 2500, kConfigFlags);
    VarDbAddInt(db, "captureSeqNum", at(&captureSeqNum), 0, 0, 100, kConfigFlags);
    VarDbAddBool(db, "quickStart", at(&quickStart), 0, kConfigFlags);
    VarDbAddBool(db, "drawParentVis", at(&mWorld.drawParentVis), 1, kConfigFlags);
    VarDbAddBool(db, "developer", at(&mDeveloper), 0, kConfigFlags);
    VarDbAddBool(db, "forceOneLap", at(&forceOneLap), 1, kConfigFlags);
    VarDbAddInt(db, "defaultDetail", at(&defaultDetail), 1, 0, 20, kConfigFlags);
    VarDbAddBool(db, "detailOverride", at(&detailOverride), 0, kConfigFlags);
    VarDbAddBool(db, "ignoreZones", at(&mTrackZones), 0, kConfigFlags);
}

int Game::LoadConfig(const char* path)
{
    if (!mConfigVars)
        return -1;
    return VarDbLoad(mConfigVars, path, kGameConfigSection, this);
}

int Game::SaveConfig(const char* saveFolder)
{
    if (!mConfigVars || !saveFolder)
        return -1;
    DataPath path;
    path.SetDir(saveFolder);
    path.SetFile(kGameConfigFile);
    // A folder that cannot be created is only logged. The save is still attempted, and its result
    // is what the caller gets.
    if (!SlDirExists(saveFolder) && SlDirCreateTree(saveFolder) != 0)
        SlLog(SL_LOG_GENERAL, "Game: cannot create the save folder %s\n", saveFolder);
    return VarDbSave(mConfigVars, path.Path(), kGameConfigSection, this);
}

void Game::FreeConfigVars()
{
    VarDbFree(mConfigVars);
    // Cleared so that a later LoadConfig or SaveConfig returns -1 instead of using the freed
    // table.
    mConfigVars = nullptr;
}
