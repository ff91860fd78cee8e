// Our own private-profile files, in place of the Windows calls: "[section]" lines and "key=value" lines.
// Section and key names ignore case and surrounding blanks; values are trimmed; a missing file, section or
// key gives the default. A write replaces the key's line in place and keeps every other line; a missing key
// is added at the end of its section, a missing section at the end of the file, a missing file is created
// (not its folder). Files are replaced whole through a temporary file, so an interrupted write leaves the
// old file as it was. A byte-order mark before the first line is no part of it (and is kept), and lines may
// end in "\r\n" as well as "\n".
#pragma once

// 1 with *value (into text) and *length when key is set in section; 0 when not.
int SlProfileFind(const char* text, int size, const char* section, const char* key, const char** value,
                  int* length);
// *out = text with key set to value in section, in one SlMalloc block of *outSize bytes (not terminated).
// Line breaks in value become blanks. -1 for a section name with ']' or a line break, a key with '=' or a
// line break or a leading '[', an empty name, or no memory.
int SlProfileEdit(const char* text, int size, const char* section, const char* key, const char* value,
                  char** out, int* outSize);

// The value (or def) in out, at most outSize - 1 characters; returns the characters copied.
int SlProfileGetString(const char* file, const char* section, const char* key, const char* def, char* out,
                       int outSize);
// Decimal, or hexadecimal after "0x"; 0 for a value that is not a number; def when missing.
int SlProfileGetInt(const char* file, const char* section, const char* key, int def);
// 0, or -1 when the file cannot be read or written. Unloads the text reader's copy of the file.
int SlProfileWriteString(const char* file, const char* section, const char* key, const char* value);

// Writes to file between these two calls edit one copy in memory, replaced on disk once by
// SlProfileBatchEnd: many keys cost one write, and an interrupted save leaves the old file whole.
// One batch at a time; a write that failed inside the batch makes the end fail and leaves the file alone.
int SlProfileBatchBegin(const char* file);
int SlProfileBatchEnd();
