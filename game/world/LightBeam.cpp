/*
 * Draws a four-sided pyramid of light that swings from side to side. ClsInit builds one unit mesh,
 * which all beams share until ClsShutdown, and each beam stretches, turns and places it with its
 * own matrix. Update advances the phase, SweepYaw makes an angle of it, and Render applies that
 * through BeamMatrix, so a changed size or angle shows at the next draw without a rebuild.
 */
#include "LightBeam.h"

#include "D3d8.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexFormat.h"
#include "D3dVertexWriter.h"
#include "MeshBuffer.h"

#include <cmath>

namespace
{
constexpr int kFlags = 3;
// Only the alpha of these two colours shows, as Render takes the colour itself from the texture
// factor: full at the apex and zero at the rim, so the beam fades out along its length.
constexpr uint32_t kApexColor = 0xffffffff;
constexpr uint32_t kRimColor = 0x00ffffff;
constexpr float kCorners[4][2] = {{0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};

MeshBuffer* gMesh = nullptr;

void Vertex(float x, float y, float z, uint32_t color)
{
    D3dVertexPos(x, y, z);
    D3dVertexNormal(0.0f, 0.0f, 1.0f);
    D3dVertexColor(color);
    D3dVertexUv(0.0f, 0.0f);
    D3dVertexNext();
}

void BuildMesh()
{
    if (!gMesh->Create(VTX_FORMAT_DYNAMIC, 5, 4) || gMesh->LockAllVertices() != 0)
        return;
    Vertex(0.0f, 0.0f, 0.0f, kApexColor);
    for (const auto& c : kCorners)
        Vertex(c[0], c[1], 1.0f, kRimColor);
    gMesh->UnlockVertices();
    if (gMesh->LockAllIndices() != 0)
        return;
    // Vertex 0 is the apex and i % 4 + 1 wraps round the corners: i = 1 joins 1 and 2, i = 4 joins
    // 4 and 1 and closes the last side. The wide end stays open.
    for (int i = 1; i <= 4; ++i)
        gMesh->AddTriangle(0, i, i % 4 + 1);
    gMesh->UnlockIndices();
}
} // namespace

void LightBeam::DeclareProperties(VarDb* db)
{
    using L = LightBeam;
    VarDbAddString(db, "name", EntFieldOffset(&L::mName), kEntNameSize, "!", kFlags);
    VarDbAddFloat(db, "x", EntFieldOffset(&L::mPos) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "y", EntFieldOffset(&L::mPos) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "z", EntFieldOffset(&L::mPos) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "length", EntFieldOffset(&L::mLength), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "width", EntFieldOffset(&L::mWidth), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "yaw", EntFieldOffset(&L::mYaw), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "pitch", EntFieldOffset(&L::mPitch), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "roll", EntFieldOffset(&L::mRoll), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "sweepAngle", EntFieldOffset(&L::mSweepAngle), 0.1f, 0.0f, 3.14159f, kFlags);
    VarDbAddFloat(db, "sweepRate", EntFieldOffset(&L::mSweepRate), 1.0f, 0.0f, 100.0f, kFlags);
    VarDbAddArgb(db, "color", EntFieldOffset(&L::mColor), 0xffffffff, kFlags);
}

int LightBeam::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    // A repeated call keeps the mesh object and fills it again. If the allocation fails, the
    // pointer stays null and Render draws nothing.
    if (!gMesh)
        gMesh = new (std::nothrow) MeshBuffer();
    if (gMesh)
        BuildMesh();
    return 0;
}

void LightBeam::ClsShutdown()
{
    delete gMesh;
    gMesh = nullptr;
    EntClassOf::ClsShutdown();
}

int LightBeam::OnCreate(Ent*)
{
    mLength = 10.0f;
    mWidth = 1.0f;
    mSweepAngle = 1.570796f;
    mSweepRate = 3.141592f;
    mColor = 0xffffffff;
    return 1;
}

int LightBeam::Start()
{
    Ent3Base::Start();
    mPhase = 0.0f;
    return UpdateTransform();
}

int LightBeam::Update(float dt, int)
{
    mPhase += dt * mSweepRate;
    return 0;
}

float LightBeam::SweepYaw() const
{
    // With the values from OnCreate the phase grows by 3.14 a second: after 0.5 s the sine is 1
    // and the beam stands 1.57 radians to one side, and a full swing takes 2 s.
    return std::sin(mPhase) * mSweepAngle;
}

void LightBeam::BeamMatrix(Mat4* out) const
{
    Mat4InitIdentity(out);
    out->m[0][0] = mWidth;
    out->m[1][1] = mWidth;
    out->m[2][2] = mLength;
    Mat4RotateY(out, SweepYaw());
    Mat4RotateX(out, mPitch);
    Mat4RotateY(out, mYaw);
    // The position is written after the turns, straight into the last row, so that they cannot
    // swing the apex away from mPos.
    out->m[3][0] = mPos.x;
    out->m[3][1] = mPos.y;
    out->m[3][2] = mPos.z;
}

// Blending takes the source and destination factors left by the draws before it.
int LightBeam::Render()
{
    if (!gMesh || !gMesh->IndexBuffer())
        return 1;
    Mat4 world;
    BeamMatrix(&world);
    D3dSetWorldMatrix(&world);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    // The sides are seen through one another and from within, so none may write depth or be
    // culled. Both states are put back after the draw.
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetAlphaTestEnable(0);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaArg2(0, D3DTA_DIFFUSE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetTextureFactor(mColor);
    gMesh->Draw();
    D3dSetZWriteEnable(1);
    D3dSetCullMode(D3DCULL_CCW);
    return 1;
}
