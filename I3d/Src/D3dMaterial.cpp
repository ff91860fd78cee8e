/*
 * Keeps one material record and sends it whole to the device after each change. Setters store
 * their part before sending, so changes made without a device are kept and D3dApplyMaterial can
 * deliver them later.
 */
#include "D3dMaterial.h"

#include "Dx8Kernel.h"

int D3dMaterialKeepAlpha = 0;
const float D3dColorBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const float D3dColorWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace
{

D3DMATERIAL8 gMaterial;

int Send()
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return -1;
    return FAILED(device->SetMaterial(&gMaterial)) ? -1 : 0;
}

int SetColour(D3DCOLORVALUE* part, const float* rgba, int keepAlpha)
{
    // A null colour changes nothing and sends nothing.
    if (!rgba)
        return -1;
    part->r = rgba[0];
    part->g = rgba[1];
    part->b = rgba[2];
    if (!keepAlpha)
        part->a = rgba[3];
    return Send();
}

} // namespace

int D3dSetMaterialDiffuse(const float* rgba)
{
    return SetColour(&gMaterial.Diffuse, rgba, D3dMaterialKeepAlpha);
}
int D3dSetMaterialAmbient(const float* rgba)
{
    return SetColour(&gMaterial.Ambient, rgba, D3dMaterialKeepAlpha);
}

int D3dSetMaterialSpecular(const float* rgba)
{
    return SetColour(&gMaterial.Specular, rgba, D3dMaterialKeepAlpha);
}

int D3dSetMaterialEmissive(const float* rgba)
{
    // Passes 0 for keepAlpha, so the global flag has no effect on this part.
    return SetColour(&gMaterial.Emissive, rgba, 0);
}

int D3dSetMaterialPower(float power)
{
    gMaterial.Power = power;
    return Send();
}

int D3dSendMaterialAlpha(float diffuseAlpha, float ambientAlpha)
{
    IDirect3DDevice8* device = D3dScreen.device;
    if (!device)
        return -1;
    // Works on a copy, so the stored alphas are not overwritten.
    D3DMATERIAL8 sent = gMaterial;
    sent.Diffuse.a = diffuseAlpha;
    sent.Ambient.a = ambientAlpha;
    return FAILED(device->SetMaterial(&sent)) ? -1 : 0;
}

int D3dSendMaterialFaded(float fade)
{
    if (!D3dMaterialKeepAlpha)
        return 0;
    // Scales the stored alphas anew on each call, so fades do not build up: 0.8 at fade 0.5 sends
    // 0.4 every time.
    return D3dSendMaterialAlpha(gMaterial.Diffuse.a * fade, gMaterial.Ambient.a * fade);
}

const D3DMATERIAL8* D3dGetMaterial()
{
    return &gMaterial;
}

int D3dApplyMaterial()
{
    return Send();
}
