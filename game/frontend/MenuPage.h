// The standard page most screens share (overlay, side pictures, title, three bottom buttons, the help box
// and the focus underline), the three menu fonts, the menu arc and the shortcuts to the keyboard, the save
// screen and the menu of the current game mode.
#pragma once

struct Ent;
struct SlInputEvent;
class Menu3Base;
class StaticGraphic;
class StaticText;
class StaticTextBox;
class TextFont;
class VertList;

// BuildMenuPageWithBackground: a background of this value makes neither picture nor movie.
extern const char* const kMenuNoBackground;

constexpr int kMenuCentreHotPad = 0x800;
constexpr int kMenuCentreHotKey = 21;
constexpr int kMenuNameMaxLength = 14;

void MenuSetTitleFont(TextFont* font);
void MenuSetButtonFont(TextFont* font);
void MenuSetHelpFont(TextFont* font);
TextFont* MenuGetTitleFont();
TextFont* MenuGetButtonFont();
TextFont* MenuGetHelpFont();

// Every argument may be NULL, leaving that element out; the help box and the underline are always made.
void BuildMenuPage(const char16_t* title, const char* leftImage, const char* rightImage, const char* overlay,
                   const char16_t* leftText, const char16_t* centreText, const char16_t* rightText,
                   Ent* parent);
void BuildMenuPageWithBackground(const char16_t* title, const char* background, const char* overlay,
                                 const char16_t* rightText, const char16_t* leftText,
                                 const char16_t* centreText, Ent* parent, TextFont* titleFont,
                                 TextFont* buttonFont);
void BuildMenuPageOverlayNew(const char16_t* title, const char* background, const char16_t* rightText,
                             const char16_t* leftText, Ent* parent, TextFont* titleFont,
                             TextFont* buttonFont);

StaticTextBox* CreateHelpBox(Ent* parent);
// The help box of the page built last; NULL when none or when it is gone.
StaticTextBox* MenuGetHelpBox();
// The help box tells the page that it is being destroyed.
void MenuHelpBoxGone(StaticTextBox* box);
void SetHelpText(const char16_t* text);
void ShowHelpTextNow();
// A focus event ({26, id, 1}) of one of screen's controls shows that control's help text.
void HelpFollowsFocus(Menu3Base* screen, const SlInputEvent* event);

StaticGraphic* CreateRightImage(Menu3Base* screen, const char* texture);

// The menu arc at height y, minus 20; the end values outside its points.
float MenuArcX(float y);

// The list along the arc in the 14-point font, right-aligned: 200 wide at (110, y), height high (the lists
// of profiles, tracks and parts: y 140, height 210).
constexpr float kArcListY = 140.0f, kArcListHeight = 210.0f;
VertList* MakeArcList(Ent* parent, int id, float y = kArcListY, float height = kArcListHeight);
// The "^" and "v" marks above and below such a list.
void MakeArcListMarks(Ent* parent, StaticText** up, StaticText** down);

void OpenNameKeyboard(bool fromTitle);
void GoToSaveProfile(const char* next);
// The menu of the game mode ("MenuCircuit", "MenuQuickTrack", "MenuMultiplayer", else "MenuMain"), through
// "MenuSaveProfile" when viaSave and savingOn; all pads are marked not in use first.
void ReturnToModeMenu(int gameMode, bool viaSave, bool savingOn);
// The menu ReturnToModeMenu chooses for a game mode.
const char* MenuForGameMode(int gameMode);
bool MenuUpdateBlocked(const char* className);
