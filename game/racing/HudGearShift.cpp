/*
 * Draws a gear strip and a marker on it as two sprites from one texture, which the object loads in
 * Start and gives back in Destroy. SetGear turns a gear into a marker offset and RenderOverlay
 * only reads it, so a gear change shows at the next draw. Both sprites share one scale, which
 * keeps the marker in place on a strip of another height.
 */
#include "HudGearShift.h"

#include "HudCanvas.h"
#include "HudParts.h"
#include "Mat4.h"

#include <cstddef>

namespace
{
constexpr int kPropertyFlags = 3;
constexpr float kStripHeight = 0.35f;
constexpr HudUv kStrip = {0.227f, 0, 0.543f, 1.0f};
constexpr HudUv kMarker = {0, 0.773f, 0.225f, 1.0f};

struct GearOffset
{
    int gear;
    float offset;
};

constexpr GearOffset kGearOffsets[] = {{2, 0.35f}, {1, 0.1f}, {0, -0.12f}, {-2, -0.12f}, {-1, -0.35f}};

// A sprite of the part's uv extents around the origin, scaled by s at p and lifted by lift (part units).
HudSprite PartSprite(const HudUv& uv, float s, const Vec3& p, float lift, int texture)
{
    const float w = (uv.u1 - uv.u0) / 2, h = (uv.v1 - uv.v0) / 2;
    // The address of u0 stands for four floats in a row, so HudUv must keep the order u0, v0, u1,
    // v1.
    HudSprite sprite = HudMakeSprite(-w, h + lift, w, -h + lift, &uv.u0, texture, kHudWhite);
    sprite.world.m[0][0] = sprite.world.m[1][1] = sprite.world.m[2][2] = s;
    sprite.world.m[3][0] = p.x;
    sprite.world.m[3][1] = p.y;
    sprite.world.m[3][2] = p.z;
    return sprite;
}
} // namespace

void HudGearShift::DeclareProperties(VarDb* db)
{
    HudDeclarePosition(db, EntFieldOffset(&HudGearShift::mPos), kHudPanelDefaultX, kHudPanelDefaultY);
    VarDbAddFloat(db, "stripHeight", EntFieldOffset(&HudGearShift::mStripHeight), 0, 0, 0, kPropertyFlags);
}

int HudGearShift::OnCreate(Ent*)
{
    return 1;
}

int HudGearShift::Start()
{
    Ent3Base::Start();
    mStripHeight = kStripHeight;
    SetGear(0);
    // Released first, so that a second Start doesn't leak the texture of the first.
    HudReleaseTexture(&mTexture);
    mTexture = HudLoadAtlas(DataFolder(), kHudGearShiftFile);
    UpdateTransform();
    return 1;
}

int HudGearShift::Destroy()
{
    HudReleaseTexture(&mTexture);
    return Ent3Base::Destroy();
}

void HudGearShift::SetGear(int gear)
{
    mGear = gear;
    // A gear missing from the table gets the offset of gear 0, which has to stay the third entry.
    mMarkerOffset = kGearOffsets[2].offset;
    for (const GearOffset& g : kGearOffsets)
        if (g.gear == gear)
            mMarkerOffset = g.offset;
}

int HudGearShift::RenderOverlay()
{
    // The strip is 1.0 high in part units, so a height of 0.35 gives s = 0.35, and gear 2 lifts
    // the marker by 0.35 x 0.35 = 0.1225.
    const float s = mStripHeight / (kStrip.v1 - kStrip.v0);
    HudCanvas* canvas = HudGetCanvas();
    canvas->Sprite(PartSprite(kStrip, s, mPos, 0, mTexture));
    canvas->Sprite(PartSprite(kMarker, s, mPos, mMarkerOffset, mTexture));
    return 1;
}
