// Reading the current render target back: single pixels and screen captures as TGA files.
#pragma once

constexpr int D3D_TGA24_HEADER_SIZE = 18;

// The 32-bit value of pixel (x, y) of the current render target; 0 after a log line when (x, y) lies
// outside it, it is not 32-bit or it cannot be read.
unsigned D3dReadPixel(int x, int y);

// The back buffer (0, 0)-(back-buffer width, height) as a 24-bit TGA file. 0, or -1 after a log line with
// no file left behind.
int D3dSaveScreenTga(const char* path);

// An 18-byte header (type 2, 24 bits, descriptor 0) and the rows bottom row first, each pixel the first
// three bytes (B, G, R) of a 32-bit pixel; rows are pitch bytes apart, top row first. The file is built in
// memory and removed when it cannot be written whole. 0 / -1.
int D3dWriteTga24(const char* path, int width, int height, const unsigned char* pixels, int pitch);
