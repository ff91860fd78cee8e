/*
 * Moves a sun around a centre point, draws its disc, lights the scene from it and adds lens flares
 * and a screen glare. Sun::Update works out the position and hands it to the directional light and
 * to the halo, a LensFlare entity that Sun::Start creates. Each flare fades by its own occlusion
 * ray, while the glare rises in Sun::RenderOverlay and decays in Sun::Update. Textures are shared
 * per class and loaded by ClsInit, which has to run before a sun is created. Sun and halo hold
 * pointers to each other, and whichever goes first clears the other's.
 */
#include "Sun.h"

#include "D3d8.h"
#include "D3dCull.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "EntWalk.h"
#include "I3dLight.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "SceneryMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
// The disc stands at kSunDistance; its draw moves the far plane out past it.
constexpr float kSunFarPlane = 4.0f * kSunDistance;

int gDisc = -1;
int gGlare = -1;
int gFlareTex[2] = {-1, -1};
// LensFlare::Update stores the frame step here because Render, where the fade is stepped, receives
// no time. All flares share it.
float gFlareDt = 0.0f;

// The fourth number is the place along the line from the screen centre to the light: 1 sits on the
// light, 0.48 about halfway in, and negative values land on the far side of the centre.
constexpr FlareSprite kFlareTable[kFlareCount] = {
    {0, -1, 0.066825f, 1.0f, 1.0f},    {1, -1, 0.0455625f, 0.48f, 1.0f},  {0, -1, 0.0799875f, 0.36f, 1.0f},
    {0, -1, 0.0455625f, -0.16f, 1.0f}, {1, -1, 0.02f, -0.26f, 1.0f},      {0, -1, 0.0455625f, -0.32f, 1.0f},
    {0, -1, 0.0504225f, -0.65f, 1.0f}, {1, -1, 0.0848475f, -0.86f, 1.0f},
};

// A texture that did not load stays -1, and the draws that need it are left out: binding -1 keeps the
// stage's last texture (the ground's tile, say), which would be drawn over the sky instead.
int LoadClassTexture(const DataPath& folder, const char* name)
{
    DataPath path = folder;
    path.SetFile(name);
    return I3dTexLoad(path.Path(), name, 1);
}

// The handle is left at -1, so ClsInit can call this before each load and ClsShutdown can follow
// without releasing one texture twice.
void Release(int* tex)
{
    I3dTexRelease(*tex);
    *tex = -1;
}

// Depth testing passes everywhere and depth is not written, so the overlay covers what is there
// without hiding later draws. The callers put the depth function and depth writing back; culling,
// lighting and blending stay as set here.
void SetOverlayStates()
{
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetZWriteEnable(0);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetTexCoordIndex(0, 0);
    D3dSetColorOp(1, D3DTOP_DISABLE);
}

void SetModulateStage()
{
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
}

void SetAlphaTest()
{
    // Pixels whose alpha is not above kSunAlphaRef are dropped, which spares blending the nearly
    // clear border of a texture.
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kSunAlphaRef);
    D3dSetAlphaFunc(D3DCMP_GREATER);
}

// The perspective projection with its far plane moved to far (Direct3D's form: m22 = f / (f - n),
// m32 = -n f / (f - n)); other projections are kept.
Mat4 WithFarPlane(const Mat4& proj, float far)
{
    Mat4 out = proj;
    if (proj.m[2][3] != 1.0f || proj.m[2][2] == 0.0f)
        return out;
    // Dividing the two terms cancels f / (f - n) and leaves the near plane. With n = 1 and f =
    // 1000 they are 1.001 and -1.001, which gives 1 again, so the near plane survives while the
    // far plane moves.
    float zn = -proj.m[3][2] / proj.m[2][2];
    // Written as a negation so that a NaN also returns the projection unchanged.
    if (!(zn > 0.0f) || zn >= far)
        return out;
    out.m[2][2] = far / (far - zn);
    out.m[3][2] = -zn * far / (far - zn);
    return out;
}

