// The main editor: Editor Mode, the layout of its panels round the game view, the selection the world
// manager draws, picking through the view, dragging, the camera commands, undo and saving.
#pragma once

#include "EditorConsole.h"
#include "EditorLayout.h"
#include "EditorParamPanel.h"
#include "EditorTree.h"
#include "GameEditor.h"
#include "Mat4.h"
#include "Vec3.h"
#include "Win32.h"

#include <cstdint>

class Game;
struct Ent;
struct PickQuery;
struct SlInputEvent;
struct VarDb;

constexpr int kEditorDragThreshold = 20;
constexpr float kEditorDragSpeed = 0.02f;
constexpr float kEditorYawSpeed = 0.02f;
constexpr float kEditorHeightSpeed = -0.01f;
constexpr float kEditorWheelStep = 0.1f;
constexpr float kEditorPickNear = 0.2f;
constexpr float kEditorPickFar = 12000.0f;
constexpr float kEditorPickStart = 3.4028235e38f;
// "Observe Entity": the observer this far above and behind (towards -z) the selection, looking down.
constexpr float kEditorObserveHeight = 15.0f;
constexpr float kEditorObserveBack = 15.0f;
constexpr float kEditorObservePitch = 0.785385f;
// The DirectInput codes of the editor's keys.
constexpr int kEditorKeyDrop = 0x34;
constexpr int kEditorKeyYaw = 0x15;
constexpr int kEditorKeyLock = 0x39;
constexpr const char* kEditorTitle = "Kx Game Editor";
constexpr const char* kEditorModeTitle = "Editor Mode";

enum EditorDragMode
{
    DRAG_XZ = 0,
    DRAG_YAW = 1,
    DRAG_HEIGHT = 2,
};

// What a selected tree item does besides selecting.
enum EditorAutoMode
{
    AUTO_ORBIT = 0,
    AUTO_OBSERVE = 1,
    AUTO_NONE = 2,
};

enum EditorMenuId
{
    MENU_SAVE = 40025,
    MENU_EXIT = 40014,
    MENU_SAVE_SELECTED = 40027,
    MENU_SAVE_CHANGED = 40030,
    MENU_UNDO = 40028,
    MENU_DEV_INFO = 40015,
};

// The block the world manager reads as a NULL-terminated list: 128 entries, then the count.
struct EditorSelection
{
    Ent* entries[kEditorSelectionSize];
    int32_t count;
};

class EditorWindow
{
  public:
    explicit EditorWindow(HINSTANCE instance);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    void SetGame(Game* game) { mGame = game; }
    Game* GetGame() const { return mGame; }
    void SetRoot(Ent* root) { mRoot = root; }
    Ent* Root() const { return mRoot; }

    void EnterEditMode(HWND gameWindow);
    // Back to the window's old size and place; the selection empties.
    void LeaveEditMode();
    int IsEditMode() const { return mEditMode; }
    int WindowsExist() const { return mWindows; }
    void ShowMaximized();
    // The panels of a client area of w x h below a menu bar of top pixels.
    void Layout(int w, int h, int top);
    const EditorLayout& GetLayout() const { return mLayout; }

    // The cursor in the window's client coordinates and the keyboard's owner, as the panels saw them.
    void SetCursor(int x, int y);
    void SetViewFocused(int focused) { mViewFocused = focused; }
    int ViewFocused() const { return mViewFocused; }
    void SetCtrlHeld(int held) { mCtrlHeld = held; }
    // The view takes the keyboard when the cursor lies inside the view.
    int FocusGameView();

    void SetFov(float fov) { mFov = fov; }
    void SetCameraMatrix(const Mat4* view);

    int OnInputEvent(SlInputEvent* e);
    // 'Y' held: yaw drags; Space released: Lock Selection flips.
    void OnKey(int key, int down);
    // 0 for a handled id, -1 for any other.
    int OnMenuCommand(int code, int id);

