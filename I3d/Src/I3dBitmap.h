// Bitmaps with packed rows: TGA files for textures and terrain maps, and the rectangle converter that fills
// locked textures.
#pragma once

#include "I3dPixel.h"

struct I3dBitmap
{
    int width;
    int height;
    int pitch;  // width x bytes per pixel
    int format; // I3dImageFormat
    int bytesPerPixel;
    unsigned char** rows; // height row pointers, NULL unless built
    unsigned char* pixels;
    unsigned char* palette; // 768 bytes of R, G, B, or NULL; read by the converter for P8 sources
};

// 0; -3 when the pixels cannot be allocated, -1 for a bad size or format (the record zeroed either way).
// A P8 bitmap gets a zeroed palette in the same block as its pixels.
int I3dBitmapAlloc(I3dBitmap* bmp, int width, int height, int format);
void I3dBitmapFree(I3dBitmap* bmp);

// Reads a whole TGA file through the file layer into a new bitmap, top row first. When palette (768 bytes)
// is given and the file has a colour map, its first 256 entries are stored there as R, G, B. 0, or -1 with
// the record zeroed.
int I3dBitmapFromTga(I3dBitmap* bmp, const char* path, unsigned char* palette);

// Converts the w x h rectangle at (sx, sy) of src into dst at (dx, dy), clipped to both bitmaps.
// -1 with nothing written when the pair does not convert, a P8 source has no palette, or nothing is left
// after clipping.
int I3dImageConvert(I3dBitmap* dst, int dx, int dy, int w, int h, const I3dBitmap* src, int sx, int sy);
