// File names that scripts and data files give: names relative to a data folder that cannot leave it.
#pragma once

#include "DataPath.h"

// 1 when a segment of path ('\' or '/' separated) is ".."; 0 for NULL.
int ScriptPathHasParent(const char* path);
// 1 for a non-empty relative name ('\' or '/' separated): no leading separator, no drive (no ':'), no ".."
// segment. 0 otherwise, NULL included.
int ScriptPathIsSafe(const char* name);
// out = folder + name. 0, or -1 (logged with what, out left as the folder) when the name is not safe or the
// path does not fit.
int ScriptPathBuild(const DataPath& folder, const char* name, DataPath* out, const char* what);
