/*
 * Runs a WorldManager on small entity trees and ini texts, and reads back what reached the
 * WorldProbe entities in them. The load tests start from a bare skeleton under the world node. The
 * update tests add two probes to it, have the manager look up its environment, then unpause and
 * enable it, and follow time, input and drawing through to the probes' counters. An entity appears
 * in two forms, the Ent node and the WorldProbe object it carries, and the manager's calls take
 * one or the other.
 */
#include "EntWalk.h"
#include "SlRand.h"
#include "WorldProbe.h"

#include <cmath>
#include <set>
#include <string>

using Names = std::vector<std::string>;

namespace
{
// Without the world classes' library linked there are no static cells and no "Particles" node.
const Names kSkeleton = {"First", "Middle", "Last", "VeryLast", "NonRender"};

Names Concat(Names a, const Names& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Counts how often e stands in the parent's child list. Anything but 1 for a placed entity means
// that it was unlinked or linked twice.
int CountLinks(Ent* parent, Ent* e)
{
    int links = 0;
    for (Ent* c = parent->firstChild; c; c = c->next)
        links += c == e;
    return links;
}
} // namespace

// Puts the skeleton under the fixture's empty world node, so the world's children are the names in
// kSkeleton first and then whatever a file or a test adds.
class WorldLoadTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        mWorld.BuildSkeleton(mWorldNode);
        ASSERT_EQ(mWorld.mWorldNode, mWorldNode);
    }

    int Load(const char* name) { return mWorld.LoadEntityFile(FixturePath(name).c_str(), mWorldNode); }
};

TEST_F(WorldLoadTest, FileLinesCreateEntitiesUnderTheirParentsAndStartThemOnce)
{
    // The six are the four new children of the world checked below, plus "Lamp" under "Crate" and
    // "Child" under "Group".
    EXPECT_EQ(Load("Entities1.ini"), 6);

    EXPECT_EQ(Children(mWorldNode),
              Concat(kSkeleton, {"Crate", "Group", "Orphan", "TheVeryLongNameOfAProbeThatRuns"}));
    Ent* crate = EntFindName(mWorldNode, "Crate");
    EXPECT_EQ(Children(crate), (Names{"Lamp"}));
    EXPECT_EQ(Children(EntFindName(mWorldNode, "Group")), (Names{"Child"}));
    EXPECT_EQ(EntFindName(mWorldNode, "Ghost"), nullptr);
    EXPECT_EQ(EntFindName(mWorldNode, "a/b"), nullptr);
    EXPECT_EQ(EntFindName(mWorldNode, "Lonely"), nullptr);

    WorldProbe* c = Probe(crate);
    EXPECT_EQ(c->mStartVar1, 7);
    EXPECT_EQ(c->mStartVar2, -3);
    EXPECT_EQ(c->mValue, 5);
    EXPECT_EQ(c->mPos.x, 10.0f);
    EXPECT_EQ(c->mSourceFile, 0);
    // The probe notes the status on entry to LoadProperties. A newly made entity sees -1; an
    // existing one whose section is found in a later file sees 0.
    EXPECT_EQ(c->mLoadStatuses, (std::vector<int>{-1}));
    // "Crate" and "Orphan" get no parent argument at creation although their nodes hang under the
    // world node, while "Lamp" gets the crate's node.
    EXPECT_EQ(c->mCreateParent, nullptr);
    EXPECT_EQ(Probe("Lamp")->mCreateParent, crate);
    EXPECT_EQ(Probe("Lamp")->mValue, 6);
    EXPECT_EQ(Probe("Orphan")->mCreateParent, nullptr);
    EXPECT_EQ(Probe("TheVeryLongNameOfAProbeThatRuns")->mValue, 8);
    for (const char* name : {"Crate", "Lamp", "Child", "Orphan", "TheVeryLongNameOfAProbeThatRuns"})
        EXPECT_EQ(Probe(name)->mStarts, 1) << name;
    EXPECT_STREQ(mWorld.GetFileName(0), FixturePath("Entities1.ini").c_str());
    EXPECT_EQ(mWorld.mLastFile, 0);
}

