/*
 * Builds the parts that menu screens share: pictures, title, bottom buttons, help box, arc lists
 * and the steps from one menu to another. The page builders go through small local helpers that
 * make a control under the parent node and fill in its properties. The three fonts and the current
 * help box are file-wide state: the fonts have to be set before BuildMenuPage or CreateHelpBox,
 * which read them at build time, and the help text functions act on the box made last. The
 * navigation functions at the end ask MenuManager for a screen and then write its follow-up menus
 * into it.
 */
#include "MenuPage.h"

#include "Curve.h"
#include "Ent.h"
#include "Frame.h"
#include "Highlight.h"
#include "Menu3Base.h"
#include "MenuFocus.h"
#include "MenuManager.h"
#include "Movie.h"
#include "RacerSlot.h"
#include "ScreenParts.h"
#include "SlController.h"
#include "SlInput.h"
#include "StaticGraphic.h"
#include "StaticText.h"
#include "StaticTextBox.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"
#include "Utf16Text.h"
#include "VKeyboardState.h"
#include "VertList.h"

#include <cstring>

// A marker compared by address only; it points at no text and must not be read. NULL could not
// serve, since NULL as background asks for the movie.
const char* const kMenuNoBackground = reinterpret_cast<const char*>(static_cast<intptr_t>(-1));

namespace
{
constexpr float kArcShift = 20.0f;
constexpr uint32_t kWashColor = 0x40000020;
constexpr uint32_t kTitleColor = 0xFF00FFFF;
constexpr uint32_t kHelpBackdropColor = 0x80401010;
constexpr uint32_t kHelpTextColor = 0xCFFFFFFF;
// The lower and right texture edges of full-screen pictures. For example, a texture of 1024 by 512
// would show 1024 * 0.625 = 640 by 512 * 0.9375 = 480 texels, one for each unit of the 640 by 480
// area.
constexpr float kOverlayBottom = 0.9375f;
constexpr float kBackgroundRight = 0.625f;
constexpr const char* kOverlayNew = "Menu\\MenuOverlayNew.dds";
constexpr const char* kKeyboardMenu = "MenuVKeyboard";
constexpr const char* kNewProfileMenu = "MenuNewProfile";
constexpr const char* kSplashMenu = "MenuSplashStart";
constexpr const char* kChooseProfileMenu = "MenuChooseProfile";
constexpr const char* kSaveProfileMenu = "MenuSaveProfile";
constexpr int kNameKeyboardTitle = 13;
constexpr int kNameKeyboardPreset = 59;

TextFont* gTitleFont = nullptr;
TextFont* gButtonFont = nullptr;
TextFont* gHelpFont = nullptr;
// Not owned here: the box lives under its parent node and reports its end through MenuHelpBoxGone.
StaticTextBox* gHelpBox = nullptr;

// x and y go to SetPosXY as they are; the full-screen value {320, 240, 640, 480} has them at the
// middle of the area, not at its corner.
struct Rect
{
    float x, y, width, height;
};

// Makes the control by its class name and casts without a check, so T::kClassName must be the name
// that creates a T. The result is not started, which lets the caller set properties first; a NULL
// name leaves the control's own name alone.
template <class T> T* Create(Ent* parent, const char* name)
{
    T* control = static_cast<T*>(EntCreateObject(T::kClassName, parent));
    if (control && name)
        control->SetName(name);
    return control;
}

// Size, texture edges and texture name are all set before Start. Returns NULL when the control
// could not be made, so callers test the result before changing it further.
StaticGraphic* Picture(Ent* parent, const char* name, const char* texture, Rect r, float uvRight,
                       float uvBottom)
{
    StaticGraphic* picture = Create<StaticGraphic>(parent, name);
    if (!picture)
        return nullptr;
    picture->SetPosXY(r.x, r.y);
    picture->width = r.width;
    picture->height = r.height;
    picture->uvRight = uvRight;
    picture->uvBottom = uvBottom;
    picture->SetTextureName(texture);
    picture->Start();
    return picture;
}

void Overlay(Ent* parent, const char* texture)
{
    if (StaticGraphic* overlay =
            Picture(parent, "Overlay", texture, {320, 240, 640, 480}, 1.0f, kOverlayBottom))
        overlay->mFollowScreenFade = 0;
}

void Title(Ent* parent, const char16_t* text, TextFont* font)
{
    StaticText* title = Create<StaticText>(parent, nullptr);
    if (!title)
        return;
    title->SetText(text);
    title->SetPosXY(320, 62);
    title->horizAlign = TEXT_ALIGN_CENTRE;
    title->vertAlign = TEXT_ALIGN_CENTRE;
    title->SetColor(kTitleColor);
    title->SetFont(font);
}

// All three buttons sit at height 416; x and align together decide which way the text grows from
// its anchor.
TextButton* Button(Ent* parent, int id, const char16_t* text, float x, int align, TextFont* font)
{
    TextButton* button = Create<TextButton>(parent, nullptr);
    if (!button)
        return nullptr;
    button->SetText(text);
    button->mId = id;
    button->SetPosXY(x, 416);
    button->horizAlign = align;
    button->SetFont(font);
    // Only the centre button gets a pad mask and a key of its own; the side buttons keep the class
    // defaults.
    if (id == MBTN_CENTER)
    {
        button->mHotPadMask = kMenuCentreHotPad;
        button->mHotKey = kMenuCentreHotKey;
    }
    return button;
}

// The three bottom buttons, started or not.
void Buttons(Ent* parent, const char16_t* left, const char16_t* right, const char16_t* centre, TextFont* font,
             int start)
{
    // An absent text leaves its entry NULL, and so does a button that could not be made; the start
    // loop skips both.
    TextButton* made[3] = {};
    if (left)
        made[0] = Button(parent, MBTN_LEFT, left, 80, TEXT_ALIGN_LEFT, font);
    if (right)
        made[1] = Button(parent, MBTN_RIGHT, right, 560, TEXT_ALIGN_RIGHT, font);
    if (centre)
        made[2] = Button(parent, MBTN_CENTER, centre, 320, TEXT_ALIGN_CENTRE, font);
    for (TextButton* button : made)
        if (button && start)
            button->Start();
}
} // namespace