uint32_t WithAlpha(uint32_t argb, float alpha)
{
    // The conversion drops the fraction and the clamp keeps the value in one byte, so 300 becomes
    // 255 and cannot spill out of the alpha bits.
    int a = std::clamp((int)alpha, 0, 255);
    return (argb & 0x00FFFFFFu) | (uint32_t)a << 24;
}

// A vector of zero length is left as it is, since normalising it would divide by zero.
void Normalise(Vec3* v)
{
    if (Vec3Length(v) > 0.0f)
        Vec3Normalize(v);
}
} // namespace

int SunRayBlocked(Ent* root, Ent* sender, const Vec3* from, const Vec3* to)
{
    // The query starts zeroed, so hitEnt stays null when no entity answers. The verdict is read
    // from hitEnt and not from the walk, and a hit on the sender counts as a clear view.
    EntQuery q = {};
    q.sender = sender;
    q.type = ENT_QUERY_RAY;
    q.p0 = *from;
    q.p1 = *to;
    Vec3Sub(to, from, &q.dir);
    Normalise(&q.dir);
    EntSendTreeUntil(root, EntMsg::IntersectSegment, 0, &q, nullptr);
    return q.hitEnt && q.hitEnt != sender;
}

int LensFlare::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    for (int i = 0; i < 2; ++i)
    {
        Release(&gFlareTex[i]);
        gFlareTex[i] = LoadClassTexture(DataFolder(), kFlareTextures[i]);
    }
    return 0;
}

void LensFlare::ClsShutdown()
{
    for (int& t : gFlareTex)
        Release(&t);
    EntClassOf::ClsShutdown();
}

void LensFlare::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&LensFlare::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddArgb(db, "color", EntFieldOffset(&LensFlare::mColor), 0xFFFFFFFF, kFlags);
    VarDbAddFloat(db, "masterAlpha", EntFieldOffset(&LensFlare::mFade), 0.0f, 0.0f, 1.0f, kFlags);
}

float LensFlare::StepFade(float fade, int seen, float dt)
{
    // At 2.78 per second a full fade takes about 0.36 seconds; a step of 0.1 moves it by 0.278.
    float next = fade + (seen ? dt : -dt) * kFlareFadeRate;
    return std::clamp(next, 0.0f, 1.0f);
}

// This is the counterpart of the Sun destructor. Clearing the owner's pointer makes Sun::Halo
// return null, so the next Sun::Update skips the halo instead of using a deleted object.
LensFlare::~LensFlare()
{
    if (mOwnerSlot)
        *mOwnerSlot = nullptr;
}

int LensFlare::OnCreate(Ent*)
{
    mColor = kFlareInitialColor;
    mSizeScale = 1.0f;
    mFlareCount = kFlareCount;
    memcpy(mFlares, kFlareTable, sizeof mFlares);
    mVisible = 1;
    return 1;
}

int LensFlare::Start()
{
    Ent3Base::Start();
    return 1;
}

int LensFlare::Destroy()
{
    Ent3Base::Destroy();
    return -1;
}

int LensFlare::Update(float dt, int)
{
    gFlareDt = dt;
    return 0;
}

void LensFlare::SetPos(const Vec3* pos)
{
    if (pos)
        mPos = *pos;
}

int LensFlare::Render()
{
    if (!(GetClassFlags() & ENT_CLASS_RENDER) || !mVisible)
        return 0;
    Mat4 view, proj, identity, aspect;
    D3dGetViewMatrix(&view);
    D3dGetProjMatrix(&proj);
    D3dSetWorldMatrix(Mat4InitIdentity(&identity));
    Vec3 projected;
    D3dProjectPoint(&mPos, &projected);
    mOnScreen = std::fabs(projected.x) < 1.0f && std::fabs(projected.y) < 1.0f && projected.z > 0.0f;
    // The ray walks the entity tree, so it is cast only when the light is on screen.
    int seen = mOnScreen && !SunRayBlocked(EntRoot(mNode), mNode, &D3dCameraPos, &mPos);
    // The fade is stepped even when nothing will be drawn, so a light that leaves the screen dims
    // over several frames. While the flare is invisible the early return above freezes it.
    mFade = StepFade(mFade, seen, gFlareDt);
    if (mFade > kFlareFadeMin)
    {
        // The sprites are placed in screen coordinates, so the camera's view and projection are
        // swapped out for the draw and put back below.
        D3dSetViewMatrix(&identity);
        D3dSetProjMatrix(Mat4AspectScale(&aspect));
        Vec3 unit = projected;
        Normalise(&unit);
        // unit.z lies between -1 and 1, so this strength stays between 0.038 and 0.212. With the
        // initial colour's alpha of 175 and a full fade, a sprite's alpha peaks at 37.
        DrawSprites(projected.x, projected.y, kFlareDepthBase + kFlareDepthGain * unit.z);
    }
    D3dSetViewMatrix(&view);
    D3dSetProjMatrix(&proj);
    return 0;
}