TEST_F(WorldLoadTest, ALaterFileUpdatesExistingEntitiesInPlace)
{
    ASSERT_EQ(Load("Entities1.ini"), 6);
    Names before = Children(mWorldNode);
    // The count of the whole tree also catches a duplicate made below the top level, which the
    // list of the world's children would miss.
    int nodes = EntCountTree(mWorldNode);

    EXPECT_EQ(Load("Entities2.ini"), 2);

    EXPECT_EQ(Children(mWorldNode), before);
    EXPECT_EQ(EntCountTree(mWorldNode), nodes);
    Ent* crate = EntFindName(mWorldNode, "Crate");
    EXPECT_EQ(crate->parent, mWorldNode);
    EXPECT_EQ(CountLinks(mWorldNode, crate), 1);
    WorldProbe* c = Probe(crate);
    EXPECT_EQ(c->mValue, 9);
    EXPECT_EQ(c->mPos.x, 11.0f);
    EXPECT_EQ(c->mSourceFile, 1);
    EXPECT_EQ(c->mLoadStatuses, (std::vector<int>{-1, 0}));
    // Being named in a second file starts an entity again, so "Crate" has two starts. "Lamp" is
    // not among the two entities this load counted and keeps its one.
    EXPECT_EQ(c->mStarts, 2);
    EXPECT_EQ(Probe("Lamp")->mStarts, 1);

    // Named again with another parent: it stays where it is; its section is missing from this file.
    WorldProbe* longName = Probe("TheVeryLongNameOfAProbeThatRuns");
    EXPECT_EQ(longName->mNode->parent, mWorldNode);
    EXPECT_EQ(longName->mLoadStatuses, (std::vector<int>{-1, -1}));
    EXPECT_EQ(longName->mSourceFile, 1);

    // "Group" exists as an EntNull: the WorldProbe line is skipped.
    Ent* group = EntFindName(mWorldNode, "Group");
    EXPECT_EQ(group->cls, EntFindClassRecord("EntNull"));
    EXPECT_EQ(Children(group), (Names{"Child"}));
    EXPECT_STREQ(mWorld.GetFileName(1), FixturePath("Entities2.ini").c_str());
}

TEST_F(WorldLoadTest, ExistingEntitiesOutsideTheWorldAreNotTakenOver)
{
    // This namesake sits beside the world node, not under it. A search from the root could take it
    // for the file's "Crate" and load properties into it.
    Ent* menu = EntCreate("WorldProbe", mRoot, 0, nullptr, nullptr);
    EntSend(menu, EntMsg::SetName, 0, const_cast<char*>("Crate"));

    ASSERT_EQ(Load("Entities1.ini"), 6);

    EXPECT_EQ(Probe(menu)->mLoadStatuses.size(), 0u);
    EXPECT_EQ(Probe(menu)->mStarts, 0);
    EXPECT_NE(EntFindName(mWorldNode, "Crate"), nullptr);
}

TEST_F(WorldLoadTest, AFileStopsAtTheTableSizeAndStartsWhatItHolds)
{
    std::string text = "[Entities]\n";
    // Writes six lines more than the table holds. The table takes 1024, so E0 to E1023 are made
    // and E1024 to E1029 are dropped.
    for (int i = 0; i < kEntityFileMaxEntities + 6; ++i)
        text += "E" + std::to_string(i) + " EntNull\n";
    // Registers the text under a file name, so that LoadEntityFile can read it by that name with
    // nothing on disk.
    ASSERT_EQ(SlTextLoadBuffer("Big.ini", text.data(), static_cast<int>(text.size())), 0);

    EXPECT_EQ(mWorld.LoadEntityFile("Big.ini", mWorldNode), kEntityFileMaxEntities);

    EXPECT_NE(EntFindName(mWorldNode, "E1023"), nullptr);
    EXPECT_EQ(EntFindName(mWorldNode, "E1024"), nullptr);
    // The world node itself, the five skeleton nodes and the 1024 entities make 1030.
    EXPECT_EQ(EntCountTree(mWorldNode), 1 + static_cast<int>(kSkeleton.size()) + kEntityFileMaxEntities);
}

