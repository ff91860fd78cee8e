/*
 * Drives an EditorWindow through direct calls and made-up input events and reads the outcome from
 * the entities, the selection block, the property view and the tree. Tests start from the
 * fixture's state: a registered class, a root, a 400 x 300 view with the focus, and edit mode on.
 * Those that pick or drag set a camera first through LookWithHeading, and those that free an
 * entity the editor knows call ForgetFreedEntities before they check the editor again.
 */
#include "EditorWindow.h"
#include "CameraWaypoint.h"
#include "EditorTestEntity.h"

#include "Ent.h"
#include "EntMsg.h"
#include "Observer2.h"
#include "SlInput.h"
#include "SlLog.h"
#include "StaticObject.h"
#include "TrackCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace
{
class EditorWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SlLogSetMask(0);
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EditorProp::Register("Data\\"), 0);
        mRoot = EntCreate("EditorProp", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
        mEditor.SetRoot(mRoot);
        // A 400 x 300 view at the top left, below no menu bar.
        mEditor.Layout(400 + kEditorSidePanelWidth + kEditorSideGap, 300 + kEditorConsoleHeight, 0);
        mEditor.SetViewFocused(1);
        mEditor.EnterEditMode(nullptr);
    }

    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
    }

    // SetPos comes after creation and puts the pick box round pos, 1 to each side; without it a
    // click there would have no box to meet.
    Ent* Add(const char* name, Vec3 pos, Ent* parent = nullptr)
    {
        Ent* e = EntCreate("EditorProp", parent ? parent : mRoot, 0, nullptr, nullptr);
        Prop(e)->SetName(name);
        Prop(e)->SetPos(&pos);
        return e;
    }

    static EditorProp* Prop(Ent* e) { return static_cast<EditorProp*>(e->object); }

    static Vec3 Pos(Ent* e)
    {
        Vec3 p = {0, 0, 0};
        EntSend(e, EntMsg::GetPos, 0, &p);
        return p;
    }

    static int Modified(Ent* e)
    {
        int m = 0;
        EntSend(e, EntMsg::IsModified, 0, &m);
        return m;
    }

    // The camera at the origin turned to a heading; the editor is given its view matrix.
    void LookWithHeading(float heading)
    {
        Mat4 camera = kMat4Identity;
        Mat4RotateY(&camera, heading);
        ASSERT_NEAR(Mat4GetHeading(&camera), heading, 1e-4f);
        Mat4 view;
        // The editor takes the view matrix, which maps world to camera, so the camera's own matrix
        // is inverted.
        Mat4InverseRigid(&camera, &view);
        mEditor.SetCameraMatrix(&view);
    }

    // Works on a throwaway event, so what OnInputEvent changes in it or returns is lost; tests
    // that look at those build their own event.
    void Event(int type, intptr_t a = 0, intptr_t b = 0)
    {
        SlInputEvent e = {type, a, b, 0};
        mEditor.OnInputEvent(&e);
    }

    EditorWindow mEditor{nullptr};
    Ent* mRoot = nullptr;
};
} // namespace

TEST_F(EditorWindowTest, SelectionBlockFollowsSelectAndToggle)
{
    Ent* a = Add("a", {0, 0, 10});
    Ent* b = Add("b", {5, 0, 10});
    Ent* c = Add("c", {9, 0, 10});
    mEditor.SelectSingle(a);
    mEditor.ToggleSelected(b);
    mEditor.ToggleSelected(c);
    EXPECT_EQ(mEditor.SelectionCount(), 3);
    // Removing the first moves the last into its place.
    mEditor.ToggleSelected(a);
    // The block is compact, with a null after the last entry: a, b, c without a becomes c, b,
    // null. sel stays a view of the live block for the checks further down.
    Ent** sel = mEditor.GetSelection();
    EXPECT_EQ(sel[0], c);
    EXPECT_EQ(sel[1], b);
    EXPECT_EQ(sel[2], nullptr);
    // Selecting the entity that is first already changes nothing.
    mEditor.SelectSingle(c);
    EXPECT_EQ(mEditor.SelectionCount(), 2);
    mEditor.SelectSingle(b);
    EXPECT_EQ(mEditor.SelectionCount(), 1);
    EXPECT_EQ(sel[1], nullptr);
    mEditor.SelectSingle(nullptr);
    EXPECT_EQ(mEditor.SelectionCount(), 0);
    EXPECT_EQ(sel[0], nullptr);
}

