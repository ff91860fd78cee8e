/*
 * Checks how the state setters filter repeated values through a cache, by counting the calls that
 * a recording device has logged. Two tables pair setters with the state they must reach, so that
 * one loop can drive a whole table. The later tests take the cases with rules of their own:
 * floats, packed colours, refused calls, texture slots and the material. The cache, the clear
 * values and the screen's device pointer live outside the fixtures, so a test that changes them
 * must leave them fit for the next one.
 */
#include "D3dState.h"
#include "D3dMaterial.h"
#include "D3dRecordingDevice.h"
#include "D3dStageState.h"

#include <cstring>

namespace
{

struct IntSetter
{
    const char* name;
    int (*set)(int);
    D3DRENDERSTATETYPE state;
};

// The test writes plain 2 and 3 to every row, whatever those numbers mean for the state, and
// expects 2 to arrive unchanged. A setter that clamps, translates or refuses such values can't be
// listed here.
const IntSetter kIntSetters[] = {
    {"ZEnable", D3dSetZEnable, D3DRS_ZENABLE},
    {"ZWriteEnable", D3dSetZWriteEnable, D3DRS_ZWRITEENABLE},
    {"ZFunc", D3dSetZFunc, D3DRS_ZFUNC},
    {"ZBias", D3dSetZBias, D3DRS_ZBIAS},
    {"StencilEnable", D3dSetStencilEnable, D3DRS_STENCILENABLE},
    {"StencilFunc", D3dSetStencilFunc, D3DRS_STENCILFUNC},
    {"StencilFail", D3dSetStencilFail, D3DRS_STENCILFAIL},
    {"StencilZFail", D3dSetStencilZFail, D3DRS_STENCILZFAIL},
    {"StencilPass", D3dSetStencilPass, D3DRS_STENCILPASS},
    {"StencilRef", D3dSetStencilRef, D3DRS_STENCILREF},
    {"StencilMask", D3dSetStencilMask, D3DRS_STENCILMASK},
    {"StencilWriteMask", D3dSetStencilWriteMask, D3DRS_STENCILWRITEMASK},
    {"AlphaTestEnable", D3dSetAlphaTestEnable, D3DRS_ALPHATESTENABLE},
    {"AlphaRef", D3dSetAlphaRef, D3DRS_ALPHAREF},
    {"AlphaFunc", D3dSetAlphaFunc, D3DRS_ALPHAFUNC},
    {"FogEnable", D3dSetFogEnable, D3DRS_FOGENABLE},
    {"FogTableMode", D3dSetFogTableMode, D3DRS_FOGTABLEMODE},
    {"AlphaBlendEnable", D3dSetAlphaBlendEnable, D3DRS_ALPHABLENDENABLE},
    {"SrcBlend", D3dSetSrcBlend, D3DRS_SRCBLEND},
    {"DestBlend", D3dSetDestBlend, D3DRS_DESTBLEND},
    {"Lighting", D3dSetLighting, D3DRS_LIGHTING},
    {"SpecularEnable", D3dSetSpecularEnable, D3DRS_SPECULARENABLE},
    {"FillMode", D3dSetFillMode, D3DRS_FILLMODE},
    {"CullMode", D3dSetCullMode, D3DRS_CULLMODE},
    {"Clipping", D3dSetClipping, D3DRS_CLIPPING},
    {"AmbientMaterialSource", D3dSetAmbientMaterialSource, D3DRS_AMBIENTMATERIALSOURCE},
    {"DiffuseMaterialSource", D3dSetDiffuseMaterialSource, D3DRS_DIFFUSEMATERIALSOURCE},
    {"SpecularMaterialSource", D3dSetSpecularMaterialSource, D3DRS_SPECULARMATERIALSOURCE},
    {"EmissiveMaterialSource", D3dSetEmissiveMaterialSource, D3DRS_EMISSIVEMATERIALSOURCE},
    {"NormalizeNormals", D3dSetNormalizeNormals, D3DRS_NORMALIZENORMALS},
};

// The cast adapts the colour setter to the int(int) pointer in IntSetter, so fog colour can run
// through the same loop as the other states.
int SetFogColor(int v)
{
    return D3dSetFogColor((unsigned)v);
}
int SetTextureFactor(int v)
{
    return D3dSetTextureFactor((unsigned)v);
}

struct StageSetter
{
    const char* name;
    int (*set)(int, int);
    D3DTEXTURESTAGESTATETYPE state;
};

// The stage test calls each row with value 2 on stages 0 and 1, and with the bad stages 8 and -1,
// so a row has to refuse a bad stage by returning -1.
const StageSetter kStageSetters[] = {
    {"MinFilter", D3dSetMinFilter, D3DTSS_MINFILTER},
    {"MagFilter", D3dSetMagFilter, D3DTSS_MAGFILTER},
    {"AddressU", D3dSetAddressU, D3DTSS_ADDRESSU},
    {"AddressV", D3dSetAddressV, D3DTSS_ADDRESSV},
    {"BorderColor", D3dSetBorderColor, D3DTSS_BORDERCOLOR},
    {"ColorOp", D3dSetColorOp, D3DTSS_COLOROP},
    {"ColorArg1", D3dSetColorArg1, D3DTSS_COLORARG1},
    {"ColorArg2", D3dSetColorArg2, D3DTSS_COLORARG2},
    {"AlphaOp", D3dSetAlphaOp, D3DTSS_ALPHAOP},
    {"AlphaArg1", D3dSetAlphaArg1, D3DTSS_ALPHAARG1},
    {"AlphaArg2", D3dSetAlphaArg2, D3DTSS_ALPHAARG2},
    {"TexCoordIndex", D3dSetTexCoordIndex, D3DTSS_TEXCOORDINDEX},
    {"TexTransformFlags", D3dSetTexTransformFlags, D3DTSS_TEXTURETRANSFORMFLAGS},
};

// Direct3D 8 takes float states as a DWORD with the same bits, so 1.0f travels as 0x3F800000. A
// cast would convert the number instead and turn 12.5f into 12; memcpy copies the bits without
// breaking the aliasing rules.
DWORD Bits(float f)
{
    DWORD b;
    memcpy(&b, &f, sizeof b);
    return b;
}

class D3dStateTest : public D3dRecordingTest
{
};

// For each state the first 2 is sent and the second dropped, though both return 0: a filtered call
// counts as success. The 3 then differs from the cached 2 and brings the count to two.
TEST_F(D3dStateTest, RepeatedValueIsSentOnceAndEverythingIsResentAfterReset)
{
    std::vector<IntSetter> all(std::begin(kIntSetters), std::end(kIntSetters));
    all.push_back({"FogColor", SetFogColor, D3DRS_FOGCOLOR});
    all.push_back({"TextureFactor", SetTextureFactor, D3DRS_TEXTUREFACTOR});
    for (const IntSetter& s : all)
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.set(2), 0);
        EXPECT_EQ(s.set(2), 0);
        EXPECT_EQ(mDevice.RenderStates(s.state), 1);
        EXPECT_EQ(mDevice.LastValue(0, s.state), 2u);
        EXPECT_EQ(s.set(3), 0);
        EXPECT_EQ(mDevice.RenderStates(s.state), 2);
    }
    // After the reset, 3 is still the last value each setter was given, so only a forgotten cache
    // can let it through again. The log is emptied after the reset and before the loop, which
    // makes the expected count exactly one for each state.
    D3dResetStateCache();
    mDevice.calls.clear();
    for (const IntSetter& s : all)
    {
        SCOPED_TRACE(s.name);
        s.set(3);
        EXPECT_EQ(mDevice.RenderStates(s.state), 1);
    }
}

