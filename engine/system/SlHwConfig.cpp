/*
 * Runs the hardware setup dialog at start-up and keeps its settings in one section of an ini file;
 * it also picks depth formats and writes a text report on the display adapter. SlHwConfigRun finds
 * the file, stops early if the dialog is switched off, creates Direct3D and hands a dialog object
 * to RunOn. RunOn declares the settings, loads them, shows the dialog and saves them again, after
 * which the record is copied back to the caller. The settings table ties key names to byte offsets
 * in SlHwConfig, so loading and saving both work on that struct.
 */
#include "SlHwConfig.h"

#include "SlHwDialog.h"
#include "SlIni.h"
#include "SlLog.h"
#include "SlPath.h"
#include "SlStr.h"
#include "VarDb.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr const char* kSection = "Kx Config";
// Every entry carries these flags; the integer entries the range 0..20, which nothing enforces.
constexpr int kEntryFlags = 3;
// Clamping to this would break the defaults declared below, such as 640 for hRes and 480 for vRes.
constexpr int kIntMax = 20;

constexpr const char* kNoDirect3D = "This game requires DirectX 8.  Please install DirectX 8 and try again.";
constexpr const char* kNoDirect3DCaption = "DirectX 8 Required";
constexpr const char* kNoTnL =
    "This game requires a 3D graphics accelerator with hardware transform and lighting (T&L).\nA quick test "
    "of your video card shows this feature may not be available.  The game may run very slowly or not at "
    "all.";
constexpr const char* kNoTnLCaption = "Hardware T&L Required";

const int kReportFormats[] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8};

// Null means that Direct3DCreate8 is used; SlHwConfigSetDirect3DCreate changes it for later runs.
SlDirect3DCreateFn gCreate;

struct FormatName
{
    int format;
    const char* name;
};

const FormatName kFormatNames[] = {
    {20, "RGB 888"},   {21, "ARGB 8888"}, {22, "32bit"},   {23, "16bit"}, {24, "XRGB 1555"},
    {25, "ARGB 1555"}, {26, "ARGB 4444"}, {27, "RGB 332"}, {71, "D32"},   {73, "D15D1"},
    {75, "D24S8"},     {77, "D24X8"},     {79, "S24X4S4"}, {80, "D16"},
};

// The byte offset of a field in SlHwConfig. VarDbLoad and VarDbSave get the struct's address
// separately, so one table serves any record.
#define FIELD(name) (intptr_t) offsetof(SlHwConfig, name)

int AddInt(VarDb* db, const char* name, intptr_t offset, int def)
{
    return VarDbAddInt(db, name, offset, def, 0, kIntMax, kEntryFlags);
}

int AddBool(VarDb* db, const char* name, intptr_t offset, int def)
{
    return VarDbAddBool(db, name, offset, def, kEntryFlags);
}

// Both checks are needed: the first asks whether the adapter offers the depth format at all, the
// second whether it works with this render target. The back buffer format also stands for the
// display format, so the answer holds when the two are equal.
int DepthFormatOk(IDirect3D8* d3d, UINT adapter, int backBuffer, int depth)
{
    return SUCCEEDED(d3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, (D3DFORMAT)backBuffer,
                                            D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, (D3DFORMAT)depth)) &&
           SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, (D3DFORMAT)backBuffer,
                                                 (D3DFORMAT)backBuffer, (D3DFORMAT)depth));
}

// Adds to the text already in out, which must be terminated beforehand. The attribute lets the
// compiler check the arguments against the format.
__attribute__((format(printf, 3, 4))) void Append(char* out, int size, const char* format, ...)
{
    size_t used = strlen(out);
    // No room is left beyond the terminator: with size 10 and 9 characters used, nothing more is
    // added. Otherwise vsnprintf cuts the text to fit and terminates it.
    if ((int)used >= size - 1)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(out + used, (size_t)size - used, format, args);
    va_end(args);
}

void OpenConfigFile(SlHwDialog* dialog)
{
    VarDbLoad(dialog->db, dialog->path, kSection, &dialog->config);
    // Cleared after the load, so a value stored in the file does not carry over into this run.
    dialog->config.detailOverride = 0;
}

