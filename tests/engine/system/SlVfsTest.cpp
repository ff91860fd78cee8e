/*
 * Tests the SlVfs drive layer against folders and zip archives built on the fly in a scratch
 * directory. BuildZip lays out the archive bytes by hand and records where its parts start, so a
 * test can damage a chosen field before MountImage writes the bytes to disk and mounts them. Paths
 * of the form ~X:\name go to the drive under that letter, while plain paths reach ordinary files
 * through the same calls. Drives and open slots are global state, which is why TearDown unmounts
 * each letter. Several tests count open descriptors before and after to catch leaked files.
 */
#include "SlVfs.h"
#include "FileTestSupport.h"
#include "SlFile.h"
#include "SlMem.h"
#include "SlZip.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// BuildZip copies data as it is and compresses nothing, so method and fullSize may contradict the
// bytes. The tests use this for fake compressed and oversized entries.
struct ZipItem
{
    std::string name;
    std::string data;
    int method;        // 0 stored, 8 deflated (the bytes are kept as given)
    uint32_t fullSize; // the uncompressed size written into the headers
};

// Zip fields are little-endian, so the low byte is pushed first whatever the host's byte order.
void Put16(std::string* out, uint32_t v)
{
    out->push_back((char)(v & 0xFF));
    out->push_back((char)((v >> 8) & 0xFF));
}

