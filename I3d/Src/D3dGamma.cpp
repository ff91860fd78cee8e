/*
 * Computes a 256-entry ramp from brightness and contrast and hands it to the device. Each setter
 * stores its option before rebuilding, so the value is kept even when there is no device and -1
 * comes back.
 */
#include "D3dGamma.h"

#include "Dx8Kernel.h"

namespace
{

// Contrast 0.5 with brightness 0 lifts entry 0 to 0.25 x 65535 = 16383.75, stored as 16383.
WORD Entry(int i, double brightness, double contrast)
{
    // i x contrast x 65535 / 255 first, so that contrast 1 gives exactly i x 65535 / 255.
    double v = (double)i * contrast * D3D_GAMMA_MAX / (D3D_GAMMA_ENTRIES - 1) +
               (0.5 - 0.5 * contrast + brightness) * D3D_GAMMA_MAX;
    // Written as a negation so that NaN also gives 0 instead of reaching the integer conversion.
    if (!(v > 0.0))
        return 0;
    if (v >= D3D_GAMMA_MAX)
        return D3D_GAMMA_MAX;
    return (WORD)v;
}

} // namespace

void D3dComputeGammaRamp(float brightness, float contrast, D3DGAMMARAMP* ramp)
{
    for (int i = 0; i < D3D_GAMMA_ENTRIES; ++i)
    {
        WORD v = Entry(i, brightness, contrast);
        ramp->red[i] = v;
        ramp->green[i] = v;
        ramp->blue[i] = v;
    }
}

int D3dBuildGammaRamp()
{
    D3DGAMMARAMP ramp;
    D3dComputeGammaRamp(D3dScreen.brightness, D3dScreen.contrast, &ramp);
    if (!D3dScreen.device)
        return -1;
    D3dScreen.device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    return 0;
}

int D3dSetBrightness(float brightness)
{
    D3dScreen.brightness = brightness;
    return D3dBuildGammaRamp();
}

int D3dSetContrast(float contrast)
{
    D3dScreen.contrast = contrast;
    return D3dBuildGammaRamp();
}

int D3dSetGamma(float gamma)
{
    D3dScreen.gamma = gamma;
    return D3dBuildGammaRamp();
}
