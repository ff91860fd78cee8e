/*
 * Creates the option screens' controls and holds the table of sound calls they use. The Make
 * functions set up a control completely before starting it and return null if it could not be
 * created. LinkColumn skips such nulls, so their results can go straight into its array.
 */
#include "OptionParts.h"

#include "Game.h"
#include "MultiState.h"
#include "MusicPlayer.h"
#include "ScreenParts.h"
#include "Slider.h"
#include "SoundSystem.h"
#include "TextFont.h"

namespace
{
constexpr int kColumnMax = 32;
const OptionSoundCalls kSoundSystem = {SndSetMasterVolume, SndSetGroupVolume, MusicSetVolume};
// Not null at any time, because OptionSetSoundCalls falls back to kSoundSystem. The table is not
// copied, so a replacement must outlive its use.
const OptionSoundCalls* gSoundCalls = &kSoundSystem;
} // namespace

const OptionSoundCalls& OptionSound()
{
    return *gSoundCalls;
}

void OptionSetSoundCalls(const OptionSoundCalls* calls)
{
    gSoundCalls = calls ? calls : &kSoundSystem;
}

Profile* OptionProfile()
{
    Game* game = Game::Instance();
    return game ? game->mProfiles[0] : nullptr;
}

float OptionLabelGap(TextFont* font)
{
    if (!font)
        return 0.0f;
    // The scale is set first so that the width does not depend on the font's last user; the font
    // keeps this scale afterwards.
    font->SetScale(1.0f, 1.0f);
    return font->GetTextWidth(u"    ");
}

Slider* MakeOptionSlider(Ent* parent, int id, const char16_t* label, float x, float y, TextFont* font,
                         float gap, float value)
{
    Slider* slider = MakeControl<Slider>(parent);
    if (!slider)
        return nullptr;
    slider->mId = id;
    slider->SetText(label);
    slider->SetFont(font);
    slider->SetPosXY(x, y);
    slider->mBarWidth = kOptionBarWidth;
    slider->mBarHeight = MenuLineAdvance(font);
    slider->mLabelGap = gap;
    slider->SetValue(value);
    slider->Start();
    return slider;
}

MultiState* MakeOptionSwitch(Ent* parent, int id, const char16_t* prefix, const char16_t* off,
                             const char16_t* on, float x, float y, TextFont* font, int current)
{
    MultiState* choice = MakeControl<MultiState>(parent);
    if (!choice)
        return nullptr;
    choice->mId = id;
    choice->SetText(prefix);
    choice->SetLabel(0, off);
    choice->SetLabel(1, on);
    choice->mPrefixMode = 1;
    choice->horizAlign = kMultiStateAlignLabelAtX;
    choice->SetFont(font);
    choice->SetPosXY(x, y);
    choice->SetCurrent(current);
    choice->Start();
    return choice;
}

void LinkColumn(Ctl3Base* const* controls, int count)
{
    Ctl3Base* present[kColumnMax] = {};
    int n = 0;
    // Controls after the 32nd present one get no links.
    for (int i = 0; i < count && n < kColumnMax; ++i)
        if (controls[i])
            present[n++] = controls[i];
    // Adding n before the modulo wraps the first upwards: of 3 controls, 0 links up to (0 + 3 - 1)
    // % 3 = 2. A lone control links to itself.
    for (int i = 0; i < n; ++i)
        present[i]->SetLinks(present[(i + n - 1) % n], present[(i + 1) % n], nullptr, nullptr);
}
