// The trackside cameras: the director's choice of camera and its cuts, the zoom of an activated camera,
// targets that are destroyed while held, and the orthographic and spring cameras' views.
#include "TrackCamera.h"
#include "OrthoCamera.h"
#include "SpringCamera.h"

#include "EntClass.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "SlLog.h"
#include "SlRand.h"
#include "SlText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Builds a small entity tree for each test: a root, with one started director below it. Cameras go
// under the director and markers under the root, so a marker is never among the director's
// children.
class TrackCameraTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SlLogSetMask(0);
        // The order matters: the class list must exist before classes register, and a class must
        // be registered before EntCreate can find it by name.
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(TrackCamera::Register(nullptr), 0);
        ASSERT_EQ(TrackCameraDir::Register(nullptr), 0);
        ASSERT_EQ(OrthoCamera::Register(nullptr), 0);
        ASSERT_EQ(SpringCamera::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        mDirector = Director(mRoot);
    }
    void TearDown() override
    {
        // The entities are freed while the classes they were created from still exist.
        EntFreeNode(mRoot);
        EntClassListDestroy();
    }
    // Creates and starts a director below any parent; one test uses it for a second director. The
    // cast holds only because the class name and the pointer type agree.
    static TrackCameraDir* Director(Ent* parent)
    {
        Ent* e = EntCreate("TrackCameraDir", parent, 0, nullptr, nullptr);
        TrackCameraDir* d = static_cast<TrackCameraDir*>(e->object);
        d->Start();
        return d;
    }
    TrackCamera* Camera(float x, float z, float homeYaw, const char* name)
    {
        Ent* e = EntCreate("TrackCamera", mDirector->mNode, 0, nullptr, nullptr);
        TrackCamera* c = static_cast<TrackCamera*>(e->object);
        // Name, place and home yaw are set before Start, because Start takes the current yaw from
        // the home yaw. The order of calls to this helper is also the order of the children, which
        // decides ties.
        c->SetName(name);
        c->mPos = {x, 0, z};
        c->SetHomeYaw(homeYaw);
        c->Start();
        return c;
    }
    Ent* Marker(float x, float z, const char* name = "Mower")
    {
        // Any placed entity will do for a mower.
        Ent* e = EntCreate("SpringCamera", mRoot, 0, nullptr, nullptr);
        // The name lets cameras find this entity through SetTargetByName.
        EntSend(e, EntMsg::SetName, 0, (void*)name);
        Vec3 p = {x, 0, z};
        static_cast<Obj3Base*>(e->object)->SetPos(&p);
        return e;
    }
    Ent* mRoot = nullptr;
    TrackCameraDir* mDirector = nullptr;
};

TEST_F(TrackCameraTest, TheDirectorPicksTheNearestCameraThatHasTheEntityInFront)
{
    // A at the origin faces +z; B at z 15 faces +z as well, so a point at z 10 is behind B.
    TrackCamera* a = Camera(0, 0, 0, "A");
    TrackCamera* b = Camera(0, 15, 0, "B");
    struct Case
    {
        Vec3 at;
        TrackCamera* expected;
    };
    const Case cases[] = {
        {{0, 0, 10}, a},  // in front of A at 10, behind B at 5: A although B is nearer
        {{0, 0, 30}, b},  // in front of both: the nearer
        {{0, 0, -5}, a},  // behind both: the first child
        {{0, 0, 7.5f}, a} // in front of A only
    };
    for (const Case& c : cases)
        EXPECT_EQ(mDirector->BestCamera(&c.at), c.expected) << c.at.z;

    // On equal distances the earlier child wins.
    TrackCamera* twin = Camera(0, 15, 0, "B2");
    Vec3 far = {0, 0, 40};
    EXPECT_EQ(mDirector->BestCamera(&far), b);
    EXPECT_NE(twin, b);
}

