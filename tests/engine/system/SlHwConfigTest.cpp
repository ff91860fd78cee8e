// The start-up dialog without a window: the dialog object over a fake Direct3D, and the whole run with the
// dialog's controls played by a driver (the stand-in opens no window while one is set).
#include "SlHwConfig.h"
#include "SlHwDialog.h"
#include "SlIni.h"
#include "SlLog.h"
#include "SlText.h"
#include "TestFiles.h"
#include "UiDialog.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
// A Direct3D object that answers from its public fields, so a test sets up a card by filling them
// in. Release does not delete, because the objects live on a test's stack or in the fixture.
class FakeD3d : public IDirect3D8
{
  public:
    // The mode list of each adapter; the outer index is the adapter number and the outer size the
    // adapter count.
    std::vector<std::vector<D3DDISPLAYMODE>> adapters;
    int capsOk = 1;
    DWORD devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    DWORD caps2 = D3DCAPS2_CANRENDERWINDOWED;
    // Depth formats accepted by both depth checks. Narrowing the set is how a test steers the
    // choice of the best one.
    std::set<int> depthOk = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16};
    int releases = 0;

    ULONG AddRef() override { return 1; }
    ULONG Release() override
    {
        ++releases;
        return 0;
    }
    UINT GetAdapterCount() override { return (UINT)adapters.size(); }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override
    {
        memset(id, 0, sizeof *id);
        snprintf(id->Description, sizeof id->Description, "Fake Card %u", adapter);
        snprintf(id->Driver, sizeof id->Driver, "fake.drv");
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT adapter) override
    {
        // An unknown adapter has 0 modes, and since EnumAdapterModes compares with this count, it
        // turns down such an adapter before indexing the list.
        return adapter < adapters.size() ? (UINT)adapters[adapter].size() : 0;
    }
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override
    {
        if (mode >= GetAdapterModeCount(adapter))
            return D3DERR_INVALIDCALL;
        *out = adapters[adapter][mode];
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override
    {
        // The first mode of the list doubles as the current desktop mode.
        return EnumAdapterModes(adapter, 0, out);
    }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return D3D_OK; }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT f) override
    {
        // Answers for depth-stencil use alone; a question about another use is refused whatever
        // the format.
        return (usage & D3DUSAGE_DEPTHSTENCIL) && depthOk.count(f) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT f) override
    {
        return depthOk.count(f) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        // With capsOk at 0 the card has no hardware device at all, which is the case behind the
        // HAL warnings. The fixed numbers below reappear in the expected info text.
        if (!capsOk || type != D3DDEVTYPE_HAL || adapter >= adapters.size())
            return D3DERR_NOTAVAILABLE;
        memset(caps, 0, sizeof *caps);
        caps->DevCaps = devCaps;
        caps->Caps2 = caps2;
        caps->MaxTextureWidth = 2048;
        caps->MaxTextureHeight = 1024;
        caps->MaxTextureBlendStages = 8;
        caps->MaxSimultaneousTextures = 4;
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override
    {
        return D3DERR_NOTAVAILABLE;
    }
};

// Takes the format as a plain number, so the tables can use the values that the configuration file
// stores, such as 22 for 32bit and 23 for 16bit.
D3DDISPLAYMODE Mode(UINT w, UINT h, UINT hz, int format)
{
    return {w, h, hz, (D3DFORMAT)format};
}

// One adapter whose 640 x 480 and 800 x 600 come at several refresh rates.
std::vector<D3DDISPLAYMODE> RefreshRates()
{
    // Six modes that differ in three ways once the refresh rate is left out: 640 x 480 and 800 x
    // 600 in format 22, and 640 x 480 in format 23. The list shows them in order of first
    // appearance.
    return {Mode(640, 480, 60, 22), Mode(640, 480, 75, 22), Mode(800, 600, 60, 22),
            Mode(800, 600, 85, 22), Mode(640, 480, 60, 23), Mode(800, 600, 72, 22)};
}

