// Developer drawing and picking helpers shared by the entity classes: wire boxes in one colour, marker
// states, and the pick ray against a model.
#pragma once

#include "BBox.h"
#include "Mat4.h"

#include <cstdint>

struct MDL3;
struct PickQuery;

// The twelve edges of box (x0, y0, z0, x1, y1, z1) under world (identity for NULL), unlit and untextured,
// in one colour (ARGB).
void EntDrawBox(const float box[6], const Mat4* world, uint32_t argb);
// Unlit, untextured drawing in one colour (ARGB) under world (identity for NULL), for the marker shapes.
void EntDebugStates(const Mat4* world, uint32_t argb);
// One line from a to b in world space.
void EntDrawLine(const Vec3* a, const Vec3* b, uint32_t argb);
// 1 when the developer markers of a class show: its debug flag (4) is set, or the world's "drawBoxes" pass
// is under way.
int EntMarkersShown(uint32_t classFlags);
// Set by the world manager around the debug pass of its "drawBoxes" switch.
void EntSetMarkerPass(int on);
// 1 when the pick ray meets bounds and, when the model has geometry, the model itself under world.
int EntPickModel(const PickQuery* q, const BBox* bounds, MDL3* model, const Mat4* world);
