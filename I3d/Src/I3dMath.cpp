/*
 * Passes scalar trigonometry and roots to the standard library, with a clamped arc cosine and an
 * approximate inverse root.
 */
#include "I3dMath.h"

#include <bit>
#include <cmath>
#include <cstdint>

float I3dSin(float x)
{
    return std::sin(x);
}

float I3dCos(float x)
{
    return std::cos(x);
}

float I3dAcos(float x)
{
    if (x > 1.0f)
        x = 1.0f;
    if (x < -1.0f)
        x = -1.0f;
    return std::acos(x);
}

float I3dSqrt(float x)
{
    return std::sqrt(x);
}

float I3dFastInvSqrt(float x)
{
    // Unsigned arithmetic: the signed form overflows for negative inputs.
    const int32_t i = std::bit_cast<int32_t>(x);
    // For x = 0 this leaves 0x5F3759DF, about 1.3e19, so the result stays finite.
    const uint32_t bits = 0x5F3759DFu - static_cast<uint32_t>(i >> 1);
    const float y = std::bit_cast<float>(bits);
    return y * (1.5f - y * y * x * 0.5f);
}
