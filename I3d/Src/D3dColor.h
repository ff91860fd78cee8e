// Packed 32-bit ARGB colours (D3DCOLOR).
#pragma once

// Blends a towards b by t, channel by channel, in steps of 1/256; t is held to 0..1.
unsigned D3dColorLerp(unsigned a, unsigned b, float t);