TEST_F(WorldLoadTest, MissingFilesSectionsAndFileNamesPastTheEighth)
{
    // A missing file gives -1 and a file without entities gives 0, yet both use up a file index,
    // as the count below shows.
    EXPECT_EQ(Load("NoSuchFile.ini"), -1);
    EXPECT_EQ(Load("NoEntities.ini"), 0);
    EXPECT_EQ(Children(mWorldNode), kSkeleton);

    const char text[] = "[Entities]\nOne EntNull\n";
    ASSERT_EQ(SlTextLoadBuffer("One.ini", text, sizeof text - 1), 0);
    // Starts at 2 because the two loads above took indexes 0 and 1. The last load therefore has
    // index kWorldMaxFiles + 1, beyond the names kept, but mLastFile still counts it.
    for (int i = 2; i < kWorldMaxFiles + 2; ++i)
        mWorld.LoadEntityFile("One.ini", mWorldNode);
    EXPECT_EQ(mWorld.mLastFile, kWorldMaxFiles + 1);
    EXPECT_STREQ(mWorld.GetFileName(kWorldMaxFiles - 1), "One.ini");
    EXPECT_EQ(mWorld.GetFileName(kWorldMaxFiles), nullptr);
    EXPECT_EQ(mWorld.LoadEntityFile(nullptr, mWorldNode), -1);
}

TEST_F(WorldLoadTest, TheSkeletonsNonRenderNodeIsOnlyUpdated)
{
    Ent* nonRender = EntFindName(mWorldNode, "NonRender");
    ASSERT_NE(nonRender, nullptr);
    WorldProbe* hidden = AddProbe("Hidden", nonRender);
    WorldProbe* camera = AddProbe("Camera", mWorldNode);
    // Without a view from its camera the viewport would not be drawn, and the zero renders of
    // "Hidden" would prove nothing.
    camera->mGivesView = 1;
    mWorld.SetWindowEntity(0, camera);
    mWorld.Unpause();
    ASSERT_EQ(mWorld.Enable(), 1);

    // At 0.02 s several fixed steps are due, so a count of zero on "Hidden" comes from the node it
    // is under and not from a lack of time.
    mWorld.Update(20, 0.02f);
    mWorld.Render();

    EXPECT_EQ(hidden->mUpdates, 1);
    EXPECT_EQ(hidden->mFixedSteps, 0);
    EXPECT_EQ(hidden->mPostUpdates, 0);
    EXPECT_EQ(hidden->mRenders, 0);
    EXPECT_EQ(camera->mRenders, 1);
    EXPECT_EQ(mWorld.mPaused, 0);
}

TEST_F(WorldLoadTest, UnloadDestroysTheWorldAndForgetsIt)
{
    ASSERT_EQ(Load("Entities1.ini"), 6);
    mWorld.FindEnvironmentEntities();
    mWorld.SetPlayerEntity(0, EntFindName(mWorldNode, "Crate"));
    mWorld.Enable();

    mWorld.Unload();

    EXPECT_EQ(mWorldNode->firstChild, nullptr);
    EXPECT_EQ(EntPendingCount(), 0);
    EXPECT_EQ(mWorld.mWorldNode, nullptr);
    EXPECT_EQ(mWorld.mFirst, nullptr);
    EXPECT_EQ(mWorld.mPlayers[0], nullptr);
    EXPECT_EQ(mWorld.mCameras[0], nullptr);
    EXPECT_EQ(WorldProbe::Resets(), 1);
    EXPECT_EQ(mWorld.mEnabled, 0);
    // With the world gone Enable refuses and returns 0, so a manager cannot be switched on without
    // a world node.
    EXPECT_EQ(mWorld.Enable(), 0);
    EXPECT_EQ(mWorld.GetRandomEntity("WorldProbe"), nullptr);
}

TEST_F(WorldLoadTest, CreateWorldLoadsFindsAndUnpauses)
{
    // This entity is there before CreateWorld runs, and must be gone afterwards: the old contents
    // are cleared before the file is loaded.
    AddProbe("Stale", mWorldNode);
    const char text[] = "[Entities]\nObserver WorldProbe\nTerrain WorldProbe\nEnvironment EntNull\n";
    ASSERT_EQ(SlTextLoadBuffer("Env.ini", text, sizeof text - 1), 0);

    // -1: without the world classes the skeleton has no cells; the file loads all the same.
    EXPECT_EQ(mWorld.CreateWorld("Env.ini", mWorldNode), -1);

    EXPECT_EQ(EntFindName(mWorldNode, "Stale"), nullptr);
    EXPECT_EQ(mWorld.mObserver, EntFindName(mWorldNode, "Observer"));
    EXPECT_EQ(mWorld.mTerrain, EntFindName(mWorldNode, "Terrain"));
    EXPECT_EQ(mWorld.mEnvironment, EntFindName(mWorldNode, "Environment"));
    EXPECT_NE(mWorld.mObserver, nullptr);
    EXPECT_EQ(mWorld.mWater, nullptr);
    EXPECT_EQ(mWorld.mPaused, 0);
    EXPECT_EQ(mWorld.GetFileName(0), std::string("Env.ini"));
}

