// The pieces the front end's screens are made of: controls created by class under a screen, the two menu
// fonts, and the step to another screen.
#pragma once

#include "Ent.h"
#include "EntClass.h"

#include <cstdint>

class Ctl3Base;
class Menu3Base;
class StaticGraphic;
class StaticText;
class StaticTextBox;
class TextButton;
class TextFont;

constexpr const char* kMenuMusic = "Music\\Ravenswood.mp3";
constexpr const char* kTitlePicture = "Menu\\SplashStart.dds";
constexpr const char* kLoadingStrip = "Menu\\GrassStrip.dds";
constexpr const char* kPortraitPicture = "Menu\\PortraitSample.dds";
constexpr const char* kMenuLeftImage = "Menu\\MenuMainLeft";
constexpr const char* kMenuRightImage = "Menu\\MenuMainRight";
constexpr const char* kMenuOverlayImage = "Menu\\MenuOverlay2";
// The title picture is 640 x 480 in the upper left of a 1024 x 512 texture.
constexpr float kTitleUvRight = 0.625f;
constexpr float kTitleUvBottom = 0.9375f;

template <class T> T* MakeControl(Ent* parent, const char* name = nullptr)
{
    T* control = static_cast<T*>(EntCreateObject(T::kClassName, parent));
    if (control && name)
        control->SetName(name);
    return control;
}

// The game's 14- and 22-point menu fonts; NULL without a game.
TextFont* MenuFont14();
TextFont* MenuFont22();
float MenuLineAdvance(TextFont* font);

// A started picture centred at (x, y).
StaticGraphic* MakePicture(Ent* parent, const char* name, const char* texture, float x, float y, float w,
                           float h, float uvRight, float uvBottom);
// The title picture across the whole screen.
StaticGraphic* MakeTitlePicture(Ent* parent);
// The scrolling grass strip: 640 x 24 centred at (320, y), tiled.
StaticGraphic* MakeLoadingStrip(Ent* parent, float y);
// Slides the strip by a tenth of a tile per progress tick, five tiles across.
void ScrollLoadingStrip(StaticGraphic* strip, int ticks);
// A started button in the font, centred on x unless align says otherwise.
TextButton* MakeButton(Ent* parent, int id, const char16_t* text, float x, float y, TextFont* font,
                       int align);
StaticText* MakeText(Ent* parent, const char16_t* text, float x, float y, TextFont* font, int align);
StaticTextBox* MakeTextBox(Ent* parent, const char16_t* text, float x, float y, float width, TextFont* font);
// a and b are each other's up and down links.
void LinkPair(Ctl3Base* a, Ctl3Base* b);
// Through the menu manager; NULL when no screen became current.
Menu3Base* GoToMenu(const char* className);
// The music file named inside the game's data folder; kept playing when it is already the one playing.
void PlayMenuMusic(const char* file);
