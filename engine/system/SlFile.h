// Plain files over integer descriptors (binary; -1 is failure). Names go through SlPathToHost.
#pragma once

enum SlFileMode
{
    SL_FILE_READ = 0,      // read only
    SL_FILE_WRITE = 1,     // write only, created when missing, truncated
    SL_FILE_OVERWRITE = 2, // write only, created when missing, written from the start over the old contents
};

// A failed open for reading calls SlFileError(0, 0) first. Only regular files open: a folder, a named pipe
// or a device fails at once, as a file that cannot be read.
int SlFileOpen(const char* path, int mode);
int SlFileClose(int handle);
// The new position from the start, or -1.
int SlFileSeek(int handle, int position);
int SlFileSeekCur(int handle, int delta);
int SlFileSeekEnd(int handle, int delta);
// Bytes transferred, or -1.
int SlFileRead(int handle, void* buffer, int n);
int SlFileWrite(int handle, const void* buffer, int n);
int SlFileLength(int handle);
// Reads SlFileLength bytes (fewer past the end) from the current position into buffer.
int SlFileReadAll(int handle, void* buffer);

// *out = the whole file in a SlMalloc block (freed with SlFree), with two zero bytes after it when
// addTwoZeros is set. Returns the block size, or -1 with *out NULL (a failed open calls SlFileError(0, 0)).
int SlFileLoad(void** out, const char* path, int addTwoZeros);
// The same without the file-error hook and without a message when the file is missing: for files that
// may legitimately be absent.
int SlFileLoadQuiet(void** out, const char* path, int addTwoZeros);
// 1 when the file opens for reading; 0 (after SlFileError(0, 0)) when it does not.
int SlFileExists(const char* path);

// 0, or -1 with errno set.
int SlFileDelete(const char* path);
// Copies the contents and permissions; failIfExists refuses an existing target. Never copies a file onto
// itself.
int SlFileCopy(const char* from, const char* to, int failIfExists);
// Renames; an existing target is never replaced. Across file systems: copy, then delete the original.
int SlFileMove(const char* from, const char* to);

// Replaces the file at the host path host with size bytes of data, written and flushed into the host path
// temporary first and then renamed over it, so that host is always either the old file or the new one. The
// new file gets mode. A failure is logged as who's, naming the temporary that could not be written or the
// rename that failed, and the temporary is removed. 0, or -1 with errno set.
int SlFileReplaceHost(const char* host, const char* temporary, const void* data, int size, unsigned mode,
                      const char* who);
