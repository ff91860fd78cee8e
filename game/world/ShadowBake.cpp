/*
 * Builds a light map one texel at a time from what the screen shows. Start sets the grid, Eye
 * gives the viewpoint above the current texel, ReadCentrePixel samples the view and Advance stores
 * the result and moves on. After the last row Finish saves the image and frees it.
 */
#include "ShadowBake.h"

#include "D3dReadBack.h"
#include "D3dViewport.h"
#include "Ent3Base.h"
#include "EntMsg.h"
#include "I3dImage.h"
#include "I3dPixel.h"
#include "SlLog.h"
#include "SlSystem.h"

ShadowBake::~ShadowBake()
{
    I3dImageFree(mImage);
}

unsigned char ShadowBake::TexelFor(uint32_t pixel)
{
    return pixel == kShadowSkyPixel ? kShadowLit : kShadowDark;
}

int ShadowBake::Start(int width, int height, float texel, int firstRow, unsigned char fill)
{
    mTexelX = mTexelZ = texel;
    mColumn = 0;
    mRow = firstRow;
    mPixelRead = 0;
    // An image of the same size is kept with its texels, and fill is then not applied.
    if (mImage && (mImage->width != width || mImage->height != height))
    {
        I3dImageFree(mImage);
        mImage = nullptr;
    }
    mWidth = width;
    mHeight = height;
    if (!mImage)
    {
        mImage = I3dImageCreate(width, height, I3D_FMT_L8);
        if (!mImage)
        {
            SlLog(SL_LOG_GENERAL, "ShadowBake: no memory for the %i x %i map\n", width, height);
            mRunning = 0;
            return -1;
        }
        I3dImageFill(mImage, fill);
    }
    mRunning = 1;
    return 0;
}

Vec3 ShadowBake::Eye() const
{
    // Column 3 with texels of 2 units gives x = 6. Without a terrain the ground stays at 0.
    Vec3 eye = {(float)mColumn * mTexelX, 0.0f, (float)mRow * mTexelZ};
    float ground = 0.0f;
    if (Obj3Base* terrain = Ent3Base::SharedTerrain())
        EntSend(terrain->mNode, EntMsg::GetElevation, 0, &eye, &ground);
    eye.y = ground + kShadowEyeLift;
    return eye;
}

void ShadowBake::ReadCentrePixel()
{
    const D3DVIEWPORT8& viewport = D3dViewport;
    mPixel = D3dReadPixel((int)(viewport.X + viewport.Width / 2), (int)(viewport.Y + viewport.Height / 2));
    mPixelRead = 1;
}

void ShadowBake::Advance()
{
    // Each pixel read is used once; without a new one the position does not move.
    if (!mRunning || !mPixelRead)
        return;
    mPixelRead = 0;
    Step(mPixel);
}

void ShadowBake::Step(uint32_t pixel)
{
    if (!mRunning || !mImage)
        return;
    if (mRow >= 0 && mRow < mImage->height && mColumn >= 0 && mColumn < mImage->width)
        mImage->pixels[(size_t)mRow * mImage->pitch + mColumn] = TexelFor(pixel);
    // Texels run along the row first: at width 4, column 3 steps to 4, which wraps to 0 and starts
    // the next row.
    if (++mColumn < mWidth)
        return;
    mColumn = 0;
    if (++mRow >= mHeight)
        Finish();
}

void ShadowBake::Finish()
{
    mRunning = 0;
    if (!mImage)
        return;
    char path[SL_PATH_SIZE];
    if (!SlExePath(path, kShadowMapFile) || I3dImageSaveTga(mImage, path, nullptr) != 0)
        SlLog(SL_LOG_GENERAL, "ShadowBake: %s could not be written\n", kShadowMapFile);
    // Freed even when saving failed, so the next Start creates and fills a new image.
    I3dImageFree(mImage);
    mImage = nullptr;
}