// Adds a probe under "First" and an observer under the world. Both must exist before
// FindEnvironmentEntities runs, as that call stores the observer it finds by name.
class WorldUpdateTest : public WorldLoadTest
{
  protected:
    void SetUp() override
    {
        WorldLoadTest::SetUp();
        mMower = AddProbe("Mower", EntFindName(mWorldNode, "First"));
        mObserver = AddProbe("Observer", mWorldNode);
        mWorld.FindEnvironmentEntities();
        mWorld.Unpause();
        mWorld.Enable();
    }

    WorldProbe* mMower = nullptr;
    WorldProbe* mObserver = nullptr;
};

TEST_F(WorldUpdateTest, FixedStepsRunFromTheAccumulatorAndKeepTheRemainder)
{
    // Five whole steps fit into 0.033 s, and what is left over stays in the accumulator. Update
    // and PostUpdate run once for the call, with the full time and not the step.
    mWorld.Update(33, 0.033f);

    EXPECT_EQ(mMower->mFixedSteps, 5);
    EXPECT_FLOAT_EQ(mMower->mLastStep, kWorldStep);
    EXPECT_NEAR(mWorld.mAccumulator, 0.033f - 5 * kWorldStep, 1e-6f);
    EXPECT_EQ(mMower->mUpdates, 1);
    EXPECT_EQ(mMower->mPostUpdates, 1);
    EXPECT_FLOAT_EQ(mMower->mLastDt, 0.033f);
    EXPECT_EQ(mMower->mLastTimeMs, 33);

    // The kept remainder completes a sixth step with a little more time.
    mWorld.Update(1, 0.0005f);
    EXPECT_EQ(mMower->mFixedSteps, 6);

    // The total is now 0.0355 s, which holds six steps but not a seventh. Update still ran on each
    // of the three calls.
    mWorld.Update(1, 0.002f);
    EXPECT_EQ(mMower->mFixedSteps, 6);
    EXPECT_EQ(mMower->mUpdates, 3);
}

TEST_F(WorldUpdateTest, WithoutPhysicsNoStepRunsAndNoTimeIsKept)
{
    // The accumulator must stay at zero here. Time gathered while physics is off would otherwise
    // be released as a burst of steps when it is turned on again.
    mWorld.mRunPhysics = 0;
    mWorld.Update(33, 0.033f);
    EXPECT_EQ(mMower->mFixedSteps, 0);
    EXPECT_EQ(mWorld.mAccumulator, 0.0f);
    EXPECT_EQ(mMower->mUpdates, 1);
}

TEST_F(WorldUpdateTest, PausedOnlyTheObserverMovesFrozenOrDisabledNothing)
{
    mWorld.Pause();
    mWorld.Update(33, 0.033f);
    EXPECT_EQ(mObserver->mUpdates, 1);
    EXPECT_EQ(mMower->mUpdates, 0);
    EXPECT_EQ(mMower->mFixedSteps + mObserver->mFixedSteps, 0);
    EXPECT_EQ(mWorld.mAccumulator, 0.0f);

    // Frozen is stronger than paused: the first update runs while paused and would have moved the
    // observer, the second runs unpaused and would have moved both probes. The counts stay as they
    // were.
    mWorld.mFrozen = 1;
    mWorld.Update(33, 0.033f);
    mWorld.Unpause();
    mWorld.Update(33, 0.033f);
    EXPECT_EQ(mObserver->mUpdates, 1);
    EXPECT_EQ(mMower->mUpdates, 0);

    mWorld.mFrozen = 0;
    mWorld.Disable();
    // A player is set and counted so that OnInput would have a receiver if the manager were
    // enabled.
    mWorld.SetPlayerEntity(0, mMower->mNode);
    mWorld.mNumPlayers = 1;
    mWorld.Update(33, 0.033f);
    mWorld.OnInput(nullptr);
    mWorld.Render();
    EXPECT_EQ(mMower->mUpdates + mMower->mInputs + mMower->mRenders, 0);
}

