/*
 * Draws the sky as a vertex-coloured hemisphere closed by a ground disc. The colours are baked
 * into the mesh: Start, UpdateTransform and a water crossing seen by SetPos all lead to BuildMesh,
 * which works out the horizon colour and sun direction and then writes vertices and indices. Yaw,
 * pitch and position go only into the world matrix, so turning or moving the dome costs no
 * rebuild. WriteVertices and WriteIndices must agree on one vertex order.
 */
#include "SkyDome.h"

#include "D3d8.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "SceneryMatrix.h"

#include <cmath>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr float kHalfPi = 1.5707963f;
constexpr float kTwoPi = 6.2831853f;
// 4 / pi, the inverse of kSkyDomeGradientTop, so the gradient runs from 0 at the horizon to 1 at
// 45 degrees.
constexpr float kGradientGain = 1.2732399f;
// The ring vertices fill 0 to 127, so the pole is 128 and the ground centre 129.
constexpr int kPole = kSkyDomeRings * kSkyDomeSegments;
constexpr int kCentre = kPole + 1;

int Channel(uint32_t c, int shift)
{
    return (int)((c >> shift) & 0xFF);
}

void WriteVertex(const Vec3* p, uint32_t colour)
{
    D3dVertexPos(p->x, p->y, p->z);
    D3dVertexNormal(0.0f, 1.0f, 0.0f);
    D3dVertexColor(colour);
    D3dVertexUv(0.0f, 0.0f);
    D3dVertexNext();
}

// Elevation of a ring in radians. Eight rings share 90 degrees in steps of 11.25, so ring 0 lies
// on the horizon and ring 7 at 78.75; the pole is a separate vertex.
float RingAngle(int ring)
{
    return (float)ring * kHalfPi / (float)kSkyDomeRings;
}
} // namespace

void SkyDome::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&SkyDome::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddLabel(db, "Colors:");
    VarDbAddRgb(db, "skyColor", EntFieldOffset(&SkyDome::mSkyColor), 0xFFFFFFFF, kFlags);
    VarDbAddRgb(db, "sunColor", EntFieldOffset(&SkyDome::mSunColor), 0xFFFFFFFF, kFlags);
    VarDbAddRgb(db, "fogColor", EntFieldOffset(&SkyDome::mFogColor), 0xFFFFFFFF, kFlags);
    VarDbAddRgb(db, "groundColor", EntFieldOffset(&SkyDome::mGroundColor), 0xFFFFFFFF, kFlags);
    VarDbAddLabel(db, "Sun Highlight Position:");
    VarDbAddFloat(db, "sunAzimuth", EntFieldOffset(&SkyDome::mSunAzimuth), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "sunElevation", EntFieldOffset(&SkyDome::mSunElevation), 0.0f, 0.0f, 3.14159f, kFlags);
    VarDbAddLabel(db, "Movement:");
    VarDbAddFloat(db, "yawRate", EntFieldOffset(&SkyDome::mYawRate), 0.0f, 0.0f, 25.1327f, kFlags);
    VarDbAddFloat(db, "pitchRate", EntFieldOffset(&SkyDome::mPitchRate), 0.0f, 0.0f, 25.1327f, kFlags);
    VarDbAddFloat(db, "yOffset", EntFieldOffset(&SkyDome::mYOffset), 0.0f, 0.0f, 200.0f, kFlags);
    VarDbAddLabel(db, "Underwater Features:");
    VarDbAddRgb(db, "uwFogColor", EntFieldOffset(&SkyDome::mUwFogColor), 0xFFFFFFFF, kFlags);
    VarDbAddFloat(db, "waterElv", EntFieldOffset(&SkyDome::mWaterElv), 0.0f, -10.0f, 40.0f, kFlags);
}

// Mixes the three low bytes one by one and rounds to nearest: 174 towards 34 at t = 0.5 gives 104.
// t must stay within 0 to 1, as a result outside 0 to 255 would spill into the neighbouring
// channels.
uint32_t SkyDome::Blend(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        float c = (float)Channel(a, shift) + ((float)Channel(b, shift) - (float)Channel(a, shift)) * t;
        out |= (uint32_t)(int)(c + 0.5f) << shift;
    }
    return out;
}

// Ring 2 lies at 22.5 degrees and gets an even mix of horizon and sky. Ring 4, at 45 degrees, is
// the first with the plain sky colour.
uint32_t SkyDome::RingColor(int ring, uint32_t horizon, uint32_t sky)
{
    float a = RingAngle(ring);
    if (a >= kSkyDomeGradientTop)
        return sky | 0xFF000000u;
    return Blend(horizon, sky, a * kGradientGain);
}

uint32_t SkyDome::SunBlend(const Vec3* point, const Vec3* sunDir, uint32_t sun, uint32_t k)
{
    // Both points lie on the unit sphere, where a distance of 1 is an angle of 60 degrees. The
    // highlight therefore fades out 60 degrees from the sun direction, and at the direction itself
    // the colour is purely the sun's.
    float d = Vec3Distance(point, sunDir);
    return d < 1.0f ? Blend(sun, k, d) : k;
}

int SkyDome::OnCreate(Ent*)
{
    mDraw = 1;
    mSkyColor = 0xFF223B7B;
    mFogColor = 0xFFAEC3DE;
    mSunColor = 0xFFFFFF8F;
    mGroundColor = 0;
    mSunElevation = 0.5235987f;
    mYOffset = 80.0f;
    // Neither 0 nor 1, so the first SetPos with a position always sees a change and rebuilds the
    // mesh.
    mUnderwater = -1;
    return 1;
}

