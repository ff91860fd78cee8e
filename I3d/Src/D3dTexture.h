// Device textures of the texture table: creation, binding to a stage through the stage cache, and locking
// a level for the CPU.
#pragma once

#include "I3dImage.h"

// A new entry with a texture of levels levels (a render target in the default pool when renderTarget is
// set, else managed). Logs "  D3dTexCreate(%i, %i, %s)" at the graphics level whether or not it succeeded.
// The index, or -1 with the entry left free (full table, a format without a Direct3D format, a failed
// CreateTexture).
int D3dTexCreate(int width, int height, int format, int levels, const char* name, int renderTarget);

// Binds the entry's texture to the stage when the stage cache holds another index, and stamps the entry's
// lastUse. A negative tex changes nothing. 0; -1 for a stage outside 0..7 or an index that is outside the
// table or free.
int D3dSetTexture(int stage, int tex);
// Binds no texture to the stage. 0; -1 for a stage outside 0..7 or a refused call.
int D3dClearTexture(int stage);

// Locks a level whole: its pixels, size (the entry's shifted right by level, at least 1), pitch and
// I3dTexFormat. 0, or -1 after "D3dTextureLock(%i): ERROR could not lock texture!".
int D3dTextureLock(int tex, int level, void** pixels, int* width, int* height, int* pitch, int* format);
int D3dTextureUnlock(int tex, int level);
// The same lock described as an image (not owning its pixels); -1, unlocked again, for texture formats
// that have no image format.
int D3dTextureLockImage(int tex, int level, I3dImage* img);
