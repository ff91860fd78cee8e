/*
 * These tests check the gamma ramp computed from brightness and contrast, and the setters that
 * store those options in D3dScreen. The ramp tests need no device, since the result goes into a
 * structure the test owns.
 */
#include "D3dGamma.h"
#include "Dx8Kernel.h"

#include <gtest/gtest.h>

namespace
{

TEST(D3dGamma, NeutralOptionsGiveTheIdentityRamp)
{
    D3DGAMMARAMP ramp;
    D3dComputeGammaRamp(0.0f, 1.0f, &ramp);
    for (int i = 0; i < D3D_GAMMA_ENTRIES; ++i)
    {
        // Each step is 65535 / 255 = 257, so entry 128 is 32896.
        ASSERT_EQ(ramp.red[i], i * 65535 / 255) << i;
        ASSERT_EQ(ramp.green[i], ramp.red[i]);
        ASSERT_EQ(ramp.blue[i], ramp.red[i]);
    }
}

TEST(D3dGamma, ZeroContrastIsFlatAtHalfPlusBrightness)
{
    D3DGAMMARAMP ramp;
    D3dComputeGammaRamp(0.1f, 0.0f, &ramp);
    // About 0.6 x 65535, cut to 39321; the double arithmetic matters because the comparison is
    // exact.
    WORD expected = (WORD)((0.5 + (double)0.1f) * 65535.0);
    for (int i = 0; i < D3D_GAMMA_ENTRIES; ++i)
        ASSERT_EQ(ramp.red[i], expected) << i;
}

TEST(D3dGamma, RampClampsBothEnds)
{
    D3DGAMMARAMP ramp;
    D3dComputeGammaRamp(0.25f, 2.0f, &ramp);
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.red[20], 0);
    EXPECT_EQ(ramp.red[200], 65535);
    EXPECT_EQ(ramp.red[255], 65535);
    EXPECT_GT(ramp.red[128], ramp.red[127]);
    // Brightness alone pushes even the top entry below zero, 1 - 2 = -1, so the whole ramp is held
    // at 0.
    D3dComputeGammaRamp(-2.0f, 1.0f, &ramp);
    EXPECT_EQ(ramp.red[255], 0);
    D3dComputeGammaRamp(2.0f, 1.0f, &ramp);
    EXPECT_EQ(ramp.red[0], 65535);
}

TEST(D3dGamma, SettersStoreTheirValueEvenWithoutADevice)
{
    IDirect3DDevice8* saved = D3dScreen.device;
    float brightness = D3dScreen.brightness, contrast = D3dScreen.contrast, gamma = D3dScreen.gamma;
    D3dScreen.device = nullptr;
    // The -1 reports that no ramp could be set, yet the value must be kept.
    EXPECT_EQ(D3dSetBrightness(0.2f), -1);
    EXPECT_EQ(D3dSetContrast(1.5f), -1);
    EXPECT_EQ(D3dSetGamma(-0.25f), -1);
    EXPECT_EQ(D3dScreen.brightness, 0.2f);
    EXPECT_EQ(D3dScreen.contrast, 1.5f);
    EXPECT_EQ(D3dScreen.gamma, -0.25f);
    D3dScreen.brightness = brightness;
    D3dScreen.contrast = contrast;
    D3dScreen.gamma = gamma;
    D3dScreen.device = saved;
}

} // namespace
