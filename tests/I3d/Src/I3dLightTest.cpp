// The light table: allocation, the setters and their mirror, index checks, CPU shading, and lights on the
// device (lit pixels, switching, the restore after a forced reset).
#include "I3dLight.h"
#include "D3dDraw.h"
#include "D3dMaterial.h"
#include "D3dVertexWriter.h"
#include "Mat4View.h"
#include "TexTestSupport.h"

#include <cmath>

namespace
{

using textest::SCREEN_H;
using imagetest::ScratchTest;
using textest::DeviceTest;
using textest::SCREEN_W;

// The table with no device behind it.
class LightTableTest : public ScratchTest
{
  protected:
    // The device pointer and the ambient colour are global, so both are saved here and put back in
    // TearDown for the tests that follow.
    IDirect3DDevice8* mSavedDevice = nullptr;
    float mSavedAmbient[3] = {};

    void SetUp() override
    {
        ScratchTest::SetUp();
        mSavedDevice = D3dScreen.device;
        // With a null device the setters have only the record and its mirror to fill, which is
        // what these tests look at.
        D3dScreen.device = nullptr;
        D3dGetAmbient3f(mSavedAmbient);
        ASSERT_EQ(I3dLightCreateTable(I3D_NUM_LIGHTS), 0);
    }
    void TearDown() override
    {
        // The table is freed while the device pointer is still null, before the real one is put
        // back. A test may already have freed the table itself, so this can be a second call.
        I3dLightFreeTable();
        D3dSetAmbient3f(mSavedAmbient[0], mSavedAmbient[1], mSavedAmbient[2]);
        D3dScreen.device = mSavedDevice;
        ScratchTest::TearDown();
    }
};

// Checks both copies of a light: the engine's own record and the D3DLIGHT8 mirror kept beside it.
// Summing channels tests several at once, as in 1 + 1 + 1 = 3 for white.
void ExpectDefaults(int n)
{
    const I3dLight* l = I3dLightGet(n);
    const D3DLIGHT8* m = I3dLightGetMirror(n);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(l->type, 1);
    EXPECT_EQ(l->diffuse[0] + l->diffuse[1] + l->diffuse[2], 3.0f);
    EXPECT_EQ(l->specular[0] + l->specular[1] + l->specular[2], 0.0f);
    EXPECT_EQ(l->position.x + l->position.y + l->position.z, 0.0f);
    EXPECT_EQ(l->direction.z, 1.0f);
    EXPECT_EQ(l->range, 10000.0f);
    EXPECT_EQ(l->attenuationMode, 1);
    EXPECT_EQ(l->attenuation[2], 10.0f);
    EXPECT_EQ(m->Type, D3DLIGHT_POINT);
    EXPECT_EQ(m->Diffuse.r + m->Diffuse.g + m->Diffuse.b + m->Diffuse.a, 4.0f);
    EXPECT_EQ(m->Specular.a, 1.0f);
    EXPECT_EQ(m->Specular.r, 0.0f);
    EXPECT_EQ(m->Ambient.a, 1.0f);
    EXPECT_EQ(m->Direction.z, 1.0f);
    EXPECT_EQ(m->Position.x, 0.0f);
    EXPECT_EQ(m->Range, 10000.0f);
    EXPECT_EQ(m->Falloff, 1.0f);
    EXPECT_EQ(m->Attenuation0, 1.0f);
    EXPECT_EQ(m->Attenuation1, 0.0f);
    // The default is the plain factor 10, not yet divided by the square of the range. That happens
    // only in I3dLightSetRange.
    EXPECT_EQ(m->Attenuation2, 10.0f);
    EXPECT_FLOAT_EQ(m->Theta, 0.5f);
    EXPECT_FLOAT_EQ(m->Phi, 0.6f);
}

TEST_F(LightTableTest, FiftyLightsThenNoneAndAFreedOneComesBackWithDefaults)
{
    // Slots are handed out from the lowest index up, and a full table answers -1.
    for (int i = 0; i < I3D_NUM_LIGHTS; ++i)
        ASSERT_EQ(I3dLightAlloc(), i);
    EXPECT_EQ(I3dLightAlloc(), -1);
    EXPECT_EQ(I3dLightFindFree(), -1);
    EXPECT_EQ(I3dLightGet(3)->enabled, 1);
    EXPECT_EQ(I3dLightGet(3)->inUse, 1);

    // Light 7 is moved away from its defaults first, so that ExpectDefaults below proves the slot
    // was really rewritten and not just left alone.
    I3dLightSetType(7, 3);
    I3dLightSetDiffuse(7, 0.1f, 0.2f, 0.3f);
    I3dLightSetPosition(7, 1.0f, 2.0f, 3.0f);
    I3dLightSetDirection(7, 0.0f, -1.0f, 0.0f);
    I3dLightSetRange(7, 20.0f);
    I3dLightSetSpotAngle(7, 0.2f);
    ASSERT_EQ(I3dLightFree(7), 0);
    EXPECT_EQ(I3dLightGet(7)->inUse, 0);
    EXPECT_EQ(I3dLightGet(7)->enabled, 0);
    // I3dLightFindFree only looks: it reports slot 7 without taking it, and I3dLightAlloc then
    // returns the same slot.
    EXPECT_EQ(I3dLightFindFree(), 7);
    EXPECT_EQ(I3dLightAlloc(), 7);
    ExpectDefaults(7);
    EXPECT_EQ(I3dLightGet(7)->enabled, 1);
}

TEST_F(LightTableTest, SettersFillTheRecordAndTheMirror)
{
    int n = I3dLightAlloc();
    ASSERT_EQ(n, 0);
    const I3dLight* l = I3dLightGet(n);
    const D3DLIGHT8* m = I3dLightGetMirror(n);

    // The record keeps whatever number it is given, while the mirror needs a valid Direct3D type
    // and falls back to a point light for 0 and 7. Point comes after directional in the list, so a
    // mirror that was never updated would be noticed.
    const struct
    {
        int type;
        D3DLIGHTTYPE mirror;
    } types[] = {{2, D3DLIGHT_SPOT},
                 {3, D3DLIGHT_DIRECTIONAL},
                 {1, D3DLIGHT_POINT},
                 {0, D3DLIGHT_POINT},
                 {7, D3DLIGHT_POINT}};
    for (const auto& t : types)
    {
        I3dLightSetType(n, t.type);
        EXPECT_EQ(l->type, t.type);
        EXPECT_EQ(m->Type, t.mirror) << t.type;
    }

    // The angle goes to the inner cone, Theta. Direct3D expects Theta not to exceed the outer cone
    // Phi, and 0.4 stays below 0.6.
    I3dLightSetSpotAngle(n, 0.4f);
    EXPECT_FLOAT_EQ(m->Theta, 0.4f);
    EXPECT_FLOAT_EQ(m->Phi, 0.6f);
    EXPECT_FLOAT_EQ(l->phi, 0.6f);
    EXPECT_EQ(m->Falloff, 1.0f);

    I3dLightSetDiffuse(n, 0.25f, 0.5f, 0.75f);
    EXPECT_EQ(m->Diffuse.g, 0.5f);
    // The setter writes alpha 0, although a fresh light starts with alpha 1.
    EXPECT_EQ(m->Diffuse.a, 0.0f);
    EXPECT_EQ(l->diffuse[2], 0.75f);
    I3dLightSetSpecular(n, 1.0f, 0.0f, 0.5f);
    EXPECT_EQ(m->Specular.b, 0.5f);
    EXPECT_EQ(m->Specular.a, 0.0f);
    const float pos[3] = {4.0f, 5.0f, 6.0f};
    I3dLightSetPositionV(n, pos);
    EXPECT_EQ(m->Position.y, 5.0f);
    EXPECT_EQ(l->position.z, 6.0f);
    I3dLightSetDirection(n, 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(m->Direction.y, -1.0f);

    // The call orders of the light entity and of the mower's light.
    struct Order
    {
        int rangeFirst;
        int mode;
        float a0, a2;
    };
    // The later call decides the attenuation. I3dLightSetRange leaves Attenuation0 at 0 and
    // Attenuation2 at 10 / range squared, here 10 / 2500 = 0.004, in either mode.
    // I3dLightSetFalloff after it sets Attenuation0 to 1, and in mode 0 also clears Attenuation2.
    // Swapping the two calls in a caller therefore changes how its light fades.
    const Order orders[] = {{1, 1, 1.0f, 10.0f / 2500.0f},
                            {0, 1, 0.0f, 10.0f / 2500.0f},
                            {1, 0, 1.0f, 0.0f},
                            {0, 0, 0.0f, 10.0f / 2500.0f}};
    for (const Order& o : orders)
    {
        SCOPED_TRACE(o.rangeFirst * 10 + o.mode);
        if (o.rangeFirst)
            I3dLightSetRange(n, 50.0f);
        I3dLightSetFalloff(n, o.mode);
        if (!o.rangeFirst)
            I3dLightSetRange(n, 50.0f);
        EXPECT_EQ(m->Range, 50.0f);
        EXPECT_EQ(l->range, 50.0f);
        EXPECT_EQ(m->Attenuation0, o.a0);
        EXPECT_EQ(m->Attenuation1, 0.0f);
        EXPECT_FLOAT_EQ(m->Attenuation2, o.a2);
        EXPECT_EQ(l->attenuationMode, o.mode);
    }
}

TEST_F(LightTableTest, IndicesOutsideTheTableAndBadRangesAreRefused)
{
    ASSERT_EQ(I3dLightAlloc(), 0);
    const D3DLIGHT8 before = *I3dLightGetMirror(0);
    // One below the table, the first index past its end, and one far beyond it.
    for (int n : {-1, I3D_NUM_LIGHTS, 1000})
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(I3dLightFree(n), -1);
        EXPECT_EQ(I3dLightEnable(n, 1), -1);
        EXPECT_EQ(I3dLightSetType(n, 2), -1);
        EXPECT_EQ(I3dLightSetPosition(n, 1, 2, 3), -1);
        EXPECT_EQ(I3dLightSetDirection(n, 1, 2, 3), -1);
        EXPECT_EQ(I3dLightSetDiffuse(n, 1, 2, 3), -1);
        EXPECT_EQ(I3dLightSetSpecular(n, 1, 2, 3), -1);
        EXPECT_EQ(I3dLightSetSpotAngle(n, 0.3f), -1);
        EXPECT_EQ(I3dLightSetFalloff(n, 0), -1);
        EXPECT_EQ(I3dLightSetRange(n, 5.0f), -1);
        EXPECT_EQ(I3dLightGet(n), nullptr);
    }
    std::string log = Log();
    // The message names the function, the index and the side it fell off. Index 50 equals the
    // number of lights and gets the "> numLights" wording too.
    EXPECT_NE(log.find("I3dLightSetDiffuse(-1): light < 0!\n"), std::string::npos) << log;
    EXPECT_NE(log.find("I3dLightSetRange(50): light > numLights!\n"), std::string::npos) << log;
    EXPECT_NE(log.find("I3dLightFree(1000): light > numLights!\n"), std::string::npos) << log;

    // NAN compares false with everything, so a check written only as range <= 0 would let it
    // through.
    for (float range : {0.0f, -5.0f, NAN})
        EXPECT_EQ(I3dLightSetRange(0, range), -1) << range;
    // Comparing the whole mirror also catches a call that returns -1 after writing part of it.
    EXPECT_EQ(memcmp(&before, I3dLightGetMirror(0), sizeof before), 0) << "nothing changed";

    // With the table gone the count is 0, so even index 0 is out of bounds. Asking for a table of
    // no lights is refused and leaves the count at 0.
    I3dLightFreeTable();
    EXPECT_EQ(I3dLightCount(), 0);
    EXPECT_EQ(I3dLightAlloc(), -1);
    EXPECT_EQ(I3dLightEnable(0, 1), -1);
    EXPECT_EQ(I3dLightCreateTable(0), -1);
    EXPECT_EQ(I3dLightCount(), 0);
}

TEST_F(LightTableTest, ShadeAddsDirectionalLightsFacingTheNormalAndClamps)
{
    D3dSetAmbient3f(0.1f, 0.2f, 0.3f);
    int sun = I3dLightAlloc();
    I3dLightSetType(sun, 3);
    I3dLightSetDirection(sun, 0.0f, -1.0f, 0.0f);
    I3dLightSetDiffuse(sun, 0.5f, 0.25f, 0.125f);
    // Its default diffuse is white and it points the same way as the sun, so counting it by
    // mistake would push the channels to 1.
    int point = I3dLightAlloc(); // a point light, not counted
    I3dLightSetDirection(point, 0.0f, -1.0f, 0.0f);

    struct Case
    {
        Vec3 normal;
        Vec3 expected;
    };
    // Each result is ambient plus diffuse times the cosine between the normal and the reversed
    // light direction. Straight up gives 0.1 + 0.5 = 0.6 in red. The normal is not rescaled, so
    // one of length 0.5 gets half the light, 0.1 + 0.25 = 0.35. Facing away or sideways leaves
    // just the ambient colour.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, {0.6f, 0.45f, 0.425f}},
        {{0.0f, -1.0f, 0.0f}, {0.1f, 0.2f, 0.3f}},
        {{1.0f, 0.0f, 0.0f}, {0.1f, 0.2f, 0.3f}},
        {{0.0f, 0.5f, 0.0f}, {0.35f, 0.325f, 0.3625f}},
    };
    for (const Case& c : cases)
    {
        Vec3 out;
        // The return value is the output pointer, so a call can be used inside an expression.
        EXPECT_EQ(I3dLightShade(&out, nullptr, &c.normal), &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-6f) << c.normal.y;
        EXPECT_NEAR(out.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-6f);
    }

