// What the player is told when the game's own data cannot be read: a message box that says what is missing
// or damaged and where the game looked, and the same words in the debug log.
#pragma once

// Shows what (a plain sentence), the place looked at (a data path, shown as the folder on disk) and, when
// given, detail (such as a script's error); logged always, shown once a device exists. Returns -1, so that
// a caller can fail with it.
int DataProblemReport(const char* what, const char* path, const char* detail);

// The same for a file of the player's that could not be saved, at path.
int DataProblemReportSave(const char* what, const char* path);

// 0 when dataFolder is a folder holding something; else the problem is reported and -1 returned.
int DataProblemCheckFolder(const char* dataFolder);