SlHwConfig Record(int hRes, int vRes, int format)
{
    SlHwConfig c = {};
    c.hRes = hRes;
    c.vRes = vRes;
    c.d3dFormat = format;
    return c;
}

// Size and format must both match for a stored mode to be selected: 640 x 480 in format 23 picks
// entry 2, not the entry 0 of the same size. The list index is therefore not the index in the
// adapter's own mode list.
TEST(SlHwDialog, EachSizeAndFormatIsListedOnceAndTheMatchingModeIsSelected)
{
    FakeD3d d3d;
    d3d.adapters = {RefreshRates()};
    struct
    {
        int hRes, vRes, format;
        int selected;
        int takenW, takenH, takenFormat;
    } cases[] = {
        {800, 600, 22, 1, 800, 600, 22},
        {640, 480, 23, 2, 640, 480, 23},
        // No match: the first mode is selected and its values are stored when the page closes.
        {1024, 768, 22, 0, 640, 480, 22},
        {800, 600, 21, 0, 640, 480, 22},
    };
    for (const auto& c : cases)
    {
        SlHwDialog dialog;
        SlHwConfig record = Record(c.hRes, c.vRes, c.format);
        SlHwDialogInit(&dialog, &record, &d3d);
        SlHwDialogApplyAdapter(&dialog, 0);
        ASSERT_EQ(dialog.modeCount, 3);
        char text[SL_HW_MODE_TEXT_SIZE];
        EXPECT_STREQ(SlHwDialogModeText(&dialog, 0, text, sizeof text), "640 x 480  32bit");
        EXPECT_STREQ(SlHwDialogModeText(&dialog, 1, text, sizeof text), "800 x 600  32bit");
        EXPECT_STREQ(SlHwDialogModeText(&dialog, 2, text, sizeof text), "640 x 480  16bit");
        EXPECT_EQ(dialog.selectedMode, c.selected) << c.hRes << "x" << c.vRes << " " << c.format;
        // Copies size and format of the selected entry into the configuration, which is how an
        // unmatched 1024 x 768 ends up as 640 x 480.
        SlHwDialogTakeMode(&dialog);
        EXPECT_EQ(dialog.config.hRes, c.takenW);
        EXPECT_EQ(dialog.config.vRes, c.takenH);
        EXPECT_EQ(dialog.config.d3dFormat, c.takenFormat);
    }
}

// The format is taken over as soon as a mode is selected, the size later by SlHwDialogTakeMode.
// Between the two the configuration holds the new format with the old size.
TEST(SlHwDialog, SelectingAModeTakesItsFormatAndIgnoresIndicesOutsideTheList)
{
    FakeD3d d3d;
    d3d.adapters = {RefreshRates()};
    SlHwConfig record = Record(800, 600, 22);
    SlHwDialog dialog;
    SlHwDialogInit(&dialog, &record, &d3d);
    SlHwDialogApplyAdapter(&dialog, 0);
    SlHwDialogSelectMode(&dialog, 2);
    EXPECT_EQ(dialog.config.d3dFormat, 23);
    EXPECT_EQ(dialog.config.hRes, 800) << "the size is taken only when the page closes";
    // 3 is the first index past the list. A refused index keeps the earlier selection and does not
    // reset it to 0.
    for (int outside : {-1, 3, 1000})
    {
        SlHwDialogSelectMode(&dialog, outside);
        EXPECT_EQ(dialog.selectedMode, 2);
    }
}

