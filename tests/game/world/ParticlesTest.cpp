/*
 * Checks that FlushEnabled follows the render bit in the shared class flags, which are put back at
 * the end.
 */
#include "Particles.h"

#include <gtest/gtest.h>

TEST(ParticlesTest, TheFlushFollowsTheClassRenderBit)
{
    uint32_t saved = Particles::Info().flags;
    EXPECT_EQ(saved, ENT_CLASS_FLAGS_DEFAULT);
    EXPECT_EQ(Particles::FlushEnabled(), 1);
    Particles::Info().flags = saved & ~ENT_CLASS_RENDER;
    EXPECT_EQ(Particles::FlushEnabled(), 0);
    Particles::Info().flags = saved;
}
