// A table of strings in one file, every non-zero byte XOR-combined with a one-byte key. This only hides the
// texts from a casual look; it protects nothing.
#pragma once

class XorStringTable
{
  public:
    XorStringTable();
    XorStringTable(const char* path, int key);
    ~XorStringTable();
    XorStringTable(const XorStringTable&) = delete;
    XorStringTable& operator=(const XorStringTable&) = delete;

    // 0; -1 with the table left empty for a file that cannot be read or whose count or offsets do not fit it.
    int Load(const char* path, int key);
    // The string of index i, or NULL outside the table.
    const char* String(int i) const;
    static void XorBytes(char* buf, unsigned len, int key);

    int mCount;
    char* mData;
    char** mStrings;

  private:
    void Free();
    int Parse(int size, int key);
};
