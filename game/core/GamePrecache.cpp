/*
 * Loads models, textures, the rider, menu data and surface data ahead of use, and releases the
 * models, textures, rider and menu data again. AssetPrecache walks two path tables and passes the
 * entries to PrecacheModel and PrecacheTexture, which append to fixed arrays with a running count;
 * ReleasePrecache walks those arrays and sets the counts back to 0. The menu data has its own pair
 * of calls, guarded by mMenuPrecached. A file that does not load is logged or reported, and
 * loading goes on with the next one.
 */
#include "Game.h"

#include "DataProblem.h"
#include "I3dModelRegistry.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "ModelSet.h"
#include "RaceRacer.h"
#include "SlLog.h"
#include "SlPathMap.h"
#include "SlSystem.h"

namespace
{
const char* const kPrecacheModels[] = {
    "Models\\Mowers\\MowerVariationA.md3",
    "Models\\Mowers\\MowerVariationB.md3",
    "Models\\Mowers\\MowerVariationC.md3",
    "Models\\Mowers\\MowerVariationD.md3",
    "Models\\Mowers\\MowerVariationE.md3",
    "Models\\Mowers\\MowerVariationF.md3",
    "Models\\BalloonZorvel.md3",
    "Models\\BalloonClipperJoe.md3",
    "Models\\BalloonDeckShine.md3",
    "Models\\BalloonGrassGrip.md3",
    "Models\\TrackArrows.md3",
    "Models\\FenceOrange8.md3",
    "Models\\FenceOrange8b.md3",
    "Models\\FenceOrange16.md3",
    "Models\\FenceOrange16b.md3",
    "Models\\TrafficCone.md3",
    "Models\\CameraPlatform.md3",
    "Models\\SignGeneric.md3",
};

const char* const kPrecacheTextures[] = {
    "Models\\Banners\\BannerZorvel.dds",
    "Models\\Banners\\BannerClipperJoe.dds",
    "Models\\Banners\\BannerDeckShine.dds",
    "Models\\Banners\\BannerGrassGrip.dds",
    "Models\\Banners\\BannerSodCo.dds",
    "Models\\Banners\\BannerThatchWorks.dds",
    "Models\\Banners\\BannerTurfTonic.dds",
    "HUD_parts.dds",
    "Cloud2a.dds",
    "DirtClod.dds",
};
} // namespace

// Returns -1 when the array is full or the file does not load. A failure takes no slot, so entries
// 0 to mNumPrecacheModels - 1 are non-null and ReleasePrecache can walk them unchecked.
int Game::PrecacheModel(const char* file)
{
    SlProgress(1, file);
    if (mNumPrecacheModels >= kGamePrecacheEntries)
        return -1;
    // SetFile changes this copy, so mDataPath still names the data folder for the next load.
    DataPath path = mDataPath;
    path.SetFile(file);
    MDL3* model = I3dModelLoad(path.Path(), 1);
    if (!model)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "Game: cannot load the model %s\n",
              SlPathForMessage(path.Path(), shown, sizeof shown));
        return -1;
    }
    // A model's textures lie beside it.
    DataPath folder;
    folder.SetDir(path.Path());
    I3dModelLoadTextures(model, folder.Path());
    mPrecacheModels[mNumPrecacheModels++] = model;
    return 0;
}

int Game::PrecacheTexture(const char* file)
{
    SlProgress(1, file);
    if (mNumPrecacheTextures >= kGamePrecacheEntries)
        return -1;
    DataPath path = mDataPath;
    path.SetFile(file);
    int tex = I3dTexLoad(path.Path(), nullptr, 1);
    // Handle 0 counts as a loaded texture; a negative value means failure.
    if (tex < 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "Game: cannot load the texture %s\n",
              SlPathForMessage(path.Path(), shown, sizeof shown));
        return -1;
    }
    mPrecacheTextures[mNumPrecacheTextures++] = tex;
    return 0;
}

void Game::AssetPrecache()
{
    for (const char* model : kPrecacheModels)
        PrecacheModel(model);
    for (const char* texture : kPrecacheTextures)
        PrecacheTexture(texture);
    AssetPrecacheSounds();
    DataPath rider = mDataPath;
    rider.SetFile(kGameRiderModelSet);
    // A rider from an earlier call is kept: loading over it would lose the pointer that
    // ReleasePrecache has to release.
    if (mRiderModelSet)
        return;
    mRiderModelSet = ModelSetLoad(rider.Path(), nullptr);
    // The rider is drawn on every mower and in the profile list: without it the player sees an empty seat.
    char shown[SL_HOST_PATH_SIZE];
    // A set that loads without faces is logged but stays held until ReleasePrecache.
    if (!mRiderModelSet || mRiderModelSet->GetFaceCount() == 0)
        SlLog(SL_LOG_GENERAL, "Game: the rider model %s is missing or damaged, the rider is not drawn\n",
              SlPathForMessage(rider.Path(), shown, sizeof shown));
}

void Game::ReleasePrecache()
{
    for (int i = 0; i < mNumPrecacheModels; ++i)
    {
        // The textures are reached through the model, so they go before the model itself.
        I3dModelReleaseTextures(mPrecacheModels[i]);
        I3dModelRelease(mPrecacheModels[i]);
        mPrecacheModels[i] = nullptr;
    }
    mNumPrecacheModels = 0;
    for (int i = 0; i < mNumPrecacheTextures; ++i)
        I3dTexRelease(mPrecacheTextures[i]);
    mNumPrecacheTextures = 0;
    if (mRiderModelSet)
        mRiderModelSet->Release();
    mRiderModelSet = nullptr;
}

void Game::MenuPrecache()
{
    if (mMenuPrecached)
        return;
    DataPath overlay = mDataPath;
    overlay.SetFile(kGameMenuOverlayTexture);
    mMenuOverlayTexture = I3dTexLoad(overlay.Path(), nullptr, 1);
    char shown[SL_HOST_PATH_SIZE];
    if (mMenuOverlayTexture < 0)
        SlLog(SL_LOG_GENERAL, "Game: cannot load the texture %s\n",
              SlPathForMessage(overlay.Path(), shown, sizeof shown));
    DataPath tracks = mDataPath;
    tracks.SetFile(kTrackListFile);
    if (mTracks.Load(tracks.Path()) != 0 || mTracks.Count() == 0)
        DataProblemReport("The track list is missing or damaged, so there are no tracks to race on.",
                          tracks.Path(), nullptr);
    MenuPrecacheSounds();
    // Set after failures too, so a missing texture or track list is not tried again until
    // ReleaseMenuPrecache clears the flag.
    mMenuPrecached = 1;
}

// Leaves the menu sounds loaded; ReleaseMenuSounds handles those.
void Game::ReleaseMenuPrecache()
{
    if (!mMenuPrecached)
        return;
    if (mMenuOverlayTexture >= 0)
        I3dTexRelease(mMenuOverlayTexture);
    mMenuOverlayTexture = -1;
    mTracks.Free();
    mMenuPrecached = 0;
}

void Game::LoadSurfaces()
{
    const GameRacing* racing = GameGetRacing();
    if (mSurfacesHeld || !racing || !racing->loadSurfaces)
        return;
    DataPath surfaces = mDataPath;
    surfaces.SetFile(kGameSurfacesFile);
    // The flag is set on success alone, so a failed load is tried again at the next call.
    if (racing->loadSurfaces(surfaces.Path()) == 0)
        mSurfacesHeld = 1;
}
