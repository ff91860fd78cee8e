// Path texts: the drive / directory / name / extension split of data names, which accepts '\' and '/'.
// Output buffers are SL_PATH_SIZE bytes; longer results are cut and terminated.
#pragma once

#include "SlSystem.h"

// The file name without folder and extension; returns out.
char* SlPathGetBaseName(const char* path, char* out);
// Drive, directory and name, without the extension; returns out.
char* SlPathStripExt(const char* path, char* out);
// Drive and directory, with the trailing separator; returns out.
char* SlPathGetDriveDir(const char* path, char* out);
// The character after the last '/', ':' or '\'; the path itself when there is none.
const char* SlPathGetFileName(const char* path);
char* SlPathGetFileName(char* path);
// Creates every folder of the drive and directory part of path. 0, or -1 when one could not be made.
int SlPathCreateDirs(const char* path);
// path is a SL_PATH_SIZE buffer. ext NULL: cuts the extension of the file name. Otherwise the extension
// becomes ext (its leading dots skipped; nothing left: cut). 0, or -1 (path unchanged) when the result does
// not fit.
int SlPathSetExt(char* path, const char* ext);
