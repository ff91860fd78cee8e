/*
 * Shows nine storage devices as a column of buttons and moves on when one is pressed. OnCreate
 * builds the buttons with the device index as control id, and OnInput accepts that id range. The
 * index itself is not kept: each button leads to mNextMenu and back leads to mBackMenu, so both
 * names must be set before input arrives.
 */
#include "MenuChooseStorage.h"

#include "MenuFocus.h"
#include "MenuPage.h"
#include "ScreenParts.h"
#include "SlInput.h"
#include "TextAlign.h"
#include "TextButton.h"
#include "UiText.h"

namespace
{
const char* const kDeviceNames[kStorageDevices] = {
    "Hard Drive",        "Controller 1 MU 0", "Controller 1 MU 1", "Controller 2 MU 0", "Controller 2 MU 1",
    "Controller 3 MU 0", "Controller 3 MU 1", "Controller 4 MU 0", "Controller 4 MU 1"};
constexpr float kFirstY = 125.0f;
constexpr float kX = 110.0f;
} // namespace

int MenuChooseStorage::OnCreate(Ent* node)
{
    Menu3Base::OnCreate(node);
    BuildMenuPageOverlayNew(u"CHOOSE STORAGE DEVICE", "Menu\\MenuMainBack", u"\x10 Select", u"\x11 Back",
                            node, MenuGetTitleFont(), MenuFont14());
    float step = MenuLineAdvance(MenuFont14());
    TextButton* buttons[kStorageDevices] = {};
    for (int i = 0; i < kStorageDevices; ++i)
    {
        buttons[i] = MakeButton(node, i, nullptr, kX, kFirstY + step * i, MenuFont14(), TEXT_ALIGN_LEFT);
        if (buttons[i])
        {
            buttons[i]->SetName(kDeviceNames[i]);
            buttons[i]->height = 0.12f;
        }
    }
    // A second pass, since a button can only be linked once its neighbours exist. The modulo
    // closes the ring: button 0 has 8 before it and 1 after it, and button 8 is followed by 0.
    for (int i = 0; i < kStorageDevices; ++i)
        if (buttons[i])
            buttons[i]->SetLinks(buttons[(i + kStorageDevices - 1) % kStorageDevices],
                                 buttons[(i + 1) % kStorageDevices], nullptr, nullptr);
    SetFocusedControl(buttons[0]);
    SetName("CHOOSE PROFILE");
    return 0;
}

int MenuChooseStorage::OnInput(SlInputEvent* e)
{
    if (e->type == SL_MENUBACK)
    {
        GoToMenu(mBackMenu);
        return 0;
    }
    if (e->type == SL_MENUCONTROL && e->b == 0 && e->a >= 0 && e->a < kStorageDevices)
    {
        GoToMenu(mNextMenu);
        return 0;
    }
    return 1;
}