TEST_F(EditorWindowTest, TheSelectionHoldsAtMost127AndStaysTerminated)
{
    std::vector<Ent*> all;
    for (int i = 0; i < 128; ++i)
        all.push_back(Add("many", {(float)i, 0, 10}));
    for (Ent* e : all)
        mEditor.ToggleSelected(e);
    // Of the 128 entities toggled the last is refused, as the final place is kept for the null.
    EXPECT_EQ(mEditor.SelectionCount(), kEditorSelectionSize - 1);
    EXPECT_EQ(mEditor.GetSelection()[kEditorSelectionSize - 1], nullptr);
    EXPECT_EQ(mEditor.FindSelected(all[127]), -1);
    // The count that follows the block is untouched.
    const EditorSelection* block = reinterpret_cast<const EditorSelection*>(mEditor.GetSelection());
    EXPECT_EQ(block->count, 127);
    // Taking out all[0] moves all[126] into its place, so the next one added lands at index 126.
    mEditor.ToggleSelected(all[0]);
    mEditor.ToggleSelected(all[127]);
    EXPECT_EQ(mEditor.FindSelected(all[127]), 126);
}

TEST_F(EditorWindowTest, PickRayThroughTheCursor)
{
    LookWithHeading(0.0f);
    // Half of 90 degrees has a tangent of 1, so the top edge lies 1 up per unit forward and the
    // side edge 4 / 3 across.
    mEditor.SetFov(std::numbers::pi_v<float> / 2);
    Vec3 origin, direction;
    mEditor.SetCursor(200, 150);
    ASSERT_EQ(mEditor.GetPickRay(&origin, &direction), 1);
    EXPECT_NEAR(origin.z, 0.2f, 1e-4f);
    EXPECT_NEAR(direction.x, 0.0f, 1e-4f);
    EXPECT_NEAR(direction.y, 0.0f, 1e-4f);
    EXPECT_GT(direction.z, 0.99f);
    // The right edge of a 90-degree view, 4:3, lies at x = 4/3 per unit forward.
    mEditor.SetCursor(400, 150);
    ASSERT_EQ(mEditor.GetPickRay(&origin, &direction), 1);
    EXPECT_NEAR(direction.x / direction.z, 4.0f / 3.0f, 1e-3f);
    // The right edge itself counts as inside, as the check at 400 shows; one pixel past an edge
    // gives no ray.
    for (auto [x, y] : {std::pair{-1, 10}, {10, -1}, {401, 10}, {10, 301}, {500, 400}})
    {
        mEditor.SetCursor(x, y);
        EXPECT_EQ(mEditor.GetPickRay(&origin, &direction), 0) << x << "," << y;
    }
}

TEST_F(EditorWindowTest, ClicksPickToggleAndClear)
{
    LookWithHeading(0.0f);
    Ent* ahead = Add("ahead", {0, 0, 10});
    Ent* behind = Add("behind", {0, 0, 30});
    Add("aside", {50, 0, 10});
    mEditor.SetCursor(200, 150);
    // Two boxes lie on the ray, from z 9 to 11 and from 29 to 31, and the nearer one wins; "aside"
    // is off the ray.
    Event(SL_MOUSE0DOWN);
    ASSERT_EQ(mEditor.SelectionCount(), 1);
    EXPECT_EQ(mEditor.GetSelection()[0], ahead);
    Event(SL_MOUSE0UP);
    // Ctrl-click on the selected one removes it; on empty ground it keeps the selection.
    mEditor.SetCtrlHeld(1);
    Event(SL_MOUSE0DOWN);
    EXPECT_EQ(mEditor.SelectionCount(), 0);
    Event(SL_MOUSE0DOWN);
    mEditor.SetCursor(10, 10);
    Event(SL_MOUSE0DOWN);
    EXPECT_EQ(mEditor.SelectionCount(), 1);
    mEditor.SetCtrlHeld(0);
    Event(SL_MOUSE0DOWN);
    EXPECT_EQ(mEditor.SelectionCount(), 0);
    // With the lock on, a click changes nothing.
    mEditor.SelectSingle(behind);
    mEditor.SetLock(1);
    mEditor.SetCursor(200, 150);
    Event(SL_MOUSE0DOWN);
    EXPECT_EQ(mEditor.GetSelection()[0], behind);
}

