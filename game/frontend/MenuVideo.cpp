/*
 * Edits the display options directly in the profile and undoes them on back. The kControls table
 * drives the page: rows, shown values, reset and the lookup from control id to option all run on
 * it, while Get and Set carry each option as a float. OnCreate takes a snapshot before the player
 * can change anything. HandleEvent then writes each change into the profile, and sends brightness
 * and contrast to the display at once.
 */
#include "MenuVideo.h"

#include "D3dGamma.h"
#include "MenuFocus.h"
#include "MenuOptions.h"
#include "MenuPage.h"
#include "MultiState.h"
#include "OptionParts.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "Slider.h"
#include "UiText.h"

namespace
{
constexpr int kTitleText = 241;
constexpr int kBackText = 3;
constexpr int kResetText = 240;
constexpr int kAcceptText = 1;
constexpr float kSliderCentre = 0.5f;
constexpr float kBrightnessScale = 0.5f;
constexpr float kContrastBase = 1.0f;

// Decides which class a row is built as, and so which cast ShowValues and HandleEvent may use on
// it.
enum ControlKind
{
    KIND_SLIDER,
    KIND_SWITCH,
};

// One control of the page; gamma has none (no id 3).
struct VideoControl
{
    int id;
    int option;
    int kind;
    int label;
    // Texts for the two positions of a switch; sliders leave them at 0.
    int off, on;
    float defaultValue;
};

// Also sizes the column array in OnCreate, which is filled and linked in table order.
constexpr int kControlCount = 8;
const VideoControl kControls[kControlCount] = {
    {1, VIDEO_BRIGHTNESS, KIND_SLIDER, 242, 0, 0, 0.5f},
    {2, VIDEO_CONTRAST, KIND_SLIDER, 243, 0, 0, 0.5f},
    {4, VIDEO_OBJECT_DISTANCE, KIND_SLIDER, 244, 0, 0, 0.5f},
    {5, VIDEO_TERRAIN_QUALITY, KIND_SLIDER, 245, 0, 0, 0.5f},
    {6, VIDEO_DRAW_DUST, KIND_SWITCH, 246, 23, 24, 1.0f},
    {7, VIDEO_DRAW_CLOUDS, KIND_SWITCH, 247, 23, 24, 1.0f},
    {8, VIDEO_SPEEDOMETER, KIND_SWITCH, 248, 249, 250, 0.0f},
    {9, VIDEO_UNITS, KIND_SWITCH, 251, 252, 253, 0.0f},
};
// Kept apart from the table because gamma has no row but is still reset and restored.
constexpr float kGammaDefault = 0.5f;

// Null for an id without a row, such as 3, which HandleEvent uses to ignore other controls.
const VideoControl* ControlOf(int id)
{
    for (const VideoControl& c : kControls)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Switches come back as floats too, so one snapshot array can hold all options. An unknown option
// reads 0.
float Get(const Profile* p, int option)
{
    switch (option)
    {
    case VIDEO_BRIGHTNESS:
        return p->mBrightness;
    case VIDEO_CONTRAST:
        return p->mContrast;
    case VIDEO_GAMMA:
        return p->mGamma;
    case VIDEO_OBJECT_DISTANCE:
        return p->mObjectDetail;
    case VIDEO_TERRAIN_QUALITY:
        return p->mTerrainDetail;
    case VIDEO_DRAW_DUST:
        return p->mDrawDust;
    case VIDEO_DRAW_CLOUDS:
        return p->mDrawClouds;
    case VIDEO_SPEEDOMETER:
        return p->mDigitalSpeedometer;
    case VIDEO_UNITS:
        return p->mMetricUnits;
    }
    return 0.0f;
}

void Set(Profile* p, int option, float v)
{
    // Any value but zero turns a switch on.
    uint8_t on = v != 0.0f;
    switch (option)
    {
    case VIDEO_BRIGHTNESS:
        p->mBrightness = v;
        break;
    case VIDEO_CONTRAST:
        p->mContrast = v;
        break;
    case VIDEO_GAMMA:
        p->mGamma = v;
        break;
    case VIDEO_OBJECT_DISTANCE:
        p->mObjectDetail = v;
        break;
    case VIDEO_TERRAIN_QUALITY:
        p->mTerrainDetail = v;
        break;
    case VIDEO_DRAW_DUST:
        p->mDrawDust = on;
        break;
    case VIDEO_DRAW_CLOUDS:
        p->mDrawClouds = on;
        break;
    case VIDEO_SPEEDOMETER:
        p->mDigitalSpeedometer = on;
        break;
    case VIDEO_UNITS:
        p->mMetricUnits = on;
        break;
    }
}

// The controls show the profile's values.
void ShowValues(Menu3Base* screen, const Profile* p)
{
    for (const VideoControl& c : kControls)
    {
        // A row that could not be made is skipped. The casts below hold because MakeRow picks the
        // class by the same kind.
        Ctl3Base* control = screen->FindControl(c.id);
        if (!control)
            continue;
        float v = Get(p, c.option);
        if (c.kind == KIND_SLIDER)
            static_cast<Slider*>(control)->SetValue(v);
        else
            static_cast<MultiState*>(control)->SetCurrent(v != 0.0f);
    }
}

float DisplayBrightness(const Profile* p)
{
    // The middle of the slider is neutral: 0.5 gives 0, 1.0 gives 0.25 and 0.0 gives -0.25.
    return (p->mBrightness - kSliderCentre) * kBrightnessScale;
}

float DisplayContrast(const Profile* p)
{
    // Here neutral is 1: 0.5 gives 1.0, 1.0 gives 1.5 and 0.0 gives 0.5.
    return p->mContrast - kSliderCentre + kContrastBase;
}

Ctl3Base* MakeRow(Ent* node, const VideoControl& c, float y, TextFont* font, float gap, float value)
{
    if (c.kind == KIND_SLIDER)
        return MakeOptionSlider(node, c.id, UiText[c.label], MenuArcX(y) + kOptionSliderIndent, y, font, gap,
                                value);
    return MakeOptionSwitch(node, c.id, UiText[c.label], UiText[c.off], UiText[c.on],
                            MenuArcX(y) + kOptionSwitchIndent, y, font, value != 0.0f);
}
} // namespace

// Without a profile the display keeps its current settings. Gamma is passed as its distance from
// the centre, so 0.5 gives 0.
void MenuVideoApplyDisplay(const Profile* p)
{
    if (!p)
        return;
    D3dSetBrightness(DisplayBrightness(p));
    D3dSetContrast(DisplayContrast(p));
    D3dSetGamma(p->mGamma - kSliderCentre);
}

int MenuVideo::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, MenuOptionsRightImage(), kMenuOverlayImage,
                  UiText[kBackText], UiText[kResetText], UiText[kAcceptText], node);
    mProfile = OptionProfile();
    // Runs over the options, not the rows, so gamma is saved as well.
    for (int option = 0; option < VIDEO_OPTIONS; ++option)
        mSnapshot[option] = mProfile ? Get(mProfile, option) : 0.0f;
    TextFont* font = MenuFont14();
    float gap = OptionLabelGap(font);
    float y = kOptionFirstY;
    Ctl3Base* column[kControlCount] = {};
    for (int i = 0; i < kControlCount; ++i, y += MenuLineAdvance(font) + kOptionRowGap)
    {
        const VideoControl& c = kControls[i];
        // With no profile the rows show the table's defaults, though HandleEvent then ignores
        // changes to them.
        column[i] = MakeRow(node, c, y, font, gap, mProfile ? Get(mProfile, c.option) : c.defaultValue);
    }
    LinkColumn(column, kControlCount);
    SetFocusedControl(column[0]);
    SetName("VIDEO");
    return 0;
}

