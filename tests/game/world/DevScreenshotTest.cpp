// The developer's pictures of the game on a real device under the test's X server: the high-resolution
// screenshot and the render test through the 2048 x 2048 target, the frame capture, each written into the
// save folder and read back against the frame; and the nine pages of the information overlay, each drawn
// and written as a PNG file into the build folder.
#include "D3dReadBack.h"
#include "D3dState.h"
#include "D3dViewport.h"
#include "DevInfoOverlay.h"
#include "Ent3Base.h"
#include "EntClassOf.h"
#include "FrameCapture.h"
#include "Game.h"
#include "GameDevice.h"
#include "GameFunction.h"
#include "I3dImage.h"
#include "I3dPixel.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "SlController.h"
#include "SlInput.h"
#include "SlLog.h"
#include "TestFiles.h"
#include "TestRequire.h"
#include "TextFont.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Runs the real game on a device and checks that its pictures keep their colours in place. A probe
// entity paints three solid areas in the menu, Send hands a developer function to the game, and
// the picture written to the save folder is loaded and sampled by ExpectQuarters, which takes the
// pixel reader as a parameter so that screen and files share one set of checks. The overlay test
// reads the frame back and counts yellow pixels instead. The fixture takes the folder lock, then
// the device, then the game, and gives them up in the opposite order.
constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;

// Drawn in the menu walk: the left half red, the right half green above and blue below.
class QuarterProbe : public EntClassOf<QuarterProbe, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "QuarterProbe";
    int Render() override
    {
        // The areas are fractions of the frame, so the same probe fits the window, the 4:3
        // screenshot and the square target. The right half differs above and below, which would
        // show a picture saved upside down.
        Fill(0, 0, 0.5f, 1, 1, 0, 0);
        Fill(0.5f, 0, 0.5f, 0.5f, 0, 1, 0);
        Fill(0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 1);
        // Fill leaves the viewport on the last quarter, so the whole frame is set again for what
        // is drawn next.
        D3dSetViewportRel(0, 0, 1, 1);
        return 1;
    }
    static void Fill(float x, float y, float w, float h, float r, float g, float b)
    {
        // A clear is confined to the viewport, so each call paints a solid rectangle with no
        // geometry, texture or light to disturb the exact colour.
        D3dSetViewportRel(x, y, w, h);
        D3dSetClearColor(r, g, b);
        D3dClear(D3DCLEAR_TARGET);
    }
};

