// A placed entity class for the world manager tests that counts what reaches it, and a fixture that owns
// the registry, a "Root" tree with a "World" node, and a world manager.
#pragma once

#include "Ent.h"
#include "Ent3Base.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "SlText.h"
#include "SwitchNode.h"
#include "VarDb.h"
#include "WorldManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Properties "name", "x", "y", "z", "value".
class WorldProbe : public EntClassOf<WorldProbe, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "WorldProbe";
    static constexpr int kPropertyCount = 5;

    // Binds each property to a member by its byte offset. The three coordinates write into parts
    // of one Vec3, so each adds the offset inside Vec3 to that of mPos.
    static void DeclareProperties(VarDb* db)
    {
        VarDbAddString(db, "name", EntFieldOffset(&WorldProbe::mName), kEntNameSize, "!", 0);
        VarDbAddFloat(db, "x", EntFieldOffset(&WorldProbe::mPos) + offsetof(Vec3, x), 0.0f, -1e6f, 1e6f, 0);
        VarDbAddFloat(db, "y", EntFieldOffset(&WorldProbe::mPos) + offsetof(Vec3, y), 0.0f, -1e6f, 1e6f, 0);
        VarDbAddFloat(db, "z", EntFieldOffset(&WorldProbe::mPos) + offsetof(Vec3, z), 0.0f, -1e6f, 1e6f, 0);
        VarDbAddInt(db, "value", EntFieldOffset(&WorldProbe::mValue), 0, -1000, 1000, 0);
    }

    // A count for the whole class, not for one probe. It outlives the tests in one run, so the
    // fixture's SetUp sets it back to 0 through this reference.
    static int& Resets()
    {
        static int resets = 0;
        return resets;
    }

    static int ClsReset()
    {
        ++Resets();
        return 0;
    }

    static int Create(Ent* node, intptr_t a, void* p, void* q)
    {
        // The base must succeed first, because it is what gives the node the object used below. On
        // failure nothing is recorded and -1 is passed on.
        if (EntClassOf::Create(node, a, p, q) != 0)
            return -1;
        WorldProbe* probe = static_cast<WorldProbe*>(node->object);
        // The three creation arguments are kept as they came: a holds the parent node cast to an
        // integer, p and q hold integers carried as pointers. AddProbe passes zeros, so its probes
        // have no creation parent and both start variables are 0.
        probe->mCreateParent = reinterpret_cast<Ent*>(a);
        probe->mStartVar1 = EntArgToInt(p);
        probe->mStartVar2 = EntArgToInt(q);
        return 0;
    }

    int Start() override
    {
        ++mStarts;
        return Ent3Base::Start();
    }
    int Update(float dt, int timeMs) override
    {
        ++mUpdates;
        mLastDt = dt;
        mLastTimeMs = timeMs;
        return 1;
    }
    int FixedStep(float step) override
    {
        ++mFixedSteps;
        mLastStep = step;
        return 1;
    }
    int PostUpdate(float, int) override
    {
        ++mPostUpdates;
        return 1;
    }
    int Render() override
    {
        ++mRenders;
        // Samples the flag while the world is being drawn. The manager clears it before Render
        // returns, so a test could not see it afterwards.
        if (Obj3Base* camera = mWatchedCamera)
            mCameraActiveSeen = camera->mActiveView;
        return 1;
    }
    int RenderOverlay() override
    {
        ++mOverlays;
        return 1;
    }
    int OnInput(SlInputEvent*) override
    {
        ++mInputs;
        return 1;
    }
    int SetVisible(int visible) override
    {
        // Keeps the whole sequence of values and not just the last, so a test can check their
        // order as well as how many calls came.
        mVisibleSet.push_back(visible);
        return Ent3Base::SetVisible(visible);
    }
    void SetController(int controller) override { mController = controller; }
    int GetView(View* view) override
    {
        // Leaves view untouched when the probe is not set up as a camera. Probes start that way,
        // so a test must set mGivesView before it expects drawing.
        if (!mGivesView)
            return 0;
        view->position = mViewPos;
        view->perspective = 1;
        return 1;
    }
    int LoadProperties(const char* path, EntLoadInfo* info) override
    {
        // Records the status on entry, before the base class loads anything. -99 marks a call
        // without load info, apart from the 0 and -1 that the tests expect.
        mLoadStatuses.push_back(info ? info->status : -99);
        return Ent3Base::LoadProperties(path, info);
    }

    int32_t mValue = 0;
    Ent* mCreateParent = nullptr;
    int mStartVar1 = 0;
    int mStartVar2 = 0;
    int mStarts = 0;
    int mUpdates = 0;
    int mFixedSteps = 0;
    int mPostUpdates = 0;
    int mRenders = 0;
    int mOverlays = 0;
    int mInputs = 0;
    // Neither -1, which the manager gives on release, nor a player index, so a probe that was
    // never given a controller can be told from one that lost it.
    int mController = -7;
    float mLastDt = 0.0f;
    float mLastStep = 0.0f;
    int mLastTimeMs = 0;
    int mGivesView = 0;
    Vec3 mViewPos = {0.0f, 0.0f, 0.0f};
    Obj3Base* mWatchedCamera = nullptr;
    // Stays -1 until a render with a watched camera samples the flag, which keeps "not sampled"
    // apart from "sampled as inactive".
    int mCameraActiveSeen = -1;
    std::vector<int> mVisibleSet;
    std::vector<int> mLoadStatuses;
};

