/*
 * Reads and writes typed values as text in profile files, most calls working on one current file
 * name shared by the whole module. SlIniSetFile has to come first; an empty name means there is no
 * current file. The float and colour getters turn their default into text and parse whatever
 * SlIniGetString returns, so a default and a stored value take the same path. The setters format
 * their value and meet in WriteCurrent, which refuses to write without a file.
 */
#include "SlIni.h"

#include "SlLog.h"
#include "SlNumText.h"
#include "SlProfile.h"
#include "SlStr.h"
#include "SlSystem.h"

#include <cstring>

namespace
{

char gIniFile[SL_PATH_SIZE];

int ClampChannel(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// The unsigned cast keeps the sign bit out of the shift: 0x80FF4020 shifted by 24 gives 128.
int Channel(int argb, int shift)
{
    return (int)(((unsigned int)argb >> shift) & 0xFF);
}

const char* CurrentFile()
{
    return gIniFile[0] ? gIniFile : nullptr;
}

int WriteCurrent(const char* section, const char* key, const char* text)
{
    if (!CurrentFile())
    {
        SlLog(SL_LOG_GENERAL, "SlIniSet: no current file for %s\n", key ? key : "");
        return -1;
    }
    return SlProfileWriteString(gIniFile, section, key, text);
}

} // namespace

// A null or empty path is accepted, returns 0 and leaves no current file, just as SlIniClearFile
// does.
int SlIniSetFile(const char* path)
{
    if (SlStrCopy(gIniFile, path ? path : "", sizeof(gIniFile)) != 0)
    {
        // Clears whatever the failed copy left, so later calls cannot use a cut-off name.
        gIniFile[0] = 0;
        SlLog(SL_LOG_GENERAL, "SlIniSetFile: name too long: %.200s\n", path);
        return -1;
    }
    return 0;
}

int SlIniClearFile()
{
    gIniFile[0] = 0;
    return 0;
}

const char* SlIniGetFile()
{
    return gIniFile;
}

int SlIniGetInt(int* out, const char* section, const char* key, int def)
{
    int value = CurrentFile() ? SlProfileGetInt(gIniFile, section, key, def) : def;
    if (out)
        *out = value;
    return value;
}

// The default passes through "%f" and keeps six decimals only: 0.0000001 comes back as 0.
float SlIniGetFloat(float* out, const char* section, const char* key, float def)
{
    char defText[64];
    char text[SL_INI_VALUE_SIZE];
    SlNumTextFormat(defText, sizeof(defText), "%f", def);
    SlIniGetString(text, section, key, defText, sizeof(text));
    float value = (float)SlNumTextToDouble(text, nullptr);
    if (out)
        *out = value;
    return value;
}

// The default 0xFF804020 is written as "255 128 064 032" and parsed like a stored value. With "255
// 300" in the file, alpha is 255, red is held to 255, and green and blue come from the default.
int SlIniGetColor(int* out, const char* section, const char* key, int defArgb)
{
    char defText[64];
    char text[SL_INI_VALUE_SIZE];
    SlNumTextFormat(defText, sizeof(defText), "%03i %03i %03i %03i", Channel(defArgb, 24),
                    Channel(defArgb, 16), Channel(defArgb, 8), Channel(defArgb, 0));
    SlIniGetString(text, section, key, defText, sizeof(text));
    const int shifts[4] = {24, 16, 8, 0};
    unsigned int color = 0;
    char* cursor = text;
    for (int shift : shifts)
    {
        char* end = cursor;
        int channel = SlNumTextToInt(cursor, &end);
        // No number was read, so the cursor stays where it is. Text that is not a number therefore
        // gives the default to this channel and to all that follow.
        if (end == cursor)
            channel = Channel(defArgb, shift);
        cursor = end;
        color |= (unsigned int)ClampChannel(channel) << shift;
    }
    if (out)
        *out = (int)color;
    return (int)color;
}

int SlIniGetString(char* out, const char* section, const char* key, const char* def, int outSize)
{
    if (!CurrentFile())
    {
        if (out && outSize > 0)
            SlStrCopy(out, def ? def : "", (size_t)outSize);
        // Measured after the copy, so a default that was cut to fit counts with its shortened
        // length.
        return out && outSize > 0 ? (int)strlen(out) : 0;
    }
    return SlProfileGetString(gIniFile, section, key, def, out, outSize);
}

int SlIniSetString(const char* section, const char* key, const char* text)
{
    return WriteCurrent(section, key, text);
}

int SlIniSetInt(const char* section, const char* key, int value)
{
    char text[32];
    SlNumTextFormat(text, sizeof(text), "%i", value);
    return WriteCurrent(section, key, text);
}

char* SlIniFormatFloat(char* out, int size, float value)
{
    SlNumTextFormat(out, (size_t)size, "%f", value);
    char* point = strchr(out, '.');
    if (!point)
        return out;
    size_t length = strlen(out);
    // The limit keeps the point and one digit: "2.500000" has its point at 1, so cutting stops at
    // length 3 with "2.5", and "3.000000" ends as "3.0". Text without a point, such as an
    // infinity, was returned unchanged above.
    while (length > (size_t)(point - out) + 2 && out[length - 1] == '0')
        out[--length] = 0;
    return out;
}

int SlIniSetFloat(const char* section, const char* key, float value)
{
    char text[64];
    return WriteCurrent(section, key, SlIniFormatFloat(text, sizeof(text), value));
}

// Negative values appear as their 32-bit pattern: -1 is written as 0xFFFFFFFF.
int SlIniSetHex(const char* section, const char* key, int value)
{
    char text[32];
    SlNumTextFormat(text, sizeof(text), "0x%X", (unsigned int)value);
    return WriteCurrent(section, key, text);
}

// Goes straight to the profile call, so it works without a current file and leaves that setting
// alone.
int SlIniGetStringIn(const char* file, char* out, const char* section, const char* key, const char* def,
                     int outSize)
{
    return SlProfileGetString(file, section, key, def, out, outSize);
}

int SlIniSetStringIn(const char* file, const char* section, const char* key, const char* text)
{
    return SlProfileWriteString(file, section, key, text);
}

int SlIniReadInt(const char* section, const char* key, int def)
{
    return SlIniGetInt(nullptr, section, key, def);
}
