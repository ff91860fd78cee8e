/*
 * Tests the class-wide render bit before drawing the one shared sprite batch.
 */
#include "Particles.h"

#include "I3dSpriteBatch.h"

Particles::~Particles() = default;

int Particles::FlushEnabled()
{
    return (Info().flags & ENT_CLASS_RENDER) ? 1 : 0;
}

int Particles::Render()
{
    if (FlushEnabled())
        I3dSpriteBatchDraw();
    return 1;
}
