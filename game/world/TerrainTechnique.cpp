/*
 * Sets the fixed-function states for drawing terrain patches, with and without a detail texture,
 * and builds the grid's three techniques from those pass callbacks. Both passes start from the
 * same common states and tile stage; they differ in where the diffuse light is multiplied in. The
 * grid holds the techniques from TerCreateTechniques until TerFreeTechniques.
 */
#include "TerrainTechnique.h"

#include "D3d8.h"
#include "D3dMaterial.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "RenderTechnique.h"

namespace
{
constexpr float kNoEmission[4] = {0.0f, 0.0f, 0.0f, 0.0f};

void CommonStates()
{
    D3dSetAlphaTestEnable(0);
    D3dSetZWriteEnable(1);
    D3dSetZFunc(D3DCMP_LESSEQUAL);
    D3dSetCullMode(D3DCULL_CCW);
    D3dSetLighting(1);
    D3dSetSpecularEnable(0);
    D3dSetAlphaBlendEnable(0);
    D3dSetAmbientMaterialSource(D3DMCS_COLOR1);
    D3dSetDiffuseMaterialSource(D3DMCS_COLOR1);
    D3dSetSpecularMaterialSource(D3DMCS_MATERIAL);
    D3dSetMaterialEmissive(kNoEmission);
    D3dSetMaterialDiffuse(D3dColorWhite);
    D3dSetMaterialAmbient(D3dColorWhite);
    D3dSetMaterialSpecular(D3dColorWhite);
}

void TileStage(int colourOp)
{
    D3dSetTexCoordIndex(0, 0);
    D3dSetTexTransformFlags(0, D3DTTFF_COUNT3);
    D3dSetColorOp(0, colourOp);
    D3dSetColorArg1(0, D3DTA_TEXTURE);
    D3dSetColorArg2(0, D3DTA_DIFFUSE);
    // Clamping keeps filtering at a tile's border from blending in texels of the opposite edge.
    D3dSetAddressU(0, D3DTADDRESS_CLAMP);
    D3dSetAddressV(0, D3DTADDRESS_CLAMP);
    D3dSetAlphaOp(0, D3DTOP_DISABLE);
}

// Gives the technique one pass per variant, with the same callback for each; null when it cannot
// be created, as the loop then does not run.
RenderTechnique* Make(const char* name, int detail, int variants)
{
    RenderTechnique* technique = TechniqueCreate(name);
    for (int v = 0; technique && v < variants; ++v)
        TechniqueAddPass(technique, v, detail ? TerDetailPass : TerBasePass);
    return technique;
}
} // namespace

int TerBasePass(intptr_t, intptr_t, int, int)
{
    CommonStates();
    D3dSetMaterialPower(D3D_DEFAULT_MATERIAL_POWER);
    TileStage(D3DTOP_MODULATE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dSetAlphaOp(1, D3DTOP_DISABLE);
    return 0;
}

// The tile selected, the detail texture added signed (grey 128 leaves it unchanged), then lit.
int TerDetailPass(intptr_t, intptr_t, int, int)
{
    CommonStates();
    TileStage(D3DTOP_SELECTARG1);
    // Stage 1 reads the same coordinate set as the tile; its own texture matrix makes the
    // difference.
    D3dSetTexCoordIndex(1, 0);
    D3dSetAddressU(1, D3DTADDRESS_WRAP);
    D3dSetAddressV(1, D3DTADDRESS_WRAP);
    D3dSetTexTransformFlags(1, D3DTTFF_COUNT2);
    D3dSetColorOp(1, D3DTOP_ADDSIGNED);
    D3dSetColorArg1(1, D3DTA_CURRENT);
    D3dSetColorArg2(1, D3DTA_TEXTURE);
    // Light is multiplied in after the detail, so it scales their sum: tile 0.5 and detail 0.75
    // give 0.5 + 0.75 - 0.5 = 0.75, and diffuse 0.5 makes that 0.375.
    D3dSetColorOp(2, D3DTOP_MODULATE);
    D3dSetColorArg1(2, D3DTA_CURRENT);
    D3dSetColorArg2(2, D3DTA_DIFFUSE);
    D3dSetColorOp(3, D3DTOP_DISABLE);
    return 0;
}

int TerCreateTechniques(TerrainGrid* grid)
{
    if (!grid)
        return -1;
    grid->techDif = Make("TerDif", 0, 1);
    grid->techDetail = Make("TerDifDetail", 1, 1);
    grid->techDetailDouble = Make("TerDifDetailDouble", 1, 2);
    return grid->techDif && grid->techDetail && grid->techDetailDouble ? 0 : -1;
}

void TerFreeTechniques(TerrainGrid* grid)
{
    if (!grid)
        return;
    TechniqueFree(grid->techDif);
    TechniqueFree(grid->techDetail);
    TechniqueFree(grid->techDetailDouble);
    grid->techDif = grid->techDetail = grid->techDetailDouble = nullptr;
}