// dx and dy are the pixels moved once the drag has begun, up being negative; move and yaw are the
// change they must cause.
struct DragCase
{
    float heading;
    int mode;
    int dx, dy;
    Vec3 move;
    float yaw;
};

TEST_F(EditorWindowTest, DragsPassTheThresholdThenMoveAlongTheCameraAxes)
{
    const float half = std::numbers::pi_v<float> / 2;
    // Ground moves and yaw go by 0.02 a pixel, so 50 pixels give 1 and 100 give 2 radians; height
    // goes by 0.01. At a heading of a quarter turn, forward is +x and right is -z.
    const DragCase cases[] = {
        {0.0f, DRAG_XZ, 0, -50, {0, 0, 1}, 0},     {0.0f, DRAG_XZ, 50, 0, {1, 0, 0}, 0},
        {half, DRAG_XZ, 0, -50, {1, 0, 0}, 0},     {half, DRAG_XZ, 50, 0, {0, 0, -1}, 0},
        {0.0f, DRAG_YAW, 100, 0, {0, 0, 0}, 2.0f}, {0.0f, DRAG_HEIGHT, 0, -100, {0, 1, 0}, 0},
    };
    // Locked, the clicks that start the drags keep the selection wherever the camera looks.
    mEditor.SetLock(1);
    for (const DragCase& c : cases)
    {
        Ent* e = Add("dragged", {0, 0, 10});
        LookWithHeading(c.heading);
        mEditor.SelectSingle(e);
        mEditor.SetDragMode(c.mode);
        mEditor.SetCursor(200, 150);
        Event(SL_MOUSE0DOWN);
        // Pixels inside the threshold move nothing; the 21st starts the drag.
        Event(SL_MOUSEMOVE, 20, 0);
        EXPECT_EQ(mEditor.Dragging(), 0);
        EXPECT_FLOAT_EQ(Pos(e).x, 0.0f);
        // The offset from the press counts, not the path: (20, 0) and then (-20, -20) end at (0,
        // -20), still within 20, and one more pixel up makes 21.
        Event(SL_MOUSEMOVE, -20, -20);
        EXPECT_EQ(mEditor.Dragging(), 0);
        Event(SL_MOUSEMOVE, 0, -1);
        ASSERT_EQ(mEditor.Dragging(), 1);
        Vec3 start = Pos(e);
        float yaw = Prop(e)->mYaw;
        Event(SL_MOUSEMOVE, c.dx, c.dy);
        Vec3 p = Pos(e);
        EXPECT_NEAR(p.x - start.x, c.move.x, 1e-4f) << c.heading << " " << c.mode;
        EXPECT_NEAR(p.y - start.y, c.move.y, 1e-4f) << c.heading << " " << c.mode;
        EXPECT_NEAR(p.z - start.z, c.move.z, 1e-4f) << c.heading << " " << c.mode;
        EXPECT_NEAR(Prop(e)->mYaw - yaw, c.yaw, 1e-4f);
        EXPECT_EQ(Modified(e), 1);
        Event(SL_MOUSE0UP);
        // The entity leaves the selection before it is freed; the purge removes what is marked
        // dead, and the editor is told afterwards.
        mEditor.SelectSingle(nullptr);
        EntMarkDead(e);
        EntPurge(mRoot);
        mEditor.ForgetFreedEntities();
    }
}

TEST_F(EditorWindowTest, WheelStepsWhateverTheDeltaAndTheYKeyTurns)
{
    Ent* e = Add("lifted", {0, 0, 10});
    mEditor.EnterEditMode(nullptr);
    mEditor.SelectSingle(e);
    Event(SL_MOUSEWHEEL, 120);
    Event(SL_MOUSEWHEEL, 1);
    Event(SL_MOUSEWHEEL, -7);
    Event(SL_MOUSEWHEEL, 0);
    // Only the sign of the delta counts, at 0.1 a step: +0.1, +0.1, -0.1 and nothing for 0 leave
    // 0.1.
    EXPECT_NEAR(Pos(e).y, 0.1f, 1e-5f);
    // The second argument is 1 for a press and 0 for a release. Yaw mode lasts while the key is
    // down; the lock changes on the release.
    mEditor.OnKey(kEditorKeyYaw, 1);
    EXPECT_EQ(mEditor.DragMode(), DRAG_YAW);
    mEditor.OnKey(kEditorKeyYaw, 0);
    EXPECT_EQ(mEditor.DragMode(), DRAG_XZ);
    mEditor.OnKey(kEditorKeyLock, 0);
    EXPECT_EQ(mEditor.Lock(), 1);
}

