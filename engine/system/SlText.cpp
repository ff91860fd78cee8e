/*
 * Holds one text of "[section]" and "key=value" lines in memory and answers lookups in it.
 * SlTextLoad or SlTextLoadBuffer fills gCache, SlTextSetSection selects a section, and the typed
 * getters search that section through LookUp. Selecting cuts the text: the '[' of the following
 * header becomes a zero, so plain string searches stop at the section's end. A search for headers
 * needs the whole text, so the '[' is put back before it. A line reader owns a copy of its section
 * and stays usable after a new selection or an unload.
 */
#include "SlText.h"

#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlNumText.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlSystem.h"

#include <cstring>

// The section's characters follow this struct in the same block; start, cursor and end point into
// them, with cursor at the next unread character.
struct SlTextLineReader
{
    char* start;
    char* cursor;
    char* end;
};

namespace
{

// Owns text; the three section pointers point into it and become invalid when it is freed.
struct TextCache
{
    char fileName[SL_PATH_SIZE];
    char hostPath[SL_HOST_PATH_SIZE];
    char* text;
    int size;
    // sectionFound is the '[' of the selected header, or null with no selection; sectionStart lies
    // just after its ']'. sectionEnd is the '[' of the next header, or null when the section runs
    // to the end of the text.
    char* sectionFound;
    char* sectionStart;
    char* sectionEnd;
};

TextCache gCache;

int IsBlank(char c)
{
    // '\n' is left out on purpose: skipping blanks must not run on into the next line.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        p++;
    return p;
}

const char* NextLine(const char* p)
{
    const char* newline = strchr(p, '\n');
    return newline ? newline + 1 : nullptr;
}

const char* TextBody()
{
    // A byte-order mark before the first line is not part of it.
    if (strncmp(gCache.text, "\xEF\xBB\xBF", 3) == 0)
        return gCache.text + 3;
    return gCache.text;
}

// Names must match exactly, including letter case and blanks inside the brackets; the first of
// several equal headers wins.
const char* FindHeader(const char* name)
{
    size_t length = strlen(name);
    for (const char* line = TextBody(); line; line = NextLine(line))
    {
        const char* p = SkipBlanks(line);
        if (p[0] == '[' && strncmp(p + 1, name, length) == 0 && p[1 + length] == ']')
            return p;
    }
    return nullptr;
}

// The '[' of the first header after from, which is inside a line.
const char* FindNextHeader(const char* from)
{
    for (const char* line = NextLine(from); line; line = NextLine(line))
    {
        const char* p = SkipBlanks(line);
        if (*p == '[')
            return p;
    }
    return nullptr;
}

// Must run before sectionFound or sectionEnd changes, or the zero would stay in the text and hide
// everything behind it.
void RestoreCut()
{
    if (gCache.sectionFound && gCache.sectionEnd)
        *gCache.sectionEnd = '[';
}

void ApplyCut()
{
    if (gCache.sectionFound && gCache.sectionEnd)
        *gCache.sectionEnd = 0;
}

const char* FindKeyValue(const char* key)
{
    size_t length = strlen(key);
    // Starts on the line after the header, so text behind the ']' is never taken for a key.
    for (const char* line = NextLine(gCache.sectionStart); line; line = NextLine(line))
    {
        const char* p = SkipBlanks(line);
        if (strncmp(p, key, length) != 0)
            continue;
        p += length;
        while (*p == ' ' || *p == '\t')
            p++;
        // Requiring '=' here rejects longer names that merely begin with key: a search for "wid"
        // passes over "width=5".
        if (*p == '=')
            return p + 1;
    }
    return nullptr;
}

// The trimmed value of key in the selected section; 0, or -1 when there is none.
int LookUp(const char* key, char* value)
{
    if (!gCache.text || !gCache.sectionFound || !key || !key[0])
        return -1;
    const char* p = FindKeyValue(key);
    if (!p)
        return -1;
    p = SkipBlanks(p);
    size_t length = strcspn(p, "\n");
    // An empty value counts as missing, so the getters fall back to their default.
    if (length == 0)
        return -1;
    // An overlong value is cut, not refused; trailing blanks are trimmed after the cut.
    if (length >= SL_TEXT_VALUE_SIZE)
        length = SL_TEXT_VALUE_SIZE - 1;
    while (length > 0 && IsBlank(p[length - 1]))
        length--;
    memcpy(value, p, length);
    value[length] = 0;
    return 0;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// "0x1F" gives 1 * 16 + 15 = 31. Text without the prefix goes to the decimal parser.
int ParseInt(const char* value)
{
    if (value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return SlNumTextToInt(value, nullptr);
    unsigned int result = 0;
    for (const char* p = value + 2; *p; p++)
    {
        if ((unsigned char)*p > 127)
            return 0;
        result = result * 16 + HexDigit(*p);
    }
    return (int)result;
}

// Takes ownership of text, and frees it when the name does not fit. The cache must already be
// empty, since an older text would leak.
int Store(const char* name, char* text, int size)
{
    if (SlStrCopy(gCache.fileName, name, sizeof(gCache.fileName)) != 0)
    {
        SlFree(text);
        gCache.fileName[0] = 0;
        SlLog(SL_LOG_GENERAL, "SlTextLoad: name too long: %.200s\n", name);
        return -1;
    }
    // Without a host path, SlTextForget can still match by name.
    if (SlPathToHost(name, gCache.hostPath, sizeof(gCache.hostPath)) != 0)
        gCache.hostPath[0] = 0;
    gCache.text = text;
    gCache.size = size;
    return 0;
}

} // namespace

int SlTextLoad(const char* path)
{
    if (!path)
        return -1;
    // The text already held is kept, together with its selected section.
    if (gCache.text && SlStrEqualNoCase(gCache.fileName, path))
        return 1;
    // The old text goes before the new one is read, so a failed load leaves the cache empty.
    SlTextUnload();
    if (strlen(path) >= SL_PATH_SIZE)
    {
        SlLog(SL_LOG_GENERAL, "SlTextLoad: name too long: %.200s\n", path);
        return -1;
    }
    void* text = nullptr;
    int size = SlFileLoad(&text, path, 1);
    if (size < 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        SlLog(SL_LOG_GENERAL, "SlTextLoad: cannot read %s\n", SlPathForMessage(path, shown, sizeof shown));
        return -1;
    }
    return Store(path, static_cast<char*>(text), size);
}

int SlTextLoadBuffer(const char* name, const char* data, int size)
{
    SlTextUnload();
    if (!name || size < 0 || (!data && size > 0))
        return -1;
    // The added zero bytes end the string searches, because data need not be terminated.
    char* text = static_cast<char*>(SlMalloc((size_t)size + 2));
    if (!text)
        return -1;
    if (size > 0)
        memcpy(text, data, size);
    text[size] = 0;
    text[size + 1] = 0;
    return Store(name, text, size + 2);
}

int SlTextUnload()
{
    SlFree(gCache.text);
    memset(&gCache, 0, sizeof(gCache));
    return 0;
}

void SlTextForget(const char* path)
{
    if (!gCache.text || !path)
        return;
    char host[SL_HOST_PATH_SIZE];
    // Comparing host paths catches one file reached under two spellings; the name comparison below
    // covers paths that cannot be mapped.
    int sameHost = gCache.hostPath[0] && SlPathToHost(path, host, sizeof(host)) == 0 &&
                   strcmp(host, gCache.hostPath) == 0;
    if (sameHost || SlStrEqualNoCase(gCache.fileName, path))
        SlTextUnload();
}

const char* SlTextGetFileName()
{
    return gCache.fileName;
}

int SlTextSetSection(const char* name)
{
    // A null name keeps the current selection.
    if (!name)
        return 0;
    if (!gCache.text)
    {
        gCache.sectionFound = nullptr;
        return -1;
    }
    RestoreCut();
    // Cleared before the search, so an unknown section makes later lookups fail instead of reading
    // the previous section.
    gCache.sectionFound = nullptr;
    const char* header = FindHeader(name);
    if (!header)
        return -1;
    gCache.sectionFound = const_cast<char*>(header);
    // The 2 stands for the brackets: for "[ab]" the start is 4 characters after the '['.
    gCache.sectionStart = gCache.sectionFound + strlen(name) + 2;
    gCache.sectionEnd = const_cast<char*>(FindNextHeader(gCache.sectionStart));
    ApplyCut();
    return 0;
}

int SlTextGetInt(int* out, const char* key, int def)
{
    char value[SL_TEXT_VALUE_SIZE];
    int found = LookUp(key, value);
    if (out)
        *out = found == 0 ? ParseInt(value) : def;
    return found;
}

int SlTextGetFloat(float* out, const char* key, float def)
{
    char value[SL_TEXT_VALUE_SIZE];
    int found = LookUp(key, value);
    if (out)
        *out = found == 0 ? (float)SlNumTextToDouble(value, nullptr) : def;
    return found;
}

int SlTextGetString(char* out, const char* key, const char* def, int maxLen)
{
    char value[SL_TEXT_VALUE_SIZE];
    int found = LookUp(key, value);
    if (out && maxLen > 0)
        SlStrCopy(out, found == 0 ? value : (def ? def : ""), (size_t)maxLen);
    return found;
}

SlTextLineReader* SlTextOpenLines(const char* section)
{
    if (!gCache.text || !section)
        return nullptr;
    // The requested section may lie behind the current cut; ApplyCut below brings the same
    // selection back, also when nothing was found.
    RestoreCut();
    const char* header = FindHeader(section);
    const char* start = header ? header + strlen(section) + 2 : nullptr;
    const char* end = start ? FindNextHeader(start) : nullptr;
    size_t length = start ? (end ? (size_t)(end - start) : strlen(start)) : 0;
    SlTextLineReader* reader = nullptr;
    // One block holds the reader and its text, so SlTextCloseLines frees both at once.
    if (start)
        reader = static_cast<SlTextLineReader*>(SlMalloc(sizeof(SlTextLineReader) + length + 1));
    if (reader)
    {
        reader->start = reinterpret_cast<char*>(reader + 1);
        memcpy(reader->start, start, length);
        reader->start[length] = 0;
        reader->cursor = reader->start;
        reader->end = reader->start + length;
    }
    ApplyCut();
    return reader;
}

int SlTextReadLine(SlTextLineReader* reader, char* out, int outSize)
{
    if (!reader || !out || outSize <= 0)
        return -1;
    char* p = reader->cursor;
    // Skips empty lines and leading blanks together.
    while (p < reader->end && (IsBlank(*p) || *p == '\n' || *p == 0))
        p++;
    if (p >= reader->end)
    {
        reader->cursor = reader->end;
        out[0] = 0;
        return -1;
    }
    size_t length = strcspn(p, "\n");
    size_t copied = length < (size_t)outSize - 1 ? length : (size_t)outSize - 1;
    memcpy(out, p, copied);
    out[copied] = 0;
    // Moves by the full length, not the copied one, so the rest of an overlong line is dropped
    // rather than returned as the next line.
    p += length;
    // The last line may lack a line break; stepping past it would leave the block's text.
    reader->cursor = p < reader->end ? p + 1 : reader->end;
    return 0;
}

void SlTextRewind(SlTextLineReader* reader)
{
    if (reader)
        reader->cursor = reader->start;
}

void SlTextCloseLines(SlTextLineReader* reader)
{
    SlFree(reader);
}
