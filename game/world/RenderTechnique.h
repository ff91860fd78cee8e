// Render techniques: named sets of passes, each pass a callback that sets the device states it needs.
// A technique has variants; the current variant selects which list of passes Begin and Pass run.
#pragma once

#include <cstdint>

constexpr int kTechniqueVariants = 3;
constexpr int kTechniqueMaxPasses = 8;
constexpr int kTechniqueValues = 8;

// Called with (0, 0, variant, pass index).
typedef int (*TechniquePassFn)(intptr_t a, intptr_t b, int variant, int pass);

struct RenderTechnique
{
    TechniquePassFn passes[kTechniqueVariants][kTechniqueMaxPasses];
    int32_t passCount[kTechniqueVariants];
    int32_t values[kTechniqueValues];
};

// NULL without memory. The name is not kept.
RenderTechnique* TechniqueCreate(const char* name);
// Appends to the variant's passes: 0, or -1 for a variant out of range or a full list.
int TechniqueAddPass(RenderTechnique* technique, int variant, TechniquePassFn pass);
int TechniqueSetValue(RenderTechnique* technique, int index, int value);
// Variants outside the range are ignored.
void TechniqueSetVariant(int variant);
int TechniqueGetVariant();
// Makes the technique current: the pass count of the current variant (0 for NULL).
int TechniqueBegin(RenderTechnique* technique);
// Runs pass i of the current technique: its answer, or -1 when there is no such pass.
int TechniquePass(int pass);
void TechniqueEnd();
RenderTechnique* TechniqueCurrent();
// A technique that is current stops being current.
void TechniqueFree(RenderTechnique* technique);