TEST_F(EditorWindowTest, EventsOutsideTheFocusedViewAreNeutralised)
{
    mEditor.EnterEditMode(nullptr);
    // Without the focus a key event is turned into SL_NONE, so a later reader of it sees no key,
    // while the wheel keeps its type.
    mEditor.SetViewFocused(0);
    SlInputEvent key = {SL_KEYDOWN, 30, 0, 0};
    mEditor.OnInputEvent(&key);
    EXPECT_EQ(key.type, SL_NONE);
    SlInputEvent wheel = {SL_MOUSEWHEEL, 1, 0, 0};
    EXPECT_EQ(mEditor.OnInputEvent(&wheel), 1);
    EXPECT_EQ(wheel.type, SL_MOUSEWHEEL);
    // A right click focuses the view only when the cursor lies over the view itself.
    mEditor.SetCursor(500, 100);
    Event(SL_MOUSE1DOWN);
    EXPECT_EQ(mEditor.ViewFocused(), 0);
    mEditor.SetCursor(100, 100);
    Event(SL_MOUSE1DOWN);
    EXPECT_EQ(mEditor.ViewFocused(), 1);
    // Out of edit mode the editor returns 0 and leaves the key event as it is.
    mEditor.LeaveEditMode();
    SlInputEvent later = {SL_KEYDOWN, 30, 0, 0};
    EXPECT_EQ(mEditor.OnInputEvent(&later), 0);
    EXPECT_EQ(later.type, SL_KEYDOWN);
}

TEST_F(EditorWindowTest, UndoPutsBackTheValuesAndShowsThem)
{
    Ent* e = Add("undone", {1, 2, 3});
    mEditor.EnterEditMode(nullptr);
    mEditor.SelectSingle(e);
    EditorParamPanel& params = mEditor.Params();
    ASSERT_EQ(params.Entity(), e);
    ASSERT_EQ(params.ApplyText(1, "40"), 0);
    mEditor.MoveSelectionY(5.0f);
    // Cleared so that a mark found later could come only from Undo itself.
    EntSend(e, EntMsg::ClearModified);
    int transforms = Prop(e)->mTransforms;
    // Undo covers a typed value and a move alike: x goes from 40 back to 1 and y from 7 back to 2,
    // the values at selection.
    ASSERT_EQ(mEditor.Undo(), 0);
    EXPECT_FLOAT_EQ(Pos(e).x, 1.0f);
    EXPECT_FLOAT_EQ(Pos(e).y, 2.0f);
    EXPECT_GT(Prop(e)->mTransforms, transforms) << "drawn where it is again";
    EXPECT_EQ(Modified(e), 0) << "an undo is no change to save";
    EXPECT_FLOAT_EQ((float)atof(params.Row(params.FindRow(1)).text), 1.0f);
    // Twice gives the same as once; with two selected it does nothing.
    ASSERT_EQ(mEditor.Undo(), 0);
    EXPECT_FLOAT_EQ(Pos(e).x, 1.0f);
    mEditor.ToggleSelected(Add("other", {0, 0, 0}));
    EXPECT_EQ(mEditor.Undo(), -1);
}

TEST_F(EditorWindowTest, APurgeWhileSelectedLeavesNoPointerBehind)
{
    Ent* parent = Add("parent", {0, 0, 10});
    Ent* child = Add("child", {1, 0, 10}, parent);
    Ent* kept = Add("kept", {2, 0, 10});
    mEditor.EnterEditMode(nullptr);
    mEditor.OnTreeSelect(child);
    mEditor.ToggleSelected(kept);
    ASSERT_EQ(mEditor.Params().Entity(), child);
    mEditor.RebuildTree();
    int items = mEditor.Tree().Count();
    ASSERT_EQ(items, 4);
    // Only the parent is marked; the child goes with it, which takes two of the four tree items.
    EntMarkDead(parent);
    EntPurge(mRoot);
    // Must follow the purge: it drops the freed entity from the selection, the rows and the undo,
    // and brings the tree up to date.
    mEditor.ForgetFreedEntities();
    EXPECT_EQ(mEditor.SelectionCount(), 1);
    EXPECT_EQ(mEditor.GetSelection()[0], kept);
    EXPECT_EQ(mEditor.GetSelection()[1], nullptr);
    EXPECT_EQ(mEditor.Params().Entity(), nullptr);
    EXPECT_EQ(mEditor.Params().RowCount(), 0);
    EXPECT_EQ(mEditor.TreeSelection(), nullptr);
    EXPECT_EQ(mEditor.Tree().Count(), items - 2);
    EXPECT_EQ(mEditor.Undo(), -1);
}