void Put32(std::string* out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Overwrites four bytes in place and keeps the length, so the offsets noted in ZipImage stay
// valid.
void Set32(std::string* out, size_t at, uint32_t v)
{
    std::string bytes;
    Put32(&bytes, v);
    out->replace(at, 4, bytes);
}

void Set16(std::string* out, size_t at, uint32_t v)
{
    std::string bytes;
    Put16(&bytes, v);
    out->replace(at, 2, bytes);
}

struct ZipImage
{
    std::string bytes;
    size_t directoryOffset;
    size_t endOffset;
};

// Writes the local headers with their data, then the central directory, then the end record. The
// zeros include the checksum fields, and stored entries still have to read back.
ZipImage BuildZip(const std::vector<ZipItem>& items)
{
    ZipImage zip;
    std::vector<uint32_t> offsets;
    for (const ZipItem& item : items)
    {
        // Taken before the header is written, because the central entry must point at the first
        // byte of the local header.
        offsets.push_back((uint32_t)zip.bytes.size());
        Put32(&zip.bytes, SL_ZIP_LOCAL_SIGNATURE);
        Put16(&zip.bytes, 20);
        Put16(&zip.bytes, 0);
        Put16(&zip.bytes, item.method);
        Put32(&zip.bytes, 0);
        Put32(&zip.bytes, 0);
        Put32(&zip.bytes, (uint32_t)item.data.size());
        Put32(&zip.bytes, item.fullSize);
        Put16(&zip.bytes, (uint32_t)item.name.size());
        // Four extra bytes follow the name here, while the central entry gives an extra length of
        // 0. A reader finds the data only if it takes the lengths from the local header.
        Put16(&zip.bytes, 4);
        zip.bytes += item.name + "XTRA" + item.data;
    }
    zip.directoryOffset = zip.bytes.size();
    for (size_t i = 0; i < items.size(); i++)
    {
        const ZipItem& item = items[i];
        Put32(&zip.bytes, SL_ZIP_CENTRAL_SIGNATURE);
        Put16(&zip.bytes, 20);
        Put16(&zip.bytes, 20);
        Put16(&zip.bytes, 0);
        Put16(&zip.bytes, item.method);
        Put32(&zip.bytes, 0);
        Put32(&zip.bytes, 0);
        Put32(&zip.bytes, (uint32_t)item.data.size());
        Put32(&zip.bytes, item.fullSize);
        Put16(&zip.bytes, (uint32_t)item.name.size());
        Put16(&zip.bytes, 0);
        // Length of the "c!c" comment behind the name; a walk to the next central entry has to
        // step over it.
        Put16(&zip.bytes, 3);
        Put16(&zip.bytes, 0);
        Put16(&zip.bytes, 0);
        Put32(&zip.bytes, 0);
        Put32(&zip.bytes, offsets[i]);
        zip.bytes += item.name + "c!c";
    }
    zip.endOffset = zip.bytes.size();
    Put32(&zip.bytes, SL_ZIP_END_SIGNATURE);
    Put16(&zip.bytes, 0);
    Put16(&zip.bytes, 0);
    Put16(&zip.bytes, (uint32_t)items.size());
    Put16(&zip.bytes, (uint32_t)items.size());
    Put32(&zip.bytes, (uint32_t)(zip.endOffset - zip.directoryOffset));
    Put32(&zip.bytes, (uint32_t)zip.directoryOffset);
    // The five comment bytes push the end record away from the end of the file, so a mount has to
    // search for its signature.
    Put16(&zip.bytes, 5);
    zip.bytes += "notes";
    return zip;
}

ZipItem Stored(const std::string& name, const std::string& data)
{
    return {name, data, 0, (uint32_t)data.size()};
}

const std::string kGrass = "grass texture bytes";
const std::string kSub = "sub entry";

std::vector<ZipItem> SampleItems()
{
    return {
        {"Textures/", "", 0, 0},
        Stored("Textures/Grass.tga", kGrass),
        {"Music/Theme.mp3", "\x78\x9c compressed", 8, 4000},
        Stored("sub/x", kSub),
        Stored("Empty.txt", ""),
    };
}

class SlVfsTest : public filetest::ScratchTest
{
  protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        SlVfsInit();
    }
    void TearDown() override
    {
        // The loop also covers unmounted letters, for which SlVfsGetDrive gives null, so it relies
        // on SlVfsUnmount accepting null.
        for (char letter = 'A'; letter <= 'Z'; letter++)
            SlVfsUnmount(SlVfsGetDrive(letter));
        ScratchTest::TearDown();
    }
    SlVfsDrive* MountImage(const std::string& bytes, char letter = 'Z')
    {
        filetest::WriteFile(Path("archive.zip"), bytes);
        return SlVfsMountArchive(letter, Path("archive.zip").c_str());
    }
    // Opens, reads and closes in one go. A failed open records a test failure and returns
    // "<closed>", which matches none of the expected contents.
    std::string ReadWhole(const char* path)
    {
        int handle = SlVfsOpen(path, SL_FILE_READ);
        EXPECT_GE(handle, 0) << path;
        if (handle < 0)
            return "<closed>";
        std::string data(SlVfsSize(handle), '\0');
        int got = SlVfsRead(handle, data.data());
        SlVfsClose(handle);
        data.resize(got < 0 ? 0 : got);
        return data;
    }
};

TEST_F(SlVfsTest, ArchiveEntriesOpenByNameInAnyCase)
{
    SlVfsDrive* drive = MountImage(BuildZip(SampleItems()).bytes);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->kind, SL_VFS_ARCHIVE);
    EXPECT_EQ(drive->count, 3); // the folder and the empty file are not recorded
    EXPECT_STREQ(drive->entries[0].name, "Textures\\Grass.tga");

    EXPECT_EQ(ReadWhole("~Z:\\textures\\GRASS.TGA"), kGrass);
    EXPECT_EQ(ReadWhole("~z:\\\\Textures/Grass.tga"), kGrass);
    EXPECT_EQ(ReadWhole("~Z:\\SUB\\X"), kSub);

    int handle = SlVfsOpen("~Z:\\sub\\x", SL_FILE_READ);
    ASSERT_GE(handle, 0);
    EXPECT_NE(handle & SL_VFS_HANDLE_FLAG, 0);
    EXPECT_EQ(SlVfsSize(handle), (int)kSub.size());
    EXPECT_EQ(SlVfsSeek(handle, 0), -1);
    SlVfsClose(handle);

    EXPECT_EQ(SlVfsOpen("~Z:\\Textures", SL_FILE_READ), -1);
    EXPECT_EQ(SlVfsOpen("~Z:\\Empty.txt", SL_FILE_READ), -1);
    EXPECT_EQ(SlVfsOpen("~Z:\\Missing", SL_FILE_READ), -1);

    void* block = nullptr;
    // The last argument asks for one extra byte, which the result counts: 19 + 1 = 20 for kGrass.
    // That byte is a terminator, so the block can be compared as a string.
    EXPECT_EQ(SlVfsLoad(&block, "~Z:\\Textures\\Grass.tga", 1), (int)kGrass.size() + 1);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<char*>(block), kGrass.c_str());
    SlFree(block);
}

