// The script host fixture with the libraries "Script" and "Entity" registered, the class registry, a
// "Root" tree that entity handles are checked against, and a probe class that records the messages and
// calls that reach it.
#pragma once

#include "Ent3Base.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntSearch.h"
#include "ScriptArgs.h"
#include "ScriptClassTable.h"
#include "ScriptHostFixture.h"
#include "ScriptLibEntity.h"
#include "ScriptLibScript.h"
#include "SlText.h"
#include "WorldManager.h"

#include <cstdio>
#include <string>
#include <vector>

namespace scripttest
{
// The vector is a static inside an inline function, so the translation units that include this
// header share one log. It outlives a single test, which is why SetUp clears it.
inline std::vector<std::string>& ProbeLog()
{
    static std::vector<std::string> log;
    return log;
}

inline void ProbeNote(const std::string& line)
{
    ProbeLog().push_back(line);
}

// T is the probe class itself and supplies kClassName, so several probe classes can share this
// code. Class calls are logged with the class name, entity calls with the entity's name:
// GameEvent(3, 7) on an entity named A logs "A event 3 7".
template <class T> class RecordingProbe : public EntClassOf<T, Ent3Base>
{
  public:
    static int ClsInit(const char* folder, int value)
    {
        // A null folder is logged as "(null)", because a std::string must not be built from a null
        // pointer.
        ProbeNote(std::string("init ") + T::kClassName + " " + (folder ? folder : "(null)") + " " +
                  std::to_string(value));
        return EntClassOf<T, Ent3Base>::ClsInit(folder, value);
    }
    static int ClsReset()
    {
        ProbeNote(std::string("reset ") + T::kClassName);
        return 0;
    }

    int Shutdown() override { return Note("shutdown"); }
    int GameEvent(int kind, int value) override
    {
        return Note("event " + std::to_string(kind) + " " + std::to_string(value));
    }
    void SetHeading(void* p) override
    {
        char text[32];
        // The float travels in the pointer argument; EntArgToFloat gets it back, and 1.5 is logged
        // as "heading 1.500".
        snprintf(text, sizeof text, "heading %.3f", EntArgToFloat(p));
        Note(text);
    }
    int AttachToPlatform(void* p) override
    {
        return Note(std::string("attach ") + static_cast<Obj3Base*>(p)->mName);
    }
    int GiveEntity(void* p) override
    {
        // This argument is the entity node, so its object is fetched first, whereas
        // AttachToPlatform is handed the object itself.
        Ent* other = static_cast<Ent*>(p);
        return Note(std::string("give ") + static_cast<Obj3Base*>(other->object)->mName);
    }

  private:
    int Note(const std::string& what)
    {
        ProbeNote(std::string(this->mName) + " " + what);
        return 1;
    }
};

class ScriptProbe : public RecordingProbe<ScriptProbe>
{
  public:
    static constexpr char kClassName[] = "ScriptProbe";
};

// Not registered by the fixture: the scripts register it.
class LateProbe : public RecordingProbe<LateProbe>
{
  public:
    static constexpr char kClassName[] = "LateProbe";
};

class ScriptLibTest : public ScriptHostTest
{
  protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        ProbeLog().clear();
        ASSERT_EQ(0, ScriptLibScriptRegister(mHost));
        ASSERT_EQ(0, ScriptLibEntityRegister(mHost));
        const ScriptClassEntry probes[] = {{"ScriptProbe", &ScriptProbe::Proc},
                                           {"LateProbe", &LateProbe::Proc}};
        ASSERT_EQ(0, ScriptClassTableAdd(probes, 2));
        ASSERT_EQ(0, ScriptClassTableBind(mHost));
        ASSERT_EQ(0, EntClassListCreate());
        ASSERT_EQ(0, EntNull::Register(nullptr));
        ASSERT_EQ(0, ScriptProbe::Register(nullptr));
        // Drops whatever the registrations above have logged, so that a test sees just the lines
        // it causes.
        ProbeLog().clear();
        mRoot = Add("EntNull", "Root", nullptr);
        mWorldNode = Add("EntNull", "World", mRoot);
        ScriptSetEntityRoot(mRoot);
    }

    // The order matters: the world is unloaded while its nodes still exist, the script library
    // lets go of the root before the tree is freed, and the class list goes after the entities
    // made from it. The pending count checks that no entity is left waiting to be freed.
    void TearDown() override
    {
        mWorld.Unload();
        ScriptSetEntityRoot(nullptr);
        EntFreeNode(mRoot);
        EXPECT_EQ(0, EntPendingCount());
        EntClassListDestroy();
        ScriptClassTableClear();
        SlTextUnload();
        ScriptHostTest::TearDown();
    }

    // Returns null when the class cannot be created. The failed expectation does not stop the
    // test, so the name is sent only to an entity that exists.
    Ent* Add(const char* className, const char* name, Ent* parent)
    {
        Ent* e = EntCreate(className, parent, 0, nullptr, nullptr);
        EXPECT_NE(nullptr, e) << className;
        if (e)
            EntSend(e, EntMsg::SetName, 0, const_cast<char*>(name));
        return e;
    }

    Ent* Find(const char* name) const { return EntFindName(mRoot, name); }
    static Obj3Base* Obj(Ent* e) { return static_cast<Obj3Base*>(e->object); }

    // Returns a copy and empties the log, so the next call gives only what was logged in between.
    static std::vector<std::string> TakeProbeLog()
    {
        std::vector<std::string> log = ProbeLog();
        ProbeLog().clear();
        return log;
    }

    // Runs text as a script named name (in the temporary folder) to its first wait or end.
    LuaScript* RunText(const std::string& text, const std::string& name = "test.lua")
    {
        return Run(name, text);
    }

    Ent* mRoot = nullptr;
    Ent* mWorldNode = nullptr;
    WorldManager mWorld;
};
} // namespace scripttest
