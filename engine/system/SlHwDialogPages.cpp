// Dialog 2101 and its pages: the templates, and the procedures that move values between the controls and
// the dialog object.
#include "SlHwDialog.h"

#include "SlPathMap.h"
#include "UiDialog.h"

#include <cstdio>

namespace
{
constexpr int kDialogWidth = 460;
constexpr int kDialogHeight = 520;
constexpr int kTabX = 10, kTabY = 78;
// The header gives the page position as plain numbers, so this ties them to the tab control: 10 +
// 6 is 16, and 106 - 78 - 6 leaves 22 for kUiTabHeight. Moving the tabs without changing the
// header stops the build.
static_assert(SL_HW_PAGE_X == kTabX + 6 && SL_HW_PAGE_Y == kTabY + kUiTabHeight + 6, "pages inside the tabs");
// For labels and group boxes that no code addresses later.
constexpr int kNoId = -1;
// Radio buttons of one set carry the same number in their template rows; all other controls have 0
// there.
constexpr int kDetailGroup = 1, kStatusGroup = 2;

constexpr const char* kDetailText = "This detail level will be used when creating new profiles.  Choose the "
                                    "option that best matches your system.  Detail levels can then be "
                                    "adjusted in-game.";
constexpr const char* kAlwaysShowText =
    "Uncheck this option to skip this menu in the future.  You can run this "
    "menu again later by selecting Change Hardware in the Options menu of "
    "the game.";

// The tab control ends at y 78 + 390 = 468, ten above the buttons. A page of 428 x 356 at 16, 106
// reaches 444, 462 and so stays inside the tab control's 450, 468.
const UiControlTemplate kMainControls[] = {
    {UI_BITMAP, SL_HW_ID_BANNER, "", 10, 10, 440, 60, 0, 0},
    {UI_TAB, SL_HW_ID_TABS, "", kTabX, kTabY, 440, 390, 0, 0},
    {UI_PUSHBUTTON, SL_HW_ID_PLAY, "Play Game", 240, 478, 100, 28, 0, 0},
    {UI_PUSHBUTTON, SL_HW_ID_EXIT, "Exit", 350, 478, 100, 28, 0, 0},
};

const UiControlTemplate kGeneralControls[] = {
    {UI_GROUPBOX, kNoId, "Default Detail Level:", 0, 0, 428, 170, 0, 0},
    {UI_RADIOBUTTON, SL_HW_ID_DETAIL_LOW, "&LOW: 900 MHz PC with older 3D video card.", 10, 20, 400, 20,
     kDetailGroup, 0},
    {UI_RADIOBUTTON, SL_HW_ID_DETAIL_MEDIUM, "&MEDIUM: 1.5 GHz PC with basic 3D video card.", 10, 44, 400, 20,
     kDetailGroup, 0},
    {UI_RADIOBUTTON, SL_HW_ID_DETAIL_HIGH, "&HIGH: 2.5 GHz PC with cutting-edge 3D video card.", 10, 68, 400,
     20, kDetailGroup, 0},
    {UI_STATIC, kNoId, kDetailText, 10, 100, 408, 60, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_ALWAYS_SHOW, "&Always Show This Config Menu", 0, 184, 400, 20, 0, 0},
    {UI_STATIC, kNoId, kAlwaysShowText, 0, 212, 428, 60, 0, 0},
};

const UiControlTemplate kVideoControls[] = {
    {UI_STATIC, kNoId, "Video Adapter:", 0, 0, 200, 16, 0, 0},
    {UI_COMBOBOX, SL_HW_ID_ADAPTERS, "", 0, 18, 428, 20, 0, 0},
    {UI_STATIC, kNoId, "Screen Mode:", 0, 46, 200, 16, 0, 0},
    {UI_LISTBOX, SL_HW_ID_MODES, "", 0, 64, 210, 130, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_WINDOWED, "Run &Windowed", 222, 64, 200, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_VSYNC, "Lock to &Vsync", 222, 88, 200, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_SOFTWARE_TL, "&Force Software TL", 222, 112, 200, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_TRIPLE, "&Triple Buffer", 222, 136, 200, 20, 0, 1},
    {UI_CHECKBOX, SL_HW_ID_STENCIL, "Enable &Stencil Buffer", 222, 160, 200, 20, 0, 1},
    {UI_GROUPBOX, kNoId, "Video Card Info:", 0, 202, 428, 150, 0, 0},
    {UI_STATIC, SL_HW_ID_INFO, "", 10, 222, 408, 124, 0, 0},
};

const UiControlTemplate kDebugControls[] = {
    {UI_CHECKBOX, SL_HW_ID_DEBUG, "Enable &Debug Output", 0, 0, 200, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_DRAW_TER, "Draw &Terrain", 0, 24, 200, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_DRAW_WATER, "Draw &Water", 0, 48, 200, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_DRAW_GRASS, "Draw &Grass", 0, 72, 200, 20, 0, 0},
    {UI_GROUPBOX, kNoId, "Status Display", 0, 102, 200, 96, 0, 0},
    {UI_RADIOBUTTON, SL_HW_ID_STATUS_NONE, "&None", 10, 122, 180, 20, kStatusGroup, 0},
    {UI_RADIOBUTTON, SL_HW_ID_STATUS_SIMPLE, "&Simple", 10, 146, 180, 20, kStatusGroup, 0},
    {UI_RADIOBUTTON, SL_HW_ID_STATUS_VERBOSE, "&Verbose", 10, 170, 180, 20, kStatusGroup, 0},
    {UI_CHECKBOX, SL_HW_ID_QUICK_START, "Quick Startup", 0, 210, 200, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_RUN_INACTIVE, "Run While Inactive", 0, 234, 200, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_LOCKABLE, "Lockable Back Buffer", 0, 258, 200, 20, 0, 0},
};

const UiControlTemplate kSoundControls[] = {
    {UI_CHECKBOX, SL_HW_ID_SOUND, "Enable &Sound System", 0, 0, 240, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_SOUND_3D, "Enable 3&d Sound", 20, 24, 220, 20, 0, 0},
    {UI_CHECKBOX, SL_HW_ID_MP3, "&MP3 Music", 20, 48, 220, 20, 0, 0},
};

// Works on true arrays only; with a pointer it would divide the pointer's size.
#define COUNT(a) (int)(sizeof(a) / sizeof((a)[0]))

const UiDialogTemplate kTemplates[] = {
    {SL_HW_DIALOG_MAIN, "", kDialogWidth, kDialogHeight, kMainControls, COUNT(kMainControls)},
    {SL_HW_PAGE_GENERAL, "General", 428, 356, kGeneralControls, COUNT(kGeneralControls)},
    {SL_HW_PAGE_VIDEO, "Video", 428, 356, kVideoControls, COUNT(kVideoControls)},
    {SL_HW_PAGE_DEBUG, "Debug / Developer", 428, 356, kDebugControls, COUNT(kDebugControls)},
    {SL_HW_PAGE_SOUND, "Sound", 428, 356, kSoundControls, COUNT(kSoundControls)},
};

// The pages of the tabs in tab order; the sound page has no tab.
const int kTabPages[] = {SL_HW_PAGE_GENERAL, SL_HW_PAGE_VIDEO, SL_HW_PAGE_DEBUG};

// Ties a control to its field in the record through a member pointer, so one table serves both
// showing the values and storing a click. A new check box needs a template row and a row in its
// page's table, but no code of its own.
struct CheckField
{
    int id;
    int32_t SlHwConfig::*field;
};

const CheckField kVideoChecks[] = {
    {SL_HW_ID_WINDOWED, &SlHwConfig::windowed},     {SL_HW_ID_VSYNC, &SlHwConfig::lockVsync},
    {SL_HW_ID_TRIPLE, &SlHwConfig::tripleBuffer},   {SL_HW_ID_SOFTWARE_TL, &SlHwConfig::forceSoftwareVP},
    {SL_HW_ID_STENCIL, &SlHwConfig::enableStencil},
};

// The three status radio buttons are stored as three separate fields, though they express one
// choice; DebugProc keeps them in step.
const CheckField kDebugChecks[] = {
    {SL_HW_ID_DEBUG, &SlHwConfig::debug},
    {SL_HW_ID_DRAW_TER, &SlHwConfig::drawTer},
    {SL_HW_ID_DRAW_WATER, &SlHwConfig::drawWater},
    {SL_HW_ID_DRAW_GRASS, &SlHwConfig::drawGrass},
    {SL_HW_ID_STATUS_NONE, &SlHwConfig::displayNone},
    {SL_HW_ID_STATUS_SIMPLE, &SlHwConfig::displaySimple},
    {SL_HW_ID_STATUS_VERBOSE, &SlHwConfig::displayVerbose},
    {SL_HW_ID_QUICK_START, &SlHwConfig::quickStart},
    {SL_HW_ID_RUN_INACTIVE, &SlHwConfig::runWhileInactive},
    {SL_HW_ID_LOCKABLE, &SlHwConfig::lockableBackbuffer},
};

const CheckField kSoundChecks[] = {
    {SL_HW_ID_SOUND, &SlHwConfig::digDriverEnabled},
    {SL_HW_ID_SOUND_3D, &SlHwConfig::dig3dEnabled},
    {SL_HW_ID_MP3, &SlHwConfig::enableMP3Music},
};

const CheckField kGeneralChecks[] = {
    {SL_HW_ID_ALWAYS_SHOW, &SlHwConfig::runHwConfig},
    {SL_HW_ID_SKIP_INTRO, &SlHwConfig::skipIntro},
};

// The cast holds because SlHwDialogRun and SlHwDialogOpenPage both hand over the SlHwDialog as the
// user pointer. New callers that use these procedures must do the same.
SlHwDialog* Object(UiDialog* d)
{
    return (SlHwDialog*)UiDialogUser(d);
}

// N is deduced from the table, so adding a row needs no count to be changed.
template <int N> void ShowChecks(UiDialog* d, const SlHwConfig& c, const CheckField (&checks)[N])
{
    for (const CheckField& f : checks)
        UiCheck(d, f.id, c.*f.field);
}

// Stores the clicked check box's field; 1 when id is one of them.
template <int N> int StoreCheck(UiDialog* d, SlHwConfig* c, const CheckField (&checks)[N], int id)
{
    for (const CheckField& f : checks)
        if (f.id == id)
        {
            // Takes the state from the control and does not flip the field, so a repeated message
            // does no harm.
            c->*f.field = UiIsChecked(d, id);
            return 1;
        }
    return 0;
}

// The detail level is the index into kDetailIds, so the order of that array must follow
// SL_HW_DETAIL_LOW to SL_HW_DETAIL_HIGH. A stored level outside 0..2 leaves all three buttons
// unchecked.
intptr_t GeneralProc(UiDialog* d, UINT message, WPARAM wParam, LPARAM)
{
    SlHwDialog* hw = Object(d);
    static const int kDetailIds[] = {SL_HW_ID_DETAIL_LOW, SL_HW_ID_DETAIL_MEDIUM, SL_HW_ID_DETAIL_HIGH};
    if (message == WM_INITDIALOG)
    {
        for (int level = 0; level < 3; ++level)
            UiCheck(d, kDetailIds[level], hw->config.defaultDetail == level);
        ShowChecks(d, hw->config, kGeneralChecks);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    int id = LOWORD(wParam);
    for (int level = 0; level < 3; ++level)
        if (id == kDetailIds[level])
        {
            hw->config.defaultDetail = level;
            // Set by a click on any level, including the one already stored; merely opening the
            // page does not set it.
            hw->config.detailOverride = 1;
        }
    // For a detail button this finds no row and changes nothing.
    StoreCheck(d, &hw->config, kGeneralChecks, id);
    return 1;
}

// Row i of the list is mode i of the object. VideoCommand relies on this when it passes the list's
// selection on as a mode index, so rows must not be sorted or left out.
void FillModes(UiDialog* d, SlHwDialog* hw)
{
    char text[SL_HW_MODE_TEXT_SIZE];
    UiListReset(d, SL_HW_ID_MODES);
    for (int i = 0; i < hw->modeCount; ++i)
        UiListAdd(d, SL_HW_ID_MODES, SlHwDialogModeText(hw, i, text, sizeof text));
    UiListSetSelection(d, SL_HW_ID_MODES, hw->selectedMode);
}

// Both answers depend on the windowed field, so this has to run after that field or the adapter's
// flags have changed.
void ShowEnabling(UiDialog* d, SlHwDialog* hw)
{
    UiEnable(d, SL_HW_ID_MODES, SlHwDialogModeListEnabled(hw));
    UiEnable(d, SL_HW_ID_VSYNC, SlHwDialogVsyncEnabled(hw));
}

void ShowInfo(UiDialog* d, SlHwDialog* hw)
{
    char info[SL_HW_INFO_SIZE];
    UiSetText(d, SL_HW_ID_INFO, SlHwDialogInfoText(hw, info, sizeof info));
}

// The object is updated first, since the list and the enabling are read back from it. Disabling a
// check box leaves its field alone: a windowed setting of 1 survives a visit to an adapter that
// cannot render in a window.
void ApplyAdapter(UiDialog* d, SlHwDialog* hw, int adapter)
{
    SlHwDialogApplyAdapter(hw, adapter);
    FillModes(d, hw);
    UiEnable(d, SL_HW_ID_WINDOWED, hw->canRenderWindowed);
    UiEnable(d, SL_HW_ID_SOFTWARE_TL, hw->hardwareTnL);
    ShowEnabling(d, hw);
}

void FillAdapters(UiDialog* d, SlHwDialog* hw)
{
    UiListReset(d, SL_HW_ID_ADAPTERS);
    int count = hw->d3d ? (int)hw->d3d->GetAdapterCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        D3DADAPTER_IDENTIFIER8 id = {};
        // The result is not needed: with id zeroed, a failed call still adds a row with empty
        // names, which keeps row i equal to adapter i.
        hw->d3d->GetAdapterIdentifier((UINT)i, 0, &id);
        char text[kUiTextSize];
        // Each name is held to 250 characters, so the text needs at most 503 plus the terminator;
        // snprintf cuts it if kUiTextSize is smaller.
        snprintf(text, sizeof text, "%.250s (%.250s)", id.Description, id.Driver);
        UiListAdd(d, SL_HW_ID_ADAPTERS, text);
    }
    UiListSetSelection(d, SL_HW_ID_ADAPTERS, hw->config.deviceId);
}

// A new mode only changes the info text, through its format, while a new adapter rebuilds the mode
// list and the enabling as well. Other ids reach StoreCheck inside the last condition, which does
// the storing; it must stay the left operand so that ShowEnabling sees the new windowed value.
void VideoCommand(UiDialog* d, SlHwDialog* hw, int id, int code)
{
    if (id == SL_HW_ID_MODES && code == UI_SELCHANGE)
    {
        SlHwDialogSelectMode(hw, UiListSelection(d, SL_HW_ID_MODES));
        ShowInfo(d, hw);
    }
    else if (id == SL_HW_ID_ADAPTERS && code == UI_SELCHANGE)
    {
        ApplyAdapter(d, hw, UiListSelection(d, SL_HW_ID_ADAPTERS));
        ShowInfo(d, hw);
    }
    else if (StoreCheck(d, &hw->config, kVideoChecks, id) && id == SL_HW_ID_WINDOWED)
        ShowEnabling(d, hw);
}

intptr_t VideoProc(UiDialog* d, UINT message, WPARAM wParam, LPARAM)
{
    SlHwDialog* hw = Object(d);
    switch (message)
    {
    case WM_INITDIALOG:
        ShowChecks(d, hw->config, kVideoChecks);
        FillAdapters(d, hw);
        // Comes before ShowInfo, which prints the capabilities read here. It also replaces the
        // starting values of the two flags with measured ones.
        ApplyAdapter(d, hw, hw->config.deviceId);
        ShowInfo(d, hw);
        return 1;
    case WM_COMMAND:
        VideoCommand(d, hw, LOWORD(wParam), HIWORD(wParam));
        return 1;
    // Switching tabs destroys the page, so the chosen size must reach the record here; when the
    // page is opened again, SlHwDialogApplyAdapter finds the mode by those values. Opening the
    // page is enough to change the record: if it holds a mode the adapter does not list, the first
    // listed mode replaces it.
    case WM_DESTROY:
        SlHwDialogTakeMode(hw);
        return 1;
    }
    return 0;
}

intptr_t DebugProc(UiDialog* d, UINT message, WPARAM wParam, LPARAM)
{
    SlHwDialog* hw = Object(d);
    if (message == WM_INITDIALOG)
    {
        ShowChecks(d, hw->config, kDebugChecks);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    int id = LOWORD(wParam);
    // Picking one radio button also changes the state of its neighbours. Storing just the clicked
    // one when moving from None to Simple would leave displayNone and displaySimple both 1.
    if (id == SL_HW_ID_STATUS_NONE || id == SL_HW_ID_STATUS_SIMPLE || id == SL_HW_ID_STATUS_VERBOSE)
    {
        // Any of the three stores all of them.
        StoreCheck(d, &hw->config, kDebugChecks, SL_HW_ID_STATUS_NONE);
        StoreCheck(d, &hw->config, kDebugChecks, SL_HW_ID_STATUS_SIMPLE);
        StoreCheck(d, &hw->config, kDebugChecks, SL_HW_ID_STATUS_VERBOSE);
    }
    else
        StoreCheck(d, &hw->config, kDebugChecks, id);
    return 1;
}

// Only the controls are disabled. The 3D and MP3 fields keep their values, so they are back as
// they were when sound is turned on again.
void ShowSoundEnabling(UiDialog* d, const SlHwConfig& c)
{
    UiEnable(d, SL_HW_ID_SOUND_3D, c.digDriverEnabled);
    UiEnable(d, SL_HW_ID_MP3, c.digDriverEnabled);
}

intptr_t SoundProc(UiDialog* d, UINT message, WPARAM wParam, LPARAM)
{
    SlHwDialog* hw = Object(d);
    if (message == WM_INITDIALOG)
    {
        ShowChecks(d, hw->config, kSoundChecks);
        ShowSoundEnabling(d, hw->config);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    // The field is stored first, because ShowSoundEnabling reads it from the record and not from
    // the control.
    if (StoreCheck(d, &hw->config, kSoundChecks, LOWORD(wParam)) && LOWORD(wParam) == SL_HW_ID_SOUND)
        ShowSoundEnabling(d, hw->config);
    return 1;
}

// The two path calls report success differently: SlExePath by a nonzero result, SlPathToHost by 0.
void ShowBanner(UiDialog* d, const SlHwConfig& c)
{
    char file[SL_PATH_SIZE], host[SL_HOST_PATH_SIZE];
    // A missing banner leaves the picture empty.
    if (SlExePath(file, c.bannerImage) && SlPathToHost(file, host, sizeof host) == 0)
        UiSetBitmapFile(d, SL_HW_ID_BANNER, host);
}

void MainInit(UiDialog* d, SlHwDialog* hw)
{
    int width = 0, height = 0, desktopWidth = 0, desktopHeight = 0;
    UiDialogGetSize(d, &width, &height);
    SlGetDesktopSize(&desktopWidth, &desktopHeight);
    // Centres the window: 460 x 520 on a 1920 x 1080 desktop goes to 730, 280.
    UiDialogMove(d, (desktopWidth - width) / 2, (desktopHeight - height) / 2);
    UiListAdd(d, SL_HW_ID_TABS, "General");
    UiListAdd(d, SL_HW_ID_TABS, "Video");
    // The developer tab comes last, so leaving it out does not shift the other tabs against
    // kTabPages.
    if (hw->config.developer)
        UiListAdd(d, SL_HW_ID_TABS, "Debug / Developer");
    UiListSetSelection(d, SL_HW_ID_TABS, 0);
    // Must be the page of the tab selected just above, which is entry 0 of kTabPages.
    hw->page = SlHwDialogOpenPage(hw, d, SL_HW_PAGE_GENERAL);
    ShowBanner(d, hw->config);
    UiDialogSetTitle(d, hw->config.appName);
    UiDialogToForeground(d);
}

// The object's result is what SlHwDialogRun returns; the value given to UiDialogEnd only has to be
// non-negative there.
void Close(UiDialog* d, SlHwDialog* hw, int result)
{
    hw->result = result;
    UiDialogEnd(d, result);
}

void MainCommand(UiDialog* d, SlHwDialog* hw, int id, int code)
{
    if (id == SL_HW_ID_PLAY)
        Close(d, hw, 1);
    else if (id == SL_HW_ID_EXIT)
        Close(d, hw, 0);
    else if (id == SL_HW_ID_TABS && code == UI_SELCHANGE)
    {
        int tab = UiListSelection(d, SL_HW_ID_TABS);
        // The old page goes first: the video page writes its mode to the record while being
        // destroyed, and the new page reads the record when it opens.
        UiDialogDestroy(hw->page);
        hw->page = tab >= 0 && tab < 3 ? SlHwDialogOpenPage(hw, d, kTabPages[tab]) : nullptr;
    }
}

intptr_t MainProc(UiDialog* d, UINT message, WPARAM wParam, LPARAM)
{
    SlHwDialog* hw = Object(d);
    switch (message)
    {
    case WM_INITDIALOG:
        MainInit(d, hw);
        return 1;
    case WM_COMMAND:
        MainCommand(d, hw, LOWORD(wParam), HIWORD(wParam));
        return 1;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE)
            Close(d, hw, 0);
        return 1;
    case WM_DESTROY:
        // The page is a child of this window and does not outlive it, so the pointer is dropped.
        hw->page = nullptr;
        return 1;
    }
    return 0;
}

// The main dialog's id gives null too, so SlHwDialogOpenPage cannot open dialog 2101 as a page
// inside itself.
UiDialogProc PageProc(int id)
{
    switch (id)
    {
    case SL_HW_PAGE_GENERAL:
        return GeneralProc;
    case SL_HW_PAGE_VIDEO:
        return VideoProc;
    case SL_HW_PAGE_DEBUG:
        return DebugProc;
    case SL_HW_PAGE_SOUND:
        return SoundProc;
    }
    return nullptr;
}
} // namespace

// The result points into the static table and stays valid for the whole run; callers do not free
// it.
const UiDialogTemplate* SlHwDialogTemplate(int id)
{
    for (const UiDialogTemplate& t : kTemplates)
        if (t.id == id)
            return &t;
    return nullptr;
}

int SlHwDialogRun(SlHwDialog* dialog)
{
    // Starts at 0 so that a dialog ended without passing through Close counts as Exit.
    dialog->result = 0;
    intptr_t result = UiDialogRun(SlHwDialogTemplate(SL_HW_DIALOG_MAIN), MainProc, dialog);
    return result < 0 ? -1 : dialog->result;
}

// The page keeps the dialog pointer as its user data, so the object must outlive the page.
UiDialog* SlHwDialogOpenPage(SlHwDialog* dialog, UiDialog* parent, int id)
{
    UiDialogProc proc = PageProc(id);
    if (!proc)
        return nullptr;
    return UiDialogCreatePage(SlHwDialogTemplate(id), parent, SL_HW_PAGE_X, SL_HW_PAGE_Y, proc, dialog);
}