// A track rebuilt under the editor makes its first entities where the freed ones were: none of them takes
// the selection, the rows or the undo of the entity that was freed.
TEST_F(EditorWindowTest, AnEntityMadeWhereASelectedOneWasIsNotTakenForIt)
{
    Ent* picked = Add("picked", {0, 0, 10});
    Ent* other = Add("other", {1, 0, 10});
    mEditor.OnTreeSelect(picked);
    mEditor.ToggleSelected(other);
    ASSERT_EQ(mEditor.Params().Entity(), picked);
    ASSERT_EQ(mEditor.SelectionCount(), 2);
    // Freed in reverse, since the address freed last is expected to be reused first; the asserts
    // below confirm it.
    EntFreeNode(other);
    EntFreeNode(picked);
    Ent* first = Add("first", {5, 0, 10});
    Ent* second = Add("second", {6, 0, 10});
    ASSERT_EQ(first, picked) << "the new entities take the freed ones' addresses";
    ASSERT_EQ(second, other);
    // The stored pointers now equal live entities, so comparing addresses cannot reveal that the
    // old ones are gone.
    mEditor.ForgetFreedEntities();
    EXPECT_EQ(mEditor.SelectionCount(), 0);
    EXPECT_EQ(mEditor.GetSelection()[0], nullptr);
    EXPECT_EQ(mEditor.Params().Entity(), nullptr);
    EXPECT_EQ(mEditor.TreeSelection(), nullptr);
    EXPECT_EQ(mEditor.Undo(), -1) << "the undo was of the freed entity";
    mEditor.SelectSingle(first);
    EXPECT_EQ(mEditor.Params().Entity(), first) << "the new entity is picked as any other";
    EXPECT_GT(mEditor.Params().RowCount(), 0);
}

TEST_F(EditorWindowTest, LeavingEditModeEmptiesTheSelection)
{
    Ent* e = Add("picked", {0, 0, 10});
    mEditor.EnterEditMode(nullptr);
    mEditor.EnterEditMode(nullptr);
    mEditor.SelectSingle(e);
    mEditor.LeaveEditMode();
    EXPECT_EQ(mEditor.IsEditMode(), 0);
    EXPECT_EQ(mEditor.SelectionCount(), 0);
    EXPECT_EQ(mEditor.GetSelection()[0], nullptr);
    // After leaving, command 40016 is refused, while MENU_SAVE still answers 0 with nothing
    // selected.
    EXPECT_EQ(mEditor.OnMenuCommand(0, 40016), -1);
    EXPECT_EQ(mEditor.OnMenuCommand(0, MENU_SAVE), 0);
}

namespace
{
struct TurnedClass
{
    const char* className;
    EntClassProc proc;
};
} // namespace

// Every class the editor turns takes the yaw of the message the same way, so a yaw drag never reads
// the angle as an address.
TEST_F(EditorWindowTest, TurningTakesTheYawOfEveryPlacedClass)
{
    const TurnedClass classes[] = {{"TrackCamera", TrackCamera::Proc},
                                   {"CameraWaypoint", CameraWaypoint::Proc},
                                   {"StaticObject", StaticObject::Proc},
                                   {"Observer2", Observer2::Proc}};
    for (const TurnedClass& c : classes)
    {
        ASSERT_EQ(EntCreateClass(c.proc, "Data\\", 0), 0) << c.className;
        Ent* e = EntCreate(c.className, mRoot, 0, nullptr, nullptr);
        ASSERT_NE(e, nullptr) << c.className;
        mEditor.SelectSingle(e);
        mEditor.TurnSelection(0.5f);
        // The second turn builds on the yaw left by the first, 0.5 + 0.25 = 0.75; a class that
        // misread the angle would miss the sum.
        mEditor.TurnSelection(0.25f);
        float yaw = 0.0f;
        EntSend(e, EntMsg::GetYaw, 0, &yaw);
        EXPECT_NEAR(yaw, 0.75f, 1e-5f) << c.className;
        EXPECT_EQ(Modified(e), 1) << c.className;
    }
}