TEST_F(SlVfsTest, CompressedEntriesOpenButReadNothing)
{
    ASSERT_NE(MountImage(BuildZip(SampleItems()).bytes), nullptr);
    int handle = SlVfsOpen("~Z:\\music\\theme.mp3", SL_FILE_READ);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SlVfsSize(handle), 4000);
    std::vector<char> buffer(4000);
    EXPECT_EQ(SlVfsRead(handle, buffer.data()), 0);
    SlVfsClose(handle);

    // Starts as a non-null value to show that a failed load sets it to null.
    void* block = reinterpret_cast<void*>(1);
    EXPECT_EQ(SlVfsLoad(&block, "~Z:\\Music\\Theme.mp3", 1), -1);
    EXPECT_EQ(block, nullptr);
}

TEST_F(SlVfsTest, ThirtyThirdOpenFailsAndLeavesNoDescriptor)
{
    MakeDir("Folder");
    filetest::WriteFile(Path("Folder/File.txt"), "folder file");
    ASSERT_NE(SlVfsMountFolder('f', (mDir + "/Folder").c_str()), nullptr);
    int before = filetest::OpenDescriptors();
    std::vector<int> handles;
    for (int i = 0; i < SL_VFS_SLOT_COUNT; i++)
    {
        handles.push_back(SlVfsOpen("~F:\\file.txt", SL_FILE_READ));
        ASSERT_GE(handles.back(), 0);
    }
    EXPECT_EQ(filetest::OpenDescriptors(), before + SL_VFS_SLOT_COUNT);
    // With the slots used up this open must fail and leave the descriptor count as it was, which
    // catches a file opened before the slot search and not closed again.
    EXPECT_EQ(SlVfsOpen("~F:\\File.txt", SL_FILE_READ), -1);
    EXPECT_EQ(filetest::OpenDescriptors(), before + SL_VFS_SLOT_COUNT);
    for (int handle : handles)
        SlVfsClose(handle);
    EXPECT_EQ(filetest::OpenDescriptors(), before);
    EXPECT_EQ(ReadWhole("~F:\\File.txt"), "folder file");
}

TEST_F(SlVfsTest, UnmountClosesWhatIsStillOpen)
{
    MakeDir("Folder");
    filetest::WriteFile(Path("Folder/File.txt"), "folder file");
    SlVfsDrive* drive = SlVfsMountFolder('F', Path("Folder").c_str());
    ASSERT_NE(drive, nullptr);
    int before = filetest::OpenDescriptors();
    int handle = SlVfsOpen("~F:\\File.txt", SL_FILE_READ);
    ASSERT_GE(handle, 0);
    SlVfsUnmount(drive);
    EXPECT_EQ(filetest::OpenDescriptors(), before);
    // The handle has outlived its drive, so it has no size any more, and closing it once more has
    // to be tolerated.
    EXPECT_EQ(SlVfsSize(handle), -1);
    SlVfsClose(handle);
    EXPECT_EQ(SlVfsGetDrive('F'), nullptr);

    // Mounting a letter again replaces the old drive and its archive.
    ASSERT_NE(MountImage(BuildZip(SampleItems()).bytes, 'Y'), nullptr);
    int withArchive = filetest::OpenDescriptors();
    ASSERT_NE(SlVfsMountArchive('Y', Path("archive.zip").c_str()), nullptr);
    EXPECT_EQ(filetest::OpenDescriptors(), withArchive);
}

