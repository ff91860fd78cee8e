// The editor's facade, through which the Game reaches it: the editor window's operations, its panels in the
// game window, and the edits the panels hand to the next frame.
#pragma once

#include "EditorPanels.h"
#include "EditorWindow.h"
#include "GameEditor.h"

#include <vector>

class Editor : public GameEditor
{
  public:
    explicit Editor(HINSTANCE instance);
    ~Editor() override;

    void SetGame(Game* game) override;
    void SetRootEntity(Ent* root) override;
    void SelectEntity(Ent* e) override;
    Ent** GetSelection() override;
    void ClearSelection() override;
    void EnterEditMode(HWND gameWindow) override;
    void LeaveEditMode() override;
    void ShowMaximized() override;
    uint8_t IsEditMode() override;
    void SetFov(float fov) override;
    void SetCameraMatrix(const Mat4* view) override;
    int OnInputEvent(SlInputEvent* e) override;
    void ApplyPendingEdits() override;
    void RenderPanels() override;
    void OnResize(int width, int height) override;
    void ForgetEntities() override;

    EditorWindow& Window() { return mWindow; }
    // Applies one edit as the next frame would (the panels' edits go through here).
    void ApplyEdit(const EditorEdit& edit);
    // The queued edits of e, which is about to be freed, take no entity.
    void ForgetEditsOf(const Ent* e);

  private:
    void FollowPointer();
    void ApplyRowEdit(const EditorEdit& edit);
    // The game draws at the size of the view (within its back buffer) into the view's rectangle.
    void PlaceGameView();

    EditorWindow mWindow;
    EditorPanels mPanels;
    std::vector<EditorEdit> mPending;
    std::vector<EditorEdit> mApplying;
    int mSteppingFrame = 0;
    HWND mGameWindow = nullptr;
    int mClientW = 0;
    int mClientH = 0;
};

// Hands the game core the editor's maker. Idempotent.
void GameInstallEditor();
