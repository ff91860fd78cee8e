/*
 * Tests the file functions on real files in a scratch folder: loading, opening, seeking, copying,
 * moving and deleting. Besides return values it checks two things a caller cannot see from them:
 * what is left on disk after a refused call, and how often the file error hook ran. The fixture
 * installs a counting hook for the time of each test and removes it afterwards.
 */
#include "SlFile.h"
#include "FileTestSupport.h"
#include "SlMem.h"
#include "SlSystem.h"
#include "Watchdog.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

// Calls of the hook since the start of the test. The expectations are running totals, so adding a
// failing read to a test shifts the later ones.
int gFileErrors;

void CountFileError(int a, int b)
{
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    gFileErrors++;
}

// The hook needs a handler, the enabled flag and the active flag. They are shared by the process,
// so TearDown switches off both flags and removes the handler.
class SlFileTest : public filetest::ScratchTest
{
  protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        gFileErrors = 0;
        SlFileErrorSetHandler(CountFileError);
        SlFileErrorSetEnabled(1);
        SlFileErrorSetActive(1);
    }
    void TearDown() override
    {
        SlFileErrorSetEnabled(0);
        SlFileErrorSetActive(0);
        SlFileErrorSetHandler(nullptr);
        ScratchTest::TearDown();
    }
    int Load(const std::string& path, int addTwoZeros, std::string* text)
    {
        // Starts from a pointer that is neither null nor valid, which shows that a failed load
        // sets the caller's pointer to null itself.
        void* block = reinterpret_cast<void*>(1);
        int size = SlFileLoad(&block, path.c_str(), addTwoZeros);
        if (size < 0)
        {
            EXPECT_EQ(block, nullptr);
            return size;
        }
        text->assign(static_cast<char*>(block), size);
        // The block belongs to the caller and goes back through SlFree.
        SlFree(block);
        return size;
    }
};

// The added zeros count in the returned size: an empty file gives 0 + 2 = 2 and "abc" gives 3 + 2
// = 5. Without them an empty file is a success of size 0, not an error.
TEST_F(SlFileTest, LoadAddsTwoZeroBytes)
{
    filetest::WriteFile(Path("empty.ini"), "");
    filetest::WriteFile(Path("some.ini"), "abc");
    std::string text;
    EXPECT_EQ(Load(Path("empty.ini"), 1, &text), 2);
    EXPECT_EQ(text, std::string(2, '\0'));
    EXPECT_EQ(Load(Path("empty.ini"), 0, &text), 0);
    EXPECT_EQ(Load(Path("some.ini"), 1, &text), 5);
    EXPECT_EQ(text, std::string("abc\0\0", 5));
    EXPECT_EQ(Load(Path("some.ini"), 0, &text), 3);
    EXPECT_EQ(gFileErrors, 0);
}

// A failed open for reading runs the hook, and so does SlFileExists on a missing file. A failed
// open for writing, the quiet load and any failure while the active flag is 0 leave the count
// alone.
TEST_F(SlFileTest, FailedReadOpensCallTheFileErrorHook)
{
    std::string text;
    EXPECT_EQ(Load(Path("missing.ini"), 1, &text), -1);
    EXPECT_EQ(gFileErrors, 1);
    EXPECT_EQ(SlFileExists(Path("missing.ini").c_str()), 0);
    EXPECT_EQ(gFileErrors, 2);
    EXPECT_EQ(SlFileOpen(Path("nofolder/x").c_str(), SL_FILE_WRITE), -1);
    EXPECT_EQ(gFileErrors, 2);

    void* block = nullptr;
    EXPECT_EQ(SlFileLoadQuiet(&block, Path("missing.ini").c_str(), 1), -1);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(gFileErrors, 2);

    SlFileErrorSetActive(0);
    EXPECT_EQ(SlFileExists(Path("missing.ini").c_str()), 0);
    EXPECT_EQ(gFileErrors, 2);
}

TEST_F(SlFileTest, FoldersDoNotOpenAsFiles)
{
    MakeDir("Saves");
    EXPECT_EQ(SlFileOpen(Path("Saves").c_str(), SL_FILE_READ), -1);
    EXPECT_EQ(SlFileExists(Path("Saves").c_str()), 0);
    std::string text;
    EXPECT_EQ(Load(Path("Saves"), 1, &text), -1);
}