// Step 7: whichever button closed the dialog, every key goes back into the file.
void SaveConfigFile(SlHwDialog* dialog)
{
    if (SlPathCreateDirs(dialog->path) != 0)
        SlLog(SL_LOG_GENERAL, "SlHwConfigRun: cannot create the folder of %s\n", dialog->path);
    if (VarDbSave(dialog->db, dialog->path, kSection, &dialog->config) != 0)
        SlLog(SL_LOG_GENERAL, "SlHwConfigRun: cannot save %s\n", dialog->path);
}

// Only warns; the dialog opens afterwards either way.
void WarnWithoutTnL(SlHwDialog* dialog)
{
    if (!SlHwDialogHasTnL(dialog))
        MessageBox(dialog->config.parent, kNoTnL, kNoTnLCaption, MB_OK | MB_SETFOREGROUND);
}

// The table exists only during this call: it is created first, used for both load and save, and
// freed at the end. Without it the result is 0 and neither the dialog nor the file is touched.
int RunOn(SlHwDialog* dialog)
{
    dialog->db = SlHwConfigDeclare();
    if (!dialog->db)
        return 0;
    OpenConfigFile(dialog);
    SlHwDialogCheckAdapter(dialog);
    WarnWithoutTnL(dialog);
    int result = SlHwDialogRun(dialog);
    // A window that cannot open is reported to the caller as 0, and the settings are still saved
    // below.
    if (result < 0)
    {
        SlLog(SL_LOG_GENERAL, "SlHwConfigRun: the dialog's window cannot open\n");
        result = 0;
    }
    SaveConfigFile(dialog);
    VarDbFree(dialog->db);
    dialog->db = nullptr;
    return result;
}
} // namespace

const char* SlHwConfigSection()
{
    return kSection;
}

// The caller owns the table and frees it with VarDbFree; null means that it could not be created.
// The names are the keys in the file, so renaming one loses the value stored under the old name.
VarDb* SlHwConfigDeclare()
{
    VarDb* db = VarDbCreate(SL_HW_CONFIG_ENTRIES);
    if (!db)
        return nullptr;
    VarDbAddString(db, "appName", FIELD(appName), SL_HW_APP_NAME_SIZE, "Kx Game", kEntryFlags);
    VarDbAddString(db, "bannerImage", FIELD(bannerImage), SL_PATH_SIZE, "ConfigBanner.bmp", kEntryFlags);
    AddInt(db, "deviceId", FIELD(deviceId), 0);
    AddInt(db, "hRes", FIELD(hRes), 640);
    AddInt(db, "vRes", FIELD(vRes), 480);
    AddInt(db, "d3dFormat", FIELD(d3dFormat), D3DFMT_X8R8G8B8);
    AddBool(db, "lockVsync", FIELD(lockVsync), 0);
    AddBool(db, "tripleBuffer", FIELD(tripleBuffer), 0);
    AddBool(db, "debug", FIELD(debug), 0);
    AddBool(db, "digDriverEnabled", FIELD(digDriverEnabled), 1);
    AddBool(db, "dig3dEnabled", FIELD(dig3dEnabled), 1);
    AddBool(db, "enableMP3Music", FIELD(enableMP3Music), 1);
    AddBool(db, "forceSoftwareVP", FIELD(forceSoftwareVP), 0);
    AddBool(db, "enableStencil", FIELD(enableStencil), 1);
    AddBool(db, "runHwConfig", FIELD(runHwConfig), 1);
    AddBool(db, "windowed", FIELD(windowed), 0);
    AddBool(db, "skipIntro", FIELD(skipIntro), 0);
    AddBool(db, "drawTer", FIELD(drawTer), 1);
    AddBool(db, "drawWater", FIELD(drawWater), 1);
    AddBool(db, "drawGrass", FIELD(drawGrass), 1);
    AddBool(db, "displayNone", FIELD(displayNone), 0);
    AddBool(db, "displaySimple", FIELD(displaySimple), 1);
    AddBool(db, "displayVerbose", FIELD(displayVerbose), 0);
    AddBool(db, "quickStart", FIELD(quickStart), 0);
    AddBool(db, "developer", FIELD(developer), 0);
    AddInt(db, "defaultDetail", FIELD(defaultDetail), SL_HW_DETAIL_MEDIUM);
    AddBool(db, "detailOverride", FIELD(detailOverride), 0);
    AddBool(db, "runWhileInactive", FIELD(runWhileInactive), 0);
    AddBool(db, "lockableBackbuffer", FIELD(lockableBackbuffer), 0);
    return db;
}