void LensFlare::DrawSprites(float x, float y, float k)
{
    SetOverlayStates();
    SetAlphaTest();
    // The colour comes from the texture factor alone and the texture contributes its alpha, so
    // each flare image works as a mask tinted by mColor.
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
    float alpha = (float)(mColor >> 24);
    for (int i = 0; i < mFlareCount && i < kFlareCount; ++i)
    {
        const FlareSprite& f = mFlares[i];
        // The mask keeps the index inside the two-entry texture array whatever the sprite holds.
        if (gFlareTex[f.texture & 1] < 0)
            continue;
        D3dSetTextureFactor(WithAlpha(mColor, alpha * k * mFade));
        D3dSetTexture(0, gFlareTex[f.texture & 1]);
        // For a light at y = 0.5, an axis of -0.32 puts the sprite at -0.16, across the centre. x
        // is also multiplied by the aspect ratio to match the aspect projection set in Render.
        float cx = x * f.axis * D3dAspect, cy = y * f.axis, h = f.halfSize * mSizeScale;
        D3dDrawRect(cx - h, cy - h, cx + h, cy + h, 0.0f);
    }
    D3dSetAlphaTestEnable(0);
    D3dSetZWriteEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
}

int Sun::ClsInit(const char* dataFolder, int count)
{
    EntClassOf::ClsInit(dataFolder, count);
    Release(&gDisc);
    Release(&gGlare);
    gDisc = LoadClassTexture(DataFolder(), kSunDiscTexture);
    gGlare = LoadClassTexture(DataFolder(), kSunGlareTexture);
    return 0;
}

void Sun::ClsShutdown()
{
    Release(&gDisc);
    Release(&gGlare);
    EntClassOf::ClsShutdown();
}

void Sun::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Sun::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddFloat(db, "centerX", EntFieldOffset(&Sun::mCentre) + 0, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "centerY", EntFieldOffset(&Sun::mCentre) + 4, 0.0f, -200.0f, 3000.0f, kFlags);
    VarDbAddFloat(db, "centerZ", EntFieldOffset(&Sun::mCentre) + 8, 0.0f, 0.0f, 5120.0f, kFlags);
    VarDbAddFloat(db, "azimuth", EntFieldOffset(&Sun::mAzimuth), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "elevation", EntFieldOffset(&Sun::mElevation), 0.0f, 0.0f, 3.14159f, kFlags);
    VarDbAddFloat(db, "yawRate", EntFieldOffset(&Sun::mYawRate), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "pitchRate", EntFieldOffset(&Sun::mPitchRate), 0.0f, 0.0f, 6.28319f, kFlags);
    VarDbAddFloat(db, "scale", EntFieldOffset(&Sun::mScale), 0.0f, 0.0f, 5.0f, kFlags);
    VarDbAddArgb(db, "sunColor", EntFieldOffset(&Sun::mSunColor), 0xFFFFFFFF, kFlags);
    VarDbAddColor3f(db, "lightColor", EntFieldOffset(&Sun::mLightColor), 0xFFFFFFFF, kFlags);
    VarDbAddBool(db, "drawHalos", EntFieldOffset(&Sun::mDrawHalos), 0, kFlags);
    VarDbAddBool(db, "drawGlare", EntFieldOffset(&Sun::mDrawGlare), 0, kFlags);
    VarDbAddFloat(db, "glareDecayRate", EntFieldOffset(&Sun::mGlareDecayRate), 0.0f, 0.0f, 5.0f, kFlags);
}

