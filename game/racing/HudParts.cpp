/*
 * Helpers for the panels that load and release textures, declare position properties, and fetch
 * and format text.
 */
#include "HudParts.h"

#include "I3dTexFile.h"
#include "I3dTexTable.h"
#include "UiText.h"
#include "VarDb.h"
#include "Vec3.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace
{
constexpr int kPropertyFlags = 3;
constexpr float kPositionMin = -1.0f;
constexpr float kPositionMax = 1.0f;
} // namespace

int HudLoadAtlas(const DataPath& folder, const char* file)
{
    // Works on a copy, so that the caller's folder keeps its own file name.
    DataPath path = folder;
    path.SetFile(file);
    return I3dTexLoad(path.Path(), nullptr, 1);
}

// The -1 makes a second release do nothing. A handle has to start at -1 too, since 0 counts as a
// loaded texture.
void HudReleaseTexture(int* texture)
{
    if (*texture >= 0)
        I3dTexRelease(*texture);
    *texture = -1;
}

void HudDeclarePosition(VarDb* db, intptr_t pos, float x, float y)
{
    VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), x, kPositionMin, kPositionMax, kPropertyFlags);
    VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), y, kPositionMin, kPositionMax, kPropertyFlags);
    VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0, 0, 0, kPropertyFlags);
}

// An unknown id gives an empty text and not null, so callers can read the result unchecked.
const char16_t* HudUiText(int id)
{
    if (id < 0 || id >= kUiTextCount || !UiText[id])
        return u"";
    return UiText[id];
}

void HudFormat(char16_t* out, int size, const char* format, ...)
{
    if (!out || size <= 0)
        return;
    char narrow[kHudTextSize * 4];
    va_list args;
    va_start(args, format);
    vsnprintf(narrow, sizeof narrow, format, args);
    va_end(args);
    int i = 0;
    // The cast keeps bytes above 127 from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
    // One place is kept for the terminator.
    for (; i < size - 1 && narrow[i]; ++i)
        out[i] = (unsigned char)narrow[i];
    out[i] = 0;
}