// 0xFFFFFFFF is a value like any other: a white fog colour or border right after a reset reaches the device.
TEST_F(D3dStateTest, AllOnesRightAfterAResetIsSent)
{
    D3dResetStateCache();
    EXPECT_EQ(D3dSetFogColor(0xFFFFFFFFu), 0);
    EXPECT_EQ(D3dSetTextureFactor(0xFFFFFFFFu), 0);
    // As an int, -1 has the same 32 bits as 0xFFFFFFFF, so this is the all-ones case for setters
    // that take an int.
    EXPECT_EQ(D3dSetStencilMask(-1), 0);
    EXPECT_EQ(D3dSetBorderColor(0, -1), 0);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_FOGCOLOR), 1);
    EXPECT_EQ(mDevice.LastValue(0, D3DRS_FOGCOLOR), 0xFFFFFFFFu);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_TEXTUREFACTOR), 1);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_STENCILMASK), 1);
    EXPECT_EQ(mDevice.StageStates(0, D3DTSS_BORDERCOLOR), 1);
    // All ones is now the cached value, so the repeat is dropped and the count stays at one. The
    // cache therefore has to tell "nothing sent yet" from all ones; using that value as its unset
    // mark would lose the first call.
    D3dSetFogColor(0xFFFFFFFFu);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_FOGCOLOR), 1);
}