// Two adapters make 0 and 1 the valid numbers. Negative values must be caught before any unsigned
// conversion for Direct3D, hence -1 and INT32_MIN in the table. The check is made by both
// functions, since ApplyAdapter can also be given a number directly.
TEST(SlHwDialog, ADeviceIdOutsideTheAdapterListSelectsAdapterZero)
{
    FakeD3d d3d;
    d3d.adapters = {RefreshRates(), {Mode(1024, 768, 60, 22)}};
    struct
    {
        int deviceId, expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}, {99, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases)
    {
        SlHwConfig record = Record(640, 480, 22);
        record.deviceId = c.deviceId;
        SlHwDialog dialog;
        SlHwDialogInit(&dialog, &record, &d3d);
        SlHwDialogCheckAdapter(&dialog);
        EXPECT_EQ(dialog.config.deviceId, c.expected) << c.deviceId;
        SlHwDialogApplyAdapter(&dialog, c.deviceId);
        EXPECT_EQ(dialog.config.deviceId, c.expected) << c.deviceId;
    }
}

// Three cards: one with hardware transform and lighting, one without, and one without a hardware
// device. In the last case the numbers in the text are zeros, not values left from an earlier
// adapter.
TEST(SlHwDialog, InfoTextShowsTheCapabilitiesOrTheWarnings)
{
    struct
    {
        int capsOk;
        DWORD devCaps;
        std::set<int> depth;
        const char* expected;
        int tnl, windowed;
    } cases[] = {
        {1,
         D3DDEVCAPS_HWTRANSFORMANDLIGHT,
         {D3DFMT_D24S8, D3DFMT_D16},
         "- Hardware T&L:Yes\n- Texture:2048x1024\n- Blending Stages:8\n- Simul Textures:4\n- Best "
         "Depth:D24S8",
         1,
         1},
        {1,
         0,
         {D3DFMT_D16},
         "- *** WARNING *** No hardware T&L!\n- Texture:2048x1024\n- Blending Stages:8\n- Simul "
         "Textures:4\n- Best "
         "Depth:D16",
         0,
         1},
        {0,
         D3DDEVCAPS_HWTRANSFORMANDLIGHT,
         {},
         "- *** WARNING ***\nNo HAL device found!\r\nDO NOT USE\nTHIS DEVICE\r\n\n- Texture:0x0\n- Blending "
         "Stages:0\n- Simul Textures:0\n- Best Depth:UNKNOWN",
         0,
         0},
    };
    for (const auto& c : cases)
    {
        FakeD3d d3d;
        d3d.adapters = {RefreshRates()};
        d3d.capsOk = c.capsOk;
        d3d.devCaps = c.devCaps;
        d3d.depthOk = c.depth;
        SlHwConfig record = Record(640, 480, 22);
        SlHwDialog dialog;
        SlHwDialogInit(&dialog, &record, &d3d);
        // Init does not ask the card; the flag gets its measured value in SlHwDialogApplyAdapter.
        EXPECT_EQ(dialog.hardwareTnL, 1) << "1 until measured";
        SlHwDialogApplyAdapter(&dialog, 0);
        char info[SL_HW_INFO_SIZE];
        EXPECT_STREQ(SlHwDialogInfoText(&dialog, info, sizeof info), c.expected);
        EXPECT_EQ(dialog.hardwareTnL, c.tnl);
        EXPECT_EQ(dialog.canRenderWindowed, c.windowed);
        EXPECT_EQ(SlHwDialogHasTnL(&dialog), c.tnl);
    }
}

// The order of preference does not follow the format numbers: 79 wins over 77, 77 over 73 and 73
// over 80. With nothing accepted, or without a Direct3D object, the result is 0, whose name is
// UNKNOWN.
TEST(SlHwDialog, BestDepthFormatTakesTheFirstAcceptedInOrderAndFormatsHaveTheirNames)
{
    struct
    {
        std::set<int> accepted;
        int expected;
    } cases[] = {
        {{71, 73, 75, 77, 79, 80}, 71},
        {{75, 80}, 75},
        {{77, 79}, 79},
        {{73, 77}, 77},
        {{73, 80}, 73},
        {{80}, 80},
        {{}, 0},
    };
    for (const auto& c : cases)
    {
        FakeD3d d3d;
        d3d.adapters = {RefreshRates()};
        d3d.depthOk = c.accepted;
        EXPECT_EQ(SlBestDepthFormat(&d3d, 0, 22), c.expected);
    }
    EXPECT_EQ(SlBestDepthFormat(nullptr, 0, 22), 0);
    struct
    {
        int format;
        const char* name;
    } names[] = {{20, "RGB 888"},   {21, "ARGB 8888"}, {22, "32bit"},     {23, "16bit"},
                 {24, "XRGB 1555"}, {25, "ARGB 1555"}, {26, "ARGB 4444"}, {27, "RGB 332"},
                 {71, "D32"},       {73, "D15D1"},     {75, "D24S8"},     {77, "D24X8"},
                 {79, "S24X4S4"},   {80, "D16"},       {0, "UNKNOWN"},    {28, "UNKNOWN"}};
    for (const auto& n : names)
        EXPECT_STREQ(SlHwFormatName(n.format), n.name) << n.format;
}

