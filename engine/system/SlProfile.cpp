/*
 * Settings are read and changed in INI-style text, with "[section]" headers and "key=value" lines.
 * Lookups work on offsets into the loaded text, and an edit builds a complete new text in which
 * untouched lines keep their bytes, comments and order included. Reading loads the file on each
 * call. Writing loads, edits and replaces the whole file, unless a batch is open for it: then
 * edits collect in gBatch and SlProfileBatchEnd writes them once.
 */
#include "SlProfile.h"

#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kTemporarySuffix = ".tmp";

// Offsets into a Text, with end one past the last character; start equal to end is an empty span.
struct Span
{
    int start;
    int end;
};

// For "a\r\nb" the first line has start 0, end 1 and next 3.
struct Line
{
    int start;
    int end;  // before the line break (and before a '\r' ahead of it)
    int next; // the start of the following line, or size
};

// A borrowed view of the file's bytes. No terminator is promised, so searches use memchr with a
// length instead of the string functions.
struct Text
{
    const char* data;
    int size;
};

int IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

Line LineAt(Text text, int position)
{
    Line line = {position, position, position};
    while (line.end < text.size && text.data[line.end] != '\n')
        line.end++;
    // A last line without a break has next equal to size. For a position before size, next is
    // always larger than position, which is what ends the loops that step by it.
    line.next = line.end < text.size ? line.end + 1 : line.end;
    if (line.end > line.start && text.data[line.end - 1] == '\r')
        line.end--;
    return line;
}

Span Trim(Text text, int start, int end)
{
    while (start < end && IsBlank(text.data[start]))
        start++;
    while (end > start && IsBlank(text.data[end - 1]))
        end--;
    return {start, end};
}

Span TrimName(const char* name)
{
    Text text = {name, (int)strlen(name)};
    return Trim(text, 0, text.size);
}

// The lengths are compared first, so a name that is only the beginning of another does not match.
// Blanks around either name do not count.
int SpanEquals(Text text, Span span, const char* name)
{
    Span wanted = TrimName(name);
    int length = span.end - span.start;
    return length == wanted.end - wanted.start &&
           SlStrEqualNoCaseN(text.data + span.start, name + wanted.start, (size_t)length);
}

// The name inside "[name]" when line is a header.
int HeaderName(Text text, Line line, Span* name)
{
    Span content = Trim(text, line.start, line.end);
    if (content.start >= content.end || text.data[content.start] != '[')
        return 0;
    // Text after the first ']' is ignored, and a line that opens with '[' but never closes is not
    // a header, so it does not end a section.
    const char* close = static_cast<const char*>(
        memchr(text.data + content.start, ']', (size_t)(content.end - content.start)));
    if (!close)
        return 0;
    *name = Trim(text, content.start + 1, (int)(close - text.data));
    return 1;
}

// The first '=' splits the line: "path = a=b" has the key "path" and the value "a=b". Comment
// marks and quotes get no special treatment and stay part of the key or value.
int KeyValue(Text text, Line line, Span* key, Span* value)
{
    const char* equals =
        static_cast<const char*>(memchr(text.data + line.start, '=', (size_t)(line.end - line.start)));
    if (!equals)
        return 0;
    int at = (int)(equals - text.data);
    *key = Trim(text, line.start, at);
    *value = Trim(text, at + 1, line.end);
    return 1;
}

