// What the game core asks of the in-game editor, which lives above it. The editor, when it exists (only in
// a window), sets Game::mEditor to its facade; NULL leaves every editor step out.
#pragma once

#include "Win32.h"

struct Ent;

class GameEditor
{
  public:
    virtual ~GameEditor() = default;
    // The root of the tree the editor shows and searches.
    virtual void SetRootEntity(Ent* root) = 0;
    // Editor Mode: the editor takes the game window in, and gives it back.
    virtual void EnterEditMode(HWND gameWindow) = 0;
    virtual void LeaveEditMode() = 0;
    virtual void ShowMaximized() = 0;
};