// With D16 as the one accepted depth format the report has to mark D32 as BAD, D16 as OK and name
// D16 as the best. The section for 16bit comes before the one for 32bit.
TEST(SlHwDialog, TheHardwareReportListsEveryDepthFormatAndIsSentNowhere)
{
    FakeD3d d3d;
    d3d.adapters = {RefreshRates()};
    d3d.depthOk = {D3DFMT_D16};
    char report[4096];
    std::string text = SlHwReport(&d3d, 0, report, sizeof report);
    EXPECT_NE(text.find("Computer: "), std::string::npos);
    EXPECT_NE(text.find("User: "), std::string::npos);
    EXPECT_NE(text.find("Adapter: Fake Card 0 (fake.drv)\n"), std::string::npos);
    EXPECT_NE(text.find("  Format: 16bit\n    DepthFormat: D32 BAD\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    DepthFormat: D16 OK.\n    *BestDepthFormat: D16\n  Format: 32bit\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  Format: RGB 888\n"), std::string::npos);
    // The report is far longer than 40 bytes, so it must stop at 39 characters and leave room for
    // the terminator.
    char small[40];
    SlHwReport(&d3d, 0, small, sizeof small);
    EXPECT_EQ(strlen(small), sizeof small - 1) << "cut and terminated";
}

// The whole run on a configuration file of the test's own, with the player played by a driver.
std::function<void(UiDialog*)> gPlay;
// What CreateFake hands out. It points into the running fixture.
FakeD3d* gD3d;
// Counts attempts to create Direct3D, the failing ones included, so 0 means that it was not tried
// at all.
int gCreated;

IDirect3D8* CreateFake(UINT version)
{
    ++gCreated;
    EXPECT_EQ(version, 220u);
    return gD3d;
}

// Behaves like a machine without Direct3D.
IDirect3D8* CreateNone(UINT)
{
    ++gCreated;
    return nullptr;
}

