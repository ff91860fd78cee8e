/*
 * Runs the edit mode of the game window: input events become picks, drags and drops on a shared
 * selection, and menu commands save or undo the edits. A pick sends a ray through the entity tree
 * by message, and its hit goes to SelectSingle or ToggleSelected; SelectSingle also brings the
 * parameter panel, the tree selection and the undo snapshot into line. Edits made through entity
 * messages end in Touch, whose modified mark later guides SaveAllChanged. The window holds plain
 * entity pointers, so a free watcher clears them before a node's memory is reused.
 */
#include "EditorWindow.h"

#include "Application.h"
#include "BBox.h"
#include "Ent.h"
#include "Ent3Base.h"
#include "EntMsg.h"
#include "EntQuery.h"
#include "EntWalk.h"
#include "Game.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlSystem.h"
#include "VarDb.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Beep
{
    int hz;
    int ms;
};
constexpr Beep kBeepOn = {440, 100};
constexpr Beep kBeepOff = {220, 100};
constexpr Beep kBeepSave = {880, 100};
constexpr Beep kBeepMiss = {110, 40};
// The "Orbit Entity" box when the entity gives none.
constexpr float kOrbitDefaultHalf = 20.0f;

void Sound(const Beep& b)
{
    SlBeep(b.hz, b.ms);
}

// A NULL entity gives NULL, and dynamic_cast passes NULL on, so callers need a single test for no
// entity, no object or an object of another class.
Obj3Base* ObjectOf(Ent* e)
{
    return e ? static_cast<Obj3Base*>(e->object) : nullptr;
}

// To be called after the new value is set: the transform is brought up to date from it, and the
// modified mark makes SaveAllChanged pick the entity up.
void Touch(Ent* e)
{
    EntSend(e, EntMsg::UpdateTransform);
    EntSend(e, EntMsg::SetModified);
}

// Looks for ".." as a whole path step, with either slash as separator: "a/../b" gives 1, while
// "a..b" gives 0 because neither side of the dots is a separator or an end of the string.
int HasParentStep(const char* path)
{
    for (const char* p = path; (p = strstr(p, "..")) != nullptr; p += 2)
    {
        int starts = p == path || p[-1] == '\\' || p[-1] == '/';
        int ends = p[2] == 0 || p[2] == '\\' || p[2] == '/';
        if (starts && ends)
            return 1;
    }
    return 0;
}

// Serves files as well as folders. realpath resolves links and fails for a path that does not
// exist; out must hold PATH_MAX bytes.
int RealFolder(const char* name, char* out)
{
    char host[SL_HOST_PATH_SIZE];
    return SlPathToHost(name, host, sizeof host) == 0 && realpath(host, out) ? 0 : -1;
}
} // namespace

namespace
{
// A node's memory is taken again by the next node made: every pointer to it goes before it is freed, so
// that the selection, the rows and the undo never pass to whatever is made at its address.
void ForgetFreedNode(const Ent* e, void* user)
{
    static_cast<EditorWindow*>(user)->ForgetEntity(e);
}
} // namespace

EditorWindow::EditorWindow(HINSTANCE instance) : mInstance(instance)
{
    if (EntAddFreeWatcher(ForgetFreedNode, this) != 0)
        SlLog(SL_LOG_WARNING, "Editor: no room to watch freed entities\n");
}

EditorWindow::~EditorWindow()
{
    // The watcher was registered with this object as its user pointer, so it must go before the
    // object does, or the next freed node would call into a dead window.
    EntRemoveFreeWatcher(ForgetFreedNode, this);
    FreeUndo();
}

void EditorWindow::ForgetEntity(const Ent* e)
{
    // Closes the gap in place and keeps the order. Removing B from A, B, C first leaves A, C, C
    // with kept = 2.
    int kept = 0;
    for (int i = 0; i < mSelection.count; ++i)
        if (mSelection.entries[i] != e)
            mSelection.entries[kept++] = mSelection.entries[i];
    // The old count is still needed here: the slots from kept up to the old terminator are
    // cleared, so the list stays NULL-terminated. That is why the count is written afterwards.
    for (int i = kept; i <= mSelection.count && i < kEditorSelectionSize; ++i)
        mSelection.entries[i] = nullptr;
    mSelection.count = kept;
    if (mTreeSelection == e)
        mTreeSelection = nullptr;
    if (mParams.Entity() == e)
        mParams.SetEntity(nullptr);
    // The undo record points to data the entity handed out, so a restore after the free would
    // write into memory that may belong to another node.
    if (mUndoEntity == e)
        FreeUndo();
    if (mRoot == e)
        mRoot = nullptr;
}

