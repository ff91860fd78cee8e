/*
 * Keeps one engine light in step with an entity's settings. Start and later transform updates go
 * through UpdateTransform, which takes a light slot when it first needs one and then writes type,
 * colour, place, aim and range into that same slot. mLight is the state they share: -1 means no
 * slot is held, and FreeLight resets it so that Destroy followed by the destructor frees the slot
 * once.
 */
#include "Light.h"

#include "I3dLight.h"

namespace
{
constexpr int kFlags = 3;
constexpr int kPointLight = 1;
constexpr int kFalloffPoint = 1;

// Takes one byte of a 0xRRGGBB colour to the range 0 to 1: for 0xff8000 a shift of 8 gives 0x80,
// so 128 / 255 = 0.502.
float Channel(uint32_t rgb, int shift)
{
    return (float)((rgb >> shift) & 0xff) / 255.0f;
}
} // namespace

void Light::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Light::mName), kEntNameSize, "!", kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&Light::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&Light::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&Light::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddInt(db, "type", EntFieldOffset(&Light::mType), 0, 0, 3, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&Light::mPitch), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&Light::mYaw), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "theta", EntFieldOffset(&Light::mTheta), 0.0f, 0.01f, 1.5708f, kFlags);
    VarDbAddFloat(db, "range", EntFieldOffset(&Light::mRange), 0.0f, 0.01f, 1000.0f, kFlags);
    VarDbAddRgb(db, "color", EntFieldOffset(&Light::mColor), 0xffffff, kFlags);
}

Light::~Light()
{
    FreeLight();
}

int Light::OnCreate(Ent*)
{
    mLight = -1;
    mType = kPointLight;
    mRange = 1000.0f;
    const float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    for (int i = 0; i < 6; ++i)
        mLocalBox[i] = box[i];
    return 1;
}

int Light::Start()
{
    Ent3Base::Start();
    return UpdateTransform();
}

void Light::FreeLight()
{
    if (mLight >= 0)
        I3dLightFree(mLight);
    mLight = -1;
}

// A full light table leaves the entity without a light rather than writing through index -1.
int Light::UpdateTransform()
{
    Mat4InitIdentity(&mMatrix);
    Mat4RotateY(&mMatrix, mYaw);
    Mat4RotateX(&mMatrix, mPitch);
    // The box is moved but not turned: with x at 100, the unit box from OnCreate spans 99.5 to
    // 100.5.
    for (int i = 0; i < 3; ++i)
    {
        mWorldBox[i] = mLocalBox[i] + (&mPos.x)[i];
        mWorldBox[i + 3] = mLocalBox[i + 3] + (&mPos.x)[i];
    }
    // Type 0 means no light, so the slot goes back to the table for others to use.
    if (mType <= 0)
    {
        FreeLight();
        return 1;
    }
    if (mLight < 0)
        mLight = I3dLightAlloc();
    if (mLight < 0)
        return 1;
    float r = Channel(mColor, 16), g = Channel(mColor, 8), b = Channel(mColor, 0);
    I3dLightSetType(mLight, mType);
    I3dLightSetDiffuse(mLight, r, g, b);
    I3dLightSetSpecular(mLight, r, g, b);
    I3dLightSetPosition(mLight, mPos.x, mPos.y, mPos.z);
    I3dLightSetSpotAngle(mLight, mTheta);
    // Row 2 is the local z axis after yaw and pitch, which is where the light points.
    I3dLightSetDirection(mLight, mMatrix.m[2][0], mMatrix.m[2][1], mMatrix.m[2][2]);
    I3dLightSetRange(mLight, mRange);
    if (mType == kPointLight)
        I3dLightSetFalloff(mLight, kFalloffPoint);
    return 1;
}

int Light::Destroy()
{
    FreeLight();
    return Ent3Base::Destroy();
}