// Runs SlHwConfigRun on a folder of its own next to the program. Creator, driver, current ini file
// and loaded text are global, so they are set up and cleared around each test.
class SlHwConfigRunTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SlLogSetMask(0);
        mD3d.adapters = {RefreshRates()};
        gD3d = &mD3d;
        gCreated = 0;
        gPlay = nullptr;
        SlHwConfigSetDirect3DCreate(CreateFake);
        // Installed once here and passing on to gPlay, so a test just assigns its own player. With
        // gPlay empty the driver returns without a click, which counts as closing the window.
        UiDialogSetDriver(
            [](UiDialog* d)
            {
                if (gPlay)
                    gPlay(d);
            });
        // The process number keeps test programs running at the same time apart.
        mFolderName = "HwConfigTest-" + std::to_string(getpid());
        // The same file is named twice: mIniName relative to the program folder and with a
        // backslash, as the code under test gets it, and mFile in full for the test's own reading
        // and writing.
        mIniName = mFolderName + "\\Config.ini";
        mFolder = std::string(SlProgramFolder()) + mFolderName;
        mFile = mFolder + "/Config.ini";
        // Removes remains of an earlier run, so a test that writes no configuration starts without
        // a file.
        testfiles::RemoveAll(mFolder);
    }
    void TearDown() override
    {
        // Driver and creator are taken out first, since they lead to the fixture's card and to a
        // player that may refer to a finished test's local variables.
        UiDialogSetDriver(nullptr);
        SlHwConfigSetDirect3DCreate(nullptr);
        SlIniClearFile();
        SlTextUnload();
        testfiles::RemoveAll(mFolder);
    }
    void WriteConfig(const std::string& keys)
    {
        // The folder was removed in SetUp and has to be made before the file.
        mkdir(mFolder.c_str(), 0755);
        testfiles::WriteFile(mFile, "[Kx Config]\n" + keys);
    }
    int Run(SlHwConfig* record = nullptr)
    {
        SlHwConfig local = {};
        SlHwConfig* r = record ? record : &local;
        // The record keeps a pointer into mIniName, so it must not be used after the fixture is
        // gone. The run returns 1 to go on to the game and 0 to leave.
        r->iniName = mIniName.c_str();
        return SlHwConfigRun(r);
    }
    // Reads the saved file by its full path, so it works after the run has cleared the current
    // file. A missing key gives -999, which tells it from a stored 0; a value that is not a number
    // gives 0.
    int Key(const char* key)
    {
        char value[SL_INI_VALUE_SIZE];
        SlIniGetStringIn(mFile.c_str(), value, "Kx Config", key, "-999", sizeof value);
        return atoi(value);
    }
    FakeD3d mD3d;
    std::string mFolderName, mIniName, mFolder, mFile;
};

// The key runHwConfig=0 must be looked at before anything else is touched. CreateNone would make a
// run that needs Direct3D return 0, and the exact comparison of the file shows that skipping the
// dialog also skips saving.
TEST_F(SlHwConfigRunTest, WithRunHwConfigZeroItReturnsAtOnceWithoutDirect3D)
{
    WriteConfig("runHwConfig=0\nwindowed=1\n");
    SlHwConfigSetDirect3DCreate(CreateNone);
    int dialogs = 0;
    gPlay = [&](UiDialog*) { ++dialogs; };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(gCreated, 0);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(testfiles::ReadFile(mFile), "[Kx Config]\nrunHwConfig=0\nwindowed=1\n");
    EXPECT_EQ(SlIniGetFile()[0], 0) << "the current file is cleared";
}

// The byte-order mark stands directly before the section name and the lines end in CR LF. If
// either confused the reader, runHwConfig would not be found and the dialog would open.
TEST_F(SlHwConfigRunTest, AConfigurationSavedOnWindowsStillSkipsTheDialog)
{
    mkdir(mFolder.c_str(), 0755);
    const std::string windows = "\xEF\xBB\xBF[Kx Config]\r\nrunHwConfig=0\r\nwindowed=1\r\n";
    testfiles::WriteFile(mFile, windows);
    SlHwConfigSetDirect3DCreate(CreateNone);
    int dialogs = 0;
    gPlay = [&](UiDialog*) { ++dialogs; };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(gCreated, 0);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(testfiles::ReadFile(mFile), windows);
}

// One attempt, then exit; nothing may be saved, because no settings were shown.
TEST_F(SlHwConfigRunTest, WithoutDirect3DItTellsThePlayerAndExits)
{
    SlHwConfigSetDirect3DCreate(CreateNone);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(gCreated, 1);
    EXPECT_FALSE(testfiles::Exists(mFile));
}