    // Switched off but still taken: still shades. A second sun pushes red above 1.
    I3dLightEnable(sun, 0);
    int second = I3dLightAlloc();
    I3dLightSetType(second, 3);
    I3dLightSetDirection(second, 0.0f, -1.0f, 0.0f);
    I3dLightSetDiffuse(second, 0.9f, 0.0f, 0.0f);
    Vec3 up = {0.0f, 1.0f, 0.0f}, out;
    I3dLightShade(&out, nullptr, &up);
    // Red adds up to 0.1 + 0.5 + 0.9 = 1.5 and is clamped. Green stays at 0.45, which shows the
    // disabled sun still counts.
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_NEAR(out.y, 0.45f, 1e-6f);

    // Shading goes by whether a slot is taken, not by whether it is enabled, so freeing is what
    // removes a light from it.
    I3dLightFree(second);
    I3dLightFree(sun);
    I3dLightShade(&out, nullptr, &up);
    EXPECT_NEAR(out.x, 0.1f, 1e-6f) << "freed lights do not shade";
}

// Lights on the stand-in's device: a quad facing the eye, lit only by the table.
class LightDeviceTest : public DeviceTest
{
  protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A skipped base SetUp leaves no device, and so no table to check.
        if (IsSkipped())
            return;
        ASSERT_EQ(I3dLightCount(), I3D_NUM_LIGHTS) << "D3dInit makes the table";
    }

    // Sets what the draw depends on, so that earlier drawing cannot influence the picture. Ambient
    // light, material ambient and emissive are black, which leaves the lights in the table as the
    // only source of colour.
    void LitStates()
    {
        Mat4 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        Mat4 proj;
        D3dSetWorldMatrix(&identity);
        D3dSetViewMatrix(&identity);
        D3dSetProjMatrix(Mat4Perspective(&proj, 1.0f, (float)SCREEN_H / SCREEN_W, 0.1f, 100.0f));
        D3dSetLighting(1);
        D3dSetAmbient3f(0.0f, 0.0f, 0.0f);
        D3dSetSpecularEnable(0);
        D3dSetZEnable(0);
        D3dSetCullMode(D3DCULL_NONE);
        D3dSetAlphaBlendEnable(0);
        D3dSetAlphaTestEnable(0);
        D3dSetFogEnable(0);
        D3dSetMaterialDiffuse(D3dColorWhite);
        D3dSetMaterialAmbient(D3dColorBlack);
        D3dSetMaterialEmissive(D3dColorBlack);
        // Stage 0 passes the lit vertex colour through unchanged and stage 1 ends the chain, so no
        // texture takes part.
        D3dSetColorOp(0, D3DTOP_SELECTARG1);
        D3dSetColorArg1(0, D3DTA_DIFFUSE);
        D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
        D3dSetAlphaArg1(0, D3DTA_DIFFUSE);
        D3dSetColorOp(1, D3DTOP_DISABLE);
        D3dSetAlphaOp(1, D3DTOP_DISABLE);
    }

    // The frame's centre pixel with the quad at z = 5 facing the eye.
    uint32_t DrawLitQuad()
    {
        LitStates();
        Begin();
        // At z = 5 this 2 x 2 square surrounds the view axis, so it covers the centre pixel that
        // is read back.
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        EXPECT_EQ(D3dDynamicVbLock(4), 0);
        for (const auto& c : corners)
        {
            D3dVertexPos(c[0], c[1], 5.0f);
            // The eye is at the origin looking along +z, so a normal along -z faces it.
            D3dVertexNormal(0.0f, 0.0f, -1.0f);
            D3dVertexColor(0xFFFFFFFF);
            D3dVertexNext();
        }
        EXPECT_EQ(D3dDynamicVbUnlock(), 0);
        EXPECT_EQ(D3dDynamicVbBind(), 0);
        EXPECT_EQ(D3dDrawPrimitive(D3DPT_TRIANGLEFAN, 2), 0);
        End();
        return Pixel(SCREEN_W / 2, SCREEN_H / 2);
    }

    // Takes a slot for a directional light shining along +z, from the eye towards the quad. It
    // meets the quad's -z normal head on, so the full diffuse colour arrives.
    int Sun(float r, float g, float b)
    {
        int n = I3dLightAlloc();
        EXPECT_GE(n, 0);
        I3dLightSetType(n, 3);
        I3dLightSetDirection(n, 0.0f, 0.0f, 1.0f);
        I3dLightSetDiffuse(n, r, g, b);
        return n;
    }

    // The application's side of a reset, with or without the light restore.
    void ForceReset(int restoreLights)
    {
        // Puts the device in the state where it is lost but can already be reset, as the two
        // checks below confirm.
        D3d8TestLoseDevice(D3dScreen.device, 1);
        ASSERT_EQ(D3dIsDeviceOk(), 0);
        ASSERT_EQ(D3dIsDeviceResettable(), 1);
        // Direct3D refuses to reset while buffers in the default pool exist, and dynamic buffers
        // live there. They have to go first and are created again at the end.
        D3dFreeDynamicBuffers();
        ASSERT_EQ(D3dResetDevice(), 0);
        // The reset device has lost its bindings and states, but the cached copies have not.
        // Without clearing them, a later set of an equal value could be dropped as already done.
        D3dForgetBufferBindings();
        D3dResetStateCache();
        // Optional so that a test can show the lights are really gone without this call.
        if (restoreLights)
            I3dLightRestoreAll();
        // DrawLitQuad locks the dynamic vertex buffer, so new ones must be in place before the
        // next frame.
        D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
        D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
        ASSERT_NE(D3dGetDynamicVb(), nullptr);
    }
};

