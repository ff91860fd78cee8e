// Post-processing of models whose file was not processed yet: flags, bounding spheres, node bounds and
// the model bounds. The authoring tools run the same steps before they save.
#pragma once

#include "I3dModel.h"

// In order: I3dModelProcessFlags, I3dModelProcessSpheres, I3dModelProcessBounds. -1 after a log line when
// the vertex and index arrays are not in memory; the model is unchanged then.
int I3dModelProcess(MDL3* model);

// Every node VISIBLE | COLLISION; NODETRANSFORM exactly when its matrix is not the identity; VISIBLE
// cleared on nodes without triangles.
void I3dModelProcessFlags(MDL3* model);
// Each node's Ritter sphere over the vertices of its triangles; centre 0 and radius 0 without triangles.
void I3dModelProcessSpheres(MDL3* model);
// Each node's bounds over the vertices of its triangles (a point at the origin without triangles) and its
// sphereRadius about the node's origin (the farthest of those vertices); then the root's bounds are
// extended by every node's vertices under the node matrices accumulated from the root.
void I3dModelProcessBounds(MDL3* model);

// Ritter's sphere over the count vertices that indices name.
void I3dSphereRitter(const MDL3VERTEX* vertices, const uint16_t* indices, int count, Vec3* centre,
                     float* radius);

// Each vertex's normal becomes the normalised mean of the unit normals of the triangles that use it;
// (0, 1, 0) for vertices that no triangle uses. -1 without arrays.
int I3dModelSmoothNormals(MDL3* model);