// Leaving by Exit returns 0 but stores the edits all the same. The player picks 800 x 600 first
// and windowed second, since the mode list is disabled once windowed is on.
TEST_F(SlHwConfigRunTest, ExitStillSavesEveryKeyInOrderWithTheEditedSettings)
{
    gPlay = [](UiDialog* d)
    {
        ASSERT_EQ(UiListCount(d, SL_HW_ID_TABS), 2) << "no developer tab";
        EXPECT_STREQ(UiDialogTitle(d), "Kx Game");
        ASSERT_EQ(UiChoose(d, SL_HW_ID_TABS, 1), 0);
        // Fetched after choosing the tab, because it returns the page shown at that moment. Clicks
        // sent to the main dialog reach controls on this page.
        UiDialog* video = UiDialogPage(d);
        ASSERT_EQ(UiDialogTemplateId(video), SL_HW_PAGE_VIDEO);
        EXPECT_EQ(UiListCount(video, SL_HW_ID_MODES), 3);
        EXPECT_STREQ(UiListItem(video, SL_HW_ID_ADAPTERS, 0), "Fake Card 0 (fake.drv)");
        EXPECT_EQ(UiListSelection(video, SL_HW_ID_MODES), 0);
        EXPECT_TRUE(UiIsEnabled(video, SL_HW_ID_MODES));
        EXPECT_FALSE(UiIsShown(video, SL_HW_ID_TRIPLE));
        EXPECT_FALSE(UiIsShown(video, SL_HW_ID_STENCIL));
        ASSERT_EQ(UiChoose(d, SL_HW_ID_MODES, 1), 0);
        ASSERT_EQ(UiClick(d, SL_HW_ID_WINDOWED), 0);
        EXPECT_FALSE(UiIsEnabled(video, SL_HW_ID_MODES)) << "windowed on an adapter that renders in a window";
        EXPECT_FALSE(UiIsEnabled(video, SL_HW_ID_VSYNC));
        // The refused choice must not change the selection either; the saved size below is still
        // 800 x 600.
        EXPECT_EQ(UiChoose(d, SL_HW_ID_MODES, 2), -1) << "a disabled list takes no choice";
        EXPECT_NE(std::string(UiGetText(video, SL_HW_ID_INFO)).find("Best Depth:D24S8"), std::string::npos);
        ASSERT_EQ(UiClick(d, SL_HW_ID_EXIT), 0);
    };
    EXPECT_EQ(Run(), 0);
    std::string saved = testfiles::ReadFile(mFile);
    const char* order[] = {"appName",
                           "bannerImage",
                           "deviceId",
                           "hRes",
                           "vRes",
                           "d3dFormat",
                           "lockVsync",
                           "tripleBuffer",
                           "debug",
                           "digDriverEnabled",
                           "dig3dEnabled",
                           "enableMP3Music",
                           "forceSoftwareVP",
                           "enableStencil",
                           "runHwConfig",
                           "windowed",
                           "skipIntro",
                           "drawTer",
                           "drawWater",
                           "drawGrass",
                           "displayNone",
                           "displaySimple",
                           "displayVerbose",
                           "quickStart",
                           "developer",
                           "defaultDetail",
                           "detailOverride",
                           "runWhileInactive",
                           "lockableBackbuffer"};
    // Each search begins behind the previous hit, so a key in the wrong place is not found. The
    // line break before and the equals sign after make it match a whole key.
    size_t at = 0;
    for (const char* key : order)
    {
        size_t found = saved.find("\n" + std::string(key) + "=", at);
        ASSERT_NE(found, std::string::npos) << key << " in order in\n" << saved;
        at = found + 1;
    }
    EXPECT_EQ(Key("windowed"), 1);
    EXPECT_EQ(Key("hRes"), 800);
    EXPECT_EQ(Key("vRes"), 600);
    EXPECT_EQ(Key("d3dFormat"), 22);
    EXPECT_EQ(Key("runHwConfig"), 1);
    EXPECT_EQ(Key("defaultDetail"), 1);
}

