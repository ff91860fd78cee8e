// Images with rows padded to 4 bytes, views of sub-rectangles of other images, and their TGA files.
#pragma once

#include "I3dPixel.h"

constexpr int I3D_IMAGE_OWNS_PIXELS = 1; // the pixels follow the header in the same block
constexpr int I3D_IMAGE_VIEW = 2;
constexpr int I3D_IMAGE_ROW_ALIGN = 4;

struct I3dImage
{
    int width;
    int height;
    int pitch;  // bytes per row: width x bytes per pixel rounded up to I3D_IMAGE_ROW_ALIGN
    int format; // I3dImageFormat
    int bytesPerPixel;
    unsigned char* pixels;
    int reserved;
    int flags;
};

// width x bytes per pixel rounded up to I3D_IMAGE_ROW_ALIGN.
int I3dImagePitch(int width, int bytesPerPixel);

// An image with its own pixels (contents undefined), or NULL for a bad size or format or no memory.
I3dImage* I3dImageCreate(int width, int height, int format);
// One free of the header (with the pixels it owns). NULL is ignored.
void I3dImageFree(I3dImage* img);

// A view of the pixels (x0, y0)-(x1, y1) inclusive of src, with src's pitch and format. The rectangle is
// clipped to src; NULL when nothing is left or there is no memory.
I3dImage* I3dImageCreateView(const I3dImage* src, int x0, int y0, int x1, int y1);
// The same on an existing view. -1 (the view unchanged) when img is not a view or nothing is left.
int I3dImageSetView(I3dImage* view, const I3dImage* src, int x0, int y0, int x1, int y1);

// Fills the image's pixels (a view only its own rectangle): 2 bytes per pixel with the low 16 bits of
// value, 3 with value >> 16, value >> 8, value (R, G, B), 4 with value, otherwise with its low byte.
void I3dImageFill(I3dImage* img, unsigned value);
// Turns the image upside down. 0, or -1 when the temporary row cannot be allocated.
int I3dImageFlip(I3dImage* img);

// Reads a whole TGA file (virtual drives included) into a new image, top row first; palette as for
// I3dBitmapFromTga. NULL after a log line when the file is missing or unreadable.
I3dImage* I3dImageLoadTga(const char* path, unsigned char* palette);
// Writes A8R8G8B8, R8G8B8, P8 (with palette) or L8 images; 0, or -1 leaving no file written in part.
int I3dImageSaveTga(const I3dImage* img, const char* path, const unsigned char* palette);
