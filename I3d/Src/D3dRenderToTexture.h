// Rendering into a texture-table entry at the entry's size (high-resolution screenshots): a temporary
// render target and depth surface, copied into the entry's top level at the end.
#pragma once

// Sets the screen and back-buffer sizes to the entry's and makes the temporary target current. -1 (sizes
// and target unchanged) for a pair already open, an entry that is free, a cube or without a texture, no
// device, or targets that cannot be created or set.
int D3dRenderToTextureBegin(int tex);
// Copies the target into level 0 of the entry, restores the previous target and sizes, releases the
// temporaries. -1 without an open pair or when the copy failed (everything is restored either way).
int D3dRenderToTextureEnd();
// Restores and releases like D3dRenderToTextureEnd without copying; nothing without an open pair.
void D3dRenderToTextureCancel();