// With no file, the general page opens first with medium detail and the always-show box ticked.
// Choosing a detail level also sets detailOverride, and the cleared box is stored as
// runHwConfig=0.
TEST_F(SlHwConfigRunTest, ClearingAlwaysShowAndPlayingSkipsTheDialogNextTime)
{
    gPlay = [](UiDialog* d)
    {
        UiDialog* general = UiDialogPage(d);
        ASSERT_EQ(UiDialogTemplateId(general), SL_HW_PAGE_GENERAL);
        EXPECT_TRUE(UiIsChecked(general, SL_HW_ID_ALWAYS_SHOW));
        EXPECT_TRUE(UiIsChecked(general, SL_HW_ID_DETAIL_MEDIUM));
        ASSERT_EQ(UiClick(d, SL_HW_ID_DETAIL_HIGH), 0);
        EXPECT_FALSE(UiIsChecked(general, SL_HW_ID_DETAIL_MEDIUM)) << "one radio button of the group";
        ASSERT_EQ(UiClick(d, SL_HW_ID_ALWAYS_SHOW), 0);
        ASSERT_EQ(UiClick(d, SL_HW_ID_PLAY), 0);
    };
    SlHwConfig record = {};
    EXPECT_EQ(Run(&record), 1);
    EXPECT_EQ(record.runHwConfig, 0);
    EXPECT_EQ(record.defaultDetail, 2);
    EXPECT_EQ(record.detailOverride, 1);
    EXPECT_EQ(Key("runHwConfig"), 0);
    EXPECT_EQ(Key("detailOverride"), 1);
    // The first page was never the video page: the first mode is still what the file says.
    EXPECT_EQ(Key("hRes"), 640);

    // The second run reads the file just saved and must go straight to the game, with no dialog
    // and no Direct3D.
    int dialogs = 0;
    gPlay = [&](UiDialog*) { ++dialogs; };
    gCreated = 0;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(gCreated, 0);
}

// The fake card has one adapter, so 5 is out of range and becomes 0. The stored detailOverride is
// dropped on loading and comes back just when the player picks a detail level, so closing the
// window saves 0.
TEST_F(SlHwConfigRunTest, ClosingTheWindowExitsAndAStoredOutOfRangeAdapterIsSavedAsZero)
{
    WriteConfig("deviceId=5\ndetailOverride=1\n");
    gPlay = nullptr; // the driver does nothing: the dialog is closed as by its close box
    SlHwConfig record = {};
    EXPECT_EQ(Run(&record), 0);
    EXPECT_EQ(Key("deviceId"), 0);
    EXPECT_EQ(Key("detailOverride"), 0) << "cleared after loading";
    EXPECT_EQ(record.deviceId, 0);
}

// The file has a key without a value, a value without a key, a size that is not a number and two
// names longer than their buffers. None of this may stop the dialog; the resolution falls back to
// 640.
TEST_F(SlHwConfigRunTest, AMalformedFileGivesDefaultsAndAnOverlongNameIsCut)
{
    WriteConfig("hRes\n=3\nvRes=abc\nappName=" + std::string(600, 'n') +
                "\nbannerImage=" + std::string(400, 'b') + "\n");
    std::string title;
    gPlay = [&](UiDialog* d)
    {
        title = UiDialogTitle(d);
        UiClick(d, SL_HW_ID_PLAY);
    };
    SlHwConfig record = {};
    EXPECT_EQ(Run(&record), 1);
    EXPECT_EQ(title, std::string(SL_HW_APP_NAME_SIZE - 1, 'n'));
    // Cut to the buffer size less one, leaving the last byte for the terminator, as with the
    // title.
    EXPECT_EQ(strlen(record.bannerImage), (size_t)SL_PATH_SIZE - 1);
    EXPECT_EQ(Key("hRes"), 640);
    EXPECT_EQ(Key("runHwConfig"), 1);
}