inline std::string FixturePath(const char* name)
{
    return std::string(TB_FIXTURES) + "/world/" + name;
}

class WorldFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        WorldProbe::Resets() = 0;
        // The class list must exist before classes are registered, and the classes must be
        // registered before EntCreate can make entities by name.
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(SwitchNode::Register(nullptr), 0);
        ASSERT_EQ(WorldProbe::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
        EntSend(mRoot, EntMsg::SetName, 0, const_cast<char*>("Root"));
        mWorldNode = EntCreate("EntNull", mRoot, 0, nullptr, nullptr);
        ASSERT_NE(mWorldNode, nullptr);
        EntSend(mWorldNode, EntMsg::SetName, 0, const_cast<char*>("World"));
    }

    void TearDown() override
    {
        // The order matters. The world goes first, then the rest of the tree, and the class list
        // only after that, because nodes point at their class records. Some tests have unloaded
        // already, so Unload must bear a second call.
        mWorld.Unload();
        EntFreeNode(mRoot);
        EXPECT_EQ(EntPendingCount(), 0);
        EntClassListDestroy();
        SlTextUnload();
    }

    // A probe created outside the loader, named name, as the last child of parent.
    WorldProbe* AddProbe(const char* name, Ent* parent)
    {
        Ent* e = EntCreate("WorldProbe", parent, 0, nullptr, nullptr);
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        EntSend(e, EntMsg::SetName, 0, const_cast<char*>(name));
        return static_cast<WorldProbe*>(e->object);
    }

    // The cast does not check the class, so e must be a WorldProbe entity or null. A name that is
    // not found gives null here as well.
    static WorldProbe* Probe(Ent* e) { return e ? static_cast<WorldProbe*>(e->object) : nullptr; }
    WorldProbe* Probe(const char* name) { return Probe(EntFindName(mWorldNode, name)); }

    static std::string NameOf(Ent* e)
    {
        // Zero-filled, so an entity that leaves the buffer alone yields an empty string and not
        // stray bytes.
        char name[kEntNameSize] = {};
        EntSend(e, EntMsg::GetName, 0, name);
        return name;
    }

    // Names of the children of e, in order (at most kMaxChildren, then "<more>").
    static std::vector<std::string> Children(Ent* e)
    {
        std::vector<std::string> names;
        for (Ent* c = e ? e->firstChild : nullptr; c; c = c->next)
        {
            if (names.size() == kMaxChildren)
            {
                names.push_back("<more>");
                break;
            }
            names.push_back(NameOf(c));
        }
        return names;
    }

    // Bounds the walk, so a child list that loops back on itself ends in "<more>" and a failed
    // comparison instead of a hang. It is well above the 1024 entities that one file can add.
    static constexpr size_t kMaxChildren = 2000;

    Ent* mRoot = nullptr;
    Ent* mWorldNode = nullptr;
    WorldManager mWorld;
};