// Where the first line starts: after a byte-order mark, which editors on Windows put before it.
int FirstLine(Text text)
{
    return text.size >= 3 && memcmp(text.data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

// The header line of section, or start -1.
Line FindSection(Text text, const char* section)
{
    for (int position = FirstLine(text); position < text.size;)
    {
        Line line = LineAt(text, position);
        Span name;
        // The first header of that name wins; a second section of the same name later in the text
        // is not searched.
        if (HeaderName(text, line, &name) && SpanEquals(text, name, section))
            return line;
        position = line.next;
    }
    return {-1, -1, -1};
}

// Calls visit on each line of the section that starts after header; stops when visit answers 1.
template <typename Visit> int EachSectionLine(Text text, Line header, Visit visit)
{
    for (int position = header.next; position < text.size;)
    {
        Line line = LineAt(text, position);
        Span name;
        // Any header ends the section, even one that repeats its name.
        if (HeaderName(text, line, &name))
            return position;
        if (visit(line))
            return -1;
        position = line.next;
    }
    return text.size;
}

int FindKeyLine(Text text, Line header, const char* key, Line* found, Span* value)
{
    int hit = 0;
    EachSectionLine(text, header,
                    [&](Line line)
                    {
                        Span name;
                        // KeyValue fills value for each line it can split, matching or not, so
                        // value means something only when the function returns 1.
                        if (KeyValue(text, line, &name, value) && SpanEquals(text, name, key))
                        {
                            *found = line;
                            hit = 1;
                        }
                        return hit;
                    });
    return hit;
}

// Where a new key goes: after the section's last line that is not blank.
Line LastFilledLine(Text text, Line header)
{
    // Starting from the header lets a section without filled lines take its first key directly
    // below it. In "[a]\nx=1\n\n[b]" the result is the line "x=1", so the blank line stays in
    // front of "[b]".
    Line last = header;
    EachSectionLine(text, header,
                    [&](Line line)
                    {
                        Span content = Trim(text, line.start, line.end);
                        if (content.start < content.end)
                            last = line;
                        return 0;
                    });
    return last;
}

int ValidName(const char* name, const char* refused)
{
    Span span = TrimName(name);
    if (span.start >= span.end)
        return 0;
    return strpbrk(name, refused) == nullptr;
}

// The first break in the text decides for the added lines, so a file with "\r\n" keeps its style.
// A text without breaks gets "\n".
const char* LineBreak(Text text)
{
    const char* newline = static_cast<const char*>(memchr(text.data, '\n', (size_t)text.size));
    return newline && newline > text.data && newline[-1] == '\r' ? "\r\n" : "\n";
}

// The Put functions do not compare size with capacity; SlProfileEdit reserves enough for its
// longest result beforehand.
struct Builder
{
    char* data;
    int size;
    int capacity;
};

void Put(Builder* out, const char* bytes, int count)
{
    memcpy(out->data + out->size, bytes, (size_t)count);
    out->size += count;
}

void PutText(Builder* out, const char* text)
{
    Put(out, text, (int)strlen(text));
}

void PutName(Builder* out, const char* name)
{
    Span span = TrimName(name);
    Put(out, name + span.start, span.end - span.start);
}

// Line breaks turn into blanks one for one, so a value cannot start a new line or header, and it
// needs no more room than strlen reports.
void PutValue(Builder* out, const char* value)
{
    for (; *value; value++)
        out->data[out->size++] = (*value == '\r' || *value == '\n') ? ' ' : *value;
}

void PutKeyLine(Builder* out, const char* key, const char* value)
{
    PutName(out, key);
    PutText(out, "=");
    PutValue(out, value);
}

int EndsWithBreak(Text text, int position)
{
    return position > 0 && text.data[position - 1] == '\n';
}

// A file that does not exist loads as an empty text, so the first write can create it. Any other
// failure is an error; otherwise a file that could not be read would be replaced by one holding
// just the new key.
int LoadForWrite(const char* file, char** data, int* size)
{
    void* block = nullptr;
    *size = SlFileLoadQuiet(&block, file, 0);
    *data = static_cast<char*>(block);
    if (*size >= 0)
        return 0;
    char host[SL_HOST_PATH_SIZE];
    struct stat info;
    // lstat makes a link with a missing target count as present, so that case fails instead of
    // starting empty.
    if (SlPathToHost(file, host, sizeof(host)) == 0 && lstat(host, &info) != 0 && errno == ENOENT)
    {
        *size = 0;
        return 0;
    }
    return -1;
}

int ReplaceFile(const char* file, const char* data, int size)
{
    char host[SL_HOST_PATH_SIZE];
    if (SlPathToHost(file, host, sizeof(host)) != 0)
        return -1;
    char target[PATH_MAX];
    mode_t mode = 0644;
    struct stat info;
    if (stat(host, &info) == 0)
    {
        // The replacement takes over the permission bits of the existing file; 0644 is for new
        // ones.
        mode = info.st_mode & 07777;
        // A link stays a link: the file it names is replaced.
        if (realpath(host, target) && SlStrCopy(host, target, sizeof(host)) != 0)
            return -1;
    }
    // One fixed temporary per file: an interrupted write leaves it behind, and the next write of the file
    // removes it and starts again.
    char temporary[SL_HOST_PATH_SIZE];
    // The name is built after the link was resolved, which puts the temporary in the folder of the
    // real file rather than beside the link.
    SlStrCopy(temporary, host, sizeof(temporary));
    if (SlStrAppend(temporary, kTemporarySuffix, sizeof(temporary)) != 0)
        return -1;
    return SlFileReplaceHost(host, temporary, data, size, mode, "SlProfileWriteString");
}

// Takes one sign, then decimal digits or hexadecimal ones after 0x: "-0x1F" gives -31, "12abc"
// gives 12 and "010" gives 10. Text without a number gives 0.
long long ParseProfileInt(const char* value)
{
    const char* p = value;
    int negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    long long magnitude;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        magnitude = strtoll(p + 2, nullptr, 16);
    else
        magnitude = strtoll(p, nullptr, 10);
    // strtoll accepts a sign of its own, so without this test "--5" would come out as 5. The
    // negative magnitude covers a sign after the prefix, as in "0x-5".
    if (*p == '-' || *p == '+' || magnitude < 0)
        return 0;
    return negative ? -magnitude : magnitude;
}

} // namespace

// The value points into text and is not terminated; it is valid only as long as text is. When a
// key appears twice in the section, the first line counts.
int SlProfileFind(const char* text, int size, const char* section, const char* key, const char** value,
                  int* length)
{
    if (!text || size <= 0 || !section || !key)
        return 0;
    Text whole = {text, size};
    Line header = FindSection(whole, section);
    Line line;
    Span span;
    if (header.start < 0 || !FindKeyLine(whole, header, key, &line, &span))
        return 0;
    *value = text + span.start;
    *length = span.end - span.start;
    return 1;
}

// Three cases follow: the key's line is replaced, a new line is added to an existing section, or a
// new section is added at the end. The result is a new block without a terminator that the caller
// releases with SlFree; on -1 out stays null.
int SlProfileEdit(const char* text, int size, const char* section, const char* key, const char* value,
                  char** out, int* outSize)
{
    *out = nullptr;
    *outSize = 0;
    // These characters would not read back: a ']' would end the section name early, a '=' would
    // cut the key, and a key beginning with '[' could be taken for a header.
    if (!section || !key || !value || !ValidName(section, "]\r\n") || !ValidName(key, "=\r\n") ||
        key[TrimName(key).start] == '[' || size < 0 || (size > 0 && !text))
        return -1;
    // The empty string gives the memory functions a valid pointer when there is no text yet.
    Text whole = {size > 0 ? text : "", size};
    const char* lineBreak = LineBreak(whole);
    // The 16 covers the bytes added around the names and value. A new section needs the most: two
    // brackets, one '=' and three breaks of up to two bytes, 9 in all.
    long long capacity = (long long)size + strlen(section) + strlen(key) + strlen(value) + 16;
    if (capacity > INT_MAX)
        return -1;
    Builder builder = {static_cast<char*>(SlMalloc((size_t)capacity)), 0, (int)capacity};
    if (!builder.data)
        return -1;
    Line header = FindSection(whole, section);
    Line line;
    Span span;
    if (header.start >= 0 && FindKeyLine(whole, header, key, &line, &span))
    {
        Put(&builder, whole.data, line.start);
        PutKeyLine(&builder, key, value);
        // Copying resumes at the end of the old line, before its break, so the break is kept: in
        // "x=1\r\n" only "x=1" is exchanged.
        Put(&builder, whole.data + line.end, size - line.end);
    }
    else if (header.start >= 0)
    {
        Line last = LastFilledLine(whole, header);
        Put(&builder, whole.data, last.next);
        // The section's last line may also end the file without a break; the new key would then be
        // glued onto it.
        if (!EndsWithBreak(whole, last.next))
            PutText(&builder, lineBreak);
        PutKeyLine(&builder, key, value);
        PutText(&builder, lineBreak);
        Put(&builder, whole.data + last.next, size - last.next);
    }
    else
    {
        Put(&builder, whole.data, size);
        // An empty file gets no break here, so its first line is the header.
        if (size > 0 && !EndsWithBreak(whole, size))
            PutText(&builder, lineBreak);
        PutText(&builder, "[");
        PutName(&builder, section);
        PutText(&builder, "]");
        PutText(&builder, lineBreak);
        PutKeyLine(&builder, key, value);
        PutText(&builder, lineBreak);
    }
    *out = builder.data;
    *outSize = builder.size;
    return 0;
}

int SlProfileGetString(const char* file, const char* section, const char* key, const char* def, char* out,
                       int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    void* text = nullptr;
    int size = file ? SlFileLoadQuiet(&text, file, 0) : -1;
    const char* value = nullptr;
    int length = 0;
    // A key with nothing after the '=' counts as found and yields an empty string, not def.
    if (size > 0 && SlProfileFind(static_cast<const char*>(text), size, section, key, &value, &length))
    {
        int copied = length < outSize - 1 ? length : outSize - 1;
        memcpy(out, value, (size_t)copied);
        out[copied] = 0;
        SlFree(text);
        return copied;
    }
    // Also reached when nothing was loaded, which SlFree accepts as a null pointer.
    SlFree(text);
    SlStrCopy(out, def ? def : "", (size_t)outSize);
    return (int)strlen(out);
}

int SlProfileGetInt(const char* file, const char* section, const char* key, int def)
{
    char value[64];
    // The empty default makes a missing key and an empty value look alike, and both give def. A
    // value that is not a number gives 0 instead.
    if (SlProfileGetString(file, section, key, "", value, sizeof(value)) == 0)
        return def;
    long long number = ParseProfileInt(value);
    // Values outside the int range keep their low 32 bits, so 0xFFFFFFFF reads as -1.
    if (number > INT_MAX || number < INT_MIN)
        return (int)(unsigned int)number;
    return (int)number;
}

namespace
{
// The file of an open batch and its edited text, written once when the batch ends.
struct ProfileBatch
{
    char file[SL_HOST_PATH_SIZE];
    char* text;
    int size;
    int failed;
    int open;
} gBatch;

// Names are compared as given, without mapping them to host paths, so the batch takes only writes
// that use the name it was opened with, in any letter case.
int InBatch(const char* file)
{
    return gBatch.open && SlStrEqualNoCase(gBatch.file, file);
}

// The old text is released only after the edit succeeded; on -1 the caller still owns it
// unchanged.
int EditText(char** text, int* size, const char* section, const char* key, const char* value)
{
    char* edited = nullptr;
    int editedSize = 0;
    if (SlProfileEdit(*text, *size, section, key, value, &edited, &editedSize) != 0)
        return -1;
    SlFree(*text);
    *text = edited;
    *size = editedSize;
    return 0;
}
} // namespace

int SlProfileBatchBegin(const char* file)
{
    if (gBatch.open || !file || !file[0] || SlStrCopy(gBatch.file, file, sizeof(gBatch.file)) != 0)
        return -1;
    // The file is read once here, and edits in the batch build on this copy. SlProfileGetString
    // still reads the disk, so it does not see them before the batch ends.
    if (LoadForWrite(file, &gBatch.text, &gBatch.size) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SlProfileWriteString: cannot read %s\n", file);
        return -1;
    }
    gBatch.failed = 0;
    gBatch.open = 1;
    return 0;
}

int SlProfileBatchEnd()
{
    if (!gBatch.open)
        return -1;
    gBatch.open = 0;
    // One failed edit discards the whole batch: the file stays as it was, and the edits that
    // succeeded are lost with the text.
    int result = gBatch.failed ? -1 : ReplaceFile(gBatch.file, gBatch.text, gBatch.size);
    SlFree(gBatch.text);
    gBatch.text = nullptr;
    SlTextForget(gBatch.file);
    if (result != 0)
        SlLog(SL_LOG_GENERAL, "SlProfileWriteString: cannot write %s\n", gBatch.file);
    return result;
}

// Outside a batch each call reads and replaces the whole file, so setting five keys means five
// rewrites. Inside one, a return of 0 means only that the edit is held in memory; whether it
// reached the disk is known from SlProfileBatchEnd.
int SlProfileWriteString(const char* file, const char* section, const char* key, const char* value)
{
    if (!file || !file[0])
        return -1;
    if (InBatch(file))
    {
        if (EditText(&gBatch.text, &gBatch.size, section, key, value) == 0)
            return 0;
        // The flag makes SlProfileBatchEnd report the failure even if the caller ignores this
        // result.
        gBatch.failed = 1;
        SlLog(SL_LOG_GENERAL, "SlProfileWriteString: cannot set [%s] %s in %s\n", section ? section : "",
              key ? key : "", file);
        return -1;
    }
    char* text = nullptr;
    int size = 0;
    if (LoadForWrite(file, &text, &size) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SlProfileWriteString: cannot read %s\n", file);
        return -1;
    }
    if (EditText(&text, &size, section, key, value) != 0)
    {
        SlFree(text);
        SlLog(SL_LOG_GENERAL, "SlProfileWriteString: cannot set [%s] %s in %s\n", section ? section : "",
              key ? key : "", file);
        return -1;
    }
    int result = ReplaceFile(file, text, size);
    SlFree(text);
    SlTextForget(file);
    if (result != 0)
        SlLog(SL_LOG_GENERAL, "SlProfileWriteString: cannot write %s\n", file);
    return result;
}
