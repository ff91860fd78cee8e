// The singleton that knows the current screen, replaces it by class name, opens a second screen on top of
// it and offers input events to the screens. There is no stack: each screen knows where it leads.
#pragma once

class Ctl3Base;
class Menu3Base;
class Obj3Base;
struct SlInputEvent;

class MenuManager
{
  public:
    // Created zeroed on the first call; every call counts.
    static MenuManager* Get();
    static void Release();
    // NULL while no reference is held.
    static MenuManager* Instance();
    // A screen tells the manager it is gone, so that no pointer to it stays.
    static void ScreenDestroyed(Menu3Base* screen);

    // Flushes the input queue, shuts the current screen down and makes a new one of that class the first
    // child of "Menu Root". NULL (old screen still shut down) for NULL, a class that is not a registered
    // screen class, or a failed creation. Under an open overlay the new screen starts disabled.
    Menu3Base* SetMenu(const char* className);
    // With a name: that screen as the last child, not started, the current screen disabled; NULL closes the
    // overlay and enables the current screen. An unknown name changes nothing. Returns the current screen.
    Menu3Base* SetOverlayMenu(const char* className);
    // 1 when "Menu Root" has a child screen (the event was offered), else 0.
    int OnInputEvent(SlInputEvent* e);
    Ctl3Base* FindControl(int id);

    Menu3Base* mCurrent = nullptr;
    Obj3Base* mMenuRoot = nullptr;
    Menu3Base* mOverlay = nullptr;

  private:
    MenuManager() = default;
    Menu3Base* CreateScreen(const char* className, int first);
};
