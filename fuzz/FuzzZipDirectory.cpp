// The ZIP directory reader over untrusted archives: in memory, then mounted as a drive.
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlVfs.h"
#include "SlZip.h"

#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

// Largest entry size that is read out, so a small archive that claims a huge entry cannot use up
// the memory.
constexpr int READ_LIMIT = 1 << 20;

// Exact-size heap copies, so that any read past a block is caught.
unsigned char* CopyOf(const uint8_t* data, size_t size)
{
    unsigned char* copy = new unsigned char[size ? size : 1];
    memcpy(copy, data, size);
    return copy;
}

void ReadInMemory(const uint8_t* data, int size)
{
    // The end record is searched for in the last SL_ZIP_TAIL_SIZE bytes only; a shorter file is
    // its own tail.
    int tailSize = size < SL_ZIP_TAIL_SIZE ? size : SL_ZIP_TAIL_SIZE;
    unsigned char* tail = CopyOf(data + size - tailSize, tailSize);
    SlZipEnd end;
    int found = SlZipFindEnd(tail, tailSize, size, &end);
    delete[] tail;
    if (found != 0)
        return;
    // SlZipFindEnd was given the file size, and the directory range it accepts must lie in the
    // file: this copy already reads that range.
    unsigned char* directory = CopyOf(data + end.directoryOffset, end.directorySize);
    SlVfsEntry* entries = nullptr;
    int count = 0;
    int result = SlZipReadDirectory(directory, &end, &entries, &count);
    delete[] directory;
    if (result != 0)
        return;
    for (int i = 0; i < count; i++)
    {
        const SlVfsEntry& entry = entries[i];
        // Checked before the copy below, which reads a whole local header at this offset.
        if (strlen(entry.name) > SL_ZIP_NAME_MAX || entry.localHeaderOffset + SL_ZIP_LOCAL_SIZE > size)
            __builtin_trap();
        unsigned char* header = CopyOf(data + entry.localHeaderOffset, SL_ZIP_LOCAL_SIZE);
        int method = 0, dataOffset = 0;
        // Method 0 is stored data, which takes entry.size bytes in the archive as they are and so
        // must end within it. The sum is made in long long, since two large ints could overflow.
        if (SlZipLocalData(header, &entry, size, &method, &dataOffset) == 0 && method == 0 &&
            (long long)dataOffset + entry.size > size)
            __builtin_trap();
        delete[] header;
    }
    SlFree(entries);
}

void ReadMounted(const uint8_t* data, int size)
{
    int fd = memfd_create("fuzz.zip", MFD_CLOEXEC);
    if (fd < 0 || write(fd, data, size) != size)
    {
        if (fd >= 0)
            close(fd);
        return;
    }
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/fd/%i", fd);
    SlVfsDrive* drive = SlVfsMountArchive('Z', path);
    if (drive)
    {
        std::vector<char> buffer;
        for (int i = 0; i < drive->count; i++)
        {
            // The prefix takes four characters, so with the longest name and the terminator
            // SL_ZIP_NAME_MAX + 5 bytes are used.
            char name[SL_ZIP_NAME_MAX + 8] = "~Z:\\";
            strncat(name, drive->entries[i].name, SL_ZIP_NAME_MAX);
            int handle = SlVfsOpen(name, SL_FILE_READ);
            // Size and close are also called with a handle that failed to open, so both must cope
            // with it.
            int entrySize = SlVfsSize(handle);
            if (handle >= 0 && entrySize >= 0 && entrySize <= READ_LIMIT)
            {
                // The extra byte keeps the buffer from being empty for an entry of size 0.
                buffer.resize(entrySize + 1);
                if (SlVfsRead(handle, buffer.data()) > entrySize)
                    __builtin_trap();
            }
            SlVfsClose(handle);
        }
        SlVfsUnmount(drive);
    }
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    if (size > (1u << 24))
        return 0;
    ReadInMemory(data, (int)size);
    ReadMounted(data, (int)size);
    return 0;
}