TEST_F(SlVfsTest, FolderDrivesRefuseDotDot)
{
    MakeDir("Folder");
    MakeDir("Folder/Sub");
    filetest::WriteFile(Path("Folder/Sub/In.txt"), "inside");
    filetest::WriteFile(Path("Outside.txt"), "outside");
    ASSERT_NE(SlVfsMountFolder('G', (mDir + "\\Folder\\").c_str()), nullptr);
    EXPECT_EQ(ReadWhole("~G:\\sub\\in.txt"), "inside");
    // Outside.txt does exist beside the mounted folder, so the -1 comes from the refusal and not
    // from a missing file. Two dots inside a name are no reason to refuse, as "a..b.txt" shows
    // below.
    EXPECT_EQ(SlVfsOpen("~G:\\..\\Outside.txt", SL_FILE_READ), -1);
    EXPECT_EQ(SlVfsOpen("~G:\\Sub\\..\\..\\Outside.txt", SL_FILE_READ), -1);
    EXPECT_EQ(SlVfsOpen("~G:\\Sub/../In.txt", SL_FILE_READ), -1);
    filetest::WriteFile(Path("Folder/a..b.txt"), "dots");
    EXPECT_EQ(ReadWhole("~G:\\a..b.txt"), "dots");
}

TEST_F(SlVfsTest, UnmountedLettersNeverReachThePlainFiles)
{
    // A real directory named "~Q:" is made and its parent becomes the working directory, so a
    // fallback to plain files would find "x" and fail the test.
    MakeDir("~Q:");
    filetest::WriteFile(Path("~Q:/x"), "plain");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(mDir.c_str()), 0);
    EXPECT_EQ(SlVfsOpen("~Q:\\x", SL_FILE_READ), -1);
    EXPECT_EQ(SlVfsOpen("~1:\\x", SL_FILE_READ), -1);
    int plain = SlVfsOpen("~Q:/x", SL_FILE_READ);
    EXPECT_EQ(plain, -1);
    ASSERT_EQ(chdir(previous), 0);

    filetest::WriteFile(Path("plain.txt"), "plain");
    EXPECT_EQ(ReadWhole(Path("plain.txt").c_str()), "plain");
    EXPECT_EQ(SlVfsOpen("~", SL_FILE_READ), -1);
    EXPECT_EQ(SlVfsMountFolder('?', mDir.c_str()), nullptr);
    EXPECT_EQ(SlVfsSize(-1), -1);
    EXPECT_EQ(SlVfsRead(-1, nullptr), 0);
    // A flagged handle whose slot is not open; the close on the next line uses number 1000, past
    // the end of the slots.
    EXPECT_EQ(SlVfsSize(SL_VFS_HANDLE_FLAG | 31), -1);
    SlVfsClose(SL_VFS_HANDLE_FLAG | 1000);
}

struct Corruption
{
    const char* what;
    // Lambdas without captures convert to this plain function pointer, so a damage step works
    // through its argument alone.
    void (*damage)(ZipImage* zip);
};

