// A folder and a file name built in one path buffer: every data and save file name is made here.
#pragma once

#include "SlSystem.h"

class DataPath
{
  public:
    DataPath();
    // mEnd must point into this object's own buffer.
    DataPath(const DataPath& other);
    DataPath& operator=(const DataPath& other);

    // file: its drive and directory with the trailing separator; NULL: the program folder + "Data\".
    // Returns mEnd. A folder that does not fit leaves the path empty (logged).
    char* SetDir(const char* file);
    // The program folder + sub. Returns mEnd.
    char* SetProgramDir(const char* sub);
    // Writes name after the folder. A name that does not fit leaves only the folder, which never opens as a
    // file (logged).
    DataPath* SetFile(const char* name);

    const char* Path() const { return mPath; }

    char mPath[SL_PATH_SIZE];
    char* mEnd;

  private:
    char* SetFolder(const char* first, size_t firstLength, const char* second);
};
