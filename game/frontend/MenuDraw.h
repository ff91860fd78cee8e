// The 2-D drawing state the front end's boxes and pictures share: fog, lighting and depth writes off, depth
// test ALWAYS, alpha blending, no culling, the texture factor as the colour.
#pragma once

#include <cstdint>

// The quad state without a texture: stage 0 selects the texture factor for colour and alpha.
void MenuSetBoxState(uint32_t argb);
// A picture: stage 0 modulates the texture with the texture factor, alpha test GREATER 2, linear filter,
// clamped (1) or wrapped (0) addressing.
void MenuSetPictureState(uint32_t argb, int clamp);
// A filled box from (left, top) to (right, bottom) at depth z in the box state.
void MenuDrawBox(float left, float top, float right, float bottom, float z, uint32_t argb);
// argb with its alpha multiplied by factor (clamped to 0..1).
uint32_t MenuScaleAlpha(uint32_t argb, float factor);
// argb with its alpha replaced.
uint32_t MenuWithAlpha(uint32_t argb, int alpha);
