// The start-up dialog's object: the record being edited, the adapter's distinct screen modes and
// capabilities, and what the pages show of them. The pages (SlHwDialogPages) only move values between this
// object and their controls.
#pragma once

#include "SlHwConfig.h"

struct UiDialog;

constexpr int SL_HW_MAX_MODES = 256;
constexpr int SL_HW_INFO_SIZE = 512;
constexpr int SL_HW_MODE_TEXT_SIZE = 64;

struct SlHwMode
{
    int width;
    int height;
    int format;
};

struct SlHwDialog
{
    SlHwConfig config;
    VarDb* db;
    char path[SL_PATH_SIZE];
    int result;
    IDirect3D8* d3d;
    UiDialog* page;
    // Both 1 until an adapter was measured.
    int canRenderWindowed;
    int hardwareTnL;
    int capsRead;
    D3DCAPS8 caps;
    SlHwMode modes[SL_HW_MAX_MODES];
    int modeCount;
    int selectedMode;
};

// A fresh object over d3d holding a copy of record.
void SlHwDialogInit(SlHwDialog* dialog, const SlHwConfig* record, IDirect3D8* d3d);
// A deviceId outside the adapter list becomes adapter 0.
void SlHwDialogCheckAdapter(SlHwDialog* dialog);
// 1 when the HAL device of the record's adapter has hardware transform and lighting.
int SlHwDialogHasTnL(SlHwDialog* dialog);

// Makes adapter the record's, lists its modes (each width, height and format once) and selects the first
// equal to hRes, vRes and d3dFormat, else the first; reads its capabilities (both flags 0 when they cannot
// be read).
void SlHwDialogApplyAdapter(SlHwDialog* dialog, int adapter);
// The mode's format becomes d3dFormat. An index outside the list is ignored.
void SlHwDialogSelectMode(SlHwDialog* dialog, int index);
// hRes, vRes and d3dFormat from the selected mode, as the video page does when it closes.
void SlHwDialogTakeMode(SlHwDialog* dialog);
// "%i x %i  %s" of mode index.
char* SlHwDialogModeText(const SlHwDialog* dialog, int index, char* out, int size);
// The "Video Card Info:" text of the selected adapter and d3dFormat.
char* SlHwDialogInfoText(const SlHwDialog* dialog, char* out, int size);
// The mode list is usable unless the adapter renders in a window and windowed is set; vertical sync only
// in full screen.
int SlHwDialogModeListEnabled(const SlHwDialog* dialog);
int SlHwDialogVsyncEnabled(const SlHwDialog* dialog);

// The templates and procedures of the dialog and its pages.
enum
{
    SL_HW_DIALOG_MAIN = 2101,
    SL_HW_PAGE_SOUND = 2107,
    SL_HW_PAGE_GENERAL = 2111,
    SL_HW_PAGE_DEBUG = 2113,
    SL_HW_PAGE_VIDEO = 2114,
};

// Control ids.
enum
{
    SL_HW_ID_PLAY = 1,
    SL_HW_ID_EXIT = 2,
    SL_HW_ID_TABS = 21003,
    SL_HW_ID_DEBUG = 21006,
    SL_HW_ID_ALWAYS_SHOW = 21007,
    SL_HW_ID_SOFTWARE_TL = 21008,
    SL_HW_ID_SKIP_INTRO = 21009,
    SL_HW_ID_MODES = 21010,
    SL_HW_ID_SOUND = 21011,
    SL_HW_ID_MP3 = 21012,
    SL_HW_ID_WINDOWED = 21013,
    SL_HW_ID_ADAPTERS = 21014,
    SL_HW_ID_INFO = 21015,
    SL_HW_ID_VSYNC = 21016,
    SL_HW_ID_TRIPLE = 21017,
    SL_HW_ID_SOUND_3D = 21018,
    SL_HW_ID_STENCIL = 21019,
    SL_HW_ID_DRAW_TER = 21020,
    SL_HW_ID_DRAW_WATER = 21021,
    SL_HW_ID_DRAW_GRASS = 21022,
    SL_HW_ID_STATUS_NONE = 21023,
    SL_HW_ID_STATUS_SIMPLE = 21024,
    SL_HW_ID_STATUS_VERBOSE = 21025,
    SL_HW_ID_BANNER = 21027,
    SL_HW_ID_QUICK_START = 21028,
    SL_HW_ID_DETAIL_LOW = 21029,
    SL_HW_ID_DETAIL_MEDIUM = 21030,
    SL_HW_ID_DETAIL_HIGH = 21031,
    SL_HW_ID_RUN_INACTIVE = 21034,
    SL_HW_ID_LOCKABLE = 21035,
};

// Where the pages sit in the dialog's window: inside the tab control, below its tabs.
constexpr int SL_HW_PAGE_X = 16;
constexpr int SL_HW_PAGE_Y = 106;

struct UiDialogTemplate;
const UiDialogTemplate* SlHwDialogTemplate(int id);
// Runs dialog 2101 modally: 1 "Play Game", 0 "Exit" or closed, -1 when its window cannot open.
int SlHwDialogRun(SlHwDialog* dialog);
// Opens a page (2111, 2114, 2113 or 2107) inside parent, at the place of the tab control's pages.
UiDialog* SlHwDialogOpenPage(SlHwDialog* dialog, UiDialog* parent, int id);
