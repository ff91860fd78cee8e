// The names of the files and folders that match a wildcard pattern ("Data\Maps\*.ini").
#pragma once

constexpr int kFileNameSize = 256;

class FileNameList
{
  public:
    explicit FileNameList(int capacity);
    ~FileNameList();
    FileNameList(const FileNameList&) = delete;
    FileNameList& operator=(const FileNameList&) = delete;

    // Empties the list, then takes the matching names (name part only, letter case ignored, in name order)
    // up to the capacity. The count. Names of kFileNameSize characters or more are left out.
    int Find(const char* pattern);
    const char* Name(int i) const;

    char* mNames;
    int mCount;
    int mCapacity;
};
