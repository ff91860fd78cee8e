// Procedural MDL3 models of the sample data: every model is a root box with further boxes as child
// nodes, each child placed by its node matrix so that wheels and the steering wheel turn about their own
// centres. The root box sits at its own offset in the model (props stand on the ground at y = 0).
#pragma once

#include <string>

struct SampleBox
{
    const char* node;
    // Where the node's origin sits under the root; the box is centred on it.
    float at[3];
    float half[3];
};

struct SampleModelSpec
{
    // The data name below the output folder, '\' separated.
    const char* file;
    float colour[3];
    SampleBox root;
    const SampleBox* children;
    int numChildren;
    // The children's colour; all 0 paints them in the root's.
    float accent[3];
    // The root's texture, in the model's folder; NULL for none.
    const char* texture = nullptr;
};

// The models the sample data names (mowers, part models, scenery).
int SampleModelCount();
const SampleModelSpec& SampleModelAt(int i);

// Builds the model, post-processes it as the authoring tools do and writes it to path (a host path).
// 0, or -1 with the reason in *error.
int SampleModelWrite(const SampleModelSpec& spec, const std::string& path, std::string* error);