TEST_F(SlVfsTest, CorruptArchivesFailToMount)
{
    // The numbers follow the zip layout. In the end record +10 is the entry count, +12 the
    // directory size and +16 the directory offset; in a central header +28 is the name length and
    // +32 the comment length. A directory size of 10, for example, is too small for even one
    // central header.
    const Corruption cases[] = {
        {"empty file", [](ZipImage* zip) { zip->bytes.clear(); }},
        {"three bytes", [](ZipImage* zip) { zip->bytes = "PK\x05"; }},
        {"signature too near the end",
         [](ZipImage* zip) { zip->bytes = std::string(40, 'a') + "PK\x05\x06" + "abc"; }},
        {"no end record", [](ZipImage* zip) { zip->bytes.resize(zip->endOffset); }},
        {"count too high", [](ZipImage* zip) { Set16(&zip->bytes, zip->endOffset + 10, 60000); }},
        {"size too small", [](ZipImage* zip) { Set32(&zip->bytes, zip->endOffset + 12, 10); }},
        {"size past the end", [](ZipImage* zip) { Set32(&zip->bytes, zip->endOffset + 12, 0x7FFFFFF0); }},
        {"offset past the end", [](ZipImage* zip) { Set32(&zip->bytes, zip->endOffset + 16, 0xFFFFFF00); }},
        {"header signature", [](ZipImage* zip) { Set32(&zip->bytes, zip->directoryOffset, 0x12345678); }},
        {"name past the directory",
         [](ZipImage* zip) { Set16(&zip->bytes, zip->directoryOffset + 28, 0xFFFF); }},
        {"comment past the directory",
         [](ZipImage* zip) { Set16(&zip->bytes, zip->directoryOffset + 32, 0xFFF0); }},
        {"truncated",
         [](ZipImage* zip)
         {
             std::string tail = zip->bytes.substr(zip->endOffset);
             // The front half of the archive is joined to the intact end record, so the recorded
             // directory offset no longer fits the shortened file.
             zip->bytes = zip->bytes.substr(0, zip->directoryOffset / 2) + tail;
         }},
    };
    for (const Corruption& c : cases)
    {
        ZipImage zip = BuildZip(SampleItems());
        c.damage(&zip);
        int before = filetest::OpenDescriptors();
        EXPECT_EQ(MountImage(zip.bytes), nullptr) << c.what;
        EXPECT_EQ(SlVfsGetDrive('Z'), nullptr) << c.what;
        EXPECT_EQ(filetest::OpenDescriptors(), before) << c.what;
    }
    EXPECT_EQ(SlVfsMountArchive('Z', Path("missing.zip").c_str()), nullptr);
}

TEST_F(SlVfsTest, DamagedEntriesFailToOpen)
{
    std::vector<ZipItem> items = SampleItems();
    items.push_back(Stored(std::string(SL_ZIP_NAME_MAX + 1, 'n'), "long name"));
    items.push_back({"Huge.bin", "tiny", 0, 0x7FFFFFF0});
    ZipImage zip = BuildZip(items);
    // The local header of Grass.tga loses its signature.
    size_t grass = zip.bytes.find("Textures/Grass.tga") - SL_ZIP_LOCAL_SIZE;
    // The mount still counts this entry; the missing signature is noticed only when it is opened.
    // Huge.bin likewise mounts and then fails to open, as it claims far more bytes than the
    // archive holds. The four entries are Grass, Theme, sub/x and Huge.
    Set32(&zip.bytes, grass, 0);

    SlVfsDrive* drive = MountImage(zip.bytes);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->count, 4); // the long name is left out
    EXPECT_EQ(SlVfsOpen("~Z:\\Textures\\Grass.tga", SL_FILE_READ), -1);
    EXPECT_EQ(SlVfsOpen("~Z:\\Huge.bin", SL_FILE_READ), -1);
    EXPECT_EQ(ReadWhole("~Z:\\sub\\x"), kSub);
}

TEST_F(SlVfsTest, ArchiveWithoutEntriesMounts)
{
    SlVfsDrive* drive = MountImage(BuildZip({}).bytes);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->count, 0);
    EXPECT_EQ(SlVfsOpen("~Z:\\anything", SL_FILE_READ), -1);
}

TEST_F(SlVfsTest, PlainPathsLoadThroughTheSameCalls)
{
    filetest::WriteFile(Path("plain.tga"), "TGA");
    void* block = nullptr;
    EXPECT_EQ(SlVfsLoad(&block, Path("plain.tga").c_str(), 0), 3);
    ASSERT_NE(block, nullptr);
    // No extra byte was asked for, so the block has no terminator and is compared by length.
    EXPECT_EQ(memcmp(block, "TGA", 3), 0);
    SlFree(block);
    EXPECT_EQ(SlVfsLoad(&block, Path("missing.tga").c_str(), 1), -1);
    EXPECT_EQ(block, nullptr);
}

} // namespace
