// What the game core asks of the front end, which lives above it: the program hands the core these entry
// points at start-up, as it does the racing data.
#pragma once

class MenuManager;
class Obj3Base;
class SoundSample;
class TextFont;
struct SlInputEvent;

struct GameMenus
{
    // Registers the screens and controls the game needs before its data is loaded.
    void (*registerStartupClasses)(const char* dataFolder);
    // The menu manager, which takes menuRoot as the object of "Menu Root".
    MenuManager* (*getManager)(Obj3Base* menuRoot);
    void (*releaseManager)();
    // 0, or -1 when no screen could be made current.
    int (*setMenu)(const char* className);
    int (*setOverlayMenu)(const char* className);
    int (*onInputEvent)(SlInputEvent* e);
    void (*setFonts)(TextFont* title, TextFont* button, TextFont* help);
    // The menu sounds of the menu precache (NULL: silent) and the menu vibration switch of the profile.
    void (*setSounds)(SoundSample* press, SoundSample* release, SoundSample* item, SoundSample* item2,
                      SoundSample* locked);
    void (*setVibration)(int on);
};

// NULL leaves the menus out.
void GameSetMenus(const GameMenus* menus);
const GameMenus* GameGetMenus();
