// Process-wide system state: window, instance, command line, program folder; message boxes, processes,
// the beep, and the file-error and progress hooks.
#pragma once

#include "Win32.h"

constexpr int SL_PATH_SIZE = 260;
constexpr int SL_COMMAND_LINE_SIZE = 1024;

// Starts the millisecond clock and keeps the handles, the command line, the arguments and the program folder.
// 0, or -1 when the program folder could not be read (everything else is still kept).
int SlInit(HWND window, HINSTANCE instance);
HWND SlGetWindow();
HINSTANCE SlGetInstance();
const char* SlCommandLine();
int SlArgc();
char** SlArgv();
// The folder of the running program with its trailing '/'; "" when it cannot be read.
const char* SlProgramFolder();

void SlGetDesktopSize(int* width, int* height);
int SlMessageBox(const char* text, const char* caption);
// out (SL_PATH_SIZE bytes) = program folder + name. NULL, with out emptied, when that does not fit.
char* SlExePath(char* out, const char* name);
const char* SlBuildKind();
// Runs the program named by the first word of the command line, with the rest as its arguments (no shell).
// 0, or -1 when the process could not be created.
int SlRunProgram(const char* commandLine, int wait);
void SlBeep(int frequencyHz, int durationMs);

// Called by the file layer when a file cannot be opened, while both switches are on.
typedef void (*SlFileErrorFn)(int a, int b);
void SlFileErrorSetEnabled(int on);
void SlFileErrorSetActive(int on);
void SlFileErrorSetHandler(SlFileErrorFn fn);
void SlFileError(int a, int b);

// Loading code reports its steps here; -1 from SlProgress while no handler was ever set.
typedef int (*SlProgressFn)(int step, const char* text);
// NULL installs SlProgressLog.
void SlProgressSetHandler(SlProgressFn fn);
int SlProgress(int step, const char* text);
int SlProgressLog(int step, const char* text);
