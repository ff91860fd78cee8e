// Textures from files: DDS through the engine's own reader, TGA through the image code, cube maps and other
// image files through D3DX.
#pragma once

// Loads by path: the key is name when given, else the file name without folder and extension, upper case.
// With share set, an entry of that key gains a reference. Otherwise the path with its extension (from the
// last '.') replaced by ".dds" is tried, then with ".tga". The index, or -1.
int I3dTexLoad(const char* path, const char* name, int share);

// A DDS file into a new entry (tex must be -1): DXT1 to DXT5 or 32-bit, with its mip levels. -1 for a
// missing or bad file, a full table or a failed creation.
int I3dTexFromDds(int tex, const char* path, const char* name);
// A TGA file into a new entry (tex -1, format from I3dTexFormatMap) or into the existing entry tex, which
// must be in use and of the file's size. The index, or -1.
int I3dTexFromTga(int tex, const char* path, const char* name);
// A cube map through D3DX into a new entry (tex is ignored); no sharing. The index, or -1.
int I3dTexLoadCube(int tex, const char* path, const char* name);
// Any image file through D3DX: tex -1 into a new entry, else into level 0 of the existing entry (scaled to
// its size). The index, or -1.
int I3dTexLoadD3dx(int tex, const char* path, const char* name);
