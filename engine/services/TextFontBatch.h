// What the text fonts share for drawing: the static index buffer of their quads, and the draw of one
// batch of quads through the shared dynamic vertex buffer with the text render states.
#pragma once

#include "I3dTexTable.h"
#include "TextFont.h"

// Each font counts itself in at construction and out at destruction; the buffer is made by the first
// (or, when there was no device then, by the first draw) and freed with the last.
void TextFontBatchAddUser();
void TextFontBatchRemoveUser();
int TextFontBatchUsers();

// Draws quads quads (1..kTextFontBatchQuads, four corners each) with tex on stage 0. 0, or -1 after a
// log line when the buffers or the device refuse.
int TextFontBatchDraw(I3dTexture tex, const TextVertex* corners, int quads);
