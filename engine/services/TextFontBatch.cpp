/*
 * Draws glyph quads in batches: each quad's four corners go into the dynamic vertex buffer, and
 * one static index buffer turns them into two triangles. That index buffer is shared through
 * gShared, which counts its users. A draw makes sure the indices exist, sets the render states,
 * fills and unlocks the vertices, binds both buffers and then issues one indexed call. A failed
 * fill or bind skips the call and comes back as a nonzero result.
 */
#include "TextFontBatch.h"

#include "D3dBufferBinding.h"
#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dVertexWriter.h"
#include "Dx8Kernel.h"
#include "SlLog.h"

namespace
{

constexpr int CORNERS = 4;
constexpr int QUAD_INDICES = 6;
constexpr int QUAD_TRIANGLES = 2;
// Direct3D's pixel centres: the corner of a pixel lies half a unit before its centre.
constexpr float PIXEL_CORNER = 0.5f;
// Both triangles share the diagonal from corner 0 to corner 2, so the corners must run in order
// around the quad.
constexpr uint16_t QUAD_PATTERN[QUAD_INDICES] = {0, 1, 2, 0, 2, 3};

struct Shared
{
    int users;
    D3dIndexBuffer* indices;
};

Shared gShared = {};

D3dIndexBuffer* CreateIndices()
{
    if (!D3dScreen.device)
        return nullptr;
    D3dIndexBuffer* ib = D3dIbCreate(D3D_BUFFER_STATIC, kTextFontBatchQuads * QUAD_INDICES);
    if (!ib)
        return nullptr;
    uint16_t* out = D3dIbLock(ib, kTextFontBatchQuads * QUAD_INDICES);
    if (!out)
    {
        D3dIbFree(ib);
        return nullptr;
    }
    // Quad 3 starts at vertex 12 and gets the indices 12, 13, 14, 12, 14, 15.
    for (int q = 0; q < kTextFontBatchQuads; q++)
        for (int i = 0; i < QUAD_INDICES; i++)
            out[q * QUAD_INDICES + i] = (uint16_t)(q * CORNERS + QUAD_PATTERN[i]);
    D3dIbUnlock(ib);
    return ib;
}

int EnsureIndices()
{
    // A missing buffer is tried again at each draw, which covers users added before there was a
    // device.
    if (!gShared.indices)
        gShared.indices = CreateIndices();
    if (gShared.indices)
        return 0;
    SlLog(SL_LOG_GRAPHICS, "(WARN) TextFont: could not create the index buffer of the text batches\n");
    return -1;
}

void SetTextStates()
{
    // Without culling, quads show whichever way their corners wind.
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetFillMode(D3DFILL_SOLID);
    D3dSetLighting(0);
    D3dSetZFunc(D3DCMP_ALWAYS);
    D3dSetAlphaTestEnable(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    D3dSetTexTransformFlags(0, D3DTTFF_DISABLE);
    D3dSetMinFilter(0, D3DTEXF_LINEAR);
    D3dSetMagFilter(0, D3DTEXF_LINEAR);
    D3dSetColorOp(0, D3DTOP_MODULATE);
    D3dSetColorArg1(0, D3DTA_DIFFUSE);
    D3dSetColorArg2(0, D3DTA_TEXTURE);
    D3dSetAlphaOp(0, D3DTOP_MODULATE);
    D3dSetAlphaArg1(0, D3DTA_TEXTURE);
    D3dSetAlphaArg2(0, D3DTA_DIFFUSE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
}

int WriteCorners(const TextVertex* corners, int count)
{
    int r = 0;
    for (int i = 0; i < count; i++)
    {
        const TextVertex& c = corners[i];
        // A corner at x = 10 is written as 9.5, which lines texels up with pixels.
        r |= D3dVertexPos(c.x - PIXEL_CORNER, c.y - PIXEL_CORNER, 0.0f);
        r |= D3dVertexNormal(0.0f, 0.0f, 0.0f);
        r |= D3dVertexColor(c.color);
        r |= D3dVertexUv(c.u, c.v);
        D3dVertexNext();
    }
    return r;
}

int FillVertices(const TextVertex* corners, int count)
{
    if (D3dDynamicVbLock(count) != 0)
        return -1;
    // A write error must not return early, as the buffer would stay locked.
    int written = WriteCorners(corners, count);
    int unlocked = D3dDynamicVbUnlock();
    return written | unlocked;
}

} // namespace

void TextFontBatchAddUser()
{
    if (gShared.users++ == 0 && D3dScreen.device)
        gShared.indices = CreateIndices();
}

void TextFontBatchRemoveUser()
{
    // A removal at zero users leaves the count alone instead of making it negative.
    if (gShared.users <= 0 || --gShared.users > 0)
        return;
    D3dIbFree(gShared.indices);
    gShared.indices = nullptr;
}

int TextFontBatchUsers()
{
    return gShared.users;
}

int TextFontBatchDraw(I3dTexture tex, const TextVertex* corners, int quads)
{
    // The upper limit keeps the draw inside the index buffer, which holds kTextFontBatchQuads
    // quads.
    if (!corners || quads <= 0 || quads > kTextFontBatchQuads || EnsureIndices() != 0)
        return -1;
    SetTextStates();
    D3dSetTexture(0, tex);
    int r = FillVertices(corners, quads * CORNERS);
    if (r == 0)
        r = D3dDynamicVbBind() | D3dIbBind(gShared.indices);
    if (r == 0)
        r = D3dDrawIndexed(D3DPT_TRIANGLELIST, quads * QUAD_TRIANGLES, quads * CORNERS);
    D3dSetMinFilter(0, D3DTEXF_LINEAR);
    D3dSetMagFilter(0, D3DTEXF_LINEAR);
    if (r != 0)
        SlLog(SL_LOG_GRAPHICS, "(WARN) TextFont: a batch of %i glyphs could not be drawn\n", quads);
    return r;
}
