#include "Editor.h"

#include "Dx8Kernel.h"
#include "EditorCategories.h"
#include "Game.h"
#include "SlInput.h"
#include "SlLog.h"
#include "UiContext.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
GameEditor* MakeEditor(HINSTANCE instance)
{
    return new (std::nothrow) Editor(instance);
}

int IsKeyEvent(const SlInputEvent* e)
{
    return e->type == SL_KEYDOWN || e->type == SL_KEYUP;
}

// Presses and the wheel that an open menu over the view takes for itself. The panels lie beside the view,
// and the interface's own hover state may be a frame behind the pointer.
int IsPointerPress(const SlInputEvent* e)
{
    return e->type == SL_MOUSE0DOWN || e->type == SL_MOUSE1DOWN || e->type == SL_MOUSEWHEEL;
}
} // namespace

void GameInstallEditor()
{
    GameSetEditorMaker(MakeEditor);
}

namespace
{
// Edits queued for the next frame name their entity; one freed meanwhile (an earlier edit may free it)
// takes none.
void ForgetPendingNode(const Ent* e, void* user)
{
    for (EditorEdit& edit : *static_cast<std::vector<EditorEdit>*>(user))
        if (edit.entity == e)
            edit.entity = nullptr;
}

void ForgetEditNode(const Ent* e, void* user)
{
    static_cast<Editor*>(user)->ForgetEditsOf(e);
}
} // namespace

Editor::Editor(HINSTANCE instance) : mWindow(instance)
{
    if (EntAddFreeWatcher(ForgetEditNode, this) != 0)
        SlLog(SL_LOG_WARNING, "Editor: no room to watch freed entities\n");
}

Editor::~Editor()
{
    EntRemoveFreeWatcher(ForgetEditNode, this);
    LeaveEditMode();
}

void Editor::ForgetEditsOf(const Ent* e)
{
    ForgetPendingNode(e, &mPending);
    ForgetPendingNode(e, &mApplying);
}

void Editor::SetGame(Game* game)
{
    mWindow.SetGame(game);
}

void Editor::SetRootEntity(Ent* root)
{
    mWindow.SetRoot(root);
}

void Editor::SelectEntity(Ent* e)
{
    mWindow.SelectSingle(e);
}

Ent** Editor::GetSelection()
{
    return mWindow.GetSelection();
}

void Editor::ClearSelection()
{
    mWindow.ClearSelection();
}

void Editor::EnterEditMode(HWND gameWindow)
{
    if (mWindow.IsEditMode())
        return;
    mGameWindow = gameWindow;
    if (UiOpen(gameWindow) != 0)
        SlLog(SL_LOG_GENERAL, "Editor: the panels cannot be shown in this window\n");
    mPending.clear();
    mWindow.EnterEditMode(gameWindow);
    RECT client = {0, 0, 0, 0};
    if (gameWindow && GetClientRect(gameWindow, &client))
        OnResize(client.right, client.bottom);
}

void Editor::LeaveEditMode()
{
    if (!mWindow.IsEditMode())
        return;
    mPending.clear();
    D3dSetPresentRect(nullptr);
    mWindow.LeaveEditMode();
    UiClose();
    RECT client = {0, 0, 0, 0};
    if (mGameWindow && GetClientRect(mGameWindow, &client))
        D3dSetScreenSize(client.right, client.bottom);
}

void Editor::ShowMaximized()
{
    mWindow.ShowMaximized();
}

uint8_t Editor::IsEditMode()
{
    return (uint8_t)mWindow.IsEditMode();
}

void Editor::SetFov(float fov)
{
    mWindow.SetFov(fov);
}

void Editor::SetCameraMatrix(const Mat4* view)
{
    mWindow.SetCameraMatrix(view);
}

void Editor::FollowPointer()
{
    int x = -1, y = -1;
    int over = UiMousePos(&x, &y);
    mWindow.SetCursor(over ? x : -1, over ? y : -1);
    mWindow.SetCtrlHeld(UiCtrlHeld());
    // The view has the keyboard while the cursor is over it and no panel takes the mouse or the keys.
    int inView = over && EditorRectContains(mWindow.GetLayout().gameView, x, y);
    mWindow.SetViewFocused(inView && !UiWantsMouse() && !UiWantsKeyboard());
}

int Editor::OnInputEvent(SlInputEvent* e)
{
    if (!e || !mWindow.IsEditMode())
        return 0;
    FollowPointer();
    // Keys typed into an edit line are the line's alone: none of them drops or turns the selection.
    if ((IsPointerPress(e) && UiPopupOpen()) || (IsKeyEvent(e) && UiWantsKeyboard()))
    {
        e->type = SL_NONE;
        return 0;
    }
    if (IsKeyEvent(e))
        mWindow.OnKey((int)e->a, e->type == SL_KEYDOWN);
    return mWindow.OnInputEvent(e);
}

