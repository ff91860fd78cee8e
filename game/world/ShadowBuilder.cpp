#include "ShadowBuilder.h"

#include "CloudDome.h"
#include "D3d8.h"
#include "D3dReadBack.h"
#include "D3dState.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "I3dImage.h"
#include "Mat4View.h"
#include "SkyDome.h"
#include "SlLog.h"
#include "SlSystem.h"
#include "Sun.h"

#include <cstring>

namespace
{
constexpr int kFlags = 3;
constexpr char kDefaultName[] = "!";
constexpr int kImageFormat8 = 7;

void StartButton(void* record)
{
    if (record)
        static_cast<ShadowBuilder*>(record)->StartBake();
}
} // namespace

void ShadowBuilder::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&ShadowBuilder::mName), kEntNameSize, kDefaultName, kFlags);
    VarDbAddLabel(db, "Shadow Mapper");
    VarDbAddButton(db, "Do Shadow!", StartButton, kFlags);
}

unsigned char ShadowBuilder::TexelFor(uint32_t pixel)
{
    return pixel == kShadowSkyPixel ? kShadowLit : kShadowDark;
}

ShadowBuilder::~ShadowBuilder()
{
    I3dImageFree(mImage);
}

int ShadowBuilder::OnCreate(Ent*)
{
    mRunning = 0;
    mImage = nullptr;
    mColumn = mRow = 0;
    mPos = {0, 0, 0};
    const float unit[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    memcpy(mLocalBox, unit, sizeof unit);
    return 0;
}

void ShadowBuilder::StartBake()
{
    mTexelX = mTexelZ = kShadowTexelSize;
    mColumn = mRow = 0;
    mWidth = mHeight = kShadowMapSize;
    mFov = kShadowFov;
    mPixelRead = 0;
    if (!mImage)
    {
        mImage = I3dImageCreate(mWidth, mHeight, kImageFormat8);
        if (!mImage)
        {
            SlLog(SL_LOG_GENERAL, "ShadowBuilder: no memory for the %i x %i map\n", mWidth, mHeight);
            return;
        }
        I3dImageFill(mImage, kShadowLit);
        mRunning = 1;
    }
    SkyDome::Info().flags &= ~ENT_CLASS_RENDER;
    CloudDome::Info().flags &= ~ENT_CLASS_RENDER;
    Sun::Info().flags &= ~(ENT_CLASS_RENDER | 16u);
    Ent* sun = EntFindName(EntRoot(mNode), "Sun");
    if (sun && sun->object)
        static_cast<Obj3Base*>(sun->object)->GetPos(&mSun);
    else
        mSun = {kShadowSunFallback, kShadowSunFallback, kShadowSunFallback};
}

int ShadowBuilder::Render()
{
    // Idle, the builder leaves the frame alone: it sits in every developer world.
    if (!mRunning)
        return 1;
    D3dSetClearColor(1.0f, 0.0f, 1.0f);
    D3dClear(D3DCLEAR_TARGET);
    return 1;
}

int ShadowBuilder::RenderOverlay()
{
    if (!mRunning || !mActiveView)
        return 1;
    const D3DVIEWPORT8& viewport = D3dViewport;
    mPixel = D3dReadPixel((int)(viewport.X + viewport.Width / 2), (int)(viewport.Y + viewport.Height / 2));
    mPixelRead = 1;
    return 1;
}

int ShadowBuilder::GetView(View* view)
{
    if (!view)
        return 0;
    Vec3 eye = {(float)mColumn * mTexelX, 0.0f, (float)mRow * mTexelZ};
    float ground = 0.0f;
    if (Obj3Base* terrain = Ent3Base::SharedTerrain())
        EntSend(terrain->mNode, EntMsg::GetElevation, 0, &eye, &ground);
    eye.y = ground + kShadowEyeLift;
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    Mat4LookAt(&view->view, &eye, &mSun, &up);
    view->perspective = 1;
    view->fov = mFov;
    view->position = eye;
    return 1;
}

void ShadowBuilder::BakeStep(uint32_t pixel)
{
    if (!mRunning || !mImage)
        return;
    mImage->pixels[(size_t)mRow * mImage->pitch + mColumn] = TexelFor(pixel);
    if (++mColumn < mWidth)
        return;
    mColumn = 0;
    if (++mRow >= mHeight)
        Finish();
}

int ShadowBuilder::Update(float, int)
{
    if (mRunning && mPixelRead)
    {
        mPixelRead = 0;
        BakeStep(mPixel);
    }
    return 1;
}

void ShadowBuilder::Finish()
{
    mRunning = 0;
    if (!mImage)
        return;
    char path[SL_PATH_SIZE];
    SlExePath(path, kShadowMapFile);
    if (I3dImageSaveTga(mImage, path, nullptr) != 0)
        SlLog(SL_LOG_GENERAL, "ShadowBuilder: %s could not be written\n", path);
    I3dImageFree(mImage);
    mImage = nullptr;
}

int ShadowBuilder::UpdateTransform()
{
    return 1;
}

int ShadowBuilder::Destroy()
{
    Finish();
    return Ent3Base::Destroy();
}
