// A registry with the generic node classes and a probe class that records which passes reach it, and a
// tree built from "name:parent" pairs of any of those classes.
#pragma once

#include "Ent.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntGame.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntWalk.h"
#include "Obj3Base.h"
#include "SwitchNode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

inline std::vector<std::string>& PassProbeLog()
{
    static std::vector<std::string> log;
    return log;
}

// Appends "<pass>:<name>" for every pass it gets and answers 1, so it never prunes a walk itself.
class PassProbe : public EntClassOf<PassProbe, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "PassProbe";

    int Update(float, int) override { return Visit("update"); }
    int FixedStep(float) override { return Visit("fixedstep"); }
    int PostUpdate(float, int) override { return Visit("postupdate"); }
    int Render() override { return Visit("render"); }
    int GameEvent(int, int) override { return Visit("gameevent"); }

  private:
    int Visit(const char* pass)
    {
        PassProbeLog().push_back(std::string(pass) + ":" + mName);
        return 1;
    }
};

class GenericEntFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        PassProbeLog().clear();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(SwitchNode::Register(nullptr), 0);
        ASSERT_EQ(EntGame::Register(nullptr), 0);
        ASSERT_EQ(PassProbe::Register(nullptr), 0);
    }

    void TearDown() override
    {
        for (Ent* root : mRoots)
            EntFreeNode(root);
        EXPECT_EQ(EntPendingCount(), 0);
        EntClassListDestroy();
    }

    // An entity of className named name under the node named parent ("" for a new root).
    Ent* Add(const char* className, const std::string& name, const std::string& parent = "")
    {
        Ent* under = parent.empty() ? nullptr : mNodes.at(parent);
        Ent* e = EntCreate(className, under, 0, nullptr, nullptr);
        EXPECT_NE(e, nullptr) << className;
        if (!e)
            return nullptr;
        Obj(e)->SetName(name.c_str());
        mNodes[name] = e;
        if (!under)
            mRoots.push_back(e);
        return e;
    }

    Ent* N(const std::string& name) { return mNodes.at(name); }
    static Obj3Base* Obj(Ent* e) { return static_cast<Obj3Base*>(e->object); }
    Obj3Base* Obj(const std::string& name) { return Obj(N(name)); }

    static std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log = PassProbeLog();
        PassProbeLog().clear();
        return log;
    }

    std::map<std::string, Ent*> mNodes;
    std::vector<Ent*> mRoots;
};