TEST_F(TrackCameraTest, TheDirectorSkipsChildrenThatAreNoTrackCamerasAndHasNoneWithoutThem)
{
    Vec3 at = {0, 0, 10};
    EXPECT_EQ(mDirector->BestCamera(&at), nullptr) << "no children: no camera";
    EntCreate("EntNull", mDirector->mNode, 0, nullptr, nullptr);
    EXPECT_EQ(mDirector->BestCamera(&at), nullptr) << "a child of another class is never taken for a camera";
    TrackCamera* a = Camera(0, 50, 0, "A");
    EXPECT_EQ(mDirector->BestCamera(&at), a) << "behind its only camera: that camera";

    View view = {};
    // The odd value is a marker: GetView still returns 1 without a camera, so only an unchanged
    // field shows that nothing was written.
    view.fov = 123.0f;
    TrackCameraDir* empty = Director(mRoot);
    EXPECT_EQ(empty->GetView(&view), 1);
    EXPECT_EQ(view.fov, 123.0f) << "a director without cameras leaves the view as it was";
}

TEST_F(TrackCameraTest, AnActivatedCameraHoldsItsWidestViewForTheDelayThenNarrowsAtItsRate)
{
    TrackCamera* c = Camera(0, 0, 0, "A");
    c->mMinFov = 0.45f;
    c->mMaxFov = 1.5f;
    c->SetZoomDelay(0.5f);
    c->SetZoomRate(1.0f);
    c->Activate();
    // An eighth of a second is exact in binary, so four frames add up to exactly 0.5 and the
    // delay's end is not blurred by rounding.
    const float dt = 0.125f;
    for (int frame = 0; frame < 4; ++frame)
        c->Update(dt, 0);
    EXPECT_FLOAT_EQ(c->GetFov(), 1.5f) << "still within the delay after 0.5 s";
    for (int frame = 0; frame < 4; ++frame)
        c->Update(dt, 0);
    EXPECT_FLOAT_EQ(c->GetFov(), 1.0f) << "one radian a second after the delay";
    // From 1.0 the view narrows by 0.125 a frame. At 0.5 it is still above the minimum of 0.45, so
    // one more step takes it to 0.375, and the remaining five frames change nothing.
    for (int frame = 0; frame < 10; ++frame)
        c->Update(dt, 0);
    EXPECT_FLOAT_EQ(c->GetFov(), 0.375f) << "the last step may pass the minimum, no further";
    c->Activate();
    c->Deactivate();
    // One second is longer than the delay, so an active camera would have narrowed here.
    c->Update(1.0f, 0);
    EXPECT_FLOAT_EQ(c->GetFov(), 1.5f) << "activating again widens it; deactivated it keeps still";
}

TEST_F(TrackCameraTest, TheDirectorKeepsEachCutItsMinimumDelayAndCutsToTheFollowedEntitysCamera)
{
    // The fixed seed makes random choices repeatable. The zoom rate is still checked only as a
    // range, so the test does not rely on one particular draw.
    SlRandSetSeed(3);
    TrackCamera* a = Camera(0, 0, 0, "A");
    TrackCamera* b = Camera(0, 100, 0, "B");
    Ent* mower = Marker(0, 10);
    mDirector->mMinDelay = 1.0f;
    EXPECT_EQ(mDirector->SetTarget(mower), a);
    EXPECT_EQ(a->GetTarget(), mower);

    mDirector->Update(0.016f, 0);
    ASSERT_EQ(mDirector->CurrentCamera(), a);
    // The first update found the same camera, so it did not cut.
    EXPECT_FALSE(a->IsActive());

    // At z 120 the mower is in front of both cameras, 20 from B and 120 from A. No cut has been
    // made yet, so the minimum delay does not hold this one back.
    Vec3 past = {0, 0, 120};
    static_cast<Obj3Base*>(mower->object)->SetPos(&past);
    mDirector->Update(0.016f, 0);
    ASSERT_EQ(mDirector->CurrentCamera(), b) << "cut as soon as another camera is better";
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(b->GetTarget(), mower);
    EXPECT_FLOAT_EQ(b->mTargetOffset.y, 0.5f);
    EXPECT_GE(b->mZoomRate, 0.4f);
    EXPECT_LT(b->mZoomRate, 1.5f);

    Vec3 back = {0, 0, 10};
    static_cast<Obj3Base*>(mower->object)->SetPos(&back);
    // Back at z 10 the mower is behind B, so A is better at once, but 59 frames are only about
    // 0.98 s since the cut. Two more updates follow because sixty rounded steps of 1/60 may fall
    // just short of one second.
    for (int frame = 0; frame < 59; ++frame)
        mDirector->Update(1.0f / 60.0f, 0);
    EXPECT_EQ(mDirector->CurrentCamera(), b) << "held for the minimum delay";
    mDirector->Update(1.0f / 60.0f, 0);
    mDirector->Update(1.0f / 60.0f, 0);
    EXPECT_EQ(mDirector->CurrentCamera(), a);
    EXPECT_FALSE(b->IsActive()) << "the camera cut away from is deactivated";
    EXPECT_TRUE(a->IsActive());

    View view = {};
    EXPECT_EQ(mDirector->GetView(&view), 1);
    EXPECT_EQ(view.perspective, 1);
    EXPECT_FLOAT_EQ(view.position.z, 0.0f) << "the view is the current camera's";
}

