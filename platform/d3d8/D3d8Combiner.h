// Texture-stage colour and alpha operations as OpenGL GL_COMBINE texture environments.
#pragma once

#include "D3d8.h"

#include <epoxy/gl.h>

struct D3d8CombineGl
{
    GLint rgbMode, alphaMode;
    GLint rgbSource[3], rgbOperand[3];
    GLint alphaSource[3], alphaOperand[3];
    GLfloat rgbScale, alphaScale;
};

// The environment of stage `stage` from its stage states (indexed by D3DTSS_ numbers). An alpha operation of
// DISABLE passes the current alpha on.
void D3d8CombineBuild(const DWORD* stageStates, int stage, D3d8CombineGl* out);

int D3d8CombineEqual(const D3d8CombineGl& a, const D3d8CombineGl& b);

// Sets the environment of the active texture unit.
void D3d8CombineApply(const D3d8CombineGl& c);
