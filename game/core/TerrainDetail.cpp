/*
 * Holds one distance for the whole program; NaN and infinite values leave it unchanged.
 */
#include "TerrainDetail.h"

#include <cmath>

namespace
{
float gDistance = kTerrainDetailInitial;
} // namespace

void TerrainDetailSetDistance(float distance)
{
    if (std::isfinite(distance))
        gDistance = distance;
}

float TerrainDetailGetDistance()
{
    return gDistance;
}