TEST_F(LightDeviceTest, ADirectionalLightLightsTheQuadAndSwitchesOff)
{
    EXPECT_EQ(DrawLitQuad(), 0xFF000000u) << "no light, no colour";
    int n = Sun(1.0f, 0.5f, 0.0f);
    D3DLIGHT8 sent = {};
    ASSERT_EQ(D3dScreen.device->GetLight((DWORD)n, &sent), D3D_OK);
    EXPECT_EQ(memcmp(&sent, I3dLightGetMirror(n), sizeof sent), 0) << "the mirror is what the device holds";
    // Half green is 127.5 of 255, which may round either way, hence the tolerance.
    EXPECT_PIXEL_NEAR(DrawLitQuad(), 0xFFFF8000u, 2);

    I3dLightEnable(n, 0);
    // Starts as TRUE so that the FALSE below can only come from the device.
    BOOL on = TRUE;
    ASSERT_EQ(D3dScreen.device->GetLightEnable((DWORD)n, &on), D3D_OK);
    EXPECT_EQ(on, FALSE);
    EXPECT_EQ(DrawLitQuad(), 0xFF000000u);
    // Enabling is enough to bring the colour back: the light's settings outlast being switched
    // off.
    I3dLightEnable(n, 1);
    EXPECT_PIXEL_NEAR(DrawLitQuad(), 0xFFFF8000u, 2);

    // The light now travels along -z and meets the normal from behind, so it adds nothing.
    I3dLightSetDirection(n, 0.0f, 0.0f, -1.0f);
    EXPECT_EQ(DrawLitQuad(), 0xFF000000u) << "a light from behind the quad";
    I3dLightFree(n);
    EXPECT_EQ(DrawLitQuad(), 0xFF000000u);
}

