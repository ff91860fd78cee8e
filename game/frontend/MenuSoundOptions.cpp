/*
 * Ties five sliders to five profile volumes and to the sound system. A control's id is also its
 * SoundVolume, its row in kRows and its place in the snapshot, so one number leads through all the
 * tables. OnCreate takes the snapshot while it builds the sliders; later a slider event changes
 * one volume, while back and the centre button set all five through SetAll.
 */
#include "MenuSoundOptions.h"

#include "MenuFocus.h"
#include "MenuOptions.h"
#include "MenuPage.h"
#include "OptionParts.h"
#include "Profile.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "Slider.h"
#include "UiText.h"

namespace
{
constexpr int kTitleText = 81;
constexpr int kBackText = 3;
constexpr int kResetText = 240;
constexpr int kAcceptText = 1;

enum SoundVolume
{
    VOLUME_MASTER = 0,
    VOLUME_ENGINE = 1,
    VOLUME_MUSIC = 2,
    VOLUME_EFFECTS = 3,
    VOLUME_MENU = 4,
};

struct VolumeRow
{
    int label;
    int help;
    float defaultValue;
};

// Indexed by SoundVolume, so the rows must stay in the order of that enum.
const VolumeRow kRows[kSoundOptionVolumes] = {
    {87, 82, 1.0f}, {88, 83, 0.7f}, {89, 84, 0.5f}, {90, 85, 0.8f}, {91, 86, 0.8f},
};

// Returns a pointer so that one lookup serves both reading and writing. Other ids give nullptr,
// and callers dereference the result unchecked, so they must keep the id within 0 to 4.
float* Field(Profile* p, int id)
{
    switch (id)
    {
    case VOLUME_MASTER:
        return &p->mMasterVolume;
    case VOLUME_ENGINE:
        return &p->mEngineVolume;
    case VOLUME_MUSIC:
        return &p->mMusicVolume;
    case VOLUME_EFFECTS:
        return &p->mEffectsVolume;
    case VOLUME_MENU:
        return &p->mMenuVolume;
    }
    return nullptr;
}

// Master and music have calls of their own; the other three are set as sound groups.
void Apply(int id, float v)
{
    const OptionSoundCalls& sound = OptionSound();
    switch (id)
    {
    case VOLUME_MASTER:
        sound.masterVolume(v);
        break;
    case VOLUME_ENGINE:
        sound.groupVolume(kOptionEngineGroup, v);
        break;
    case VOLUME_MUSIC:
        sound.musicVolume(v);
        break;
    case VOLUME_EFFECTS:
        sound.groupVolume(kOptionEffectsGroup, v);
        break;
    case VOLUME_MENU:
        sound.groupVolume(kOptionMenuGroup, v);
        break;
    }
}

// The volumes into the profile and the sound system; the sliders show them.
void SetAll(Menu3Base* screen, Profile* p, const float values[kSoundOptionVolumes])
{
    // Needs a profile, which both callers check. The cast relies on ids 0 to 4 belonging to
    // sliders on this screen; a slider that could not be made is passed over, but its volume is
    // still stored and applied.
    for (int id = 0; id < kSoundOptionVolumes; ++id)
    {
        *Field(p, id) = values[id];
        Apply(id, values[id]);
        if (Slider* slider = static_cast<Slider*>(screen->FindControl(id)))
            slider->SetValue(values[id]);
    }
}
} // namespace

int MenuSoundOptions::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPage(UiText[kTitleText], kMenuLeftImage, MenuOptionsRightImage(), kMenuOverlayImage,
                  UiText[kBackText], UiText[kResetText], UiText[kAcceptText], node);
    mProfile = OptionProfile();
    TextFont* font = MenuFont14();
    float gap = OptionLabelGap(font);
    float y = kOptionFirstY;
    Ctl3Base* column[kSoundOptionVolumes] = {};
    for (int id = 0; id < kSoundOptionVolumes; ++id, y += MenuLineAdvance(font) + kOptionRowGap)
    {
        // Without a profile the sliders show the defaults, and HandleEvent then changes nothing,
        // as each path that writes asks for mProfile.
        float value = mProfile ? *Field(mProfile, id) : kRows[id].defaultValue;
        mSnapshot[id] = value;
        Slider* slider = MakeOptionSlider(node, id, UiText[kRows[id].label],
                                          MenuArcX(y) + kOptionSliderIndent, y, font, gap, value);
        if (slider)
            slider->mHelpText = UiText[kRows[id].help];
        column[id] = slider;
    }
    LinkColumn(column, kSoundOptionVolumes);
    SetFocusedControl(column[0]);
    SetName("SOUND");
    return 0;
}

int MenuSoundOptions::Update(float dt, int timeMs)
{
    if (MenuUpdateBlocked(kClassName))
        return 1;
    return Menu3Base::Update(dt, timeMs);
}

int MenuSoundOptions::HandleEvent(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        // Sliders write to the profile as they move, so leaving by back has to put the old values
        // back, while select has nothing left to store.
        if (mProfile)
            SetAll(this, mProfile, mSnapshot);
        GoToMenu("MenuOptions");
        return 0;
    }
    if (e->type == SL_MENUSELECT)
    {
        GoToMenu("MenuOptions");
        return 0;
    }
    if (e->type == SL_MENUCONTROL && e->b == CTL_ACTIVATED && mProfile)
    {
        // For slider events a is the control's id. With the engine slider at 0.3, a is 1: 0.3 goes
        // into mEngineVolume, the profile is marked changed and the engine group is set to 0.3.
        if (e->a >= 0 && e->a < kSoundOptionVolumes)
        {
            Slider* slider = static_cast<Slider*>(FindControl((int)e->a));
            if (slider)
            {
                *Field(mProfile, (int)e->a) = slider->mValue;
                mProfile->MarkDirty();
                Apply((int)e->a, slider->mValue);
            }
        }
        else if (e->a == MBTN_CENTER)
        {
            float defaults[kSoundOptionVolumes];
            // SetAll takes plain floats, so the defaults are first gathered from the rows: 1.0,
            // 0.7, 0.5, 0.8, 0.8.
            for (int id = 0; id < kSoundOptionVolumes; ++id)
                defaults[id] = kRows[id].defaultValue;
            SetAll(this, mProfile, defaults);
            mProfile->MarkDirty();
        }
    }
    HelpFollowsFocus(this, e);
    return 1;
}
