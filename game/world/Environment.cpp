/*
 * Turns one property set into per-frame render state and a wandering wind. Start loads the
 * reflection cube and hands it to the model drawing code, and Destroy undoes both. Each Update
 * moves the wind one random step and writes the result to mWind, which GetWind copies out for
 * readers. Render pushes the ambient light and one of two fog sets, chosen by the camera's height
 * against mUwFogElv.
 */
#include "Environment.h"

#include "D3d8.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "I3dModelDraw.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SlRand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr float kPi = 3.14159265f;
} // namespace

void Environment::DeclareProperties(VarDb* db)
{
    VarDbAddLabel(db, "General:");
    VarDbAddString(db, "name", EntFieldOffset(&Environment::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddString(db, "environTexName", EntFieldOffset(&Environment::mEnvironTexName), SL_PATH_SIZE,
                   kDefaultName, kFlags);
    VarDbAddColor3f(db, "ambient", EntFieldOffset(&Environment::mAmbient), 0xFFFFFFFF, kFlags);
    VarDbAddLabel(db, "Fog:");
    VarDbAddBool(db, "fogEnable", EntFieldOffset(&Environment::mFogEnable), 0, kFlags);
    VarDbAddFloat(db, "fogStart", EntFieldOffset(&Environment::mFogStart), 0.0f, -500.0f, 4000.0f, kFlags);
    VarDbAddFloat(db, "fogEnd", EntFieldOffset(&Environment::mFogEnd), 0.0f, 0.0f, 4000.0f, kFlags);
    VarDbAddColor3f(db, "fogClr", EntFieldOffset(&Environment::mFogClr), 0xFFFFFFFF, kFlags);
    VarDbAddLabel(db, "Underwater Fog:");
    VarDbAddBool(db, "uwFogEnable", EntFieldOffset(&Environment::mUwFogEnable), 0, kFlags);
    VarDbAddFloat(db, "uwFogStart", EntFieldOffset(&Environment::mUwFogStart), 0.0f, 0.0f, 5000.0f, kFlags);
    VarDbAddFloat(db, "uwFogEnd", EntFieldOffset(&Environment::mUwFogEnd), 0.0f, 0.0f, 5000.0f, kFlags);
    VarDbAddColor3f(db, "uwFogClr", EntFieldOffset(&Environment::mUwFogClr), 0xFFFFFFFF, kFlags);
    VarDbAddFloat(db, "uwFogElv", EntFieldOffset(&Environment::mUwFogElv), 0.0f, 0.0f, 5000.0f, kFlags);
    VarDbAddLabel(db, "Wind:");
    VarDbAddFloat(db, "wind.x", EntFieldOffset(&Environment::mWindVec) + 0, 0.0f, -50.0f, 50.0f, kFlags);
    VarDbAddFloat(db, "wind.y", EntFieldOffset(&Environment::mWindVec) + 4, 0.0f, -50.0f, 50.0f, kFlags);
    VarDbAddFloat(db, "wind.z", EntFieldOffset(&Environment::mWindVec) + 8, 0.0f, -50.0f, 50.0f, kFlags);
    VarDbAddFloat(db, "windMag", EntFieldOffset(&Environment::mWindMag), 0.0f, 0.0f, 1.0f, kFlags);
    VarDbAddFloat(db, "windDir", EntFieldOffset(&Environment::mWindDir), 0.0f, 0.0f, 6.2832f, kFlags);
}

// Magnitude and direction are both input and output, so each call continues from where the last
// one stopped. The direction is not wrapped and may run beyond 0..2 pi, which sine and cosine
// accept.
void Environment::GustStep(float* windMag, float* windDir, float* record)
{
    float mag = *windMag + SlRandFloatRange(-kWindGustStep, kWindGustStep);
    mag = std::clamp(mag, kWindMagMin, kWindMagMax);
    // A magnitude of 0.5 allows a turn of 0.0087 / 0.5 = 0.0174 radians either way. The lower
    // clamp keeps the divisor above zero; near it the quotient is huge, so pi caps the turn at a
    // half circle.
    float spread = std::min(kPi, kWindSpreadGain / mag);
    *windMag = mag;
    *windDir += SlRandFloatRange(-spread, spread);
    record[0] = kWindSpeed * mag * std::sin(*windDir);
    record[1] = 0.0f;
    record[2] = kWindSpeed * mag * std::cos(*windDir);
    record[3] = kWindBlowing;
}

int Environment::OnCreate(Ent*)
{
    mCube = -1;
    return 1;
}

int Environment::Start()
{
    Ent3Base::Start();
    // A cube already held is not loaded again, and a name of "!" or an empty one means no
    // reflection cube.
    if (mCube < 0 && strcmp(mEnvironTexName, kDefaultName) != 0 && mEnvironTexName[0])
    {
        DataPath path = DataFolder();
        path.SetFile(mEnvironTexName);
        mCube = I3dTexLoadCube(-1, path.Path(), kEnvironmentCubeName);
        if (mCube >= 0)
            I3dModelSetEnvTexture(mCube);
    }
    // GustStep writes elements 0 to 3, so the other three are zeroed here.
    mWind[4] = mWind[5] = mWind[6] = 0.0f;
    return 1;
}

int Environment::Destroy()
{
    if (mCube >= 0)
    {
        // The model code lets go of the cube before it is released; resetting mCube keeps a second
        // Destroy from releasing it twice.
        I3dModelSetEnvTexture(-1);
        I3dTexRelease(mCube);
        mCube = -1;
    }
    return Ent3Base::Destroy();
}

int Environment::Update(float, int)
{
    GustStep(&mWindMag, &mWindDir, mWind);
    return 0;
}

int Environment::UnderwaterFog(float cameraY) const
{
    return cameraY < mUwFogElv;
}

int Environment::Render()
{
    if (!(GetClassFlags() & ENT_CLASS_RENDER))
        return 1;
    D3dSetAmbient3f(mAmbient[0], mAmbient[1], mAmbient[2]);
    D3dSetFogTableMode(D3DFOG_LINEAR);
    // The comparison is strict: a camera exactly at mUwFogElv gets the above-water fog.
    if (UnderwaterFog(D3dCameraPos.y))
    {
        D3dSetFogEnable(mUwFogEnable);
        D3dSetFogStart(mUwFogStart);
        D3dSetFogEnd(mUwFogEnd);
        D3dSetFogColor3f(mUwFogClr[0], mUwFogClr[1], mUwFogClr[2]);
    }
    else
    {
        D3dSetFogEnable(mFogEnable);
        D3dSetFogStart(mFogStart);
        D3dSetFogEnd(mFogEnd);
        D3dSetFogColor3f(mFogClr[0], mFogClr[1], mFogClr[2]);
    }
    return 1;
}

void Environment::GetWind(float* out) const
{
    memcpy(out, mWind, sizeof mWind);
}
