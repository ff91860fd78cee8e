// Fixed-function lights and materials: Direct3D lights, material and material sources as OpenGL's.
#pragma once

#include "D3d8.h"
#include "D3d8Vertex.h"

#include <epoxy/gl.h>

// Sends a light to GL_LIGHT0 + index; the modelview matrix must hold the view, as lights are in world space.
// OpenGL has no range: lights reach everything.
void D3d8LightSend(int index, const D3DLIGHT8& light);

void D3d8MaterialSend(const D3DMATERIAL8& material, int specularOn);

// The glColorMaterial mode for the material sources (indexed render states) and the vertex format, or 0 when
// every colour comes from the material. OpenGL tracks one vertex colour: the diffuse colour can feed the
// ambient and diffuse terms together or one of the four terms; other sources fall back to the material.
GLenum D3d8ColorMaterialMode(const DWORD* renderStates, const D3d8VertexLayout& layout);

void D3d8ColorToFloats(D3DCOLOR c, float out[4]);