int MenuVideo::Update(float dt, int timeMs)
{
    // While updates are blocked for this screen, the base update is skipped as well.
    if (MenuUpdateBlocked(kClassName))
        return 1;
    return Menu3Base::Update(dt, timeMs);
}

int MenuVideo::HandleEvent(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        if (mProfile)
        {
            for (int option = 0; option < VIDEO_OPTIONS; ++option)
                Set(mProfile, option, mSnapshot[option]);
            // Restoring the profile is not enough, since brightness and contrast have already
            // reached the display.
            MenuVideoApplyDisplay(mProfile);
        }
        GoToMenu("MenuOptions");
        return 0;
    }
    // Accepting has nothing to copy: the profile already holds each change.
    if (e->type == SL_MENUSELECT)
    {
        GoToMenu("MenuOptions");
        return 0;
    }
    if (e->type != SL_MENUCONTROL || e->b != CTL_ACTIVATED || !mProfile)
        return 1;
    // The reset stays on the page and leaves the snapshot alone, so back still returns to the
    // values from before the visit. The controls do not follow the profile by themselves, hence
    // ShowValues.
    if (e->a == MBTN_CENTER)
    {
        for (const VideoControl& c : kControls)
            Set(mProfile, c.option, c.defaultValue);
        Set(mProfile, VIDEO_GAMMA, kGammaDefault);
        MenuVideoApplyDisplay(mProfile);
        ShowValues(this, mProfile);
        mProfile->MarkDirty();
        return 1;
    }
    const VideoControl* c = ControlOf((int)e->a);
    Ctl3Base* control = c ? FindControl(c->id) : nullptr;
    if (!control)
        return 1;
    if (c->kind == KIND_SLIDER)
        Set(mProfile, c->option, static_cast<Slider*>(control)->mValue);
    else
        Set(mProfile, c->option, (float)(static_cast<MultiState*>(control)->Current() != 0));
    // Only these two rows act on the display directly; for the others the stored value is all that
    // changes here.
    if (c->option == VIDEO_BRIGHTNESS)
        D3dSetBrightness(DisplayBrightness(mProfile));
    else if (c->option == VIDEO_CONTRAST)
        D3dSetContrast(DisplayContrast(mProfile));
    mProfile->MarkDirty();
    return 1;
}
