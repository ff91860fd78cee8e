// A registry with the track-course classes and an event recorder, a "Root" tree, and the course fixture
// loaded through the world manager's entity-file loader.
#pragma once

#include "Ent.h"
#include "Ent3Base.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntSearch.h"
#include "SlText.h"
#include "TrackZone.h"
#include "Trigger.h"
#include "Waypoint.h"
#include "WorldManager.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// Records the game events it receives.
class EventProbe : public EntClassOf<EventProbe, Ent3Base>
{
  public:
    // EntCreate finds the class by this text, so it must match the name the tests pass.
    static constexpr char kClassName[] = "EventProbe";

    int GameEvent(int kind, int value) override
    {
        // Events are only appended, so a test can note the size before a message and read what
        // came after it.
        mEvents.emplace_back(kind, value);
        return 1;
    }

    std::vector<std::pair<int, int>> mEvents;
};

class TrackEntityFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The class list comes first, since registering adds to it and EntCreate looks names up in
        // it.
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(TrackZone::Register(nullptr), 0);
        ASSERT_EQ(Trigger::Register(nullptr), 0);
        ASSERT_EQ(Waypoint::Register(nullptr), 0);
        ASSERT_EQ(EventProbe::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
        EntSend(mRoot, EntMsg::SetName, 0, const_cast<char*>("Root"));
    }

    void TearDown() override
    {
        // Freeing the root takes the whole tree with it, and the pending count then proves that no
        // node is left waiting. The class list goes only after the entities that use it.
        EntFreeNode(mRoot);
        EXPECT_EQ(EntPendingCount(), 0);
        EntClassListDestroy();
        SlTextUnload();
    }

    int LoadCourse()
    {
        std::string path = std::string(TB_FIXTURES) + "/racing/Course.ini";
        // Loaded entities hang below mRoot and are freed with it. Tests compare the result with 9
        // before they look anything up.
        return mWorld.LoadEntityFile(path.c_str(), mRoot);
    }

    // A new entity of className named name under parent (the root when NULL).
    Ent* Add(const char* className, const char* name, Ent* parent = nullptr)
    {
        // The new node belongs to the tree, so the caller must not free it.
        Ent* e = EntCreate(className, parent ? parent : mRoot, 0, nullptr, nullptr);
        // EXPECT is used because ASSERT cannot appear in a function that returns a value; the
        // check below guards the null case.
        EXPECT_NE(e, nullptr) << className;
        if (e)
            EntSend(e, EntMsg::SetName, 0, const_cast<char*>(name));
        return e;
    }

    Ent* Find(const char* name) { return EntFindName(mRoot, name); }
    // An unknown name or a node of another class gives null, so a test should check the result
    // before using it.
    TrackZone* Zone(const char* name) { return TrackZone::FromNode(Find(name)); }
    Trigger* TriggerNamed(const char* name) { return Trigger::FromNode(Find(name)); }
    Waypoint* Wpt(const char* name) { return Waypoint::FromNode(Find(name)); }

    Ent* mRoot = nullptr;
    WorldManager mWorld;
};
