// The leveled debug log.
#pragma once

enum SlLogLevel
{
    SL_LOG_GENERAL = 1,
    SL_LOG_WARNING = 2,
    SL_LOG_VERBOSE = 4,
    SL_LOG_GRAPHICS = 16,
};

// Output bits.
constexpr int SL_LOG_TO_CONSOLE = 1;
constexpr int SL_LOG_TO_FILE = 2;
constexpr int SL_LOG_TO_DEBUGGER = 4;

// One message is formatted into this many bytes, terminator included; longer texts are cut.
constexpr int SL_LOG_TEXT_SIZE = 2048;
constexpr int SL_LOG_FILE_SIZE = 260;

// Writes the formatted text unchanged (no prefix, no newline) to every output, when level is in the mask.
int SlLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// To the debugger output only, whatever the mask and outputs.
void SlDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SlLogSetMask(int mask);
void SlLogSetOutputs(int outputs);
// A name longer than SL_LOG_FILE_SIZE - 1 is cut; NULL or "" turns the file output off.
void SlLogSetFile(const char* path);
// 0 when the file under the current name was deleted, -1 otherwise.
int SlLogDeleteFile();

int SlLogGetMask();
int SlLogGetOutputs();
const char* SlLogGetFile();
