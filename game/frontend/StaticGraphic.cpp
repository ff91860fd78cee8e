/*
 * Loads a texture and draws it as a quad, tinted, faded and scaled. SetTextureName only stores the
 * name; Start turns it into a path and loads it, and Render draws while mTexture is valid. Update
 * runs down the fade and bump timers that Render turns into alpha and size. The texture is held
 * until the next Start or Destroy.
 */
#include "StaticGraphic.h"

#include "D3dDraw.h"
#include "D3dTexture.h"
#include "I3dTexFile.h"
#include "MenuDataPath.h"
#include "MenuDraw.h"
#include "SlLog.h"
#include "VarDb.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
constexpr float kFourPi = 12.5663706f;
constexpr int kFlags = 3;
} // namespace

// The number of entries added here must match kPropertyCount, which is 12.
void StaticGraphic::DeclareProperties(VarDb* db)
{
    const intptr_t pos = EntFieldOffset(&StaticGraphic::mPos);
    VarDbAddString(db, "name", EntFieldOffset(&StaticGraphic::mName), kEntNameSize, "Unnamed", kFlags);
    VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0, -320, 960, kFlags);
    VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0, -240, 720, kFlags);
    VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0, -2, 2, kFlags);
    VarDbAddFloat(db, "height", EntFieldOffset(&StaticGraphic::height), kGraphicDefaultSize, 0.01f, 3,
                  kFlags);
    VarDbAddFloat(db, "width", EntFieldOffset(&StaticGraphic::width), kGraphicDefaultSize, 0.01f, 3, kFlags);
    VarDbAddString(db, "textureName", EntFieldOffset(&StaticGraphic::textureName), SL_PATH_SIZE, "", kFlags);
    VarDbAddFloat(db, "uvLeft", EntFieldOffset(&StaticGraphic::uvLeft), 0, 0, 1, kFlags);
    VarDbAddFloat(db, "uvRight", EntFieldOffset(&StaticGraphic::uvRight), 1, 0, 1, kFlags);
    VarDbAddFloat(db, "uvTop", EntFieldOffset(&StaticGraphic::uvTop), 0, 0, 1, kFlags);
    VarDbAddFloat(db, "uvBottom", EntFieldOffset(&StaticGraphic::uvBottom), 1, 0, 1, kFlags);
    VarDbAddFloat(db, "fadeOutPeriod", EntFieldOffset(&StaticGraphic::fadeOutPeriod), 0, 0, 2, kFlags);
}

StaticGraphic::StaticGraphic()
{
    // width and height are inherited, so their defaults are set here and not by member
    // initialisers.
    width = kGraphicDefaultSize;
    height = kGraphicDefaultSize;
}

void StaticGraphic::SetTextureName(const char* name)
{
    // A longer name is cut to SL_PATH_SIZE - 1 characters, leaving room for the terminator; NULL
    // gives an empty name.
    size_t length = name ? strnlen(name, SL_PATH_SIZE - 1) : 0;
    memcpy(textureName, name ? name : "", length);
    textureName[length] = '\0';
}

void StaticGraphic::ReleaseTexture()
{
    if (mTexture >= 0)
        I3dTexRelease(mTexture);
    // Resetting the handle keeps a second call from releasing the same texture twice.
    mTexture = I3D_TEX_NONE;
}

int StaticGraphic::Start()
{
    // Releasing first lets Start be called again after a name change without holding on to the old
    // texture.
    ReleaseTexture();
    char path[SL_PATH_SIZE];
    if (!textureName[0] || MenuDataPath(path, sizeof(path), DataFolder().Path(), textureName) != 0)
        return 0;
    mTexture = I3dTexLoad(path, nullptr, 1);
    // A failed load is only logged: mTexture stays negative and Render skips the quad.
    if (mTexture < 0)
        SlLog(SL_LOG_WARNING, "StaticGraphic: no texture %s\n", path);
    return 0;
}

int StaticGraphic::Shutdown()
{
    fadeOutPeriod = 0.0f;
    mFadeLeft = 0.0f;
    return 0;
}

int StaticGraphic::Destroy()
{
    ReleaseTexture();
    return Ctl3Base::Destroy();
}

void StaticGraphic::Bump()
{
    mBumpTime = kGraphicBumpTime;
}

float StaticGraphic::BumpScale() const
{
    // One half sine wave as the time runs down from 0.25: scale 1 at the start, 1.2 at 0.125, and
    // 1 again at 0. Below zero the bump is over.
    return mBumpTime >= 0.0f ? 1.0f + kGraphicBumpSwell * sinf(mBumpTime * kFourPi) : 1.0f;
}

int StaticGraphic::Update(float dt, int)
{
    if (mFadeLeft > 0.0f)
    {
        mFadeLeft -= dt;
        if (mFadeLeft <= 0.0f)
        {
            // Destroy ends the picture's life, so return at once and touch no member after it.
            Destroy();
            return 0;
        }
    }
    if (mBumpTime >= 0.0f)
        mBumpTime -= dt;
    return 1;
}

int StaticGraphic::SetColor(void* p)
{
    if (!p)
        return 0;
    memcpy(&mColor, p, sizeof(mColor));
    return 1;
}

int StaticGraphic::Render()
{
    if (!mVisible)
        return 0;
    const I3dTexEntry* entry = I3dTexGet(mTexture);
    if (mTexture < 0 || !entry || entry->refCount <= 0)
        return 1;
    float f = mFollowScreenFade ? ScreenAlpha() : 1.0f;
    // The fade multiplies the screen's own: 0.5 left of a period of 2 gives a quarter of the
    // alpha. The test on fadeOutPeriod also prevents a division by zero.
    if (mFadeLeft > 0.0f && fadeOutPeriod > 0.0f)
        f *= mFadeLeft / fadeOutPeriod;
    MenuSetPictureState(MenuScaleAlpha(mColor, f), mClamp);
    D3dSetTexture(0, mTexture);
    float s = BumpScale();
    float halfW = s * width * 0.5f, halfH = s * height * 0.5f;
    // Half a texel, about 0.0005 for a texture 1024 wide. It is added to both edges, so the window
    // shifts but keeps its size.
    float du = entry->width > 0 ? 0.5f / (float)entry->width : 0.0f;
    float dv = entry->height > 0 ? 0.5f / (float)entry->height : 0.0f;
    const float xy[4] = {mPos.x - halfW, mPos.y - halfH, mPos.x + halfW, mPos.y + halfH};
    const float uv[4] = {uvLeft + du, uvTop + dv, uvRight + du, uvBottom + dv};
    D3dDrawRectUv(xy, uv, 0.0f);
    return 1;
}
