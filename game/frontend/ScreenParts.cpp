/*
 * Builds the front end's controls and reaches the game and the menu manager for its screens. Each
 * maker creates a control under its parent, sets it up, starts it and returns it, or NULL when
 * creation failed. No state is kept here between calls. Without a game or a manager the functions
 * that need one return NULL or do nothing.
 */
#include "ScreenParts.h"

#include "Ctl3Base.h"
#include "Game.h"
#include "Menu3Base.h"
#include "MenuManager.h"
#include "StaticGraphic.h"
#include "StaticText.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "TextFont.h"

namespace
{
constexpr float kStripTiles = 5.0f;
constexpr float kStripTickStep = 0.1f;
constexpr float kStripWidth = 640.0f;
constexpr float kStripHeight = 24.0f;
} // namespace

TextFont* MenuFont14()
{
    Game* game = Game::Instance();
    return game ? game->mFontMenu : nullptr;
}

TextFont* MenuFont22()
{
    Game* game = Game::Instance();
    return game ? game->mFontLarge : nullptr;
}

float MenuLineAdvance(TextFont* font)
{
    return font ? (float)font->lineAdvance : 0.0f;
}

StaticGraphic* MakePicture(Ent* parent, const char* name, const char* texture, float x, float y, float w,
                           float h, float uvRight, float uvBottom)
{
    StaticGraphic* picture = MakeControl<StaticGraphic>(parent, name);
    if (!picture)
        return nullptr;
    picture->SetPosXY(x, y);
    picture->width = w;
    picture->height = h;
    picture->uvRight = uvRight;
    picture->uvBottom = uvBottom;
    // The name goes in before Start, because Start loads the texture. A texture that cannot be
    // loaded still gives a picture, which then draws nothing.
    picture->SetTextureName(texture);
    picture->Start();
    return picture;
}

StaticGraphic* MakeTitlePicture(Ent* parent)
{
    return MakePicture(parent, "Background", kTitlePicture, 320, 240, 640, 480, kTitleUvRight,
                       kTitleUvBottom);
}

// mClamp is read at each Render, not at Start, so setting it on the finished picture is early
// enough.
StaticGraphic* MakeLoadingStrip(Ent* parent, float y)
{
    StaticGraphic* strip = MakePicture(parent, "Loading", kLoadingStrip, 320, y, kStripWidth, kStripHeight,
                                       kStripTiles * 4.0f, 1.0f);
    // The strip repeats across its width, so its texture must wrap.
    if (strip)
        strip->mClamp = 0;
    return strip;
}

// Both edges of the texture window move together, so the tiles slide without stretching: ticks 3
// gives uvLeft 0.3 and uvRight 5.3.
void ScrollLoadingStrip(StaticGraphic* strip, int ticks)
{
    if (!strip)
        return;
    strip->uvLeft = (float)ticks * kStripTickStep;
    strip->uvRight = strip->uvLeft + kStripTiles;
    strip->uvTop = 0.0f;
    strip->uvBottom = 1.0f;
}

TextButton* MakeButton(Ent* parent, int id, const char16_t* text, float x, float y, TextFont* font, int align)
{
    TextButton* button = MakeControl<TextButton>(parent);
    if (!button)
        return nullptr;
    button->mId = id;
    button->SetText(text);
    button->SetFont(font);
    button->horizAlign = align;
    button->SetPosXY(x, y);
    button->Start();
    return button;
}

StaticText* MakeText(Ent* parent, const char16_t* text, float x, float y, TextFont* font, int align)
{
    StaticText* label = MakeControl<StaticText>(parent);
    if (!label)
        return nullptr;
    label->SetText(text);
    label->SetFont(font);
    label->horizAlign = align;
    label->SetPosXY(x, y);
    label->Start();
    return label;
}

StaticTextBox* MakeTextBox(Ent* parent, const char16_t* text, float x, float y, float width, TextFont* font)
{
    StaticTextBox* box = MakeControl<StaticTextBox>(parent);
    if (!box)
        return nullptr;
    box->SetFont(font);
    box->width = width;
    box->SetPosXY(x, y);
    box->SetColor(0xFFFFFFFF);
    // Wrapping measures with the box's font and width, so both must be set by now. This fills only
    // the back buffer; Flip then shows it at full alpha instead of fading to it.
    box->SetBoxText(text);
    box->Flip();
    box->Start();
    return box;
}

// Up and down both lead to the other control, so stepping either way goes round the pair. If one
// is missing, neither is linked.
void LinkPair(Ctl3Base* a, Ctl3Base* b)
{
    if (!a || !b)
        return;
    a->SetLinks(b, b, nullptr, nullptr);
    b->SetLinks(a, a, nullptr, nullptr);
}

Menu3Base* GoToMenu(const char* className)
{
    MenuManager* manager = MenuManager::Instance();
    return manager ? manager->SetMenu(className) : nullptr;
}

void PlayMenuMusic(const char* file)
{
    if (Game* game = Game::Instance())
        game->PlayDataMusic(file);
}