TEST_F(D3dStateTest, StageStatesAreCachedPerStageAndResentAfterReset)
{
    for (const StageSetter& s : kStageSetters)
    {
        SCOPED_TRACE(s.name);
        s.set(0, 2);
        s.set(0, 2);
        // Stage 1 gets the value stage 0 already holds and must still be sent, which a single
        // cached value shared by the stages would prevent. Stages 0 to 7 are valid, so 8 and -1
        // are the first numbers outside on either side.
        s.set(1, 2);
        EXPECT_EQ(mDevice.StageStates(0, s.state), 1);
        EXPECT_EQ(mDevice.StageStates(1, s.state), 1);
        EXPECT_EQ(s.set(8, 2), -1);
        EXPECT_EQ(s.set(-1, 2), -1);
    }
    size_t before = mDevice.calls.size();
    D3dResetStateCache();
    for (const StageSetter& s : kStageSetters)
        s.set(0, 2);
    // The log isn't cleared here, so the total has to grow by exactly one call for each of the 13
    // rows. A reset that sent calls of its own would break the sum.
    EXPECT_EQ(mDevice.calls.size(), before + std::size(kStageSetters));
}

// A reset fills some entries with a known device default instead of marking them unset. Setting
// such a value first returns 0 without a device call, so a reset value that differed from the real
// default would leave the device wrong.
TEST_F(D3dStateTest, ResetValuesThatMatchTheDeviceDefaultsAreNotSent)
{
    EXPECT_EQ(D3dSetFogStart(0.0f), 0);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_FOGSTART), 0);
    EXPECT_EQ(D3dSetBorderColor(0, D3D_STAGE_BORDER_RESET), 0);
    EXPECT_EQ(mDevice.StageStates(0, D3DTSS_BORDERCOLOR), 0);
    // The device's fog end starts at 1.0, so a first 0.0 must reach it.
    EXPECT_EQ(D3dSetFogEnd(0.0f), 0);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_FOGEND), 1);
    D3dSetFogEnd(0.0f);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_FOGEND), 1);
}

TEST_F(D3dStateTest, FloatStatesAreComparedAsFloatsAndSentAsBits)
{
    D3dSetFogStart(12.5f);
    D3dSetFogStart(12.5f);
    D3dSetFogEnd(300.0f);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_FOGSTART), 1);
    // The device must see the float's bit pattern: 12.5f arrives as 0x41480000, not as 12.
    EXPECT_EQ(mDevice.LastValue(0, D3DRS_FOGSTART), Bits(12.5f));
    EXPECT_EQ(mDevice.LastValue(0, D3DRS_FOGEND), Bits(300.0f));
    // Fog density is not filtered: two equal calls both reach the device, unlike fog start above,
    // where the second was dropped.
    D3dSetFogDensity(0.25f);
    D3dSetFogDensity(0.25f);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_FOGDENSITY), 2);
    EXPECT_EQ(mDevice.LastValue(0, D3DRS_FOGDENSITY), Bits(0.25f));
}

