// The terrain's render techniques and their pass set-ups: "TerDif" (the tile or base texture lit) and
// "TerDifDetail" / "TerDifDetailDouble" (with the tiled detail texture added on stage 1).
#pragma once

#include "TerrainGrid.h"

#include <cstdint>

// The grid's own three techniques. 0, or -1 without memory (those made are kept for TerFreeTechniques).
int TerCreateTechniques(TerrainGrid* grid);
void TerFreeTechniques(TerrainGrid* grid);

int TerBasePass(intptr_t a, intptr_t b, int variant, int pass);
int TerDetailPass(intptr_t a, intptr_t b, int variant, int pass);