TEST_F(TrackCameraTest, AFollowClassPicksAmongItsEntitiesAndWithoutAnyKeepsTheTarget)
{
    SlRandSetSeed(11);
    Camera(0, 0, 0, "A");
    Camera(0, 100, 0, "B");
    Ent* mower = Marker(0, 10);
    mDirector->SetTarget(mower);
    // The director is found through its own class here. Its place at the origin gives camera A,
    // which is already current, so there is no cut and the followed entity stays.
    mDirector->SetFollowClass("TrackCameraDir");
    // The only entity of that class is the director itself, at the origin.
    mDirector->Update(0.016f, 0);
    EXPECT_EQ(mDirector->mFollowed.Get(), mower) << "the same camera: the target is kept";

    mDirector->SetFollowClass("NoSuchClass");
    Vec3 past = {0, 0, 120};
    static_cast<Obj3Base*>(mower->object)->SetPos(&past);
    // With no entity of the class to choose, the director goes on judging cameras by the mower,
    // and its move to z 120 still causes the cut to B.
    mDirector->Update(0.016f, 0);
    EXPECT_EQ(mDirector->mFollowed.Get(), mower) << "no entity of the class: kept";
    EXPECT_STREQ(mDirector->CurrentCamera()->mName, "B");
}

TEST_F(TrackCameraTest, ADestroyedTargetIsDroppedByTheCameraAndTheDirector)
{
    TrackCamera* a = Camera(0, 0, 0, "A");
    a->mPitch = 0.25f;
    a->UpdateTransform();
    Ent* mower = Marker(0, 10);
    mDirector->SetTarget(mower);
    ASSERT_EQ(a->GetTarget(), mower);
    EntFreeNode(mower);
    // A new entity may be given the memory of the freed one. A plain pointer could then seem valid
    // again, so both holders must report null even after this creation.
    Ent* other = Marker(5, 5, "Other");
    EXPECT_EQ(a->GetTarget(), nullptr);
    EXPECT_EQ(mDirector->mFollowed.Get(), nullptr);
    mDirector->Update(1.0f, 0);

    // Without a target the camera shows its fixed view: the eye at its place, looking along its heading.
    View view = {};
    ASSERT_EQ(a->GetView(&view), 1);
    // In view space the looking direction is positive z, so a point ahead of the camera must come
    // out with z above zero despite the slight pitch.
    Vec3 ahead = {0, 0, 10}, seen;
    Mat4TransformPoint(&ahead, &view.view, &seen);
    EXPECT_GT(seen.z, 0.0f);
    EXPECT_NE(other, nullptr);

    a->SetTargetByName("Other");
    EXPECT_EQ(a->GetTarget(), other);
    a->SetTargetByName("");
    EXPECT_EQ(a->GetTarget(), nullptr);
}

