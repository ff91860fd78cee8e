#include "D3dColor.h"

#include <gtest/gtest.h>

TEST(D3dColor, LerpTable)
{
    struct Case
    {
        unsigned a;
        unsigned b;
        float t;
        unsigned out;
    };
    const Case cases[] = {
        {0xFF000000u, 0x00FFFFFFu, 0.0f, 0xFF000000u},
        // k = 127: 255 x 127 >> 8 = 126, and -255 x 127 >> 8 = -127 (arithmetic shift).
        {0xFF000000u, 0x00FFFFFFu, 0.5f, 0x807E7E7Eu},
        // Steps of 1/256: t = 1 stops one short of b on a rising channel.
        {0x00000000u, 0xFFFFFFFFu, 1.0f, 0xFEFEFEFEu},
        {0xFFFFFFFFu, 0x00000000u, 1.0f, 0x00000000u},
        {0x10203040u, 0x10203040u, 0.7f, 0x10203040u},
        // Out of range t is held to 0..1, so channels never wrap or spill.
        {0x00000000u, 0xFFFFFFFFu, 3.0f, 0xFEFEFEFEu},
        {0x80808080u, 0x00000000u, -1.0f, 0x80808080u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D3dColorLerp(c.a, c.b, c.t), c.out) << std::hex << c.a << " " << c.b << " " << c.t;
}