// As 0xRRGGBB, from bytes B, G, R (32-bit images) or R, G, B (24-bit).
uint32_t ImagePixel(const I3dImage* img, int x, int y)
{
    // Rows are stepped by pitch, not by width times bytesPerPixel, because a row may be padded.
    const unsigned char* p = img->pixels + (size_t)y * img->pitch + (size_t)x * img->bytesPerPixel;
    // Pure red is stored ff 00 00 in the 24-bit format and 00 00 ff in the other order; both come
    // out as 0xff0000.
    if (img->format == I3D_FMT_R8G8B8)
        return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

// The names in folder that begin with prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, which the callers see as a wrong count.
    if (DIR* dir = opendir(folder.c_str()))
    {
        // rfind with position 0 can match at the start alone, so a name holding the prefix further
        // in is left out. The names come in directory order, unsorted.
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

// Starts a fresh game in a locked program folder for each test. The window size is virtual so that
// a derived fixture can run the same SetUp at another size.
class DevScreenshotTest : public ::testing::Test
{
  protected:
    virtual int WindowWidth() const { return 320; }
    virtual int WindowHeight() const { return 240; }

    void SetUp() override
    {
        ASSERT_EQ(mLock.Acquire(), 0);
        mLock.StartClean();
        // The link is made after the folder is cleaned, since symlink fails when the name is
        // already there.
        ASSERT_EQ(symlink(TB_BUILT_DATA, (mLock.Folder() + "Data").c_str()), 0);
        SlLogSetMask(0);
        mHwnd = gamedevice::Open(WindowWidth(), WindowHeight());
        ASSERT_NE(D3dScreen.device, nullptr);
        mGame = Game::Get();
        ASSERT_EQ(mGame->Init(0, nullptr, mHwnd, nullptr), 0);
        mGame->mDeveloper = 1;
        mSaves = mLock.Folder() + "Saves/";
        // Kept from before the pictures are taken, to compare with the screen's size afterwards.
        mWidth = D3dScreen.screenWidth;
        mHeight = D3dScreen.screenHeight;
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp stopped it early, and mGame is then still
        // null if the device did not open.
        if (mGame)
        {
            // A profile at its defaults is not saved, so this comes before Shutdown.
            mGame->mProfiles[0]->SetDefaults();
            mGame->Shutdown();
            Game::Release();
        }
        gamedevice::Close(mHwnd);
        mLock.StartClean();
        mLock.Release();
    }
    void Send(int type, intptr_t a = 0, intptr_t b = 0)
    {
        // The event goes straight to the handler, not through the queue, so the handler has run
        // when Send returns and a may point to a local of the caller.
        SlInputEvent e = {type, a, b, 0};
        mGame->OnGameFunction(&e);
    }
    // The quarters of a picture of the given size, read through pixel.
    template <class Pixel> void ExpectQuarters(int w, int h, Pixel pixel, const char* what)
    {
        // In a 320 x 240 picture the samples are (80, 120), (240, 60) and (240, 180), the middles
        // of the three areas.
        EXPECT_EQ(pixel(w / 4, h / 2), kRed) << what;
        EXPECT_EQ(pixel(3 * w / 4, h / 4), kGreen) << what;
        EXPECT_EQ(pixel(3 * w / 4, 3 * h / 4), kBlue) << what;
        // Two pixels from the centre, at (162, 118) and (162, 122) for 320 x 240, a small shift or
        // a wrong scale shows that the middles would miss.
        EXPECT_EQ(pixel(w / 2 + 2, h / 2 - 2), kGreen) << what << ": the edges";
        EXPECT_EQ(pixel(w / 2 + 2, h / 2 + 2), kBlue) << what << ": the edges";
    }

    ProgramFolderLock mLock;
    int mWidth = 0, mHeight = 0;
    HWND mHwnd = nullptr;
    Game* mGame = nullptr;
    std::string mSaves;
};

TEST_F(DevScreenshotTest, TheRightStickSavesTheFrameAt2048By1536AndTheRenderTestTheWholeTarget)
{
    TB_REQUIRE(Win32HasDisplay(), "no display");
    ASSERT_EQ(QuarterProbe::Register(nullptr), 0);
    ASSERT_NE(EntCreate("QuarterProbe", mGame->mMenuRoot, 0, nullptr, nullptr), nullptr);
    ASSERT_EQ(mGame->Render(), 0);
    // The screen is checked before any file, so that a later failure points to the picture and not
    // to the probe. The mask drops the top byte, which the colour constants leave at zero.
    ExpectQuarters(
        mWidth, mHeight, [](int x, int y) { return D3dReadPixel(x, y) & 0xffffff; }, "the frame");

    SlController pad = {};
    pad.bits = SL_PAD_RIGHT_THUMB;
    Send(SL_PADSTATE, (intptr_t)&pad, 0);
    // The name holds the time of the shot, so the file is found by its prefix.
    std::vector<std::string> shots = FilesStartingWith(mSaves, "TbScreenshot ");
    ASSERT_EQ(shots.size(), 1u) << "one screenshot in the save folder";
    // Lengths are compared because the time differs from run to run; a field that lost its leading
    // zero would make the name shorter.
    EXPECT_EQ(shots[0].size(), std::string("TbScreenshot 2026-12-19 11-40-15.tga").size()) << shots[0];
    I3dImage* shot = I3dImageLoadTga((mSaves + shots[0]).c_str(), nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width, 2048);
    EXPECT_EQ(shot->height, 1536);
    ExpectQuarters(
        2048, 1536, [&](int x, int y) { return ImagePixel(shot, x, y); }, "the screenshot");
    // Every fourth pixel both ways gives 2048 / 4 = 512 by 1536 / 4 = 384, a small copy for a
    // person to look at. Nothing is averaged: the last pixel (511, 383) is (2044, 1532) of the
    // shot.
    std::vector<uint32_t> small(512 * 384);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x)
            small[(size_t)y * 512 + x] = ImagePixel(shot, x * 4, y * 4);
    EXPECT_EQ(FrameCaptureSavePng(std::string(TB_PNG_FOLDER) + "/DevScreenshot.png", 512, 384, small), 0);
    I3dImageFree(shot);
    EXPECT_EQ(D3dScreen.screenWidth, mWidth) << "the screen's size is back";
    EXPECT_EQ(D3dScreen.screenHeight, mHeight);

    Send(GFN_TOGGLETEST);
    // The render test writes under a fixed name, so no search is needed.
    I3dImage* test = I3dImageLoadTga((mSaves + "TbRender.tga").c_str(), nullptr);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->width, 2048);
    EXPECT_EQ(test->height, 2048);
    ExpectQuarters(
        2048, 2048, [&](int x, int y) { return ImagePixel(test, x, y); }, "the render test");
    I3dImageFree(test);

    // A render target or viewport left over from the two pictures would spoil this ordinary frame.
    ASSERT_EQ(mGame->Render(), 0);
    ExpectQuarters(
        mWidth, mHeight, [](int x, int y) { return D3dReadPixel(x, y) & 0xffffff; }, "the next frame");
}