// A named pipe or a device is no file: it fails at once, as a file that cannot be read, where a blocking
// open of a pipe would wait for ever for its other end.
TEST_F(SlFileTest, PipesAndDevicesDoNotOpenAsFiles)
{
    const std::string pipe = Path("Config.ini");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    filetest::WriteFile(Path("a.txt"), "first");
    testwatch::Watchdog watchdog;
    // Paths of both kinds go through the same calls. Load, open and the existence check must agree
    // that there is no file here.
    for (const std::string& path : {pipe, std::string("/dev/null")})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(SlFileOpen(path.c_str(), SL_FILE_READ), -1);
        EXPECT_EQ(SlFileExists(path.c_str()), 0);
        std::string text;
        EXPECT_EQ(Load(path, 1, &text), -1);
        void* block = nullptr;
        EXPECT_EQ(SlFileLoadQuiet(&block, path.c_str(), 0), -1);
        EXPECT_EQ(SlFileCopy(path.c_str(), Path("copy.txt").c_str(), 0), -1);
    }
    // Two paths times three reporting calls, which are the open, the existence check and the load.
    // The quiet load and the copy add nothing.
    EXPECT_EQ(gFileErrors, 6) << "each failed read open is reported as for a file that cannot be read";
    // Opening for writing must refuse the pipe as well, and the lstat below shows that it was not
    // replaced by an ordinary file.
    EXPECT_EQ(SlFileOpen(pipe.c_str(), SL_FILE_WRITE), -1);
    EXPECT_EQ(SlFileOpen(pipe.c_str(), SL_FILE_OVERWRITE), -1);
    EXPECT_EQ(SlFileCopy(Path("a.txt").c_str(), pipe.c_str(), 0), -1);
    EXPECT_FALSE(filetest::Exists(Path("copy.txt")));
    struct stat info;
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// SL_FILE_WRITE empties an existing file, SL_FILE_OVERWRITE keeps what is not written over: "XY"
// on "abcdef" leaves "XYcdef".
TEST_F(SlFileTest, WriteModesTruncateOrOverwriteInPlace)
{
    std::string path = Path("data.bin");
    int handle = SlFileOpen(path.c_str(), SL_FILE_WRITE);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SlFileWrite(handle, "abcdef", 6), 6);
    SlFileClose(handle);

    handle = SlFileOpen(path.c_str(), SL_FILE_OVERWRITE);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SlFileWrite(handle, "XY", 2), 2);
    SlFileClose(handle);
    EXPECT_EQ(filetest::ReadFile(path), "XYcdef");

    handle = SlFileOpen(path.c_str(), SL_FILE_WRITE);
    EXPECT_EQ(SlFileWrite(handle, "Z", 1), 1);
    SlFileClose(handle);
    EXPECT_EQ(filetest::ReadFile(path), "Z");

    // An unknown mode is turned down before the file is created.
    EXPECT_EQ(SlFileOpen(Path("other.bin").c_str(), 3), -1);
    EXPECT_EQ(SlFileOpen(Path("other.bin").c_str(), -1), -1);
    EXPECT_FALSE(filetest::Exists(Path("other.bin")));
    EXPECT_EQ(gFileErrors, 0);
}

// The seeks return the new position: 10 - 3 = 7, then 7 - 2 = 5, from where SlFileReadAll takes
// the remaining five bytes. A read past the end is cut short, so asking for 10 at position 8 gives
// 2.
TEST_F(SlFileTest, SeeksAndReadAllFromThePosition)
{
    filetest::WriteFile(Path("data.bin"), "0123456789");
    int handle = SlFileOpen(Path("data.bin").c_str(), SL_FILE_READ);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SlFileLength(handle), 10);
    EXPECT_EQ(SlFileSeekEnd(handle, -3), 7);
    EXPECT_EQ(SlFileSeekCur(handle, -2), 5);
    // Zero-filled, since the read adds no terminator and the text is compared as a string.
    char buffer[16] = {};
    EXPECT_EQ(SlFileReadAll(handle, buffer), 5);
    EXPECT_STREQ(buffer, "56789");
    EXPECT_EQ(SlFileSeek(handle, 8), 8);
    EXPECT_EQ(SlFileRead(handle, buffer, 10), 2);
    EXPECT_EQ(SlFileSeek(handle, -1), -1);
    EXPECT_EQ(SlFileWrite(handle, "x", 1), -1);
    SlFileClose(handle);
    EXPECT_EQ(SlFileRead(-1, buffer, 1), -1);
    EXPECT_EQ(SlFileLength(-1), -1);
}

// A last argument of 1 protects an existing target, 0 replaces it. A missing source must fail
// before the target is created.
TEST_F(SlFileTest, CopyKeepsTargetsItMustNotReplace)
{
    filetest::WriteFile(Path("a.txt"), "first");
    filetest::WriteFile(Path("b.txt"), "second");
    EXPECT_EQ(SlFileCopy(Path("a.txt").c_str(), Path("b.txt").c_str(), 1), -1);
    EXPECT_EQ(filetest::ReadFile(Path("b.txt")), "second");
    EXPECT_EQ(SlFileCopy(Path("a.txt").c_str(), Path("b.txt").c_str(), 0), 0);
    EXPECT_EQ(filetest::ReadFile(Path("b.txt")), "first");
    EXPECT_EQ(SlFileCopy(Path("a.txt").c_str(), Path("c.txt").c_str(), 1), 0);
    EXPECT_EQ(filetest::ReadFile(Path("c.txt")), "first");

    // A copy onto itself would truncate the source first.
    EXPECT_EQ(SlFileCopy(Path("a.txt").c_str(), (mDir + "\\A.TXT").c_str(), 0), -1);
    // The target was spelled with a backslash and capitals but is the same file, so the check has
    // to look at the file reached and not at the two strings.
    EXPECT_EQ(filetest::ReadFile(Path("a.txt")), "first");

    EXPECT_EQ(SlFileCopy(Path("missing").c_str(), Path("d.txt").c_str(), 0), -1);
    EXPECT_FALSE(filetest::Exists(Path("d.txt")));
}

TEST_F(SlFileTest, MoveNeverReplacesAndDeleteReports)
{
    filetest::WriteFile(Path("a.txt"), "first");
    filetest::WriteFile(Path("b.txt"), "second");
    // Cleared first, so that EEXIST is known to come from this call.
    errno = 0;
    EXPECT_EQ(SlFileMove(Path("a.txt").c_str(), Path("b.txt").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(filetest::ReadFile(Path("a.txt")), "first");
    EXPECT_EQ(filetest::ReadFile(Path("b.txt")), "second");
    EXPECT_EQ(SlFileMove(Path("a.txt").c_str(), Path("c.txt").c_str()), 0);
    EXPECT_FALSE(filetest::Exists(Path("a.txt")));
    EXPECT_EQ(filetest::ReadFile(Path("c.txt")), "first");

    EXPECT_EQ(SlFileDelete(Path("c.txt").c_str()), 0);
    EXPECT_EQ(SlFileDelete(Path("c.txt").c_str()), -1);
    EXPECT_FALSE(filetest::Exists(Path("c.txt")));
}

} // namespace