TEST_F(LightDeviceTest, EnabledLightsComeBackAfterAResetAndFreedOnesDoNot)
{
    int red = Sun(1.0f, 0.0f, 0.0f);
    int green = Sun(0.0f, 1.0f, 0.0f);
    // Red and green light add up to yellow, which shows that both are on.
    EXPECT_PIXEL_NEAR(DrawLitQuad(), 0xFFFFFF00u, 2);
    I3dLightFree(green);

    // The table in memory survives this reset untouched; only the device's copy is lost.
    ForceReset(0);
    EXPECT_EQ(DrawLitQuad(), 0xFF000000u) << "a reset forgets the device's lights";
    D3DLIGHT8 sent;
    EXPECT_NE(D3dScreen.device->GetLight((DWORD)red, &sent), D3D_OK);

    // A second reset, now with the restore. The red light returns from its mirror although the
    // device had already forgotten it one reset earlier.
    ForceReset(1);
    EXPECT_PIXEL_NEAR(DrawLitQuad(), 0xFFFF0000u, 2);
    ASSERT_EQ(D3dScreen.device->GetLight((DWORD)red, &sent), D3D_OK);
    EXPECT_EQ(memcmp(&sent, I3dLightGetMirror(red), sizeof sent), 0);
    EXPECT_NE(D3dScreen.device->GetLight((DWORD)green, &sent), D3D_OK) << "the freed light is not sent again";
}

} // namespace
