// Entity classes for the tree, walk and registry tests: a recording object class and a fixture that
// owns the registry and a tree built from "name:parent" pairs.
#pragma once

#include "Ent.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntWalk.h"
#include "Obj3Base.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Every Recorder appends "<message>:<name>" to this log.
inline std::vector<std::string>& RecorderLog()
{
    static std::vector<std::string> log;
    return log;
}

class Recorder : public EntClassOf<Recorder, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "Recorder";

    // Update, Render and OnInput answer what the action answers (1 without one).
    std::function<int(Recorder*)> mAction;
    // Answered to GetSearchMasks.
    uint32_t mMaskA = 0;
    uint32_t mMaskB = 0;

    int HandleMsg(unsigned msg, intptr_t a, void* p, void* q) override
    {
        if (msg != EntMsg::GetSearchMasks)
            return Obj3Base::HandleMsg(msg, a, p, q);
        *static_cast<uint32_t*>(p) = mMaskA;
        *static_cast<uint32_t*>(q) = mMaskB;
        return 1;
    }

    int Update(float, int) override { return Visit("update"); }
    int Render() override { return Visit("render"); }
    int OnInput(SlInputEvent*) override { return Visit("input"); }
    int RenderOverlay() override { return Visit("overlay"); }
    int Shutdown() override { return Visit("shutdown"); }
    int Destroy() override
    {
        RecorderLog().push_back(std::string("destroy:") + mName);
        return Obj3Base::Destroy();
    }

  private:
    int Visit(const char* what)
    {
        RecorderLog().push_back(std::string(what) + ":" + mName);
        // The action may destroy this object: copy it out first.
        std::function<int(Recorder*)> action = mAction;
        return action ? action(this) : 1;
    }
};

class EntTreeFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        RecorderLog().clear();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(Recorder::Register(nullptr), 0);
    }

    void TearDown() override
    {
        // A failed test may have left lists that no walk can finish.
        if (HasFatalFailure())
        {
            EntClassListDestroy();
            return;
        }
        for (Ent* root : mRoots)
            EntFreeNode(root);
        EXPECT_EQ(EntPendingCount(), 0);
        EntClassListDestroy();
    }

    // A Recorder named name under the node named parent ("" for a new root).
    Ent* Add(const std::string& name, const std::string& parent = "")
    {
        Ent* under = parent.empty() ? nullptr : mNodes.at(parent);
        Ent* e = EntCreate("Recorder", under, 0, nullptr, nullptr);
        EXPECT_NE(e, nullptr);
        Obj(e)->SetName(name.c_str());
        mNodes[name] = e;
        if (!under)
            mRoots.push_back(e);
        return e;
    }

    // root: a (a1, a2), b (b1), c
    void BuildSeven()
    {
        Add("root");
        Add("a", "root");
        Add("a1", "a");
        Add("a2", "a");
        Add("b", "root");
        Add("b1", "b");
        Add("c", "root");
    }

    Ent* N(const std::string& name) { return mNodes.at(name); }
    static Recorder* Obj(Ent* e) { return static_cast<Recorder*>(e->object); }
    Recorder* Obj(const std::string& name) { return Obj(N(name)); }

    // Names of the children of e, in order; a list that runs on (a cycle) ends in "<cycle>".
    static std::vector<std::string> Children(Ent* e)
    {
        std::vector<std::string> names;
        for (Ent* c = e->firstChild; c; c = c->next)
        {
            if (names.size() == kMaxChildren)
            {
                names.push_back("<cycle>");
                break;
            }
            names.push_back(c->object ? Obj(c)->mName : "<dead>");
        }
        return names;
    }

    static constexpr size_t kMaxChildren = 64;

    static std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log = RecorderLog();
        RecorderLog().clear();
        return log;
    }

    std::map<std::string, Ent*> mNodes;
    std::vector<Ent*> mRoots;
};