// Returns 1 without a dialog when runHwConfig is 0, otherwise the dialog's result; 0 also covers a
// null record, an unusable path and missing Direct3D. The record is only written once a dialog
// object has been set up.
int SlHwConfigRun(SlHwConfig* record)
{
    char path[SL_PATH_SIZE];
    if (!record || !SlExePath(path, record->iniName) || SlIniSetFile(path) != 0)
        return 0;
    // Read straight from the file, before the table exists. The default of 1 matches the one in
    // SlHwConfigDeclare, so a missing key shows the dialog.
    if (SlIniReadInt(kSection, "runHwConfig", 1) == 0)
    {
        SlIniClearFile();
        return 1;
    }
    // SlHwConfigRun owns this object and releases it after RunOn, when the dialog no longer runs.
    IDirect3D8* d3d = (gCreate ? gCreate : Direct3DCreate8)(D3D_SDK_VERSION);
    if (!d3d)
    {
        MessageBox(record->parent, kNoDirect3D, kNoDirect3DCaption, MB_OK | MB_SETFOREGROUND);
        return 0;
    }
    SlHwDialog* dialog = new SlHwDialog{};
    SlHwDialogInit(dialog, record, d3d);
    SlStrCopy(dialog->path, path, sizeof dialog->path);
    int result = RunOn(dialog);
    d3d->Release();
    *record = dialog->config;
    delete dialog;
    return result;
}

// The order of SL_DEPTH_FORMATS is the order of preference, since the first format that passes
// wins. Without a device or a match the result is 0, which SlHwFormatName shows as UNKNOWN.
int SlBestDepthFormat(IDirect3D8* d3d, UINT adapter, int backBufferFormat)
{
    if (!d3d)
        return 0;
    for (int depth : SL_DEPTH_FORMATS)
        if (DepthFormatOk(d3d, adapter, backBufferFormat, depth))
            return depth;
    return 0;
}

const char* SlHwFormatName(int format)
{
    for (const FormatName& f : kFormatNames)
        if (f.format == format)
            return f.name;
    return "UNKNOWN";
}

// Builds the report piece by piece with Append, so a small buffer gets a shortened but terminated
// text. Without a device the depth formats are all listed as BAD and the best one as UNKNOWN.
char* SlHwReport(IDirect3D8* d3d, UINT adapter, char* out, int size)
{
    if (!out || size <= 0)
        return out;
    out[0] = 0;
    char computer[256] = "";
    // A name that is cut off may lack its terminator; the last byte, left out here, stays zero.
    gethostname(computer, sizeof computer - 1);
    const char* user = getenv("USER");
    // Zeroed so that the adapter line prints empty strings when there is no device.
    D3DADAPTER_IDENTIFIER8 id = {};
    if (d3d)
        d3d->GetAdapterIdentifier(adapter, 0, &id);
    Append(out, size, "Hardware report for the testers\n");
    Append(out, size, "Computer: %s\n", computer);
    Append(out, size, "User: %s\n", user ? user : "");
    Append(out, size, "Adapter: %s (%s)\n", id.Description, id.Driver);
    for (int format : kReportFormats)
    {
        Append(out, size, "  Format: %s\n", SlHwFormatName(format));
        for (int depth : SL_DEPTH_FORMATS)
            Append(out, size, "    DepthFormat: %s%s\n", SlHwFormatName(depth),
                   d3d && DepthFormatOk(d3d, adapter, format, depth) ? " OK." : " BAD");
        Append(out, size, "    *BestDepthFormat: %s\n",
               SlHwFormatName(SlBestDepthFormat(d3d, adapter, format)));
    }
    // Passed as an argument and not as the format, because computer, user or adapter names may
    // contain a percent sign.
    SlLog(SL_LOG_VERBOSE, "%s", out);
    return out;
}

void SlHwConfigSetDirect3DCreate(SlDirect3DCreateFn create)
{
    gCreate = create;
}
