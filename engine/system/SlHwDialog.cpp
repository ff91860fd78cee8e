/*
 * Keeps the start-up dialog's state in one object and holds the rules by which it changes, without
 * touching a control. Init copies the record in, ApplyAdapter fills the mode list, capabilities
 * and flags for one adapter, and the text and enabling functions then answer from that state. The
 * chosen mode lives as an index into the list until TakeMode writes it to the record, so those
 * calls must come in that order.
 */
#include "SlHwDialog.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kTnLYes = "Hardware T&L:Yes";
constexpr const char* kTnLNo = "*** WARNING *** No hardware T&L!";
constexpr const char* kNoHal = "*** WARNING ***\nNo HAL device found!\r\nDO NOT USE\nTHIS DEVICE\r\n";

int AdapterCount(const SlHwDialog* dialog)
{
    return dialog->d3d ? (int)dialog->d3d->GetAdapterCount() : 0;
}

// Zeroes caps first, so after a failure the info text prints zeros and no stale numbers of the
// previous adapter.
int ReadCaps(SlHwDialog* dialog, int adapter, D3DCAPS8* caps)
{
    memset(caps, 0, sizeof *caps);
    return dialog->d3d && SUCCEEDED(dialog->d3d->GetDeviceCaps((UINT)adapter, D3DDEVTYPE_HAL, caps));
}

// Direct3D 8 lists a size and format once per refresh rate. The rate is not kept in SlHwMode, so
// those entries would show up as identical rows.
int Listed(const SlHwDialog* dialog, const SlHwMode& mode)
{
    for (int i = 0; i < dialog->modeCount; ++i)
    {
        const SlHwMode& m = dialog->modes[i];
        if (m.width == mode.width && m.height == mode.height && m.format == mode.format)
            return 1;
    }
    return 0;
}

// Needs d3d set; the caller checks it. A mode that cannot be read is skipped, and listing stops at
// SL_HW_MAX_MODES distinct modes.
void ListModes(SlHwDialog* dialog, int adapter)
{
    dialog->modeCount = 0;
    UINT count = dialog->d3d->GetAdapterModeCount((UINT)adapter);
    for (UINT i = 0; i < count && dialog->modeCount < SL_HW_MAX_MODES; ++i)
    {
        D3DDISPLAYMODE m = {};
        if (FAILED(dialog->d3d->EnumAdapterModes((UINT)adapter, i, &m)))
            continue;
        SlHwMode mode = {(int)m.Width, (int)m.Height, (int)m.Format};
        if (!Listed(dialog, mode))
            dialog->modes[dialog->modeCount++] = mode;
    }
}

// Gives -1 only for an empty list. A record asking for 1024 x 768 in a format the adapter lacks
// gets index 0.
int MatchingMode(const SlHwDialog* dialog)
{
    const SlHwConfig& c = dialog->config;
    for (int i = 0; i < dialog->modeCount; ++i)
    {
        const SlHwMode& m = dialog->modes[i];
        if (m.width == c.hRes && m.height == c.vRes && m.format == c.d3dFormat)
            return i;
    }
    return dialog->modeCount > 0 ? 0 : -1;
}
} // namespace

void SlHwDialogInit(SlHwDialog* dialog, const SlHwConfig* record, IDirect3D8* d3d)
{
    memset(dialog, 0, sizeof *dialog);
    dialog->config = *record;
    dialog->d3d = d3d;
    dialog->canRenderWindowed = 1;
    dialog->hardwareTnL = 1;
    dialog->selectedMode = -1;
}

void SlHwDialogCheckAdapter(SlHwDialog* dialog)
{
    int id = dialog->config.deviceId;
    if (id < 0 || id >= AdapterCount(dialog))
        dialog->config.deviceId = 0;
}

// Reads into a local structure, so the caps and flags shown for the applied adapter stay as they
// are.
int SlHwDialogHasTnL(SlHwDialog* dialog)
{
    D3DCAPS8 caps;
    return ReadCaps(dialog, dialog->config.deviceId, &caps) &&
           (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
}

void SlHwDialogApplyAdapter(SlHwDialog* dialog, int adapter)
{
    if (adapter < 0 || adapter >= AdapterCount(dialog))
        adapter = 0;
    dialog->config.deviceId = adapter;
    // Without Direct3D the list stays empty and MatchingMode gives -1.
    dialog->modeCount = 0;
    if (dialog->d3d)
        ListModes(dialog, adapter);
    dialog->selectedMode = MatchingMode(dialog);
    dialog->capsRead = ReadCaps(dialog, adapter, &dialog->caps);
    dialog->canRenderWindowed = dialog->capsRead && (dialog->caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) != 0;
    dialog->hardwareTnL = dialog->capsRead && (dialog->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
}

// Only the format goes into the record at once, because the info text works out the best depth
// format from it. The size waits for SlHwDialogTakeMode.
void SlHwDialogSelectMode(SlHwDialog* dialog, int index)
{
    if (index < 0 || index >= dialog->modeCount)
        return;
    dialog->selectedMode = index;
    dialog->config.d3dFormat = dialog->modes[index].format;
}

void SlHwDialogTakeMode(SlHwDialog* dialog)
{
    int i = dialog->selectedMode;
    if (i < 0 || i >= dialog->modeCount)
        return;
    dialog->config.hRes = dialog->modes[i].width;
    dialog->config.vRes = dialog->modes[i].height;
    dialog->config.d3dFormat = dialog->modes[i].format;
}

char* SlHwDialogModeText(const SlHwDialog* dialog, int index, char* out, int size)
{
    if (index < 0 || index >= dialog->modeCount)
    {
        snprintf(out, (size_t)size, "%s", "");
        return out;
    }
    const SlHwMode& m = dialog->modes[index];
    snprintf(out, (size_t)size, "%i x %i  %s", m.width, m.height, SlHwFormatName(m.format));
    return out;
}

char* SlHwDialogInfoText(const SlHwDialog* dialog, char* out, int size)
{
    const D3DCAPS8& caps = dialog->caps;
    const char* tnl = !dialog->capsRead ? kNoHal : (dialog->hardwareTnL ? kTnLYes : kTnLNo);
    int depth = SlBestDepthFormat(dialog->d3d, (UINT)dialog->config.deviceId, dialog->config.d3dFormat);
    snprintf(out, (size_t)size,
             "- %s\n- Texture:%ix%i\n- Blending Stages:%i\n- Simul Textures:%i\n- Best Depth:%s", tnl,
             (int)caps.MaxTextureWidth, (int)caps.MaxTextureHeight, (int)caps.MaxTextureBlendStages,
             (int)caps.MaxSimultaneousTextures, SlHwFormatName(depth));
    return out;
}

// An adapter that cannot render in a window keeps its list usable even with windowed set: 0 and 1
// give 1, while 1 and 1 give 0.
int SlHwDialogModeListEnabled(const SlHwDialog* dialog)
{
    return !(dialog->canRenderWindowed && dialog->config.windowed);
}

int SlHwDialogVsyncEnabled(const SlHwDialog* dialog)
{
    return !dialog->config.windowed;
}
