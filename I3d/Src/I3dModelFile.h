// The MDL3 file ("md3"): a 96-byte header, then nodes (420 bytes each, pre-order), materials (276),
// vertices (40) and 16-bit indices, little-endian, offsets from the file start. Files are untrusted: every
// count, offset and size is checked against the file and the tree before anything is used.
#pragma once

#include "I3dModel.h"

constexpr int MDL3_HEADER_BYTES = 96;
constexpr int MDL3_NODE_BYTES = 420;
constexpr int MDL3_MTRL_BYTES = 276;
constexpr int MDL3_VERTEX_BYTES = 40;
constexpr int MDL3_INDEX_BYTES = 2;

// A model parsed from a file image: arrays kept (state 1), nodes linked, materials bound, no device
// buffers, not in the model list; the file's state field in *fileState (may be NULL). NULL after a log
// line naming what (the file) for a malformed image or no memory.
MDL3* I3dModelFromImage(const void* data, int size, const char* what, int* fileState);

// Checks what the reader checks on a parsed model: the tree's links and counts, every node's material,
// triangle range and vertex range, and every index of its triangles (when the arrays are in memory).
// 0, or -1 after a log line naming what (NULL: the model's name).
int I3dModelCheck(const MDL3* model, const char* what);

// The file image of a model whose arrays are in memory, state 2, nodes in pre-order with numChildren
// recounted from the tree; *out is an SlMalloc block. 0, or -1 after a log line (arrays missing, a model
// that I3dModelCheck refuses, no memory). The model's own state is left alone.
int I3dModelToImage(MDL3* model, unsigned char** out, int* size);

// Writes the file image. 0, or -1 after a log line; a file that could not be written whole is removed.
int I3dModelSave(MDL3* model, const char* path);
