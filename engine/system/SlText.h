// The cached text reader: one initialisation file held in memory, one section selected at a time, typed
// key lookups with defaults, and a line reader over a section.
// A section header is "[name]" at the start of a line (blanks before it allowed); a key is "name=value"
// with the whole name at the start of a line (blanks around the name allowed). Names are case-sensitive;
// the first match wins.
#pragma once

// Values longer than this, terminator included, are cut.
constexpr int SL_TEXT_VALUE_SIZE = 1024;

// 1 when a file of that name (any case) is already cached and nothing was read, 0 when loaded, -1 on
// failure (nothing cached then). Another cached file is unloaded first. No section is selected after it.
int SlTextLoad(const char* path);
// Caches size bytes of text under name, as if loaded from a file of that name. 0, or -1 without memory.
int SlTextLoadBuffer(const char* name, const char* data, int size);
int SlTextUnload();
// Unloads the cached text when it is the file path names (the profile writer calls it after a write).
void SlTextForget(const char* path);
const char* SlTextGetFileName();

// 0 when found; -1 when not found or nothing is loaded, and every getter then returns its default.
// NULL changes nothing and returns 0.
int SlTextSetSection(const char* name);
// Each stores the value of key in the selected section, or def when there is no section, key or value:
// 0 when the value was found, -1 when the default was taken. Integers "0x..." are hexadecimal.
int SlTextGetInt(int* out, const char* key, int def);
int SlTextGetFloat(float* out, const char* key, float def);
// At most maxLen - 1 characters, always terminated.
int SlTextGetString(char* out, const char* key, const char* def, int maxLen);

// A reader over a copy of one section's lines, so it outlives the cached text. NULL when there is no
// file, no such section or no memory. The section is found even when another one is selected.
struct SlTextLineReader;
SlTextLineReader* SlTextOpenLines(const char* section);
// The next line that is not blank, without leading blanks and without its '\n', cut to outSize - 1.
// 0, or -1 with out = "" when only white space is left.
int SlTextReadLine(SlTextLineReader* reader, char* out, int outSize);
void SlTextRewind(SlTextLineReader* reader);
void SlTextCloseLines(SlTextLineReader* reader);
