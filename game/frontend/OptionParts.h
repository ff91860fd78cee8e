// The pieces the option screens share: sliders and two-way switches in the options' layout, vertical rings
// of links, and the sound calls they apply their values through.
#pragma once

struct Ent;
class Ctl3Base;
class MultiState;
class Profile;
class Slider;
class TextFont;

// The sound groups the volume options set.
constexpr int kOptionEngineGroup = 8;
constexpr int kOptionEffectsGroup = 10;
constexpr int kOptionMenuGroup = 2;
constexpr float kOptionBarWidth = 200.0f;
constexpr float kOptionFirstY = 125.0f;
constexpr float kOptionRowGap = 8.0f;
constexpr float kOptionSliderIndent = 30.0f;
constexpr float kOptionSwitchIndent = 25.0f;

// Where the volume options go; a test puts a recorder in place of the sound system.
struct OptionSoundCalls
{
    void (*masterVolume)(float v);
    void (*groupVolume)(int group, float v);
    void (*musicVolume)(float v);
};

const OptionSoundCalls& OptionSound();
// NULL restores the sound system's own calls.
void OptionSetSoundCalls(const OptionSoundCalls* calls);

// Profile 0 of the game, NULL without one.
Profile* OptionProfile();
// The width of four blanks in the font: the gap between a slider's label and its bar.
float OptionLabelGap(TextFont* font);
// A started slider whose label ends gap units left of its bar at (x, y); the bar is bar width x the
// font's line advance.
Slider* MakeOptionSlider(Ent* parent, int id, const char16_t* label, float x, float y, TextFont* font,
                         float gap, float value);
// A started two-label switch in prefix mode with its label starting at x.
MultiState* MakeOptionSwitch(Ent* parent, int id, const char16_t* prefix, const char16_t* off,
                             const char16_t* on, float x, float y, TextFont* font, int current);
// Up and down through the controls in order, wrapping round; NULL entries are left out.
void LinkColumn(Ctl3Base* const* controls, int count);
