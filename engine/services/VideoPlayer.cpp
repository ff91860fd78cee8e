/*
 * Plays a Bink video by decoding each due frame into a texture and drawing that texture as a
 * rectangle. Open acquires the movie first and the texture second, and Close releases whichever of
 * them is held, so it also cleans up a half-finished Open. UpdateFrame decodes, copies and
 * advances, while Draw shows what the texture holds and can repeat a frame. A null bink means
 * closed, and playback calls then do nothing except that SetVolume still remembers its value.
 */
#include "VideoPlayer.h"

#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "Dx8Kernel.h"
#include "I3dTexFormat.h"
#include "SlLog.h"
#include "SlPathMap.h"
#include "SoundSystem.h"

namespace
{
constexpr int kAlphaReference = 2;
constexpr unsigned kWhite = 0xFFFFFFFFu;
constexpr uint32_t kCopyFlags = BINKSURFACE32A | BINKNOSKIP;

void SetDrawStates()
{
    D3dSetFogEnable(0);
    D3dSetLighting(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetZWriteEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    // Alpha comes from the texture factor, not the video. White gives 255, which passes the test
    // against 2 and blends as opaque.
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kAlphaReference);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetAddressU(0, D3DTADDRESS_CLAMP);
    D3dSetAddressV(0, D3DTADDRESS_CLAMP);
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetTextureFactor(kWhite);
    D3dSetColorOp(1, D3DTOP_DISABLE);
}
} // namespace

VideoPlayer::VideoPlayer()
{
    BinkSetSoundSystem(BinkOpenMiles, reinterpret_cast<uintptr_t>(SndGetDriver()));
}

VideoPlayer::VideoPlayer(const char* file) : VideoPlayer()
{
    // The result is dropped here, so a caller learns of a failure from IsOpen or IsFinished.
    Open(file);
}

VideoPlayer::~VideoPlayer()
{
    Close();
}

void VideoPlayer::Reset()
{
    Close();
    width = height = frameCount = 0;
    finished = 0;
    x0 = y0 = 0;
    x1 = y1 = 100;
    flag = 1;
    volume = 1.0f;
}

void VideoPlayer::Refuse(const char* file, const char* why)
{
    SlLog(SL_LOG_GENERAL, "VideoPlayer: %s is not played: %s\n", file ? file : "(none)", why);
    finished = 1;
}

int VideoPlayer::Open(const char* file)
{
    Close();
    // The driver is fetched again, so the movie opens with the current one and not the one from
    // construction.
    BinkSetSoundSystem(BinkOpenMiles, reinterpret_cast<uintptr_t>(SndGetDriver()));
    char host[SL_HOST_PATH_SIZE];
    if (!file || SlPathToHost(file, host, sizeof host) != 0 || !(bink = BinkOpen(host, 0)))
    {
        Refuse(file, BinkGetError());
        return -1;
    }
    BINKSUMMARY summary = {};
    BinkGetSummary(bink, &summary);
    // The frame is copied unscaled into the texture, so it has to fit in both directions.
    if (summary.Width > (uint32_t)kVideoTextureWidth || summary.Height > (uint32_t)kVideoTextureHeight)
    {
        Close();
        Refuse(file, "the video is larger than its 1024 x 512 texture");
        return -1;
    }
    texture =
        D3dTexCreate(kVideoTextureWidth, kVideoTextureHeight, I3D_TEX_A8R8G8B8, 1, kVideoTextureName, 0);
    if (texture < 0)
    {
        Close();
        Refuse(file, "the video texture cannot be created");
        return -1;
    }
    width = (int)summary.Width;
    height = (int)summary.Height;
    frameCount = 0;
    finished = 0;
    // A volume set while closed takes effect here: 0.5 becomes 16383 of 32767.
    BinkSetVolume(bink, 0, (int)(volume * kVideoFullVolume));
    return 0;
}

void VideoPlayer::Close()
{
    if (bink)
        BinkClose(bink);
    // Handle and texture return to their empty values, so a second Close, such as the
    // destructor's, releases nothing twice.
    bink = nullptr;
    if (texture >= 0)
        I3dTexRelease(texture);
    texture = I3D_TEX_NONE;
}

void VideoPlayer::CopyFrame()
{
    void* pixels = nullptr;
    int w = 0, h = 0, pitch = 0, format = 0;
    // When the lock fails the texture keeps its earlier picture, and UpdateFrame still moves on.
    if (D3dTextureLock(texture, 0, &pixels, &w, &h, &pitch, &format) != 0)
        return;
    BinkCopyToBuffer(bink, pixels, pitch, (uint32_t)h, 0, 0, kCopyFlags);
    D3dTextureUnlock(texture, 0);
}

void VideoPlayer::UpdateFrame()
{
    // A nonzero BinkWait means the next frame is not due yet, so the game may call this faster
    // than the video's rate.
    if (!bink || BinkWait(bink))
        return;
    if (BinkDoFrame(bink) != 0)
    {
        // A damaged or cut-off file ends where its frames end.
        finished = 1;
        frameCount = 0;
        BinkGoto(bink, 1, BINKGOTOQUICK);
        return;
    }
    // In a video of 300 frames the 300th sets finished and restarts the count. The frame is still
    // copied, and finished stays set until Open or Reset clears it.
    if (++frameCount == (int)bink->Frames)
    {
        finished = 1;
        frameCount = 0;
    }
    // The copy takes the frame just decoded, so it must come before the movie advances.
    CopyFrame();
    BinkNextFrame(bink);
}

void VideoPlayer::Draw()
{
    if (!bink)
        return;
    SetDrawStates();
    D3dSetTexture(0, texture);
    const float xy[4] = {x0, y0, x1, y1};
    // A 640 x 480 video ends at u = 0.625 and v = 0.9375, which keeps the unused part of the
    // texture off the screen.
    const float uv[4] = {0.0f, 0.0f, (float)width / kVideoTextureWidth, (float)height / kVideoTextureHeight};
    D3dDrawRectUv(xy, uv, 0.0f);
}

void VideoPlayer::Restart()
{
    if (!bink)
        return;
    BinkGoto(bink, 1, BINKGOTOQUICK);
    BinkSetSoundOnOff(bink, 0);
    BinkSetSoundOnOff(bink, 1);
    // The count must go back with the movie, or the end would be reported too early.
    frameCount = 0;
}

void VideoPlayer::Pause()
{
    if (bink)
        BinkPause(bink, 1);
}

void VideoPlayer::Resume()
{
    if (bink)
        BinkPause(bink, 0);
}

void VideoPlayer::SetVolume(float v)
{
    volume = v;
    if (bink)
        BinkSetVolume(bink, 0, (int)(v * kVideoFullVolume));
}