void MenuSetTitleFont(TextFont* font)
{
    gTitleFont = font;
}

void MenuSetButtonFont(TextFont* font)
{
    gButtonFont = font;
}

void MenuSetHelpFont(TextFont* font)
{
    gHelpFont = font;
}

TextFont* MenuGetTitleFont()
{
    return gTitleFont;
}

TextFont* MenuGetButtonFont()
{
    return gButtonFont;
}

TextFont* MenuGetHelpFont()
{
    return gHelpFont;
}

// Uses the fonts stored by the setters and leaves the bottom buttons unstarted. The texts come in
// the order left, centre, right, unlike BuildMenuPageWithBackground, which takes right, left,
// centre; all have the same type, so the compiler will not notice a swap.
void BuildMenuPage(const char16_t* title, const char* leftImage, const char* rightImage, const char* overlay,
                   const char16_t* leftText, const char16_t* centreText, const char16_t* rightText,
                   Ent* parent)
{
    if (rightImage)
    {
        Picture(parent, "RightImage", rightImage, {384, 256, 512, 512}, 1.0f, 1.0f);
        // The wash has the position and size of the right picture, so the two must be changed
        // together.
        if (Frame* wash = Create<Frame>(parent, "Wash"))
        {
            wash->SetPosXY(384, 256);
            wash->width = wash->height = 512;
            wash->mColor = kWashColor;
        }
    }
    CreateHelpBox(parent);
    if (leftImage)
        Picture(parent, "LeftImage", leftImage, {256, 256, 512, 512}, 1.0f, 1.0f);
    if (overlay)
        Overlay(parent, overlay);
    if (title)
        Title(parent, title, gTitleFont);
    Buttons(parent, leftText, rightText, centreText, gButtonFont, 0);
    Create<Highlight>(parent, "Highlight");
    // Turned on for each page built here; a screen without a focused control, such as
    // MenuPostRace, has to turn it off after this call.
    EnableFocusHighlight(1);
}