TEST_F(DevScreenshotTest, EachCapturedFrameIsSavedUnderItsSequenceAndNumber)
{
    TB_REQUIRE(Win32HasDisplay(), "no display");
    ASSERT_EQ(QuarterProbe::Register(nullptr), 0);
    ASSERT_NE(EntCreate("QuarterProbe", mGame->mMenuRoot, 0, nullptr, nullptr), nullptr);
    // The number is raised before it is used, so 6 here gives Shot007 in the file names, while the
    // frames count from 1.
    mGame->captureSeqNum = 6;
    Send(GFN_DUMPFRAMES);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(mGame->Render(), 0);
    // The same function stops the capture; the third Render must then add no file to the two.
    Send(GFN_DUMPFRAMES);
    ASSERT_EQ(mGame->Render(), 0);
    EXPECT_EQ(FilesStartingWith(mSaves, "Shot").size(), 2u) << "nothing after the capture stopped";
    for (const char* name : {"Shot007Frame0001.tga", "Shot007Frame0002.tga"})
    {
        I3dImage* frame = I3dImageLoadTga((mSaves + name).c_str(), nullptr);
        ASSERT_NE(frame, nullptr) << name;
        // The file is as wide as the back buffer, while the quarters are measured over the
        // screen's size from the top left corner.
        EXPECT_EQ(frame->width, D3dScreen.backBufferWidth) << "the whole back buffer";
        ExpectQuarters(
            mWidth, mHeight, [&](int x, int y) { return ImagePixel(frame, x, y); }, name);
        I3dImageFree(frame);
    }
}

// Pixels of the overlay's yellow text in the rectangle.
int YellowPixels(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int x1, int y1)
{
    int count = 0;
    // The right and lower bounds are exclusive, so (0, 0, w, h) is the whole frame.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            uint32_t p = pixels[(size_t)y * width + x];
            // Strong red and green with weak blue count as text, which lets slightly darkened
            // glyph edges in: 0xffff00 counts, while white 0xffffff and the faint box at 0x2f2f2f
            // do not.
            count += ((p >> 16) & 255) > 160 && ((p >> 8) & 255) > 160 && (p & 255) < 90;
        }
    return count;
}

// Large enough for the pages to be read in the PNG files.
class DevOverlayTest : public DevScreenshotTest
{
  protected:
    int WindowWidth() const override { return 800; }
    int WindowHeight() const override { return 600; }
};

TEST_F(DevOverlayTest, TheInfoKeyDrawsEachOfTheNinePagesAndThenNothing)
{
    TB_REQUIRE(Win32HasDisplay(), "no display");
    TB_REQUIRE(mGame->mFontDebug && mGame->mFontDebug->IsLoaded(), "the developer font did not load");
    const int w = D3dScreen.screenWidth, h = D3dScreen.screenHeight;
    std::vector<uint32_t> pixels;
    auto draw = [&]()
    {
        // The black clear removes the page before, so the count belongs to the current page alone.
        D3dSetViewport(0, 0, w, h);
        D3dSetClearColor(0, 0, 0);
        D3dClear(D3DCLEAR_TARGET);
        EXPECT_EQ(mGame->Render(), 0);
        EXPECT_EQ(FrameCaptureRead(w, h, &pixels), 0);
    };
    draw();
    EXPECT_EQ(YellowPixels(pixels, w, 0, 0, w, h), 0) << "off at first";
    // No count can be -1, so the first page passes the comparison with its predecessor.
    int previous = -1;
    for (int page = 1; page <= kDevInfoPages; ++page)
    {
        Send(GFN_TOGGLEDEVINFO);
        ASSERT_EQ(mGame->mDevInfo->Page(), page);
        draw();
        std::string name = std::string(TB_PNG_FOLDER) + "/DevInfoPage" + std::to_string(page) + ".png";
        EXPECT_EQ(FrameCaptureSavePng(name, w, h, pixels), 0);
        int text = YellowPixels(pixels, w, 0, 0, w, h);
        // The last page is a box without text, so it is tested by its centre pixel, (400, 300) at
        // 800 x 600, and by one near the corner, and skips the text checks.
        if (page == kDevInfoPages)
        {
            EXPECT_EQ(text, 0) << "the box page has no text";
            uint32_t inside = pixels[(size_t)(h / 2) * w + w / 2] & 0xffffff;
            EXPECT_NEAR((int)(inside & 255), 0x2f, 3) << "a faint white box";
            EXPECT_EQ(pixels[2 * w + 2] & 0xffffff, 0u) << "outside the box";
            continue;
        }
        EXPECT_GT(text, 30) << "page " << page << " has text";
        if (page == 1 || page == 3)
            EXPECT_EQ(YellowPixels(pixels, w, 0, h / 2, w, h), 0) << "page " << page << " has a few lines";
        // Pages are told apart by their number of yellow pixels, not by comparing the pictures.
        EXPECT_NE(text, previous) << "page " << page << " differs from the page before";
        previous = text;
    }
    Send(GFN_TOGGLEDEVINFO);
    draw();
    EXPECT_EQ(YellowPixels(pixels, w, 0, 0, w, h), 0) << "off after the ninth page";
}
} // namespace