TEST_F(WorldUpdateTest, FadesOfTheDrawnViewportsAdvanceEvenWhilePaused)
{
    mWorld.Pause();
    mWorld.FadeInViews();
    for (int i = 0; i < kWorldMaxViewports; ++i)
    {
        EXPECT_EQ(mWorld.GetFade(i)->mValue, 0.0f);
        EXPECT_EQ(mWorld.GetFade(i)->mActive, 1);
    }
    mWorld.mNumViewports = 2;
    // The fade in lasts 1.5 s, so 0.75 s brings the value to 0.5. Viewport 2 is outside the count
    // of two and stays at 0.
    mWorld.Update(750, 0.75f);
    EXPECT_FLOAT_EQ(mWorld.GetFade(0)->mValue, 0.5f);
    EXPECT_FLOAT_EQ(mWorld.GetFade(1)->mValue, 0.5f);
    EXPECT_EQ(mWorld.GetFade(2)->mValue, 0.0f);

    // Only 0.75 s were left, so the fade ends exactly at 1 and goes inactive.
    mWorld.Update(1000, 1.0f);
    EXPECT_EQ(mWorld.GetFade(0)->mValue, 1.0f);
    EXPECT_EQ(mWorld.GetFade(0)->mActive, 0);

    mWorld.DimViews();
    // A rate of -1 takes the value down by 1 a second. The 0.6 s that follow are enough to reach
    // the dim value, where it is held.
    EXPECT_FLOAT_EQ(mWorld.GetFade(0)->mRate, -1.0f);
    mWorld.Update(600, 0.6f);
    EXPECT_EQ(mWorld.GetFade(0)->mValue, kWorldDimValue);
    EXPECT_EQ(mWorld.GetFade(0)->mActive, 0);
    mWorld.UndimViews();
    mWorld.Update(500, 0.5f);
    EXPECT_FLOAT_EQ(mWorld.GetFade(0)->mValue, 1.0f);
    EXPECT_EQ(mWorld.GetFade(4), nullptr);
}

TEST_F(WorldUpdateTest, PlayersTakeAndGiveUpTheirControllersAndGetInput)
{
    WorldProbe* second = AddProbe("Second", mWorldNode);
    // Takes the node, and also makes the entity's object the camera of the same viewport.
    EXPECT_EQ(mWorld.SetPlayerEntity(0, mMower->mNode), 0);
    EXPECT_EQ(mMower->mController, 0);
    EXPECT_EQ(mWorld.mCameras[0], mMower);

    mWorld.mNumPlayers = 1;
    mWorld.OnInput(nullptr);
    EXPECT_EQ(mMower->mInputs, 1);

    // The replaced player must be told -1, or two entities would both believe that they own
    // controller 0.
    EXPECT_EQ(mWorld.SetPlayerEntity(0, second->mNode), 0);
    EXPECT_EQ(mMower->mController, -1);
    EXPECT_EQ(second->mController, 0);

    // Detaching takes the controller away but keeps the entity as the player, which is why
    // AttachPlayer can give it back without being told which entity it is.
    mWorld.DetachPlayer(0);
    EXPECT_EQ(second->mController, -1);
    mWorld.AttachPlayer(0);
    EXPECT_EQ(second->mController, 0);

    // Clearing the player clears its camera too, and moves the listener to the far-away position.
    EXPECT_EQ(mWorld.SetPlayerEntity(0, nullptr), 0);
    EXPECT_EQ(second->mController, -1);
    EXPECT_EQ(mWorld.mPlayers[0], nullptr);
    EXPECT_EQ(mWorld.mCameras[0], nullptr);
    EXPECT_EQ(mWorld.mListenerPos.x, kWorldListenerAway);
    EXPECT_EQ(mWorld.SetPlayerEntity(kWorldMaxViewports, mMower->mNode), -1);
    EXPECT_EQ(mWorld.SetWindowEntity(-1, mMower), -1);
}