void EditorWindow::CreateWindows()
{
    mWindows = 1;
    mLock = 0;
    mTreeSelection = nullptr;
    mParams.SetEntity(nullptr);
    RebuildTree();
}

void EditorWindow::DestroyWindows()
{
    mWindows = 0;
    mTree.Clear();
    mParams.SetEntity(nullptr);
    mTreeSelection = nullptr;
}

void EditorWindow::EnterEditMode(HWND gameWindow)
{
    if (mEditMode)
        return;
    mEditMode = 1;
    mGameWindow = gameWindow;
    CreateWindows();
    if (!gameWindow)
        return;
    // The rectangle is read before the resize, as LeaveEditMode puts the window back from it.
    // SWP_NOMOVE below makes the two zeros for the position count for nothing.
    GetWindowRect(gameWindow, &mSavedRect);
    SetWindowText(gameWindow, kEditorModeTitle);
    SetWindowPos(gameWindow, nullptr, 0, 0, kEditorWindowWidth, kEditorWindowHeight,
                 SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(gameWindow, SW_SHOW);
}

void EditorWindow::LeaveEditMode()
{
    if (!mEditMode)
        return;
    DestroyWindows();
    // Off before the size goes back, so that the game takes the whole window again.
    mEditMode = 0;
    if (mGameWindow)
    {
        // Restored first, so that a window maximized by ShowMaximized is back in its normal state
        // when the saved rectangle is applied.
        ShowWindow(mGameWindow, SW_RESTORE);
        SetWindowText(mGameWindow, kAppWindowTitle);
        SetWindowPos(mGameWindow, nullptr, mSavedRect.left, mSavedRect.top,
                     mSavedRect.right - mSavedRect.left, mSavedRect.bottom - mSavedRect.top, SWP_NOZORDER);
    }
    mSelection.count = 0;
    mSelection.entries[0] = nullptr;
    mButtonHeld = 0;
    mDragging = 0;
}

void EditorWindow::ShowMaximized()
{
    if (mGameWindow)
        ShowWindow(mGameWindow, SW_SHOWMAXIMIZED);
}

void EditorWindow::Layout(int w, int h, int top)
{
    mLayout = EditorLayoutFor(w, h, top);
}

void EditorWindow::SetCursor(int x, int y)
{
    mCursorX = x;
    mCursorY = y;
}

// Gives the cursor relative to the game view, and the view's size. The outputs are written even
// when the answer is 0, so none may be NULL. The far edges count as inside, and an empty view
// never does, which keeps the divisions in GetPickRay away from zero.
int EditorWindow::CursorInView(int* x, int* y, int* w, int* h) const
{
    const EditorRect& v = mLayout.gameView;
    *x = mCursorX - v.x;
    *y = mCursorY - v.y;
    *w = v.w;
    *h = v.h;
    return *w > 0 && *h > 0 && *x >= 0 && *y >= 0 && *x <= *w && *y <= *h;
}

int EditorWindow::FocusGameView()
{
    int x, y, w, h;
    if (!CursorInView(&x, &y, &w, &h))
        return 0;
    mViewFocused = 1;
    return 1;
}

void EditorWindow::SetCameraMatrix(const Mat4* view)
{
    if (view)
        mView = *view;
}

void EditorWindow::OnKey(int key, int down)
{
    if (!mEditMode)
        return;
    if (key == kEditorKeyYaw)
    {
        // Releasing the key goes to DRAG_XZ whatever the mode was before, so a height mode set
        // earlier is not restored.
        SetDragMode(down ? DRAG_YAW : DRAG_XZ);
        Sound(down ? kBeepOn : kBeepOff);
    }
    else if (key == kEditorKeyLock && !down)
    {
        SetLock(!mLock);
        Sound(kBeepOn);
    }
}

// Returns 1 for a wheel event, which is used up here, and 0 for the rest. An event that arrives
// while the view lacks the focus is still handled, but then has its type changed to SL_NONE in
// place, so the caller sees no event.
int EditorWindow::OnInputEvent(SlInputEvent* e)
{
    if (!mEditMode || !e)
        return 0;
    switch (e->type)
    {
    case SL_MOUSEWHEEL:
        // Only the sign of the wheel movement counts: one event moves the selection by 0.1,
        // however far the wheel turned.
        if (e->a != 0)
            MoveSelectionY(e->a > 0 ? kEditorWheelStep : -kEditorWheelStep);
        return 1;
    case SL_MOUSEMOVE:
        DragSelection((int)e->a, (int)e->b);
        break;
    case SL_MOUSE0DOWN:
        PickAtCursor();
        break;
    case SL_MOUSE0UP:
        // The rows are read again once at the end of a drag, not at each mouse move; a click
        // without a drag changed no value.
        if (mDragging)
            mParams.Refresh();
        mDragging = 0;
        mButtonHeld = 0;
        break;
    case SL_MOUSE1DOWN:
        FocusGameView();
        break;
    case SL_KEYDOWN:
        if (e->a == kEditorKeyDrop)
            DropSelectionAtCursor();
        break;
    default:
        break;
    }
    // Tested after the switch, so the click that gives the view its focus already gets through.
    if (!mViewFocused)
        e->type = SL_NONE;
    return 0;
}

int EditorWindow::OnMenuCommand(int, int id)
{
    switch (id)
    {
    case MENU_SAVE:
        Sound(kBeepSave);
        return 0;
    case MENU_EXIT:
        if (mGame)
            mGame->RequestQuit();
        return 0;
    case MENU_SAVE_SELECTED:
        for (int i = 0; i < mSelection.count; ++i)
            SaveEntity(mSelection.entries[i]);
        return 0;
    case MENU_SAVE_CHANGED:
        SaveAllChanged(mGame ? mGame->mRoot : mRoot);
        return 0;
    case MENU_UNDO:
        Undo();
        return 0;
    case MENU_DEV_INFO:
        if (mGame)
            mGame->drawDevInfo = 1 - mGame->drawDevInfo;
        return 0;
    default:
        return -1;
    }
}

void EditorWindow::FreeUndo()
{
    SlFree(mUndoSnapshot);
    mUndoSnapshot = nullptr;
    mUndoRecord = nullptr;
    mUndoTable = nullptr;
    mUndoEntity = nullptr;
}

// The table and record are cleared first, so an entity that fills in neither ends up without a
// snapshot and Undo refuses. The snapshot is a copy made by VarDb, owned here until FreeUndo.
void EditorWindow::TakeUndoSnapshot(Ent* e)
{
    FreeUndo();
    EntSend(e, EntMsg::GetPropertyTable, 0, &mUndoTable, &mUndoRecord);
    if (mUndoTable)
        mUndoSnapshot = VarDbSnapshot(mUndoTable, mUndoRecord);
    mUndoEntity = e;
}

// Returns early when e already leads the selection, so a second click does not replace the undo
// snapshot with edited values. The new selection is stored before SelectTreeItem runs, because the
// auto mode may act on it at once.
void EditorWindow::SelectSingle(Ent* e)
{
    if (mSelection.count > 0 && mSelection.entries[0] == e)
        return;
    if (mSelection.count == 0 && !e)
        return;
    mSelection.entries[0] = e;
    mSelection.entries[1] = nullptr;
    mSelection.count = e ? 1 : 0;
    if (mWindows)
    {
        mParams.SetEntity(e);
        mParams.Refresh();
        SelectTreeItem(e);
    }
    if (e)
        TakeUndoSnapshot(e);
}

int EditorWindow::FindSelected(const Ent* e) const
{
    for (int i = 0; i < mSelection.count; ++i)
        if (mSelection.entries[i] == e)
            return i;
    return -1;
}

void EditorWindow::ToggleSelected(Ent* e)
{
    if (!e)
        return;
    int i = FindSelected(e);
    if (i >= 0)
    {
        // The last entry fills the gap, so the order may change: removing A from A, B, C leaves C,
        // B. If A is itself the last, it is copied onto itself and then cleared.
        int last = --mSelection.count;
        mSelection.entries[i] = mSelection.entries[last];
        mSelection.entries[last] = nullptr;
        return;
    }
    // The last entry always stays NULL.
    if (mSelection.count >= kEditorSelectionSize - 1)
    {
        SlLog(SL_LOG_WARNING, "Editor: the selection is full (%i entities)\n", mSelection.count);
        Sound(kBeepMiss);
        return;
    }
    mSelection.entries[mSelection.count++] = e;
    mSelection.entries[mSelection.count] = nullptr;
}

void EditorWindow::ClearSelection()
{
    mSelection.entries[0] = nullptr;
    mSelection.entries[1] = nullptr;
    mSelection.count = 0;
}

// Also leaves the ray's ends in mRayOrigin and mRayFar. The direction comes out with length 1,
// which lets DropSelectionAtCursor multiply it by the hit distance.
int EditorWindow::GetPickRay(Vec3* origin, Vec3* direction)
{
    int x, y, w, h;
    if (!CursorInView(&x, &y, &w, &h))
        return 0;
    // The field of view is the full vertical angle in radians. X and Y are the offsets at depth 1
    // in camera space, with Y turned round because the cursor's y grows downwards. In an 800 x 600
    // view the centre gives 0, 0 and the right edge gives X = 4/3 * t.
    float t = tanf(mFov * 0.5f);
    float X = (2.0f * (float)x / (float)w - 1.0f) * ((float)w / (float)h) * t;
    float Y = (1.0f - 2.0f * (float)y / (float)h) * t;
    Vec3 nearCam = {kEditorPickNear * X, kEditorPickNear * Y, kEditorPickNear};
    Vec3 farCam = {kEditorPickFar * X, kEditorPickFar * Y, kEditorPickFar};
    Mat4 camera;
    // mView takes world to camera, so its inverse brings the two points into the world. The short
    // inverse holds only for a matrix of rotation and translation without scale.
    Mat4InverseRigid(&mView, &camera);
    Mat4TransformPoint(&nearCam, &camera, &mRayOrigin);
    Mat4TransformPoint(&farCam, &camera, &mRayFar);
    if (origin)
        *origin = mRayOrigin;
    if (direction)
    {
        Vec3Sub(&mRayFar, &mRayOrigin, direction);
        Vec3Normalize(direction);
    }
    return 1;
}

// Like the tree walk of the pick message, a node that answers 0 keeps its children out of it.
void EditorWindow::SendPick(Ent* e, PickQuery* q, int skipSelection)
{
    for (; e; e = e->next)
    {
        // A selected node is passed over without being asked, but its children are still tried, so
        // an unselected child can be hit.
        int skip = skipSelection && FindSelected(e) >= 0;
        if (skip || EntSend(e, EntMsg::Pick, 0, q))
            SendPick(e->firstChild, q, skipSelection);
    }
}

Ent* EditorWindow::PickFromRoot(const Vec3& origin, const Vec3& direction, int skipSelection, float* distance)
{
    PickQuery q = {origin, direction, nullptr, kEditorPickStart};
    // The root is asked on its own because SendPick also walks siblings, and those of the root are
    // not part of the search. The distance starts at the largest float, so it means something only
    // when an entity is returned.
    if (mRoot)
    {
        int skip = skipSelection && FindSelected(mRoot) >= 0;
        if (skip || EntSend(mRoot, EntMsg::Pick, 0, &q))
            SendPick(mRoot->firstChild, &q, skipSelection);
    }
    if (distance)
        *distance = q.nearestDistance;
    return q.nearest;
}

void EditorWindow::PickAtCursor()
{
    Vec3 origin, direction;
    if (!GetPickRay(&origin, &direction))
        return;
    // Done before the lock test: with Lock Selection on, a click picks nothing new, yet it takes
    // the focus and can start dragging the present selection.
    mViewFocused = 1;
    mButtonHeld = 1;
    mDragging = 0;
    mAccumX = mAccumY = 0;
    if (mLock)
        return;
    Ent* hit = PickFromRoot(origin, direction, 0, nullptr);
    if (hit)
    {
        // Without Ctrl, a hit on an entity that is already selected changes nothing, so a whole
        // group can be dragged by any of its members.
        if (mCtrlHeld)
            ToggleSelected(hit);
        else if (FindSelected(hit) < 0)
            SelectSingle(hit);
        return;
    }
    if (!mCtrlHeld)
        SelectSingle(nullptr);
    Sound(kBeepMiss);
}

int EditorWindow::DragSelection(int dx, int dy)
{
    if (!mButtonHeld || mSelection.count <= 0)
        return -1;
    if (!mDragging)
    {
        // Movement adds up until one axis passes 20, which keeps a shaky click from moving
        // anything. Steps of 12 and 9 start the drag at 21, but only the 9 is applied; the earlier
        // 12 is dropped.
        mAccumX += dx;
        mAccumY += dy;
        if (abs(mAccumX) <= kEditorDragThreshold && abs(mAccumY) <= kEditorDragThreshold)
            return -1;
        mDragging = 1;
    }
    if (mDragMode == DRAG_XZ)
    {
        Mat4 camera;
        Mat4InverseRigid(&mView, &camera);
        // The mouse movement is turned by the camera's heading, so that right and forward follow
        // the view instead of the world axes. At heading 0, dx = 50 moves the selection by 1.0
        // along x; at a quarter turn the same movement goes to -z.
        float h = Mat4GetHeading(&camera);
        float a = (float)dx * kEditorDragSpeed;
        float b = (float)-dy * kEditorDragSpeed;
        MoveSelectionXZ(a * cosf(h) + b * sinf(h), b * cosf(h) - a * sinf(h));
    }
    else if (mDragMode == DRAG_YAW)
        TurnSelection((float)dx * kEditorYawSpeed);
    else
        MoveSelectionY((float)dy * kEditorHeightSpeed);
    return 0;
}

void EditorWindow::MoveSelectionXZ(float ax, float az)
{
    for (int i = 0; i < mSelection.count; ++i)
    {
        Ent* e = mSelection.entries[i];
        // Zeroed beforehand, so an entity that leaves the position unanswered is moved from the
        // origin and not from stray memory.
        Vec3 p = {0, 0, 0};
        EntSend(e, EntMsg::GetPos, 0, &p);
        p.x += ax;
        p.z += az;
        EntSend(e, EntMsg::SetPos, 0, &p);
        Touch(e);
    }
}

void EditorWindow::MoveSelectionY(float ay)
{
    for (int i = 0; i < mSelection.count; ++i)
    {
        Ent* e = mSelection.entries[i];
        Vec3 p = {0, 0, 0};
        EntSend(e, EntMsg::GetPos, 0, &p);
        p.y += ay;
        EntSend(e, EntMsg::SetPos, 0, &p);
        Touch(e);
    }
}

void EditorWindow::TurnSelection(float d)
{
    for (int i = 0; i < mSelection.count; ++i)
    {
        Ent* e = mSelection.entries[i];
        float yaw = 0.0f;
        EntSend(e, EntMsg::GetYaw, 0, &yaw);
        // The yaw travels inside the message argument itself, unlike the position, which is passed
        // by address. Each entity turns in place, since its position is not touched.
        EntSend(e, EntMsg::SetYaw, 0, EntArgFromFloat(yaw + d));
        Touch(e);
    }
}

// The drop looks past the selection, so that the entity does not land on its own surface.
void EditorWindow::DropSelectionAtCursor()
{
    Vec3 origin, direction;
    if (mSelection.count <= 0 || !GetPickRay(&origin, &direction))
        return;
    Ent* first = mSelection.entries[0];
    float distance = 0.0f;
    // Only the first selected entity is dropped; the others stay where they are. Without a hit
    // there is no surface to land on, and nothing changes.
    Ent* hit = PickFromRoot(origin, direction, 1, &distance);
    if (!hit)
        return;
    Vec3 p;
    Vec3Scale(&direction, distance, &p);
    Vec3Add(&origin, &p, &p);
    EntSend(first, EntMsg::SetPos, 0, &p);
    Touch(first);
}

Ent* EditorWindow::ObserverNode() const
{
    return mGame ? mGame->mWorld.mObserver : nullptr;
}

void EditorWindow::ObserveSelection()
{
    Ent3Base* observer = dynamic_cast<Ent3Base*>(ObjectOf(ObserverNode()));
    if (mSelection.count <= 0 || !observer)
        return;
    BBox all;
    int have = 0;
    for (int i = 0; i < mSelection.count; ++i)
    {
        BBox box;
        if (!EntSend(mSelection.entries[i], EntMsg::GetWorldBounds, 0, &box))
            continue;
        // The first box is copied because all starts without a value; later ones widen it.
        // Entities that report no bounds are left out.
        if (have)
            BBoxAddBox(&all, &box);
        else
            all = box;
        have = 1;
    }
    if (!have)
        return;
    Vec3 c;
    BBoxGetCenter(&all, &c);
    // Equal height and setback put the centre 45 degrees below the observer, which matches the
    // pitch of about 0.785 radians at yaw 0. A centre of (10, 0, 40) places the observer at (10,
    // 15, 25).
    Vec3 p = {c.x, c.y + kEditorObserveHeight, c.z - kEditorObserveBack};
    observer->SetPos(&p);
    observer->SetPitch(EntArgFromFloat(kEditorObservePitch));
    observer->SetYaw(EntArgFromFloat(0.0f));
}

void EditorWindow::SnapSelectionToViewpoint()
{
    Ent3Base* observer = dynamic_cast<Ent3Base*>(ObjectOf(ObserverNode()));
    Ent3Base* first =
        mSelection.count > 0 ? dynamic_cast<Ent3Base*>(ObjectOf(mSelection.entries[0])) : nullptr;
    if (!observer || !first)
        return;
    // Works on the object directly and not through messages, so Touch is not involved and the
    // modified mark is set by hand below.
    first->SetPos(observer->GetPosAddress());
    first->SetPitch(EntArgFromFloat(observer->GetPitch()));
    first->SetYaw(EntArgFromFloat(observer->GetYaw()));
    first->SetModified();
}

void EditorWindow::EyeInSelected()
{
    if (mGame && mSelection.count > 0)
        mGame->mWorld.SetWindowEntity(0, ObjectOf(mSelection.entries[0]));
}

void EditorWindow::EyeInObserver()
{
    if (mGame && ObserverNode())
        mGame->mWorld.SetWindowEntity(0, ObjectOf(ObserverNode()));
}

void EditorWindow::OrbitEntity()
{
    if (!mGame || !mGame->mWorld.mEditorEntity || !mTreeSelection)
        return;
    BBox box;
    Vec3 lo = {-kOrbitDefaultHalf, -kOrbitDefaultHalf, -kOrbitDefaultHalf};
    Vec3 hi = {kOrbitDefaultHalf, kOrbitDefaultHalf, kOrbitDefaultHalf};
    BBoxSet(&box, &lo, &hi);
    EntSend(mTreeSelection, EntMsg::GetWorldBounds, 0, &box);
    SlLog(SL_LOG_VERBOSE, "Editor: orbit distance %.2f\n", Vec3Distance(&box.min, &box.max));
}

int EditorWindow::Undo()
{
    // Needs exactly one selected entity. The snapshot is kept after the restore, so undo can be
    // repeated after further edits.
    if (mSelection.count != 1 || !mSelection.entries[0] || !mUndoTable || !mUndoSnapshot)
        return -1;
    VarDbRestore(mUndoTable, mUndoRecord, mUndoSnapshot);
    // The entity is back as it was selected: it is drawn so, but it is not marked changed, so saving the
    // changed entities leaves its file alone.
    EntSend(mUndoEntity, EntMsg::UpdateTransform);
    mParams.Refresh();
    return 0;
}

// Answers 0 only for an existing regular file inside the data folder, whose resolved path it
// copies to host. Empty names, names with a colon and parent steps are refused before the disk is
// asked.
int EditorWindow::SafeTrackFile(const char* file, char* host, int size) const
{
    if (!file || !file[0] || strchr(file, ':') || HasParentStep(file))
        return -1;
    char data[PATH_MAX];
    const char* dataName = mGame ? mGame->mDataPath.Path() : SlPathGetDataRoot();
    char resolved[PATH_MAX];
    if (RealFolder(dataName, data) != 0 || RealFolder(file, resolved) != 0)
        return -1;
    size_t n = strlen(data);
    struct stat info;
    // Both paths are resolved, so a link leading out of the folder fails the prefix test. The
    // slash test is needed as well: with data at /g/data, the path /g/database/a shares the prefix
    // but has a "b" where the slash must be.
    if (strncmp(resolved, data, n) != 0 || resolved[n] != '/' || stat(resolved, &info) != 0 ||
        !S_ISREG(info.st_mode))
        return -1;
    return SlStrCopy(host, resolved, (size_t)size) == 0 ? 0 : -1;
}

int EditorWindow::SaveEntity(Ent* e)
{
    if (!e)
        return -1;
    char name[kEntNameSize] = {};
    EntSend(e, EntMsg::GetName, 0, name);
    // Preset to -1, so an entity that does not answer is treated like one without a source file.
    int index = -1;
    EntSend(e, EntMsg::GetSourceFile, 0, &index);
    if (index == -1)
    {
        SlLog(SL_LOG_GENERAL, "WARNING: entity [%s] does not support merged files.  Not Saving.\n", name);
        return -1;
    }
    const char* file = mGame ? mGame->mWorld.GetFileName(index) : nullptr;
    char host[SL_HOST_PATH_SIZE];
    if (!file || SafeTrackFile(file, host, sizeof host) != 0)
    {
        SlLog(SL_LOG_GENERAL,
              "Editor: entity [%s] not saved: file %i is not a track file in the data folder\n", name, index);
        return -1;
    }
    if (EntSend(e, EntMsg::SaveProperties, 0, const_cast<char*>(file)) < 0)
    {
        SlLog(SL_LOG_GENERAL, "Editor: entity [%s] could not be written into %s\n", name, host);
        return -1;
    }
    // Reached only after the write went through; on each failure above the mark stays, and the
    // next save of changed entities tries again.
    EntSend(e, EntMsg::ClearModified);
    return 0;
}

int EditorWindow::SaveAllChanged(Ent* e)
{
    if (!e)
        return 0;
    int failed = 0;
    int modified = 0;
    EntSend(e, EntMsg::IsModified, 0, &modified);
    // A failure is counted and the walk goes on, so one bad file does not hold back the children
    // or later siblings.
    if (modified && SaveEntity(e) != 0)
        ++failed;
    for (Ent* c = e->firstChild; c; c = c->next)
        failed += SaveAllChanged(c);
    return failed;
}

void EditorWindow::RebuildTree()
{
    mTree.Rebuild(mRoot);
}

void EditorWindow::RunAutoMode()
{
    if (mAutoMode == AUTO_ORBIT)
        OrbitEntity();
    else if (mAutoMode == AUTO_OBSERVE)
        ObserveSelection();
}

void EditorWindow::OnTreeSelect(Ent* e)
{
    // Set before SelectSingle, whose call to SelectTreeItem then finds the item already chosen and
    // returns. Otherwise the auto mode would run twice for one click.
    mTreeSelection = e;
    SelectSingle(e);
    RunAutoMode();
}

// A selection made elsewhere moves the tree's too, which acts as a click on the item would.
void EditorWindow::SelectTreeItem(Ent* e)
{
    if (e == mTreeSelection)
        return;
    mTreeSelection = e;
    // An entity that has no tree item, or NULL, is still remembered but starts no auto mode.
    if (mTree.Find(e) >= 0)
        RunAutoMode();
}

// The pointers to freed entities went as each was freed (ForgetEntity); the tree's items are made anew.
void EditorWindow::ForgetFreedEntities()
{
    // The running count of freed nodes shows cheaply whether the tree may hold dead pointers. With
    // the windows closed only the count is noted, since CreateWindows builds the tree anew anyway.
    uint64_t freed = EntFreedCount();
    if (freed == mFreedSeen)
        return;
    mFreedSeen = freed;
    if (mWindows)
        RebuildTree();
}
