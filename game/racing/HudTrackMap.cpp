/*
 * Draws a dial face and, over it, a needle whose angle shows where mValue lies between mMinimum
 * and mMaximum. Start loads the atlas that both sprites are cut from and Destroy releases it, so
 * RenderOverlay relies on the handle from Start. Both sprites are built centred on the origin,
 * then scaled by mDialSize and moved by their world matrix.
 */
#include "HudTrackMap.h"

#include "HudCanvas.h"
#include "HudParts.h"
#include "Mat4.h"

namespace
{
constexpr int kPropertyFlags = 3;
constexpr float kTwoPi = 6.28319f;
constexpr uint32_t kDialFactor = 0xBFFFFFFF;
constexpr HudUv kFace = {0, 0.207f, 0.498f, 0.727f};
constexpr HudUv kNeedle = {0.844f, 0.207f, 0.881f, 0.377f};

HudSprite CentredSprite(const HudUv& uv, int texture)
{
    const float w = (uv.u1 - uv.u0) / 2, h = (uv.v1 - uv.v0) / 2;
    return HudMakeSprite(-w, h, w, -h, &uv.u0, texture, kDialFactor);
}
} // namespace

void HudTrackMap::DeclareProperties(VarDb* db)
{
    HudDeclarePosition(db, EntFieldOffset(&HudTrackMap::mPos), kHudDialDefaultX, kHudDialDefaultY);
    // This sets mAngleOffset, which is added when drawing, and not mStartAngle.
    VarDbAddFloat(db, "angleStart", EntFieldOffset(&HudTrackMap::mAngleOffset), 0, 0, kTwoPi, kPropertyFlags);
    VarDbAddFloat(db, "maxAngle", EntFieldOffset(&HudTrackMap::mSweep), 0, 0, kTwoPi, kPropertyFlags);
    VarDbAddFloat(db, "dialSize", EntFieldOffset(&HudTrackMap::mDialSize), 1.1f, 0, 3, kPropertyFlags);
    VarDbAddFloat(db, "needleTexOffset", EntFieldOffset(&HudTrackMap::mNeedleTexOffset), 0, 0, 3,
                  kPropertyFlags);
    VarDbAddFloat(db, "needleScreenOffset", EntFieldOffset(&HudTrackMap::mNeedleScreenOffset), 0, 0, 3,
                  kPropertyFlags);
}

int HudTrackMap::OnCreate(Ent*)
{
    mVisible = 1;
    return 1;
}

int HudTrackMap::Start()
{
    Ent3Base::Start();
    HudReleaseTexture(&mTexture);
    mTexture = HudLoadAtlas(DataFolder());
    return 1;
}

int HudTrackMap::Destroy()
{
    HudReleaseTexture(&mTexture);
    return Ent3Base::Destroy();
}

// mSweep is the angle at the maximum, not a span added to mStartAngle. An empty or reversed range
// gives t = 0, and the negated test also sends NaN to mStartAngle.
float HudTrackMap::NeedleAngle() const
{
    float t = mMaximum > mMinimum ? (mValue - mMinimum) / (mMaximum - mMinimum) : 0.0f;
    if (!(t > 0))
        return mStartAngle;
    if (t >= 1)
        return mSweep;
    return mStartAngle + t * (mSweep - mStartAngle);
}

int HudTrackMap::RenderOverlay()
{
    if (!mVisible)
        return 1;
    HudCanvas* canvas = HudGetCanvas();
    HudSprite face = CentredSprite(kFace, mTexture);
    face.world.m[0][0] = face.world.m[1][1] = face.world.m[2][2] = mDialSize;
    face.world.m[3][0] = mPos.x;
    face.world.m[3][1] = mPos.y;
    face.world.m[3][2] = mPos.z;
    canvas->Sprite(face);
    HudSprite needle = CentredSprite(kNeedle, mTexture);
    Mat4 m;
    Mat4InitTranslation(&m, 0, mNeedleTexOffset, 0);
    Mat4RotateZ(&m, -(NeedleAngle() + mAngleOffset));
    Mat4 scale = kMat4Identity;
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = mDialSize;
    scale.m[3][0] = mPos.x;
    // Part of the translation, so this offset does not grow with mDialSize.
    scale.m[3][1] = mPos.y + mNeedleScreenOffset;
    scale.m[3][2] = mPos.z;
    Mat4Multiply(&m, &scale, &needle.world);
    canvas->Sprite(needle);
    return 1;
}
