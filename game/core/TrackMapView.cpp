/*
 * Draws a map quad and marker quads placed by world x and z. Load fills the one texture handle,
 * both draw calls set their whole render state through MapStates first, and Release gives the
 * handle back. A handle below 0 means no texture: the background is then skipped and a marker
 * falls back to plain colour.
 */
#include "TrackMapView.h"

#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "Dx8Kernel.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"

namespace
{

constexpr float kWorldSize = 2304.0f;
constexpr unsigned kMapFactor = 0xFFFFFFFF;
constexpr unsigned kMarkerFactor = 0xA000FF00;
constexpr int kMapAlphaRef = 2;

void MapStates(int textured)
{
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetLighting(0);
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetFogEnable(0);
    D3dSetAlphaTestEnable(1);
    D3dSetAlphaRef(kMapAlphaRef);
    D3dSetAlphaFunc(D3DCMP_GREATER);
    D3dSetAlphaBlendEnable(0);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    // Without a texture, stage 0 passes the texture factor alone; with one it multiplies the two,
    // so the all-ones kMapFactor leaves the map's colours unchanged.
    int op = textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    int arg1 = textured ? D3DTA_TEXTURE : D3DTA_TFACTOR;
    D3dSetColorOp(0, op);
    D3dSetColorArg1(0, arg1);
    D3dSetColorArg2(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, op);
    D3dSetAlphaArg1(0, arg1);
    D3dSetAlphaArg2(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}

} // namespace

TrackMapView::TrackMapView() : mTexture(-1) {}

TrackMapView::~TrackMapView()
{
    Release();
}

int TrackMapView::Load(const char* path)
{
    Release();
    mTexture = I3dTexLoad(path, nullptr, 1);
    return mTexture >= 0 ? 0 : -1;
}

void TrackMapView::Release()
{
    if (mTexture >= 0)
        I3dTexRelease(mTexture);
    // The reset lets Load and the destructor call this repeatedly without releasing one texture
    // twice.
    mTexture = -1;
}

void TrackMapView::DrawBackground()
{
    if (mTexture < 0)
        return;
    MapStates(1);
    D3dSetTexture(0, mTexture);
    D3dSetTextureFactor(kMapFactor);
    D3dDrawRect(-1.0f, 1.0f, 1.0f, -1.0f, 0.0f);
}

void TrackMapView::DrawMarker(int textured, float x, float z, float size)
{
    // World 0..kWorldSize becomes -1..1: x = 576 gives 576 / 2304 * 2 - 1 = -0.5.
    float u = x / kWorldSize * 2.0f - 1.0f;
    float v = z / kWorldSize * 2.0f - 1.0f;
    int withTexture = textured >= 0 && mTexture >= 0;
    MapStates(withTexture);
    if (withTexture)
        D3dSetTexture(0, mTexture);
    D3dSetTextureFactor(kMarkerFactor);
    D3dDrawRect(u - size * 0.5f, v + size * 0.5f, u + size * 0.5f, v - size * 0.5f, 0.0f);
}