TEST_F(TrackCameraTest, TheTablesLoadTheirKeysAndTheOrthoCameraLooksAlongZAfterItsStart)
{
    const std::string text = "[Cam]\nx=10\ny=5\nz=20\npitch=0.3\nhomeyaw=1.5\nminfov=0.4\n"
                             "[Ortho]\npitch=1.0\nyaw=0.5\nx=512\ny=500\nz=512\n";
    SlTextLoadBuffer("cams.ini", text.data(), (int)text.size());
    Ent* ce = EntCreate("TrackCamera", mRoot, 0, nullptr, nullptr);
    TrackCamera* c = static_cast<TrackCamera*>(ce->object);
    EXPECT_FLOAT_EQ(c->mMaxFov, kTrackCameraMaxFov) << "before loading, the values at creation";
    // The name selects the section of the text, so it must be set before the properties are
    // loaded, and both loads must come before the text is unloaded.
    c->SetName("Cam");
    c->LoadProperties(nullptr, nullptr);
    Ent* oe = EntCreate("OrthoCamera", mRoot, 0, nullptr, nullptr);
    OrthoCamera* o = static_cast<OrthoCamera*>(oe->object);
    o->SetName("Ortho");
    o->LoadProperties(nullptr, nullptr);
    SlTextUnload();
    EXPECT_EQ(c->mPos.z, 20.0f);
    EXPECT_FLOAT_EQ(c->mHomeYaw, 1.5f);
    EXPECT_FLOAT_EQ(c->mMinFov, 0.4f);
    EXPECT_FLOAT_EQ(c->mMaxFov, 0.69812f) << "a missing key takes the declared default";
    c->Start();
    EXPECT_FLOAT_EQ(c->GetYaw(), 1.5f);
    EXPECT_FLOAT_EQ(c->GetFov(), c->mMaxFov);

    EXPECT_FLOAT_EQ(o->mPitch, 1.0f);
    // The loaded pitch and yaw no longer affect the view after Start. A point 88 further along z
    // from the eye at (512, 500, 512) lands at (0, 0, 88), which a turned camera would not give.
    o->Start();
    View view = {};
    ASSERT_EQ(o->GetView(&view), 1);
    EXPECT_EQ(view.perspective, 0);
    EXPECT_EQ(view.orthoWidth, 1024.0f);
    Vec3 ahead = {512, 500, 600}, seen;
    Mat4TransformPoint(&ahead, &view.view, &seen);
    EXPECT_NEAR(seen.x, 0.0f, 1e-3f);
    EXPECT_NEAR(seen.y, 0.0f, 1e-3f);
    EXPECT_NEAR(seen.z, 88.0f, 1e-3f);
}

TEST_F(TrackCameraTest, AnUnattendedSpringCameraGlidesToTheOriginAndNarrows)
{
    Ent* e = EntCreate("SpringCamera", mRoot, 0, nullptr, nullptr);
    SpringCamera* s = static_cast<SpringCamera*>(e->object);
    Vec3 eye = {10, 10, 10};
    // The eye is placed directly, away from the origin, and no target is given. The first view is
    // read before any update, since the field of view begins to shrink as soon as updates run.
    s->mEye.SetValue(&eye);
    View view = {};
    s->GetView(&view);
    EXPECT_FLOAT_EQ(view.fov, kSpringCameraFov);
    // 300 frames are five seconds, enough for the eye to come within 0.1 of the origin. The field
    // of view tends to zero as well, so a spring camera without a target does not keep a usable
    // picture.
    for (int frame = 0; frame < 300; ++frame)
        s->Update(1.0f / 60.0f, 0);
    s->GetView(&view);
    EXPECT_NEAR(view.position.x, 0.0f, 0.1f);
    EXPECT_NEAR(view.fov, 0.0f, 0.01f);
    EXPECT_EQ(view.perspective, 1);
}
} // namespace