// The background has three cases: NULL makes a movie, kMenuNoBackground makes nothing, and any
// other value is a texture name. Unlike BuildMenuPage it takes the fonts as arguments, starts the
// buttons at once and makes neither help box nor highlight, so gHelpBox keeps its earlier value.
void BuildMenuPageWithBackground(const char16_t* title, const char* background, const char* overlay,
                                 const char16_t* rightText, const char16_t* leftText,
                                 const char16_t* centreText, Ent* parent, TextFont* titleFont,
                                 TextFont* buttonFont)
{
    if (!background)
    {
        if (Movie* movie = Create<Movie>(parent, "Movie"))
            movie->SetPosXY(0, 0);
    }
    else if (background != kMenuNoBackground)
        Picture(parent, "Background", background, {320, 240, 640, 480}, kBackgroundRight, kOverlayBottom);
    if (overlay)
        Overlay(parent, overlay);
    if (title)
        Title(parent, title, titleFont);
    Buttons(parent, leftText, rightText, centreText, buttonFont, 1);
}

// Passes no centre text, so such a page has at most a left and a right button.
void BuildMenuPageOverlayNew(const char16_t* title, const char* background, const char16_t* rightText,
                             const char16_t* leftText, Ent* parent, TextFont* titleFont, TextFont* buttonFont)
{
    BuildMenuPageWithBackground(title, background, kOverlayNew, rightText, leftText, nullptr, parent,
                                titleFont, buttonFont);
}

StaticTextBox* CreateHelpBox(Ent* parent)
{
    StaticTextBox* box = Create<StaticTextBox>(parent, nullptr);
    // Stored before the check: if the box could not be made, the pointer becomes NULL and
    // SetHelpText does nothing, rather than writing to the previous page's box.
    gHelpBox = box;
    if (!box)
        return nullptr;
    box->SetPosXY(390, 410);
    box->width = 240;
    box->height = 240;
    box->horizAlign = TEXT_ALIGN_LEFT;
    box->vertAlign = TEXT_ALIGN_BOTTOM;
    box->SetFont(gHelpFont);
    // The backdrop edges are set apart from the text: the backdrop runs from 320 to 640, while the
    // box itself is 240 wide.
    box->mBackdropMode = TEXTBOX_BACKDROP_SPAN;
    box->mBackdropLeft = 320;
    box->mBackdropRight = 640;
    box->mBackdropColor = kHelpBackdropColor;
    box->SetColor(kHelpTextColor);
    // Hands over the function itself, not a value, so x can be worked out for the height of a
    // line.
    box->mLineX = MenuArcX;
    box->Start();
    return box;
}

StaticTextBox* MenuGetHelpBox()
{
    return gHelpBox;
}

// The comparison matters when a new page is built before the old one is destroyed: the old box
// then reports late and must not clear the pointer to the new one.
void MenuHelpBoxGone(StaticTextBox* box)
{
    if (gHelpBox == box)
        gHelpBox = nullptr;
}

void SetHelpText(const char16_t* text)
{
    if (gHelpBox)
        gHelpBox->SetBoxText(text);
}

void ShowHelpTextNow()
{
    if (gHelpBox)
        gHelpBox->Flip();
}

// The event carries the control id in a and the kind of change in b. An id the screen does not
// know leaves the present help text standing.
void HelpFollowsFocus(Menu3Base* screen, const SlInputEvent* event)
{
    if (!screen || !event || event->type != SL_MENUCONTROL || event->b != CTL_FOCUS)
        return;
    if (Ctl3Base* control = screen->FindControl((int)event->a))
        SetHelpText(control->mHelpText);
}

// A smaller picture than the one BuildMenuPage makes, 340 square instead of 512 and without the
// wash. Screens that call this pass NULL as rightImage there, or they would get two controls named
// "RightImage".
StaticGraphic* CreateRightImage(Menu3Base* screen, const char* texture)
{
    if (!screen)
        return nullptr;
    StaticGraphic* picture = Create<StaticGraphic>(screen->mNode, "RightImage");
    if (!picture)
        return nullptr;
    picture->SetPosXY(480, 240);
    picture->width = picture->height = 340;
    // The texture may be NULL at this point: MenuQuickTrack does so and sets the name when a track
    // is selected.
    picture->SetTextureName(texture);
    picture->Start();
    return picture;
}

constexpr float kArcListX = 110.0f, kArcListWidth = 200.0f;

