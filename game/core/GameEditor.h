// What the game core asks of the in-game editor, which lives above it. The editor, when it exists (only in
// a window), sets Game::mEditor to its facade; NULL leaves every editor step out. The program hands the
// core a maker at start-up, which the game data load calls when "windowed" is set.
#pragma once

#include "Win32.h"

#include <cstdint>

class Game;
struct Ent;
struct Mat4;
struct SlInputEvent;

// The editor's selection block holds this many entries: at most 127 entities and the NULL after them.
constexpr int kEditorSelectionSize = 128;

class GameEditor
{
  public:
    virtual ~GameEditor() = default;
    virtual void SetGame(Game* game) = 0;
    // The root of the tree the editor shows and searches.
    virtual void SetRootEntity(Ent* root) = 0;
    virtual void SelectEntity(Ent* e) = 0;
    // The NULL-terminated selection block; the world manager keeps it as its mSelection.
    virtual Ent** GetSelection() = 0;
    virtual void ClearSelection() = 0;
    // Editor Mode: the editor takes the game window in, and gives it back.
    virtual void EnterEditMode(HWND gameWindow) = 0;
    virtual void LeaveEditMode() = 0;
    virtual void ShowMaximized() = 0;
    virtual uint8_t IsEditMode() = 0;
    virtual void SetFov(float fov) = 0;
    virtual void SetCameraMatrix(const Mat4* view) = 0;
    // 1 for a wheel event, else 0.
    virtual int OnInputEvent(SlInputEvent* e) = 0;

    // The panels' edits wait for the next normal frame: applied here, from Game::Update.
    virtual void ApplyPendingEdits() = 0;
    // The panels, over the frame the game has just drawn (from Game::Render).
    virtual void RenderPanels() = 0;
    // The window's client size changed while in Editor Mode: the screen size the game draws with becomes
    // the game view's.
    virtual void OnResize(int width, int height) = 0;
    // Entities may have been freed (the frame's purge, a world unload): nothing may keep a pointer to them.
    virtual void ForgetEntities() = 0;
};

using GameEditorMaker = GameEditor* (*)(HINSTANCE instance);

// NULL: no editor.
void GameSetEditorMaker(GameEditorMaker maker);
GameEditorMaker GameGetEditorMaker();
