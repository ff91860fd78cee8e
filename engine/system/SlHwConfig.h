// The start-up hardware dialog: adapter, screen mode, windowed running, detail level, sound and debug
// options, kept in section "Kx Config" of the configuration file. The application fills the record, runs
// the dialog and then reads its own keys from the same file.
#pragma once

#include "D3d8.h"
#include "SlSystem.h"

#include <cstdint>

constexpr int SL_HW_APP_NAME_SIZE = 255;
// The dialog's table declares this many entries.
constexpr int SL_HW_CONFIG_ENTRIES = 29;
// Detail levels for new profiles.
constexpr int SL_HW_DETAIL_LOW = 0;
constexpr int SL_HW_DETAIL_MEDIUM = 1;
constexpr int SL_HW_DETAIL_HIGH = 2;

// The depth formats in order of preference, shared by the dialog and the device kernel.
inline constexpr D3DFORMAT SL_DEPTH_FORMATS[] = {D3DFMT_D32,   D3DFMT_D24S8, D3DFMT_D24X4S4,
                                                 D3DFMT_D24X8, D3DFMT_D15S1, D3DFMT_D16};

struct SlHwConfig
{
    char appName[SL_HW_APP_NAME_SIZE];
    char bannerImage[SL_PATH_SIZE];
    int32_t deviceId;
    int32_t hRes;
    int32_t vRes;
    int32_t d3dFormat;
    int32_t windowed;
    int32_t lockVsync;
    int32_t tripleBuffer;
    int32_t debug;
    int32_t skipIntro;
    int32_t runHwConfig;
    int32_t digDriverEnabled;
    int32_t dig3dEnabled;
    int32_t enableMP3Music;
    int32_t forceSoftwareVP;
    int32_t enableStencil;
    int32_t drawTer;
    int32_t drawWater;
    int32_t drawGrass;
    int32_t displayNone;
    int32_t displaySimple;
    int32_t displayVerbose;
    int32_t quickStart;
    int32_t developer;
    int32_t defaultDetail;
    // 1 when the player picked a detail level in this run.
    int32_t detailOverride;
    int32_t runWhileInactive;
    int32_t lockableBackbuffer;
    // The file relative to the program folder ("Saves\Config.ini").
    const char* iniName;
    HINSTANCE instance;
    // NULL: the desktop.
    HWND parent;
    intptr_t reserved;
};

struct VarDb;

// 1 to play, 0 to exit: with "runHwConfig" 0 in the file at once (nothing else is touched); otherwise the
// dialog runs on a copy of the record, every key is saved whichever button closed it, and the copy comes
// back. 0 also without Direct3D 8 (after a message box) or when the dialog's window cannot open.
int SlHwConfigRun(SlHwConfig* record);
const char* SlHwConfigSection();

// The 29 entries of the record, in the order they are saved. NULL without memory.
VarDb* SlHwConfigDeclare();

// The first depth format of D32, D24S8, D24X4S4, D24X8, D15S1 and D16 that the adapter's HAL device takes
// as a depth-stencil surface with the back-buffer format; 0 for none.
int SlBestDepthFormat(IDirect3D8* d3d, UINT adapter, int backBufferFormat);
// "32bit", "16bit", "D24S8" ... or "UNKNOWN".
const char* SlHwFormatName(int format);

// The tester's hardware report of an adapter: computer, user, adapter and the depth formats of each
// back-buffer format, into out (always terminated) and the log at level 4. It is not sent anywhere.
char* SlHwReport(IDirect3D8* d3d, UINT adapter, char* out, int size);

// For tests: the function that opens Direct3D 8 (NULL: Direct3DCreate8).
typedef IDirect3D8* (*SlDirect3DCreateFn)(UINT sdkVersion);
void SlHwConfigSetDirect3DCreate(SlDirect3DCreateFn create);
