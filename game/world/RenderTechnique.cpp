/*
 * Stores passes per variant in a fixed table and runs them through one current technique. A caller
 * uses TechniqueBegin for the pass count, TechniquePass for each index and TechniqueEnd to finish.
 * The current technique and variant are shared by all callers.
 */
#include "RenderTechnique.h"

#include "SlMem.h"

namespace
{
int gVariant = 0;
RenderTechnique* gCurrent = nullptr;
} // namespace

RenderTechnique* TechniqueCreate(const char*)
{
    RenderTechnique* technique = static_cast<RenderTechnique*>(SlMalloc(sizeof(RenderTechnique)));
    if (!technique)
        return nullptr;
    // The memory comes raw from SlMalloc; zeroing it gives each variant an empty pass list.
    SlMemZero(technique, sizeof *technique);
    for (int32_t& value : technique->values)
        value = -1;
    return technique;
}

int TechniqueAddPass(RenderTechnique* technique, int variant, TechniquePassFn pass)
{
    if (!technique || !pass || variant < 0 || variant >= kTechniqueVariants)
        return -1;
    // A reference, so the increment below updates the technique itself.
    int32_t& count = technique->passCount[variant];
    if (count >= kTechniqueMaxPasses)
        return -1;
    technique->passes[variant][count++] = pass;
    return 0;
}

int TechniqueSetValue(RenderTechnique* technique, int index, int value)
{
    if (!technique || index < 0 || index >= kTechniqueValues)
        return -1;
    technique->values[index] = value;
    return 0;
}

void TechniqueSetVariant(int variant)
{
    if (variant >= 0 && variant < kTechniqueVariants)
        gVariant = variant;
}

int TechniqueGetVariant()
{
    return gVariant;
}

int TechniqueBegin(RenderTechnique* technique)
{
    gCurrent = technique;
    return technique ? technique->passCount[gVariant] : 0;
}

int TechniquePass(int pass)
{
    // The variant is read again here, so a change after TechniqueBegin selects another list, and
    // the index is checked against that list's count.
    if (!gCurrent || pass < 0 || pass >= gCurrent->passCount[gVariant])
        return -1;
    return gCurrent->passes[gVariant][pass](0, 0, gVariant, pass);
}

void TechniqueEnd()
{
    gCurrent = nullptr;
}

RenderTechnique* TechniqueCurrent()
{
    return gCurrent;
}

void TechniqueFree(RenderTechnique* technique)
{
    if (!technique)
        return;
    // Otherwise a later TechniquePass would read freed memory.
    if (gCurrent == technique)
        gCurrent = nullptr;
    SlFree(technique);
}
