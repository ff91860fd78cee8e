/*
 * Loads image files into new managed textures, new cube textures or an existing surface.
 * LoadSource reads the file, picks a decoder from its first bytes and leaves the result in a
 * Source. The two creating functions then choose a format the device has, create the object and
 * fill it level by level through WriteLevel, which converts pixels where formats differ. Loading
 * into a surface goes its own way, with cropping, colour key and scaling done in 32-bit ARGB.
 * Failures come back as result codes, and many are logged with the file's name.
 */
#include "D3d8Dds.h"
#include "D3d8Device.h"
#include "D3d8Format.h"
#include "D3d8Image.h"
#include "D3d8Log.h"
#include "D3d8Path.h"
#include "D3d8Texture.h"
#include "D3d8Tga.h"
#include "D3dx8.h"

#include <cstdio>
#include <cstring>

namespace
{
// What one file yields: kind tells whether dds or image is filled. The file bytes have to stay
// alive with dds, because the pictures of its parts are read from them later.
struct Source
{
    D3DXIMAGE_FILEFORMAT kind = D3DXIFF_TGA;
    std::vector<uint8_t> file;
    D3d8Dds dds;
    D3d8Image image; // the picture of a file that is not a DDS
};

void Warn(const char* path, const std::string& why)
{
    D3d8Log("D3DX: %s: %s\n", path, why.c_str());
}

int StartsWith(const std::vector<uint8_t>& data, const char* magic, size_t n)
{
    // The size test comes first so that a file shorter than the signature is never read past its
    // end.
    return data.size() >= n && memcmp(data.data(), magic, n) == 0;
}

// The device's largest texture side, or the readers' own limit when the device reports none.
int LargestSide(int deviceSide)
{
    return deviceSide > 0 && deviceSide < kD3d8MaxImageSide ? deviceSide : kD3d8MaxImageSide;
}

// maxSide: the largest texture the image may become, so that what no texture can hold is never decoded.
HRESULT LoadSource(const char* path, Source* src, int maxSide)
{
    std::string error;
    // An unreadable file gives D3DERR_NOTFOUND, while one that was read but cannot be decoded
    // gives D3DXERR_INVALIDDATA.
    if (D3d8ReadFile(path, &src->file, &error) != 0)
    {
        Warn(path, error);
        return D3DERR_NOTFOUND;
    }
    int failed;
    // Asked before the decoders are tried, since an unrecognised file would otherwise go to the
    // TGA reader and fail with a misleading message.
    if (const char* foreign = D3d8ImageForeignFormat(src->file.data(), src->file.size()))
    {
        Warn(path, std::string(foreign) + " images cannot be read (DDS, TGA, BMP, PNG and JPG can)");
        return D3DXERR_INVALIDDATA;
    }
    if (StartsWith(src->file, "DDS ", 4))
    {
        src->kind = D3DXIFF_DDS;
        failed = D3d8DdsParse(src->file.data(), src->file.size(), &src->dds, &error, maxSide);
    }
    else if (StartsWith(src->file, "\x89PNG", 4) || StartsWith(src->file, "\xFF\xD8\xFF", 3) ||
             StartsWith(src->file, "BM", 2))
    {
        // One of the three signatures has matched, so the first byte exists and is enough to tell
        // them apart.
        src->kind = src->file[0] == 0x89 ? D3DXIFF_PNG : src->file[0] == 0xFF ? D3DXIFF_JPG : D3DXIFF_BMP;
        failed = D3d8ImageDecodeFile(src->file.data(), src->file.size(), &src->image, &error, maxSide);
    }
    else
    {
        // TGA has no signature at its start, so it is the fallback, and the header checks in
        // D3d8TgaDecode have to turn away files of other kinds.
        src->kind = D3DXIFF_TGA;
        failed = D3d8TgaDecode(src->file.data(), src->file.size(), &src->image, &error, maxSide);
    }
    if (failed)
    {
        Warn(path, error);
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

// The format a texture of this content gets: its own when the device has it, else 32-bit.
D3DFORMAT TextureFormat(D3d8Device* device, D3DFORMAT format)
{
    if (D3d8GlInfoFormatOk(device->Gl(), format, 0, D3DRTYPE_TEXTURE))
        return format;
    // A format missing from the table counts as having no alpha and gets X8R8G8B8.
    const D3d8FormatInfo* info = D3d8FormatFind(format);
    return info && info->hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// Writes one whole level. The image must already have the surface's exact size, as nothing is
// scaled here; a different format is converted by way of ARGB.
HRESULT WriteLevel(D3d8Surface* surface, const D3d8Image& image)
{
    if (image.width != surface->Width() || image.height != surface->Height())
        return D3DERR_INVALIDCALL;
    D3d8Image converted;
    const D3d8Image* use = &image;
    if (image.format != surface->Format())
    {
        D3d8Argb argb;
        if (D3d8ImageToArgb(image, &argb) != 0 || D3d8ImageFromArgb(argb, surface->Format(), &converted) != 0)
            return D3DXERR_INVALIDDATA;
        use = &converted;
    }
    RECT whole = {0, 0, image.width, image.height};
    return surface->Write(whole, use->pixels.data(), D3d8FormatRowBytes(surface->Info(), image.width));
}

// Each part names its own face and level, so this serves plain and cube textures alike. It stops
// at the first failure with earlier parts already written, and the caller releases the object.
HRESULT FillFromDds(D3d8TexObject* object, const Source& src)
{
    for (const D3d8DdsPart& part : src.dds.parts)
    {
        D3d8Image image;
        D3d8DdsPartImage(src.file.data(), src.dds, part, &image);
        HRESULT hr = WriteLevel(object->Surface(part.face, part.level), image);
        if (FAILED(hr))
            return hr;
    }
    return D3D_OK;
}

// Writes the image to level 0 and builds each smaller level by halving the one before.
HRESULT FillChain(D3d8TexObject* object, const D3d8Image& image)
{
    HRESULT hr = WriteLevel(object->Surface(0, 0), image);
    if (FAILED(hr) || object->Levels() == 1)
        return hr;
    D3d8Argb level, next;
    if (D3d8ImageToArgb(image, &level) != 0)
        return D3DXERR_INVALIDDATA;
    // The next level is halved from the ARGB pixels, not from the encoded ones, so rounding in a
    // low-colour format does not add up down the chain.
    for (int i = 1; i < object->Levels(); ++i)
    {
        D3d8ArgbHalve(level, &next);
        D3d8Image encoded;
        if (D3d8ImageFromArgb(next, object->Format(), &encoded) != 0)
            return D3DXERR_INVALIDDATA;
        hr = WriteLevel(object->Surface(0, i), encoded);
        if (FAILED(hr))
            return hr;
        // Swapping hands the halved picture on without a copy; the size must move along with the
        // pixels.
        level.pixels.swap(next.pixels);
        level.width = next.width;
        level.height = next.height;
    }
    return D3D_OK;
}

// Describes the file as stored, before any cropping or format change; a null info is allowed.
void FillInfo(const Source& src, D3DXIMAGE_INFO* info)
{
    if (!info)
        return;
    int dds = src.kind == D3DXIFF_DDS;
    info->Width = (UINT)(dds ? src.dds.width : src.image.width);
    info->Height = (UINT)(dds ? src.dds.height : src.image.height);
    info->Depth = 1;
    info->MipLevels = (UINT)(dds ? src.dds.levels : 1);
    info->Format = dds ? src.dds.format : src.image.format;
    info->ResourceType = dds && src.dds.faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    info->ImageFileFormat = src.kind;
}

// The comparison covers all 32 bits, alpha included: key 0xFF000000 clears opaque black but leaves
// 0x80000000 alone.
void ApplyColourKey(D3d8Argb* argb, D3DCOLOR key)
{
    for (uint32_t& c : argb->pixels)
        if (c == key)
            c = 0;
}

// The rectangle must be non-empty and inside src, which the caller checks. With left 2, top 1 and
// a source 8 wide, copying starts at pixel 1 * 8 + 2 = 10.
void Crop(const D3d8Argb& src, const RECT& r, D3d8Argb* out)
{
    out->width = r.right - r.left;
    out->height = r.bottom - r.top;
    out->pixels.resize((size_t)out->width * out->height);
    for (int y = 0; y < out->height; ++y)
        memcpy(&out->pixels[(size_t)y * out->width], &src.pixels[(size_t)(r.top + y) * src.width + r.left],
               (size_t)out->width * 4);
}
} // namespace

HRESULT WINAPI D3DXCreateTextureFromFileA(IDirect3DDevice8* device, LPCSTR file, IDirect3DTexture8** texture)
{
    if (!device || !file || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    D3d8Device* d = static_cast<D3d8Device*>(device);
    Source src;
    HRESULT hr = LoadSource(file, &src, LargestSide(d->Gl().maxTextureSize));
    if (FAILED(hr))
        return hr;
    // A plain texture has just one face to fill, so cube maps are turned away before anything is
    // created.
    if (src.kind == D3DXIFF_DDS && src.dds.faces != 1)
    {
        Warn(file, "a cube map, not a texture");
        return D3DXERR_INVALIDDATA;
    }
    int dds = src.kind == D3DXIFF_DDS;
    D3DFORMAT format = TextureFormat(d, dds ? src.dds.format : src.image.format);
    UINT width = (UINT)(dds ? src.dds.width : src.image.width),
         height = (UINT)(dds ? src.dds.height : src.image.height);
    IDirect3DTexture8* created = nullptr;
    // A level count of 0 asks for the full mip chain, which FillChain then fills; a DDS file gets
    // exactly the levels it brings.
    hr =
        d->CreateTexture(width, height, dds ? (UINT)src.dds.levels : 0, 0, format, D3DPOOL_MANAGED, &created);
    if (FAILED(hr))
    {
        Warn(file, "the texture could not be created");
        return hr;
    }
    D3d8TexObject* object = static_cast<D3d8Texture*>(created)->Object();
    hr = dds ? FillFromDds(object, src) : FillChain(object, src.image);
    if (FAILED(hr))
    {
        // The caller's pointer is set only after a complete fill, so on failure this reference is
        // the only one and has to be dropped here.
        created->Release();
        return hr;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileA(IDirect3DDevice8* device, LPCSTR file,
                                              IDirect3DCubeTexture8** texture)
{
    if (!device || !file || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    D3d8Device* d = static_cast<D3d8Device*>(device);
    Source src;
    // Cube maps have their own size limit on the device, separate from that of flat textures.
    HRESULT hr = LoadSource(file, &src, LargestSide(d->Gl().maxCubeSize));
    if (FAILED(hr))
        return hr;
    if (src.kind != D3DXIFF_DDS || src.dds.faces != 6)
    {
        Warn(file, "not a DDS cube map with six faces");
        return D3DXERR_INVALIDDATA;
    }
    IDirect3DCubeTexture8* created = nullptr;
    // The width serves as the edge length of all six faces.
    hr = d->CreateCubeTexture((UINT)src.dds.width, (UINT)src.dds.levels, 0, TextureFormat(d, src.dds.format),
                              D3DPOOL_MANAGED, &created);
    if (FAILED(hr))
    {
        Warn(file, "the cube texture could not be created");
        return hr;
    }
    hr = FillFromDds(static_cast<D3d8CubeTexture*>(created)->Object(), src);
    if (FAILED(hr))
    {
        created->Release();
        return hr;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT WINAPI D3DXLoadSurfaceFromFileA(IDirect3DSurface8* destSurface, const PALETTEENTRY*,
                                        const RECT* destRect, LPCSTR srcFile, const RECT* srcRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo)
{
    D3d8Surface* dst = static_cast<D3d8Surface*>(destSurface);
    // Depth surfaces are refused because the picture is colour data.
    if (!dst || !srcFile || dst->IsDepth())
        return D3DERR_INVALIDCALL;
    Source src;
    // The readers' own limit applies, not the device's, since a large picture may still be cropped
    // or scaled down to fit the surface.
    HRESULT hr = LoadSource(srcFile, &src, kD3d8MaxImageSide);
    if (FAILED(hr))
        return hr;
    // Filled before the rectangles are checked, so a caller gets the file's details even when the
    // call then fails with D3DERR_INVALIDCALL.
    FillInfo(src, srcInfo);
    D3d8Image top;
    // Only the first part of a DDS file is used; its other levels and faces are ignored.
    if (src.kind == D3DXIFF_DDS)
        D3d8DdsPartImage(src.file.data(), src.dds, src.dds.parts[0], &top);
    else
        top = std::move(src.image);
    RECT all = {0, 0, top.width, top.height};
    RECT from = srcRect ? *srcRect : all;
    RECT to = destRect ? *destRect : RECT{0, 0, dst->Width(), dst->Height()};
    // An empty or reversed source rectangle is refused too, so Crop and the scaler get at least
    // one pixel.
    if (from.left < 0 || from.top < 0 || from.right > top.width || from.bottom > top.height ||
        from.left >= from.right || from.top >= from.bottom || !dst->RectOk(to))
        return D3DERR_INVALIDCALL;
    int sameSize =
        from.right - from.left == to.right - to.left && from.bottom - from.top == to.bottom - to.top;
    // With nothing to change, the pixels go over in their own format without a trip through ARGB.
    // A srcRect rules this out, because the data passed on starts at the image's first pixel.
    if (!colorKey && top.format == dst->Format() && sameSize && !srcRect)
        return dst->Write(to, top.pixels.data(), D3d8FormatRowBytes(dst->Info(), top.width));
    D3d8Argb argb, cropped, scaled;
    if (D3d8ImageToArgb(top, &argb) != 0)
    {
        Warn(srcFile, "the image format does not convert");
        return D3DXERR_INVALIDDATA;
    }
    Crop(argb, from, &cropped);
    // The key has to be applied before scaling, which can blend neighbouring colours so that they
    // no longer match it exactly.
    if (colorKey)
        ApplyColourKey(&cropped, colorKey);
    // The low byte holds the filter kind, and flags such as dither are dropped: 0x80005 becomes 5,
    // the box filter. D3DX_DEFAULT has all bits set, so it is tested first.
    DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
    const D3d8Argb* use = &cropped;
    if (!sameSize)
    {
        // Only point and none set the flag; linear, triangle and box are treated alike.
        D3d8ArgbScale(cropped, to.right - to.left, to.bottom - to.top,
                      kind == D3DX_FILTER_POINT || kind == D3DX_FILTER_NONE, &scaled);
        use = &scaled;
    }
    D3d8Image encoded;
    // A failure here concerns the destination's format, so it is reported as a bad call and not as
    // bad file data.
    if (D3d8ImageFromArgb(*use, dst->Format(), &encoded) != 0)
        return D3DERR_INVALIDCALL;
    return dst->Write(to, encoded.pixels.data(), D3d8FormatRowBytes(dst->Info(), encoded.width));
}
