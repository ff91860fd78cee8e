/*
 * Holds the program's single copy of the racing data in file-level variables, which the static
 * methods of MowerData fill, hand out and free. Load empties everything first, reads each list
 * while the text is loaded, and fetches the jersey textures last, since their paths come from the
 * jersey list. The game core goes through the kRacing table, whose LoadData is stricter than Load:
 * it also fails when a single list is missing.
 */
#include "MowerData.h"

#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "RaceRacer.h"
#include "SlLog.h"
#include "SlPathMap.h"
#include "SlText.h"
#include "SurfaceTable.h"

namespace
{
ChassisCatalogue* gChassis = nullptr;
EngineCatalogue* gEngines = nullptr;
TireCatalogue* gTires = nullptr;
BrakeCatalogue* gBrakes = nullptr;
SprocketCatalogue* gSprockets = nullptr;
StarterCatalogue* gStarters = nullptr;
NpcRoster gRoster;
JerseyList gJerseys;

// The pointer is taken by reference so that it is NULL afterwards; a second Free or a lookup after
// it then finds nothing instead of a deleted catalogue.
template <class Catalogue> void FreeCatalogue(Catalogue*& c)
{
    delete c;
    c = nullptr;
}

template <class Catalogue> const auto* ItemOf(Catalogue* c, int index)
{
    return c ? c->GetItem(index) : nullptr;
}

template <class Catalogue> int CountOf(Catalogue* c)
{
    return c ? c->Count() : 0;
}

// A catalogue that was never made counts as built-in too, so the checks below treat both as
// missing from the file.
template <class Catalogue> int IsBuiltIn(Catalogue* c)
{
    return !c || c->IsBuiltIn();
}

// The game's own data must hold every list: a file cut short loses its last ones, and the mowers would
// race on built-in parts against no one.
int LoadData(const char* path, const char* dataFolder)
{
    // Stopping here keeps a file that failed to load from also being logged list by list.
    if (MowerData::Load(path, dataFolder) != 0)
        return -1;
    return MowerData::HasEveryList(path) ? 0 : -1;
}

void ClearRosterUsed()
{
    gRoster.ClearUsed();
}

int LoadSurfaces(const char* path)
{
    // The size is set before the table is acquired and loaded, so both steps run with it in place.
    // The table taken here is given back through the Release entry of kRacing.
    SurfaceTable::sPairTableSize = kSurfacePairTableSize;
    SurfaceTable* table = SurfaceTable::Acquire();
    if (!table)
        return -1;
    return table->Load(path);
}

const GameRacing kRacing = {LoadData, MowerData::Free, ClearRosterUsed, LoadSurfaces, SurfaceTable::Release};
} // namespace

int MowerData::Load(const char* path, const char* dataFolder)
{
    // Loading twice is allowed: the old catalogues and textures go first, so pointers to items
    // from an earlier load are invalid from here on.
    Free();
    int loaded = SlTextLoad(path);
    if (loaded < 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "MowerData: cannot read %s, built-in parts only\n",
              SlPathForMessage(path, shown, sizeof shown));
    }
    // These run even when the text could not be read, because each catalogue then falls back to
    // its built-in item and the mowers still have parts.
    gChassis = ChassisCatalogue::Load(path);
    gEngines = EngineCatalogue::Load(path);
    gTires = TireCatalogue::Load(path);
    gBrakes = BrakeCatalogue::Load(path);
    gSprockets = SprocketCatalogue::Load(path);
    gStarters = StarterCatalogue::Load(path);
    gRoster.Load(path);
    gJerseys.Load(path);
    // Only a load that returned exactly 0 is paired with an unload.
    if (loaded == 0)
        SlTextUnload();
    if (dataFolder)
        LoadJerseyTextures(dataFolder);
    // An unreadable file is reported above already, so the catalogue check, which logs its own
    // message, is skipped for it.
    return loaded < 0 || !HasAnyCatalogue(path) ? -1 : 0;
}

int MowerData::HasAnyCatalogue(const char* path)
{
    // One catalogue read from the file is enough to pass. The roster and the jerseys do not count
    // here; HasEveryList looks at those.
    if (IsBuiltIn(gChassis) && IsBuiltIn(gEngines) && IsBuiltIn(gTires) && IsBuiltIn(gBrakes) &&
        IsBuiltIn(gSprockets) && IsBuiltIn(gStarters))
    {
        SlLog(SL_LOG_GENERAL, "MowerData: %s holds no parts, built-in parts only\n", path ? path : "(null)");
        return 0;
    }
    return 1;
}