void Editor::ForgetEntities()
{
    mWindow.ForgetFreedEntities();
}

void Editor::ApplyPendingEdits()
{
    if (!mPending.empty())
    {
        mWindow.ForgetFreedEntities();
        mApplying.swap(mPending);
        for (size_t i = 0; i < mApplying.size(); ++i)
        {
            EditorEdit edit = mApplying[i];
            ApplyEdit(edit);
        }
        mApplying.clear();
    }
    // After all the frame's edits, once; the frame run here applies no edits of its own (they wait for the
    // next one), so it never runs another.
    Game* game = mWindow.GetGame();
    if (mWindow.Params().TakeFrameRequest() && game && !mSteppingFrame)
    {
        mSteppingFrame = 1;
        game->StepFrame();
        mSteppingFrame = 0;
    }
}

void Editor::ApplyRowEdit(const EditorEdit& edit)
{
    EditorParamPanel& panel = mWindow.Params();
    // Rows of an entity that is no longer shown take nothing.
    if (!edit.entity || edit.entity != panel.Entity())
        return;
    switch (edit.kind)
    {
    case EDIT_ROW_TEXT:
        panel.ApplyText(edit.a, edit.text);
        break;
    case EDIT_ROW_LEFT:
        panel.ApplyKillFocus(edit.a);
        break;
    case EDIT_ROW_SCROLL:
        panel.ApplyScroll(edit.a, edit.b, edit.c);
        break;
    case EDIT_ROW_CHECK:
        panel.ApplyCheck(edit.a, edit.b);
        break;
    case EDIT_ROW_BUTTON:
        panel.PressButton(edit.a);
        break;
    default:
        break;
    }
}

void Editor::ApplyEdit(const EditorEdit& edit)
{
    Game* game = mWindow.GetGame();
    switch (edit.kind)
    {
    case EDIT_MENU:
        mWindow.OnMenuCommand(0, edit.a);
        break;
    case EDIT_TREE_SELECT:
        if (mWindow.Tree().Find(edit.entity) >= 0)
            mWindow.OnTreeSelect(edit.entity);
        break;
    case EDIT_DRAG_MODE:
        mWindow.SetDragMode(edit.a);
        break;
    case EDIT_LOCK:
        mWindow.SetLock(edit.a);
        break;
    case EDIT_AUTO_MODE:
        mWindow.SetAutoMode(edit.a);
        break;
    case EDIT_SNAP:
        mWindow.SnapSelectionToViewpoint();
        break;
    case EDIT_EYE_SELECTED:
        mWindow.EyeInSelected();
        break;
    case EDIT_EYE_OBSERVER:
        mWindow.EyeInObserver();
        break;
    case EDIT_OBSERVE:
        mWindow.ObserveSelection();
        break;
    case EDIT_ORBIT:
        mWindow.OrbitEntity();
        break;
    case EDIT_REFRESH:
        mWindow.RebuildTree();
        break;
    case EDIT_CATEGORY:
        EditorCategorySet(mWindow.Root(), edit.a, edit.b, edit.c);
        break;
    case EDIT_PHYSICS:
        if (game)
            game->mWorld.mRunPhysics = edit.a ? 0 : 1;
        break;
    case EDIT_CONSOLE:
        mWindow.Console().Enter(edit.text);
        break;
    default:
        ApplyRowEdit(edit);
        break;
    }
}

void Editor::RenderPanels()
{
    if (!mWindow.IsEditMode() || !UiBeginFrame())
        return;
    mPanels.Draw(&mWindow, &mPending);
    UiEndFrame();
    // The menu bar's height is known once a frame has been laid out.
    EditorLayout before = mWindow.GetLayout();
    mWindow.Layout(mClientW, mClientH, UiMenuBarHeight());
    if (memcmp(&before, &mWindow.GetLayout(), sizeof before) != 0)
        PlaceGameView();
}

void Editor::OnResize(int width, int height)
{
    if (!mWindow.IsEditMode())
        return;
    mClientW = width;
    mClientH = height;
    mWindow.Layout(width, height, UiMenuBarHeight());
    PlaceGameView();
}

void Editor::PlaceGameView()
{
    const EditorRect& v = mWindow.GetLayout().gameView;
    RECT dest = {v.x, v.y, v.x + v.w, v.y + v.h};
    D3dSetPresentRect(&dest);
    // The back buffer keeps its size: a larger view shows the frame scaled, at the view's proportions.
    float scale = 1.0f;
    if (D3dScreen.backBufferWidth > 0 && D3dScreen.backBufferHeight > 0)
        scale = std::min({1.0f, (float)D3dScreen.backBufferWidth / (float)v.w,
                          (float)D3dScreen.backBufferHeight / (float)v.h});
    D3dSetScreenSize(std::max(1, (int)((float)v.w * scale)), std::max(1, (int)((float)v.h * scale)));
}
