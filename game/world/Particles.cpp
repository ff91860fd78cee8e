#include "Particles.h"

Particles::~Particles() = default;

int Particles::FlushEnabled()
{
    return (Info().flags & ENT_CLASS_RENDER) ? 1 : 0;
}