// One call to the table mode setter produces two device calls, vertex fog off and then the table
// mode. The repeat must drop both, so the total stays at two. The size is asserted first because
// the next lines index the log.
TEST_F(D3dStateTest, FogTableModeTurnsVertexFogOffFirst)
{
    D3dSetFogTableMode(D3DFOG_LINEAR);
    ASSERT_EQ(mDevice.calls.size(), 2u);
    EXPECT_EQ(mDevice.calls[0].state, (DWORD)D3DRS_FOGVERTEXMODE);
    EXPECT_EQ(mDevice.calls[0].value, (DWORD)D3DFOG_NONE);
    EXPECT_EQ(mDevice.calls[1].state, (DWORD)D3DRS_FOGTABLEMODE);
    D3dSetFogTableMode(D3DFOG_LINEAR);
    EXPECT_EQ(mDevice.calls.size(), 2u);
}

// Each channel is clamped to 0..1, multiplied by 255 and cut to a whole number, and alpha is 0xFF.
// So 0.5 gives 127.5 and then 0x7F, 0.2 gives 51 or 0x33, 1.5 gives 0xFF and -1.0 gives 0.
TEST_F(D3dStateTest, FloatColoursPackClampedAndShareTheFogCache)
{
    struct Case
    {
        float r, g, b;
        unsigned packed;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 0xFFFF7F00u}, {2.0f, 0.0f, 0.0f, 0xFFFF0000u},  {0.0f, 1.5f, -1.0f, 0xFF00FF00u},
        {0.0f, 0.0f, 7.0f, 0xFF0000FFu}, {-3.0f, 0.2f, 0.0f, 0xFF003300u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D3dPackColor3f(c.r, c.g, c.b), c.packed) << c.r << " " << c.g << " " << c.b;

    float rgb[3];
    D3dGetFogColor3f(rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    D3dSetFogColor3f(1.0f, 0.0f, 0.0f);
    // This is the packed form of the float colour set just before, so it must be seen as a repeat.
    // Were the float and the packed setter to keep separate caches, the count would be two.
    D3dSetFogColor(0xFFFF0000u);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_FOGCOLOR), 1);
    D3dSetAmbient3f(2.0f, 0.0f, 0.0f);
    EXPECT_EQ(mDevice.LastValue(0, D3DRS_AMBIENT), 0xFFFF0000u);
    // The getter returns the ambient colour as it was given, 2.0, while the device got the clamped
    // 0xFF. Only the packed value is limited.
    D3dGetAmbient3f(rgb);
    EXPECT_EQ(rgb[0], 2.0f);
}

// A refused call returns -1 and must leave the cache as it was. If the refused value were stored,
// the retry would look like a repeat and never reach the device; the total of two shows that both
// retries did. The same holds for a call made while there is no device.
TEST_F(D3dStateTest, RefusedValueIsNotRememberedAndNoDeviceFails)
{
    mDevice.refuse = 1;
    EXPECT_EQ(D3dSetZEnable(1), -1);
    EXPECT_EQ(D3dSetColorOp(0, D3DTOP_MODULATE), -1);
    mDevice.refuse = 0;
    EXPECT_EQ(D3dSetZEnable(1), 0);
    EXPECT_EQ(D3dSetColorOp(0, D3DTOP_MODULATE), 0);
    EXPECT_EQ(mDevice.calls.size(), 2u);
    D3dScreen.device = nullptr;
    EXPECT_EQ(D3dSetLighting(0), -1);
    D3dScreen.device = &mDevice;
    EXPECT_EQ(D3dSetLighting(0), 0);
    EXPECT_EQ(mDevice.RenderStates(D3DRS_LIGHTING), 1);
}

