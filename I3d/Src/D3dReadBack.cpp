/*
 * Copies pixels of the current Direct3D 8 render target into system memory, either one value or a
 * whole image written out as an uncompressed TGA file. Both readers get the surface and its
 * description from Target, check format and bounds, lock it read-only, then unlock and release it.
 * D3dSaveScreenTga hands the locked pixels straight to D3dWriteTga24, which builds the file in
 * memory and passes it to WriteWhole. D3dWriteTga24 itself needs no device, just 32-bit rows.
 */
#include "D3dReadBack.h"

#include "Dx8Kernel.h"
#include "SlFile.h"
#include "SlLog.h"

#include <cstring>
#include <vector>

namespace
{

constexpr int kTgaTrueColour = 2;
constexpr int kTga24Bits = 24;
constexpr int kTga24Bytes = 3;
// The TGA header stores each side in 16 bits, so a larger side could not be written.
constexpr int kMaxTgaSide = 65535;

int Is32Bit(D3DFORMAT f)
{
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8;
}

// Stores the low byte first, as TGA expects: 800 (0x0320) becomes 0x20, 0x03.
void PutWord(unsigned char* p, int v)
{
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
}

int WriteWhole(const char* path, const std::vector<unsigned char>& file)
{
    int handle = SlFileOpen(path, SL_FILE_WRITE);
    if (handle < 0)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dWriteTga24(%.200s): cannot open for writing\n", path);
        return -1;
    }
    int written = SlFileWrite(handle, file.data(), (int)file.size());
    // The file is closed even after a short write, and a failing close counts as a failed write
    // too.
    int closed = SlFileClose(handle);
    if (written == (int)file.size() && closed == 0)
        return 0;
    SlLog(SL_LOG_GRAPHICS, "D3dWriteTga24(%.200s): write failed, file removed\n", path);
    SlFileDelete(path);
    return -1;
}

// The current render target with its description; NULL after a log line.
IDirect3DSurface8* Target(D3DSURFACE_DESC* desc, const char* caller)
{
    // GetRenderTarget adds a reference, so whoever receives the surface from here must release it.
    IDirect3DDevice8* device = D3dScreen.device;
    IDirect3DSurface8* target = nullptr;
    if (!device || FAILED(device->GetRenderTarget(&target)) || !target)
    {
        SlLog(SL_LOG_GRAPHICS, "%s: no render target\n", caller);
        return nullptr;
    }
    if (FAILED(target->GetDesc(desc)))
    {
        target->Release();
        SlLog(SL_LOG_GRAPHICS, "%s: no render target description\n", caller);
        return nullptr;
    }
    return target;
}

} // namespace

unsigned D3dReadPixel(int x, int y)
{
    D3DSURFACE_DESC desc = {};
    IDirect3DSurface8* target = Target(&desc, "D3dReadPixel");
    if (!target)
        return 0;
    unsigned value = 0;
    D3DLOCKED_RECT locked = {};
    if (x < 0 || y < 0 || x >= (int)desc.Width || y >= (int)desc.Height || !Is32Bit(desc.Format))
        SlLog(SL_LOG_GRAPHICS, "D3dReadPixel(%i, %i): outside the %ix%i target or not 32-bit\n", x, y,
              (int)desc.Width, (int)desc.Height);
    else if (FAILED(target->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        SlLog(SL_LOG_GRAPHICS, "D3dReadPixel(%i, %i): cannot lock the target\n", x, y);
    else
    {
        // Pitch is the byte distance between rows and can exceed width * 4. With a pitch of 4096,
        // pixel (10, 2) lies at 2 * 4096 + 10 * 4 = 8232.
        memcpy(&value, (const unsigned char*)locked.pBits + (size_t)y * locked.Pitch + (size_t)x * 4, 4);
        target->UnlockRect();
    }
    target->Release();
    return value;
}

int D3dWriteTga24(const char* path, int width, int height, const unsigned char* pixels, int pitch)
{
    if (!path || !pixels || width <= 0 || height <= 0 || width > kMaxTgaSide || height > kMaxTgaSide ||
        pitch < width * 4)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dWriteTga24(%.200s, %i, %i): bad image\n", path ? path : "", width, height);
        return -1;
    }
    // Output rows are packed without padding, so a 2x2 image takes 18 + 2 * 2 * 3 = 30 bytes. The
    // zero fill supplies the header fields not set below, including descriptor 0, which means
    // bottom row first.
    std::vector<unsigned char> file(D3D_TGA24_HEADER_SIZE + (size_t)width * height * kTga24Bytes, 0);
    file[2] = kTgaTrueColour;
    PutWord(&file[12], width);
    PutWord(&file[14], height);
    file[16] = kTga24Bits;
    unsigned char* out = &file[D3D_TGA24_HEADER_SIZE];
    // The source has its top row first, so it is walked from the last row up to match the
    // descriptor.
    for (int y = height - 1; y >= 0; --y)
    {
        const unsigned char* row = pixels + (size_t)y * pitch;
        for (int x = 0; x < width; ++x, out += kTga24Bytes)
            memcpy(out, row + (size_t)x * 4, kTga24Bytes);
    }
    return WriteWhole(path, file);
}

int D3dSaveScreenTga(const char* path)
{
    if (!path)
    {
        SlLog(SL_LOG_GRAPHICS, "D3dSaveScreenTga: no path\n");
        return -1;
    }
    D3DSURFACE_DESC desc = {};
    IDirect3DSurface8* target = Target(&desc, "D3dSaveScreenTga");
    if (!target)
        return -1;
    int w = D3dScreen.backBufferWidth;
    int h = D3dScreen.backBufferHeight;
    int result = -1;
    // Locking just this rectangle makes pBits point at its top-left pixel, while Pitch remains
    // that of the whole surface.
    RECT r = {0, 0, w, h};
    D3DLOCKED_RECT locked = {};
    if (!Is32Bit(desc.Format) || w <= 0 || h <= 0 || w > (int)desc.Width || h > (int)desc.Height)
        SlLog(SL_LOG_GRAPHICS,
              "D3dSaveScreenTga(%.200s): the %ix%i target is not 32-bit or smaller than %ix%i\n", path,
              (int)desc.Width, (int)desc.Height, w, h);
    else if (FAILED(target->LockRect(&locked, &r, D3DLOCK_READONLY)))
        SlLog(SL_LOG_GRAPHICS, "D3dSaveScreenTga(%.200s): cannot lock the target\n", path);
    else
    {
        // The writer reads directly from the locked surface, so the unlock has to wait until it
        // returns.
        result = D3dWriteTga24(path, w, h, (const unsigned char*)locked.pBits, locked.Pitch);
        target->UnlockRect();
    }
    target->Release();
    return result;
}