    void SelectSingle(Ent* e);
    void ToggleSelected(Ent* e);
    int FindSelected(const Ent* e) const;
    Ent** GetSelection() { return mSelection.entries; }
    int SelectionCount() const { return mSelection.count; }
    void ClearSelection();

    // 1 with a ray through the cursor, 0 when the cursor is outside the game view.
    int GetPickRay(Vec3* origin, Vec3* direction);
    void PickAtCursor();
    int DragSelection(int dx, int dy);
    void MoveSelectionXZ(float ax, float az);
    void MoveSelectionY(float ay);
    void TurnSelection(float d);
    void DropSelectionAtCursor();

    void ObserveSelection();
    void SnapSelectionToViewpoint();
    void EyeInSelected();
    void EyeInObserver();
    void OrbitEntity();

    // "Undo changes!": the properties the single selection had when it was selected.
    int Undo();
    // 0 when written (the modified mark cleared), -1 when nothing was written (the mark stays).
    int SaveEntity(Ent* e);
    // The number of entities that failed to save.
    int SaveAllChanged(Ent* e);

    int DragMode() const { return mDragMode; }
    void SetDragMode(int mode) { mDragMode = mode >= DRAG_XZ && mode <= DRAG_HEIGHT ? mode : DRAG_XZ; }
    int Lock() const { return mLock; }
    void SetLock(int lock) { mLock = lock ? 1 : 0; }
    int AutoMode() const { return mAutoMode; }
    void SetAutoMode(int mode) { mAutoMode = mode; }
    int Dragging() const { return mDragging; }

    // A tree item was chosen: the entity alone becomes the selection, then the auto mode's action.
    void OnTreeSelect(Ent* e);
    void SelectTreeItem(Ent* e);
    Ent* TreeSelection() const { return mTreeSelection; }
    void RebuildTree();
    EditorTree& Tree() { return mTree; }
    EditorParamPanel& Params() { return mParams; }
    EditorConsole& Console() { return mConsole; }

    // Drops every pointer to a node freed since the last call (the frame's purge, a world unload).
    void ForgetFreedEntities();
    // Drops every pointer to e, which is about to be freed.
    void ForgetEntity(const Ent* e);

  private:
    void CreateWindows();
    void DestroyWindows();
    void RunAutoMode();
    void TakeUndoSnapshot(Ent* e);
    void FreeUndo();
    int CursorInView(int* x, int* y, int* w, int* h) const;
    void SendPick(Ent* e, PickQuery* q, int skipSelection);
    Ent* PickFromRoot(const Vec3& origin, const Vec3& direction, int skipSelection, float* distance);
    int SafeTrackFile(const char* file, char* host, int size) const;
    Ent* ObserverNode() const;

    HINSTANCE mInstance;
    Game* mGame = nullptr;
    Ent* mRoot = nullptr;
    HWND mGameWindow = nullptr;
    RECT mSavedRect = {0, 0, 0, 0};
    int32_t mEditMode = 0;
    int32_t mWindows = 0;
    EditorLayout mLayout = {};
    Vec3 mRayOrigin = {0, 0, 0};
    Vec3 mRayFar = {0, 0, 0};
    int32_t mCursorX = -1;
    int32_t mCursorY = -1;
    int32_t mViewFocused = 0;
    int32_t mCtrlHeld = 0;
    int32_t mDragging = 0;
    int32_t mButtonHeld = 0;
    int32_t mAccumX = 0;
    int32_t mAccumY = 0;
    int32_t mDragMode = DRAG_XZ;
    int32_t mLock = 0;
    int32_t mAutoMode = AUTO_NONE;
    void* mUndoSnapshot = nullptr;
    void* mUndoRecord = nullptr;
    VarDb* mUndoTable = nullptr;
    Ent* mUndoEntity = nullptr;
    Ent* mTreeSelection = nullptr;
    EditorSelection mSelection = {};
    float mFov = 1.0f;
    Mat4 mView = kMat4Identity;
    uint64_t mFreedSeen = 0;
    EditorTree mTree;
    EditorParamPanel mParams;
    EditorConsole mConsole;
};
