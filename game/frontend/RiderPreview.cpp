/*
 * Draws one animated, slowly swaying 3D rider inside a menu, with its state shared file-wide, so
 * there is a single preview at a time. Start loads the model set and creates the instance, Update
 * advances animation and sway, Render draws, and Stop frees both. Update and Render do nothing
 * without an instance. Stop also clears the jersey, and Start calls Stop, so the jersey has to be
 * set after Start.
 */
#include "RiderPreview.h"

#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "Mat4.h"
#include "Mat4View.h"
#include "ModelInstance.h"
#include "ModelSet.h"
#include "SlLog.h"
#include "SlRand.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace
{
constexpr float kFirstCycleSeconds = 3.0f;
constexpr float kCycleSeconds = 4.0f;
// The phase gains 0.2 radians a second, so a full swing takes about 31 seconds (2 pi / 0.2); the
// amplitude is about 54 degrees to either side.
constexpr float kSwaySpeed = 0.2f;
constexpr float kSwayAmplitude = 0.9424776f;
constexpr float kViewX = 0.55f, kViewY = 0.15f, kViewW = 0.45f, kViewH = 0.7f;
constexpr float kFieldOfView = 60.0f * std::numbers::pi_v<float> / 180.0f;
constexpr float kNear = 0.1f, kFar = 100.0f;
constexpr float kRiderX = 0.0f, kRiderY = -0.8f, kRiderZ = 2.1f;
constexpr float kPi = std::numbers::pi_v<float>;

ModelSet* gSet = nullptr;
ModelInstance* gInstance = nullptr;
int gAnimation = kRiderIdleFirst;
float gTimer = 0.0f;
float gSwayPhase = 0.0f;
float gSwayYaw = 0.0f;
int gJersey = -1;

void ChangeCycle(int animation)
{
    // The random pick can be the running animation, which must not be faded out and in at once.
    // Callers make sure gInstance exists.
    if (animation == gAnimation)
        return;
    gInstance->ClearCycle(gAnimation, kRiderBlendSeconds);
    gInstance->BlendCycle(animation, 1.0f, kRiderBlendSeconds);
    gAnimation = animation;
}
} // namespace

int RiderPreviewStart(const char* dataFolder)
{
    RiderPreviewStop();
    char path[512];
    snprintf(path, sizeof path, "%s%s", dataFolder ? dataFolder : "", kRiderPreviewSet);
    gSet = ModelSetLoad(path, nullptr);
    if (!gSet)
    {
        SlLog(SL_LOG_WARNING, "RiderPreview: no rider model set\n");
        return -1;
    }
    gInstance = new ModelInstance();
    gInstance->Create(gSet);
    gAnimation = kRiderIdleFirst;
    gInstance->BlendCycle(gAnimation, 1.0f, kRiderBlendSeconds);
    gTimer = kFirstCycleSeconds;
    gSwayPhase = 0.0f;
    gSwayYaw = 0.0f;
    return 0;
}

void RiderPreviewStop()
{
    // The instance was created from the set, so it goes before the set is released.
    delete gInstance;
    gInstance = nullptr;
    if (gSet)
        gSet->Release();
    gSet = nullptr;
    gJersey = -1;
}

void RiderPreviewUpdate(float dt)
{
    if (!gInstance)
        return;
    gInstance->Update(dt);
    gTimer -= dt;
    if (gTimer < 0.0f)
    {
        ChangeCycle(SlRandIntRange(kRiderIdleFirst, kRiderIdleLast + 1));
        // Set afresh, not added to, so one long frame causes a single change instead of several in
        // a row.
        gTimer = kCycleSeconds;
    }
    gSwayPhase += kSwaySpeed * dt;
    gSwayYaw = kSwayAmplitude * std::sin(gSwayPhase);
}

void RiderPreviewSetJersey(int texture)
{
    gJersey = texture;
}

int RiderPreviewRender(Ctl3Base*)
{
    if (!gInstance)
        return 1;
    // The menu's view, projection and viewport are saved because the 3D picture replaces them;
    // they are put back after drawing, while the world matrix returns to identity.
    Mat4 view, projection, perspective, identity, world;
    D3dGetViewMatrix(&view);
    D3dGetProjMatrix(&projection);
    D3DVIEWPORT8 saved = D3dViewport;
    D3dSetViewportRel(kViewX, kViewY, kViewW, kViewH);
    // Read after the viewport change, as the ratio is that of the smaller area: 288 by 336 pixels
    // gives about 1.17. A width of 0 yields 1 instead of a division by zero.
    float ratio = D3dViewport.Width > 0 ? (float)D3dViewport.Height / (float)D3dViewport.Width : 1.0f;
    D3dSetProjMatrix(Mat4Perspective(&perspective, kFieldOfView, ratio, kNear, kFar));
    D3dSetViewMatrix(Mat4InitIdentity(&identity));
    Mat4InitIdentity(&world);
    Mat4RotateX(&world, kPi / 2);
    Mat4RotateZ(&world, kPi);
    Mat4RotateY(&world, kPi);
    Mat4RotateY(&world, gSwayYaw);
    // Written after the rotations so they cannot swing the position. With an identity view these
    // are camera coordinates, and z 2.1 lies between the near and far planes.
    world.m[3][0] = kRiderX;
    world.m[3][1] = kRiderY;
    world.m[3][2] = kRiderZ;
    D3dSetWorldMatrix(&world);
    D3dSetAmbient3f(1.0f, 1.0f, 1.0f);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetZWriteEnable(1);
    D3dSetCullMode(D3DCULL_CCW);
    // Handed over at each draw, so a jersey change shows in the next frame without a reload.
    gInstance->mTextureOverride = gJersey;
    gInstance->Render();
    D3dSetViewport((int)saved.X, (int)saved.Y, (int)saved.Width, (int)saved.Height);
    D3dSetWorldMatrix(&identity);
    D3dSetViewMatrix(&view);
    D3dSetProjMatrix(&projection);
    return 1;
}