float Sun::GlareFor(float f, float glare)
{
    // The gain is 255 / 0.03 = 8500, so an alignment of 0.98 gives 85 and 1 gives the full 255.
    // Taking the larger value means this can only raise the glare; DecayGlare brings it down.
    if (!(f > kSunGlareThreshold))
        return glare;
    return std::max(glare, std::min(kSunGlareMax, (f - kSunGlareThreshold) * kSunGlareGain));
}

float Sun::DecayGlare(float glare, float rate, float dt)
{
    // Without a decay rate the glare drops to zero at each update and lasts only while
    // RenderOverlay renews it. With a rate of 0.5, full glare takes 2 seconds to vanish.
    if (!(rate > 0.0f))
        return 0.0f;
    if (glare > 0.0f)
        glare -= dt * rate * kSunGlareMax;
    return glare > 0.0f ? glare : 0.0f;
}

// The light table can be full (-1); the sun then shines without a light of its own.
int Sun::OnCreate(Ent*)
{
    mPos = {1.0f, 1.0f, 1.0f};
    mDrawGlare = 1;
    mSunColor = 0xFFFFFFFF;
    mLightColor[0] = mLightColor[1] = mLightColor[2] = 1.0f;
    mScale = 1.0f;
    // The handle is copied once, at creation, whereas the glare texture is read from the class
    // each time it is drawn.
    mDiscTexture = gDisc;
    mLightOn = 1;
    mDrawHalos = 1;
    mLight = I3dLightAlloc();
    if (mLight >= 0)
        I3dLightSetType(mLight, I3D_LIGHT_DIRECTIONAL);
    return 1;
}

int Sun::Start()
{
    Ent3Base::Start();
    // CreateHalo gives up without a root, so this has to come first.
    mRoot = EntRoot(mNode);
    CreateHalo();
    return 1;
}

void Sun::CreateHalo()
{
    // A second Start keeps the existing halo instead of adding another.
    if (mHalo || !mRoot)
        return;
    Ent* parent = EntFindName(mRoot, kSunHaloParent);
    Ent* e = EntCreate("LensFlare", parent ? parent : mRoot, 0, nullptr, nullptr);
    if (!e || !e->object)
        return;
    LensFlare* halo = static_cast<LensFlare*>(e->object);
    mHalo = halo;
    // The flare gets the address of this sun's own pointer, which ties that address to the sun's
    // lifetime: both the destructor and Destroy must cut the link.
    halo->mOwnerSlot = &mHalo;
    halo->SetPos(&mPos);
    halo->mSizeScale = kSunHaloSize;
    halo->SetName(kSunHaloName);
    halo->Start();
}

// Without this, a flare that outlives the sun would write null into freed memory from its
// destructor.
Sun::~Sun()
{
    if (mHalo)
        mHalo->mOwnerSlot = nullptr;
}

int Sun::Destroy()
{
    if (LensFlare* halo = mHalo)
    {
        // The link is cut on both sides before the halo is destroyed, so its destructor has
        // nothing left to write to.
        halo->mOwnerSlot = nullptr;
        mHalo = nullptr;
        halo->Destroy();
    }
    if (mLight >= 0)
        I3dLightFree(mLight);
    mLight = -1;
    return Ent3Base::Destroy();
}

void Sun::SetPos(const Vec3* pos)
{
    // This sets the centre and not the sun's own place; mPos follows at the next Update.
    if (pos)
        mCentre = *pos;
}

int Sun::Update(float dt, int)
{
    // The movement builds up in separate offsets, so the azimuth and elevation properties keep
    // their loaded values.
    mAzimuthOffset += dt * mYawRate;
    mElevationOffset += dt * mPitchRate;
    float e = Elevation(), h = mAzimuth + mAzimuthOffset;
    // The position must be known before the light and the halo are updated, as both take it from
    // mPos.
    Vec3FromSpherical(&mPos, &mCentre, h, e, kSunDistance);
    UpdateLight();
    if (LensFlare* halo = Halo())
    {
        halo->SetPos(&mPos);
        halo->SetVisible(e > kSunMinElevation && mDrawHalos);
    }
    mGlare = DecayGlare(mGlare, mGlareDecayRate, dt);
    return 0;
}

