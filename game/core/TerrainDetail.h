// The terrain's level-of-detail distance, which the game's render sets every frame from the first
// player's terrain-detail setting and the terrain entities read when they draw.
#pragma once

constexpr float kTerrainDetailInitial = 32.0f;
// The profile's terrain detail (0..1) times this gives the distance.
constexpr float kTerrainDetailScale = 64.0f;

void TerrainDetailSetDistance(float distance);
float TerrainDetailGetDistance();