// A player destroyed by a script: its object is gone at once and its node is freed by the next purge, and
// the next entity made takes the node's address. Neither is taken for the player.
TEST_F(WorldUpdateTest, ADestroyedPlayerIsDroppedAndNotTakenForTheEntityMadeInItsPlace)
{
    Ent* node = mMower->mNode;
    ASSERT_EQ(mWorld.SetPlayerEntity(0, node), 0);
    mWorld.mNumPlayers = 1;
    EntSend(node, EntMsg::Destroy);
    // The object is already gone, so the fixture's pointer must not be used again.
    mMower = nullptr;
    EXPECT_EQ(mWorld.Player(0), nullptr) << "destroyed, not yet purged";
    EntPurge(mRoot);
    WorldProbe* next = AddProbe("Next", mWorldNode);
    // The test means something only if the address is reused. A manager that compared bare
    // addresses would then take the new entity for its old player.
    ASSERT_EQ(next->mNode, node) << "the new entity takes the freed node's address";
    EXPECT_EQ(mWorld.Player(0), nullptr);
    EXPECT_EQ(mWorld.ViewCamera(0), nullptr);
    mWorld.OnInput(nullptr);
    mWorld.DetachPlayer(0);
    EXPECT_EQ(next->mInputs, 0);
    // -7 is the probe's initial value. DetachPlayer would have written -1 had it reached this
    // entity.
    EXPECT_EQ(next->mController, -7) << "the new entity is nobody's player";

    // The observer the world keeps is forgotten with its node.
    ASSERT_NE(mWorld.mObserver, nullptr);
    // Freeing the node directly, with no call to the manager, must still clear the manager's
    // reference.
    EntFreeNode(mWorld.mObserver);
    EXPECT_EQ(mWorld.mObserver, nullptr);
}

TEST_F(WorldUpdateTest, EachViewportWithACameraRendersTheWorldWithItsCameraActive)
{
    mMower->mGivesView = 1;
    mMower->mViewPos = {5.0f, 6.0f, 7.0f};
    mObserver->mWatchedCamera = mMower;
    mWorld.SetWindowEntity(0, mMower);

    // The observer reads the camera's active flag during its own render and sees 1. After the call
    // the flag is 0 again, so it is set just around the drawing.
    mWorld.Render();
    EXPECT_EQ(mObserver->mRenders, 1);
    EXPECT_EQ(mObserver->mCameraActiveSeen, 1);
    EXPECT_EQ(mMower->mActiveView, 0);
    EXPECT_EQ(mMower->mOverlays, 1);
    EXPECT_EQ(mWorld.mListenerPos.z, 7.0f);

    // Viewport 1 has no camera; a count outside 1..4 draws nothing.
    mWorld.mNumViewports = 2;
    mWorld.Render();
    EXPECT_EQ(mObserver->mRenders, 2);
    mWorld.mNumViewports = 5;
    mWorld.Render();
    EXPECT_EQ(mObserver->mRenders, 2);

    mWorld.mNumViewports = 1;
    // A camera that returns 0 from GetView gets no drawing, so the observer's count stays at 2.
    mMower->mGivesView = 0;
    mWorld.Render();
    EXPECT_EQ(mObserver->mRenders, 2);
}

TEST_F(WorldUpdateTest, RenderSetsTheVisibilitySwitchesOnTheEnvironment)
{
    Ent* terrain = EntFindName(mWorldNode, "Mower");
    // The mower stands in for the terrain. It records the value given by each Render call, so
    // switching drawTerrain off and on must leave 0, then 1.
    mWorld.mTerrain = terrain;
    mWorld.drawTerrain = 0;
    mWorld.Render();
    mWorld.drawTerrain = 1;
    mWorld.Render();
    EXPECT_EQ(Probe(terrain)->mVisibleSet, (std::vector<int>{0, 1}));
}

TEST_F(WorldUpdateTest, RandomEntitiesComeFromTheWorldAndNoneIsNull)
{
    EXPECT_EQ(mWorld.GetRandomEntity("SwitchNode"), EntFindName(mWorldNode, "NonRender"));
    EXPECT_EQ(mWorld.GetRandomEntity("NoSuchClass"), nullptr);
    EXPECT_EQ(mWorld.GetRandomEntity(nullptr), nullptr);

    // A third probe of the same class, outside the world node, which must not turn up among the
    // results.
    Ent* outside = EntCreate("WorldProbe", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(outside, nullptr);
    // A fixed seed makes the draws repeatable, and 200 of them are ample to meet both candidates.
    // The class name in lower case shows that case does not matter.
    SlRandSetSeed(7);
    std::set<Ent*> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(mWorld.GetRandomEntity("worldprobe"));
    EXPECT_EQ(seen, (std::set<Ent*>{mMower->mNode, mObserver->mNode}));
}