int SkyDome::Start()
{
    Ent3Base::Start();
    UpdateTransform();
    return 1;
}

int SkyDome::Destroy()
{
    mMesh.Release();
    return Ent3Base::Destroy();
}

int SkyDome::Update(float dt, int)
{
    mYaw += dt * mYawRate;
    mPitch += dt * mPitchRate;
    return 0;
}

int SkyDome::UpdateTransform()
{
    ++mRebuilds;
    BuildMesh();
    return 1;
}

void SkyDome::SetPos(const Vec3* pos)
{
    if (!pos)
        return;
    mPos = *pos;
    // A camera exactly at the water level counts as above it.
    int underwater = pos->y < mWaterElv;
    // SetPos runs for every viewport, so the mesh is rebuilt only when the side of the water
    // changes.
    if (underwater != mUnderwater)
    {
        mUnderwater = underwater;
        UpdateTransform();
    }
}

int SkyDome::SetVisible(int visible)
{
    mDraw = visible;
    return 1;
}

int SkyDome::GetVisible(int* visible)
{
    if (visible)
        *visible = mDraw;
    return 1;
}

void SkyDome::BuildMesh()
{
    if (!mMesh.Create(VTX_FORMAT_DYNAMIC, kSkyDomeVertices, kSkyDomeTriangles))
        return;
    // Compared with 1 because the starting value -1 would also pass a plain truth test and give
    // the underwater colour before any position is known.
    uint32_t horizon = mUnderwater == 1 ? mUwFogColor : mFogColor;
    Vec3 sunDir, origin = {0, 0, 0};
    Vec3FromSpherical(&sunDir, &origin, mSunAzimuth, mSunElevation, 1.0f);
    if (mMesh.LockAllVertices() == 0)
    {
        WriteVertices(horizon, &sunDir);
        mMesh.UnlockVertices();
    }
    if (mMesh.LockAllIndices() == 0)
    {
        WriteIndices();
        mMesh.UnlockIndices();
    }
}

void SkyDome::WriteVertices(uint32_t horizon, const Vec3* sunDir)
{
    uint32_t k = 0;
    for (int i = 0; i < kSkyDomeRings; ++i)
    {
        float a = RingAngle(i);
        k = RingColor(i, horizon, mSkyColor);
        for (int j = 0; j < kSkyDomeSegments; ++j)
        {
            float b = (float)j * kTwoPi / (float)kSkyDomeSegments;
            Vec3 p = {std::cos(a) * std::sin(b), std::sin(a), std::cos(a) * std::cos(b)};
            // Ring 0 takes no sun highlight, so the rim keeps the plain horizon colour all the way
            // round.
            WriteVertex(&p, i >= 1 ? SunBlend(&p, sunDir, mSunColor, k) : k);
        }
    }
    Vec3 pole = {0, 1, 0};
    // k still holds the colour of the last ring, which is above the gradient and so the plain sky
    // colour.
    WriteVertex(&pole, SunBlend(&pole, sunDir, mSunColor, k));
    Vec3 centre = {0, 0, 0};
    // The disc shares the ring 0 vertices, so it shades from the ground colour at the centre to
    // the horizon colour at the rim.
    WriteVertex(&centre, mGroundColor | 0xFF000000u);
}

// Seven bands of 16 quads give 224 triangles, and the cap and the ground disc add 16 each. The
// total of 256 must equal kSkyDomeTriangles, the size BuildMesh asks for.
void SkyDome::WriteIndices()
{
    for (int i = 0; i + 1 < kSkyDomeRings; ++i)
        for (int j = 0; j < kSkyDomeSegments; ++j)
        {
            // Wraps the last segment back to the first: after 15 comes 0, which closes the ring.
            int next = (j + 1) % kSkyDomeSegments;
            int a = i * kSkyDomeSegments + j, b = i * kSkyDomeSegments + next;
            mMesh.AddQuad(a, b, b + kSkyDomeSegments, a + kSkyDomeSegments);
        }
    int top = (kSkyDomeRings - 1) * kSkyDomeSegments;
    for (int j = 0; j < kSkyDomeSegments; ++j)
    {
        int next = (j + 1) % kSkyDomeSegments;
        mMesh.AddTriangle(kPole, top + next, top + j);
        mMesh.AddTriangle(kCentre, j, next);
    }
}

int SkyDome::Render()
{
    // ShadowBuilder clears this class flag for a bake, which leaves its magenta clear colour
    // showing where the dome would be.
    if (!(GetClassFlags() & ENT_CLASS_RENDER))
        return 1;
    if (!mDraw || !mMesh.IndexBuffer())
        return 0;
    Mat4 world;
    SceneryScale(&world, kSkyDomeScale, kSkyDomeScale, kSkyDomeScale);
    Mat4RotateY(&world, mYaw);
    Mat4RotateX(&world, mPitch);
    // Lowers the dome by mYOffset, so with the 80 set in OnCreate the horizon ring sits 80 units
    // below the camera position.
    SceneryTranslate(&world, mPos.x, mPos.y - mYOffset, mPos.z);
    D3dSetWorldMatrix(&world);
    // The whole fog state is saved here and put back after the draw, so the caller's fog settings
    // survive.
    D3dFogState fog;
    D3dGetFogState(&fog);
    D3dSetFogEnable(0);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(0);
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetZWriteEnable(0);
    D3dSetAlphaTestEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_DIFFUSE);
    D3dSetAlphaOp(0, D3DTOP_DISABLE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    mMesh.Draw();
    D3dSetFogState(&fog);
    D3dSetZWriteEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    return 0;
}