void Sun::UpdateLight()
{
    if (mLight < 0)
        return;
    Vec3 dir;
    // The vector runs from the sun to the centre, which is the way the light travels.
    Vec3Sub(&mCentre, &mPos, &dir);
    Normalise(&dir);
    I3dLightSetDirection(mLight, dir.x, dir.y, dir.z);
    I3dLightSetDiffuse(mLight, mLightColor[0], mLightColor[1], mLightColor[2]);
    I3dLightSetSpecular(mLight, mLightColor[0], mLightColor[1], mLightColor[2]);
    I3dLightEnable(mLight, mLightOn);
}

int Sun::Render()
{
    if (!(GetClassFlags() & ENT_CLASS_RENDER) || mDiscTexture < 0)
        return 0;
    Mat4 identity, proj;
    D3dGetProjMatrix(&proj);
    // The disc grows with mScale, so the far plane moves out with it: 32000 up to a scale of 1,
    // 160000 at 5.
    Mat4 far = WithFarPlane(proj, kSunFarPlane * std::max(1.0f, mScale));
    D3dSetProjMatrix(&far);
    D3dFogState fog;
    D3dGetFogState(&fog);
    SetOverlayStates();
    // Fog would swallow a disc this far away, so it is turned off and the saved state is restored
    // after the draw.
    D3dSetFogEnable(0);
    D3dSetTextureFactor(mSunColor);
    SetModulateStage();
    SetAlphaTest();
    D3dSetWorldMatrix(Mat4InitIdentity(&identity));
    D3dSetTexture(0, mDiscTexture);
    D3dDrawBillboard(&mPos, kSunDistance * mScale);
    D3dSetFogState(&fog);
    D3dSetAlphaTestEnable(0);
    D3dSetZWriteEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetProjMatrix(&proj);
    return 0;
}

int Sun::Blocked()
{
    return SunRayBlocked(mRoot ? mRoot : EntRoot(mNode), mNode, &D3dCameraPos, &mPos);
}

int Sun::RenderOverlay()
{
    if (!(GetClassFlags() & 16))
        return 1;
    if (!mDrawGlare || Elevation() < kSunMinElevation)
        return 0;
    Mat4 view;
    D3dGetViewMatrix(&view);
    Vec3 inView;
    Mat4TransformPoint(&mPos, &view, &inView);
    Normalise(&inView);
    // In view space the camera is the origin, so after normalising, z is the cosine of the angle
    // between the view direction and the sun. The threshold of 0.97 is about 14 degrees.
    float f = inView.z;
    if (f > kSunGlareThreshold && !Blocked())
        mGlare = GlareFor(f, mGlare);
    // Glare left from earlier frames is still drawn after the sun is covered or leaves the view,
    // until the decay ends it.
    if (mGlare > 0.0f && gGlare >= 0)
        DrawGlare();
    return 0;
}

void Sun::DrawGlare()
{
    Mat4 view, proj, identity;
    D3dGetViewMatrix(&view);
    D3dGetProjMatrix(&proj);
    Mat4InitIdentity(&identity);
    D3dSetWorldMatrix(&identity);
    // With all three matrices at identity the rectangle is given directly in clip space, where the
    // screen spans -1 to 1, so a half width of 1.5 reaches past both sides.
    D3dSetViewMatrix(&identity);
    D3dSetProjMatrix(&identity);
    SetOverlayStates();
    D3dSetAlphaTestEnable(0);
    SetModulateStage();
    // mGlare already runs from 0 to 255 and replaces the alpha of the sun colour.
    D3dSetTextureFactor(WithAlpha(mSunColor, mGlare));
    D3dSetTexture(0, gGlare);
    float w = kSunGlareHalfWidth, h = kSunGlareHalfWidth * D3dAspect;
    D3dDrawRect(-w, -h, w, h, 0.0f);
    D3dSetZWriteEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetViewMatrix(&view);
    D3dSetProjMatrix(&proj);
}