// The texture slot shares the stage state store but causes no device call. -1 means no texture,
// and it is also the answer for a stage out of range, so the write to stage 9 is ignored.
TEST_F(D3dStateTest, StageTextureIsKeptButNotSentAndResetUnsetsIt)
{
    D3dSetStageTexture(2, 17);
    EXPECT_EQ(D3dGetStageTexture(2), 17);
    EXPECT_EQ(D3dGetStageState(2, D3D_STAGE_TEXTURE), 17);
    EXPECT_TRUE(mDevice.calls.empty());
    D3dForgetStageTextures();
    EXPECT_EQ(D3dGetStageTexture(2), -1);
    D3dSetStageTexture(9, 3);
    EXPECT_EQ(D3dGetStageTexture(9), -1);
    D3dSetStageTexture(0, 4);
    D3dResetStateCache();
    EXPECT_EQ(D3dGetStageTexture(0), -1);
    EXPECT_EQ(D3dGetStageState(0, D3D_STAGE_BORDERCOLOR), D3D_STAGE_BORDER_RESET);
}

TEST_F(D3dStateTest, ClearValuesPackLikeTheOtherColours)
{
    D3dSetClearColor(0.0f, 1.0f, 3.0f);
    D3dSetClearZ(0.5f);
    D3dSetClearStencil(7);
    EXPECT_EQ(D3dGetClearColor(), 0xFF00FFFFu);
    EXPECT_EQ(D3dGetClearZ(), 0.5f);
    EXPECT_EQ(D3dGetClearStencil(), 7);
    // Clear values are not tied to the fixture and would carry over into later tests, so black,
    // depth 1.0 and stencil 0 are put back.
    D3dSetClearColor(0.0f, 0.0f, 0.0f);
    D3dSetClearZ(1.0f);
    D3dSetClearStencil(0);
}

class D3dMaterialTest : public D3dRecordingTest
{
  protected:
    // The keep-alpha flag is a global. Clearing it here and not at the end of a test also covers a
    // test that stops early.
    void TearDown() override
    {
        D3dMaterialKeepAlpha = 0;
        D3dRecordingTest::TearDown();
    }
};

// Material setters do not filter: the second, identical diffuse call is counted too, giving three.
// The power call must still carry the red diffuse set earlier, because the device takes the
// material as one struct.
TEST_F(D3dMaterialTest, EverySetterSendsTheWholeMaterial)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    D3dSetMaterialDiffuse(red);
    D3dSetMaterialDiffuse(red);
    D3dSetMaterialPower(4.0f);
    EXPECT_EQ(mDevice.Count(4, 0), 3);
    EXPECT_EQ(mDevice.material.Diffuse.r, 1.0f);
    EXPECT_EQ(mDevice.material.Diffuse.a, 0.5f);
    EXPECT_EQ(mDevice.material.Power, 4.0f);
}

// With the flag on, diffuse and specular take the new colour but keep the stored alpha 1.0 from
// the white set before, while emissive takes the 0.2. The green check shows that the colour itself
// did change.
TEST_F(D3dMaterialTest, KeepAlphaKeepsTheStoredAlphaExceptForEmissive)
{
    D3dSetMaterialDiffuse(D3dColorWhite);
    D3dSetMaterialSpecular(D3dColorWhite);
    D3dSetMaterialEmissive(D3dColorWhite);
    D3dMaterialKeepAlpha = 1;
    const float c[4] = {1.0f, 0.0f, 0.0f, 0.2f};
    D3dSetMaterialDiffuse(c);
    D3dSetMaterialSpecular(c);
    D3dSetMaterialEmissive(c);
    EXPECT_EQ(mDevice.material.Diffuse.g, 0.0f);
    EXPECT_EQ(mDevice.material.Diffuse.a, 1.0f);
    EXPECT_EQ(mDevice.material.Specular.a, 1.0f);
    EXPECT_EQ(mDevice.material.Emissive.a, 0.2f);
    EXPECT_EQ(D3dGetMaterial()->Diffuse.a, 1.0f);
    EXPECT_EQ(D3dSetMaterialAmbient(nullptr), -1);
}

} // namespace