// The key developer=1 adds a third tab at index 2. The three status settings are one radio group
// but are saved as three keys, so choosing verbose has to write 0 to the other two.
TEST_F(SlHwConfigRunTest, TheDeveloperTabStoresTheStatusDisplayAndTheDebugSwitches)
{
    WriteConfig("developer=1\n");
    gPlay = [](UiDialog* d)
    {
        ASSERT_EQ(UiListCount(d, SL_HW_ID_TABS), 3);
        EXPECT_STREQ(UiListItem(d, SL_HW_ID_TABS, 2), "Debug / Developer");
        ASSERT_EQ(UiChoose(d, SL_HW_ID_TABS, 2), 0);
        UiDialog* debug = UiDialogPage(d);
        ASSERT_EQ(UiDialogTemplateId(debug), SL_HW_PAGE_DEBUG);
        EXPECT_TRUE(UiIsChecked(debug, SL_HW_ID_STATUS_SIMPLE));
        EXPECT_TRUE(UiIsChecked(debug, SL_HW_ID_DRAW_GRASS));
        ASSERT_EQ(UiClick(d, SL_HW_ID_STATUS_VERBOSE), 0);
        // Ticked by default, so this click turns it off, while the next two turn their boxes on.
        ASSERT_EQ(UiClick(d, SL_HW_ID_DRAW_GRASS), 0);
        ASSERT_EQ(UiClick(d, SL_HW_ID_DEBUG), 0);
        ASSERT_EQ(UiClick(d, SL_HW_ID_LOCKABLE), 0);
        ASSERT_EQ(UiClick(d, SL_HW_ID_PLAY), 0);
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Key("displayNone"), 0);
    EXPECT_EQ(Key("displaySimple"), 0);
    EXPECT_EQ(Key("displayVerbose"), 1);
    EXPECT_EQ(Key("drawGrass"), 0);
    EXPECT_EQ(Key("debug"), 1);
    EXPECT_EQ(Key("lockableBackbuffer"), 1);
}

// When the card reports no capabilities, windowed mode cannot be offered: the box is disabled, a
// click on it returns -1 and 0 is saved. Play still works.
TEST_F(SlHwConfigRunTest, WithoutHalCapabilitiesTheWindowedChoiceIsOffAndTheDialogStillOpens)
{
    mD3d.capsOk = 0;
    int opened = 0;
    gPlay = [&](UiDialog* d)
    {
        // A failed assertion in the player ends just the player, and a player that is not called
        // checks nothing, so the count after the run proves that the dialog opened.
        ++opened;
        ASSERT_EQ(UiChoose(d, SL_HW_ID_TABS, 1), 0);
        UiDialog* video = UiDialogPage(d);
        EXPECT_FALSE(UiIsEnabled(video, SL_HW_ID_WINDOWED));
        EXPECT_FALSE(UiIsEnabled(video, SL_HW_ID_SOFTWARE_TL));
        EXPECT_EQ(UiClick(d, SL_HW_ID_WINDOWED), -1);
        EXPECT_NE(std::string(UiGetText(video, SL_HW_ID_INFO)).find("No HAL device found!"),
                  std::string::npos);
        UiClick(d, SL_HW_ID_PLAY);
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Key("windowed"), 0);
}

// The sound page is not on a tab, so the player opens it by hand from the dialog object kept as
// the user pointer. Switching sound off disables the two options but leaves their values, so
// enableMP3Music is still saved as 1.
TEST_F(SlHwConfigRunTest, TheSoundPageSwitchesItsTwoOptionsWithTheSoundSystem)
{
    gPlay = [](UiDialog* d)
    {
        SlHwDialog* hw = (SlHwDialog*)UiDialogUser(d);
        UiDialog* sound = SlHwDialogOpenPage(hw, d, SL_HW_PAGE_SOUND);
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(UiIsEnabled(sound, SL_HW_ID_MP3));
        ASSERT_EQ(UiClick(sound, SL_HW_ID_SOUND), 0);
        EXPECT_FALSE(UiIsEnabled(sound, SL_HW_ID_MP3));
        EXPECT_FALSE(UiIsEnabled(sound, SL_HW_ID_SOUND_3D));
        // Opened by the test and not by a tab, so the test also destroys it, before Play closes
        // the main dialog.
        UiDialogDestroy(sound);
        UiClick(d, SL_HW_ID_PLAY);
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Key("digDriverEnabled"), 0);
    EXPECT_EQ(Key("enableMP3Music"), 1);
}
} // namespace
