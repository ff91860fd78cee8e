#include "D3dColor.h"

unsigned D3dColorLerp(unsigned a, unsigned b, float t)
{
    // Held to 0..1 so that the integer conversion is defined and no channel spills into its neighbour.
    if (!(t > 0.0f))
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    const int k = static_cast<int>(t * 255.0f);
    unsigned out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int ca = static_cast<int>((a >> shift) & 0xFFu);
        const int cb = static_cast<int>((b >> shift) & 0xFFu);
        const int c = ca + (((cb - ca) * k) >> 8);
        out |= (static_cast<unsigned>(c) & 0xFFu) << shift;
    }
    return out;
}