// The help box, the arc lists and their marks all take x from here, so a change of the curve or
// the shift moves them together.
float MenuArcX(float y)
{
    return gMenuArcCurve.Evaluate(y) - kArcShift;
}

// Returns the list unstarted, so that the caller can add the items first and then call Start.
VertList* MakeArcList(Ent* parent, int id, float y, float height)
{
    VertList* list = MakeControl<VertList>(parent);
    if (!list)
        return nullptr;
    list->mId = id;
    list->SetPosXY(kArcListX, y);
    list->height = height;
    list->width = kArcListWidth;
    list->horizAlign = TEXT_ALIGN_RIGHT;
    list->SetFont(MenuFont14());
    list->mLineX = MenuArcX;
    return list;
}

// Placed from kArcListY and kArcListHeight, so the marks fit only a list made with the default
// position and height. Both pointers are written without a check and must not be NULL.
void MakeArcListMarks(Ent* parent, StaticText** up, StaticText** down)
{
    float advance = MenuLineAdvance(MenuFont14());
    // One line above the list. With a line advance of 20, "^" stands at 140 - 20 = 120 and "v" at
    // 140 - 10 + 210 = 340, half a line above the list's lower end at 350.
    float y = kArcListY - advance;
    *up = MakeText(parent, u"^", MenuArcX(y), y, MenuFont14(), TEXT_ALIGN_RIGHT);
    y = kArcListY - advance / 2 + kArcListHeight;
    *down = MakeText(parent, u"v", MenuArcX(y), y, MenuFont14(), TEXT_ALIGN_RIGHT);
}

void OpenNameKeyboard(bool fromTitle)
{
    // Title, preset text and limits are in place before SetMenu brings up the keyboard screen.
    VKeyboardState* keyboard = VKeyboardGetState();
    Utf16Copy(keyboard->title, UiText[kNameKeyboardTitle], kKeyboardTitleSize);
    Utf16Copy(keyboard->text, UiText[kNameKeyboardPreset], kKeyboardTextSize);
    keyboard->maxLength = kMenuNameMaxLength;
    keyboard->allowBack = 1;
    MenuManager* manager = MenuManager::Instance();
    Menu3Base* screen = manager ? manager->SetMenu(kKeyboardMenu) : nullptr;
    if (!screen)
        return;
    // Set for each newly opened keyboard; MenuProfileExists clears it when the player agrees to
    // overwrite.
    keyboard->checkExisting = 1;
    strncpy(screen->mNextMenu, kNewProfileMenu, kMenuClassNameSize - 1);
    strncpy(screen->mBackMenu, fromTitle ? kSplashMenu : kChooseProfileMenu, kMenuClassNameSize - 1);
}

// The save screen is told where to go next; a NULL next leaves that name empty.
void GoToSaveProfile(const char* next)
{
    MenuManager* manager = MenuManager::Instance();
    Menu3Base* screen = manager ? manager->SetMenu(kSaveProfileMenu) : nullptr;
    if (!screen)
        return;
    strncpy(screen->mNextMenu, next ? next : "", kMenuClassNameSize - 1);
    // strncpy writes no terminator when the source fills the whole count, so the last character is
    // set by hand.
    screen->mNextMenu[kMenuClassNameSize - 1] = '\0';
}

// Points and practice races share the circuit menu. An unknown mode ends in "MenuMain", so the
// result is never NULL.
const char* MenuForGameMode(int gameMode)
{
    switch (gameMode)
    {
    case GM_POINTS:
    case GM_PRACTICE:
        return "MenuCircuit";
    case GM_FREE:
        return "MenuQuickTrack";
    case GM_MULTI:
        return "MenuMultiplayer";
    }
    return "MenuMain";
}

void ReturnToModeMenu(int gameMode, bool viaSave, bool savingOn)
{
    SlControllerSetAllInUse(0);
    const char* menu = MenuForGameMode(gameMode);
    if (viaSave && savingOn)
    {
        // The mode's menu becomes the save screen's next menu. Returning here keeps the SetMenu
        // below from replacing the save screen at once.
        GoToSaveProfile(menu);
        return;
    }
    if (MenuManager* manager = MenuManager::Instance())
        manager->SetMenu(menu);
}

bool MenuUpdateBlocked(const char*)
{
    return false;
}