int MowerData::HasEveryList(const char* path)
{
    const struct
    {
        int missing;
        const char* name;
    } lists[] = {{IsBuiltIn(gChassis), "chassis"},     {IsBuiltIn(gEngines), "engines"},
                 {IsBuiltIn(gTires), "tires"},         {IsBuiltIn(gBrakes), "brakes"},
                 {IsBuiltIn(gSprockets), "sprockets"}, {IsBuiltIn(gStarters), "starters"},
                 {gJerseys.Count() == 0, "jerseys"},   {gRoster.Count() == 0, "computer racers"}};
    char shown[SL_HOST_PATH_SIZE];
    int every = 1;
    // The loop does not stop at the first gap, so one run logs every missing list.
    for (const auto& list : lists)
        if (list.missing)
        {
            SlLog(SL_LOG_GENERAL, "MowerData: %s holds no %s\n", SlPathForMessage(path, shown, sizeof shown),
                  list.name);
            every = 0;
        }
    return every;
}

void MowerData::LoadJerseyTextures(const char* dataFolder)
{
    char path[SL_PATH_SIZE];
    for (int i = 0; i < gJerseys.Count(); ++i)
    {
        JerseyItem* item = &gJerseys.mItems[i];
        // Jerseys without a texture file, or whose path cannot be built, are passed over and keep
        // the texture value they had.
        if (!item->mTextureFile[0] || gJerseys.GetTexturePath(i, dataFolder, path, sizeof path) < 0)
            continue;
        item->mTexture = I3dTexLoad(path, nullptr, 1);
        // A texture that fails to load is logged but does not fail the load; its negative handle
        // keeps ReleaseJerseyTextures from releasing it.
        if (item->mTexture < 0)
            SlLog(SL_LOG_GENERAL, "MowerData: jersey texture %s not loaded\n", path);
    }
}

void MowerData::ReleaseJerseyTextures()
{
    for (int i = 0; i < gJerseys.Count(); ++i)
    {
        JerseyItem* item = &gJerseys.mItems[i];
        if (item->mTexture >= 0)
            I3dTexRelease(item->mTexture);
        item->mTexture = kJerseyNoTexture;
    }
}

void MowerData::Free()
{
    // The handles live in the jersey items, so the textures must be released before the list is
    // cleared.
    ReleaseJerseyTextures();
    FreeCatalogue(gChassis);
    FreeCatalogue(gEngines);
    FreeCatalogue(gTires);
    FreeCatalogue(gBrakes);
    FreeCatalogue(gSprockets);
    FreeCatalogue(gStarters);
    gRoster.Clear();
    gJerseys.Clear();
}

void MowerData::PartCounts(int counts[PART_KIND_COUNT])
{
    // A catalogue that is not loaded counts 0, which makes this callable before Load and after
    // Free.
    counts[PART_CHASSIS] = CountOf(gChassis);
    counts[PART_ENGINE] = CountOf(gEngines);
    counts[PART_TIRES] = CountOf(gTires);
    counts[PART_BRAKE] = CountOf(gBrakes);
    counts[PART_SPROCKET] = CountOf(gSprockets);
    counts[PART_STARTER] = CountOf(gStarters);
    counts[PART_JERSEY] = gJerseys.Count();
}

const ChassisItem* MowerData::Chassis(int index)
{
    return ItemOf(gChassis, index);
}

const EngineItem* MowerData::Engine(int index)
{
    return ItemOf(gEngines, index);
}

const TireItem* MowerData::Tire(int index)
{
    return ItemOf(gTires, index);
}

const BrakeItem* MowerData::Brake(int index)
{
    return ItemOf(gBrakes, index);
}

const SprocketItem* MowerData::Sprocket(int index)
{
    return ItemOf(gSprockets, index);
}

const StarterItem* MowerData::Starter(int index)
{
    return ItemOf(gStarters, index);
}

NpcRoster& MowerData::Roster()
{
    return gRoster;
}

JerseyList& MowerData::Jerseys()
{
    return gJerseys;
}

const GameRacing* RacingGameData()
{
    return &kRacing;
}
