// What an OpenGL context offers, and the Direct3D capabilities and formats that follow from it.
#pragma once

#include "D3d8.h"

struct D3d8GlInfo
{
    char renderer[256];
    char vendor[256];
    char version[256];
    int glVersion; // 21 for 2.1
    int maxTextureSize;
    int maxCubeSize;
    int textureUnits;
    int maxLights;
    int maxClipPlanes;
    float maxPointSize;
    int s3tc;
    int framebuffer;        // framebuffer objects with blits
    int packedDepthStencil; // GL_DEPTH24_STENCIL8
    int bgraArrays;         // GL_BGRA colour arrays
    int provokingVertex;
};

// Reads the current context's limits and extensions.
void D3d8GlInfoRead(D3d8GlInfo* info);

// 1 when the context has what the stand-in needs; otherwise missing names the first thing lacking.
int D3d8GlInfoUsable(const D3d8GlInfo& info, const char** missing);

void D3d8GlInfoCaps(const D3d8GlInfo& info, UINT adapter, D3DCAPS8* caps);

// 1 when a resource of this format, usage and type can be created on such a context.
int D3d8GlInfoFormatOk(const D3d8GlInfo& info, D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type);

// 1 for the back-buffer and display formats the stand-in presents.
int D3d8GlInfoBackBufferOk(D3DFORMAT format);
