// The static cell tree of the world: a quadtree of "CullNode2d" cells over the track area, under whose
// deepest containing cell the loader places an entity.
#pragma once

#include "Ent.h"
#include "Vec3.h"

constexpr const char* kStaticCellClass = "CullNode2d";
constexpr float kStaticTreeMin = 0.0f;
constexpr float kStaticTreeMax = 2304.0f;
// The root's level; a cell of level L > 0 has four children of level L - 1 (six tiers, 1365 cells).
constexpr int kStaticTreeRootLevel = 5;
// Formatted names are longer than an entity name; SetName cuts them.
constexpr int kStaticCellNameSize = 64;

// Builds the tree as the last child of parent and returns its root; NULL (logged) when parent is NULL or
// the cell class cannot be created.
Ent* WorldBuildStaticTree(Ent* parent);
// "StaticTree lev%i %i,%i-%i,%i" with the level and x0, z0, x1, z1 truncated to integers.
void WorldStaticCellName(char (&out)[kStaticCellNameSize], int level, float x0, float z0, float x1, float z1);
// The deepest cell under node (node included) whose volume (GetVolume) contains point; NULL when node's
// own volume does not, or node answers no volume. Boundaries count as inside; the first child wins.
Ent* WorldFindStaticCell(Ent* node, const Vec3* point);
