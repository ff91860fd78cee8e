// Loaded models, shared by upper-case file name with a reference count in one list (newest first), and
// their textures.
#pragma once

#include "I3dModel.h"

extern MDL3* I3dModelList;

// 0: loads keep the vertex and index arrays (hits and I3dModelSave need them), state 1. Nonzero: only the
// device buffers keep the geometry, state 2. The game sets 1 at start; 0 until then.
void I3dModelSetCopyLoad(int copy);
int I3dModelGetCopyLoad();

// The key is the file name without folder and extension; empty or beginning with '!' gives NULL without
// touching the disk. With share, a listed shared model of that key (upper case, case ignored) gains a
// reference. Otherwise the file is read, checked, post-processed unless its state is 2, given its root
// draw distances and its device buffers, and pushed on the list. NULL after a log line on any failure.
MDL3* I3dModelLoad(const char* path, int share);
// 1 when path's key is empty or begins with '!': a name that stands for no model, which loads as NULL.
int I3dModelNamesNoModel(const char* path);
// 1 when a texture name read from a model file is one plain file name, which can only name a file of the
// model's own folder: no separator, no drive and no "..".
int I3dModelMapNameIsSafe(const char* name);
// The count left; at 0 the model leaves the list and is freed. -1 for NULL or a model with no references.
int I3dModelRelease(MDL3* model);

// Shutdown: logs "Model not released: %s!  Freeing now.\n" for each listed model, frees it whatever its
// count and empties the list.
void I3dModelFreeAll();
// "Loaded models:\n" and a line per model at the listing level.
void I3dModelListLoaded();

// Every material's maps are loaded from the folder of path with sharing: the diffuse map with the
// file-error handler active, bump and detail maps with it inactive; the handler is left active. A map
// name that is empty gives -1; one holding a separator, a drive or ".." is refused with a log line (it
// could leave the data folder) and gives -1. 0, or -1 for NULL.
int I3dModelLoadTextures(MDL3* model, const char* path);
// Releases the three textures of every material; an index becomes -1 when that freed the texture.
int I3dModelReleaseTextures(MDL3* model);
