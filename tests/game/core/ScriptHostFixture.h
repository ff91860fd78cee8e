// A script host with a small library "T" of wait and variable functions built on the host's interface, the
// debug log captured, and scripts written into a temporary folder.
#pragma once

#include "LuaScript.h"
#include "ScriptHost.h"
#include "SlLog.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <lua.hpp>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace scripttest
{
using testtext::Count;

// The words left by Mark, in the order the scripts ran. Being inline, it is one variable for the
// whole test program, so SetUp clears it.
inline std::string gTrace;

// Finds the scheduled script that runs on L. luaL_error does not return, so the functions below
// can use the result without a null check.
inline LuaScript* Caller(lua_State* L)
{
    ScriptHost* host = ScriptHost::Instance();
    LuaScript* script = host ? host->FindScript(L) : nullptr;
    if (!script)
        luaL_error(L, "not a scheduled script");
    return script;
}

// Mark("a") and then Mark("b") leave "a b"; a value that is neither string nor number is noted as
// nil.
inline int Mark(lua_State* L)
{
    const char* text = lua_tostring(L, 1);
    if (!gTrace.empty())
        gTrace += ' ';
    gTrace += text ? text : "nil";
    return 0;
}

// The wait is stored on the script before the yield, because lua_yield has to be the return
// expression of a C function and nothing can follow it. The other waits keep the same order.
inline int WaitFrame(lua_State* L)
{
    Caller(L)->SetWaitFrames((int)lua_tonumber(L, 1));
    return lua_yield(L, 0);
}

inline int WaitTime(lua_State* L)
{
    Caller(L)->SetWaitTime((float)lua_tonumber(L, 1));
    return lua_yield(L, 0);
}

inline int WaitSec(lua_State* L)
{
    Caller(L)->SetWaitSec((float)lua_tonumber(L, 1));
    return lua_yield(L, 0);
}

// A refused variable number raises a Lua error instead of yielding, since the script would
// otherwise pause with no such wait set.
inline int WaitSvarTrue(lua_State* L)
{
    if (Caller(L)->SetWaitSvarTrue((int)lua_tonumber(L, 1)) != 0)
        return luaL_error(L, "no script variable %d", (int)lua_tonumber(L, 1));
    return lua_yield(L, 0);
}

inline int SetSvar(lua_State* L)
{
    Caller(L)->SetSvar((int)lua_tonumber(L, 1), (int)lua_tonumber(L, 2));
    return 0;
}

inline int GetSvar(lua_State* L)
{
    lua_pushnumber(L, Caller(L)->GetSvar((int)lua_tonumber(L, 1)));
    return 1;
}

// Deletes the script while its own call is still running, and then returns to it normally instead
// of yielding.
inline int DeleteSelf(lua_State* L)
{
    ScriptHost::Instance()->DeleteScript(Caller(L));
    return 0;
}

// Deletes the first script with this name, which for one started by Run is its file path. It
// returns at once, because the deleted script can no longer be handed to Next. Without a match
// nothing happens.
inline int DeleteNamed(lua_State* L)
{
    ScriptHost* host = ScriptHost::Instance();
    const char* name = lua_tostring(L, 1);
    for (LuaScript* s = host->First(); s && name; s = host->Next(s))
        if (std::string(s->GetName()) == name)
        {
            host->DeleteScript(s);
            return 0;
        }
    return 0;
}

inline int DestroyHost(lua_State* L)
{
    lua_pushnumber(L, ScriptHost::Destroy());
    return 1;
}

// Scripts reach these as T.Mark and so on, by the names on the left; the null pair marks the end
// for Lua.
inline const luaL_Reg kLibrary[] = {
    {"Mark", Mark},
    {"WaitFrame", WaitFrame},
    {"WaitTime", WaitTime},
    {"WaitSec", WaitSec},
    {"WaitSvarTrue", WaitSvarTrue},
    {"SetSvar", SetSvar},
    {"GetSvar", GetSvar},
    {"DeleteSelf", DeleteSelf},
    {"Delete", DeleteNamed},
    {"DestroyHost", DestroyHost},
    {nullptr, nullptr},
};

class ScriptHostTest : public ::testing::Test
{
  protected:
    ScriptHost* mHost = nullptr;
    std::string mDir;
    std::string mLogFile;
    int mSavedMask = 0;
    int mSavedOutputs = 0;
    std::string mSavedFile;
    int mCapturing = 0;

    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        gTrace.clear();
        char dir[] = "/tmp/scripthostXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        mDir = dir;
        mLogFile = mDir + "/Debug.txt";
        mSavedMask = SlLogGetMask();
        mSavedOutputs = SlLogGetOutputs();
        // Kept in a std::string, so the old name outlasts the SlLogSetFile call that replaces it.
        mSavedFile = SlLogGetFile();
        SlLogSetFile(mLogFile.c_str());
        SlLogSetOutputs(SL_LOG_TO_FILE);
        // Minus one has every bit set, so the mask holds back no kind of message.
        SlLogSetMask(-1);
        mHost = ScriptHost::Get();
        ASSERT_NE(nullptr, mHost);
        ASSERT_EQ(0, mHost->RegisterLibrary("T", kLibrary));
    }

    // The host goes first, while its last messages still reach the scratch log. The old log
    // settings come back before the folder is removed, so that the log no longer points into it.
    // TakeBoxes ends a capture that a test left open, which would otherwise swallow later output.
    void TearDown() override
    {
        EXPECT_EQ(0, ScriptHost::Destroy());
        EXPECT_EQ(nullptr, ScriptHost::Instance());
        TakeBoxes();
        SlLogSetMask(mSavedMask);
        SlLogSetOutputs(mSavedOutputs);
        SlLogSetFile(mSavedFile.c_str());
        std::string command = "rm -rf '" + mDir + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }

    static std::string Fixture(const char* name) { return std::string(TB_FIXTURES) + "/scripts/" + name; }

    std::string WriteScript(const std::string& name, const std::string& text) const
    {
        std::string path = mDir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A script started from text written into the temporary folder; the file's path is its name.
    LuaScript* Run(const std::string& name, const std::string& text)
    {
        LuaScript* script = mHost->CreateScript();
        // An ASSERT would not compile here, as it returns without a value, so the null case is
        // skipped by hand. The result of LoadFile is not checked: a script that failed to load is
        // still returned.
        EXPECT_NE(nullptr, script);
        if (script)
            script->LoadFile(WriteScript(name, text).c_str());
        return script;
    }

    LuaScript* RunFixture(const char* name)
    {
        LuaScript* script = mHost->CreateScript();
        EXPECT_NE(nullptr, script);
        if (script)
            script->LoadFile(Fixture(name).c_str());
        return script;
    }

    // Reads the file anew on each call, and gives an empty string if nothing has been logged yet.
    std::string LogText() const
    {
        std::ifstream in(mLogFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Message boxes go to the standard error, which is captured only between these two calls so that a
    // sanitizer's report is never swallowed. TakeBoxes gives one "caption: text" line per box.
    void BeginBoxes()
    {
        // A second call keeps the running capture, since GoogleTest allows only one at a time.
        if (!mCapturing)
            testing::internal::CaptureStderr();
        mCapturing = 1;
    }

    std::string TakeBoxes()
    {
        // Without a capture there is nothing to end, so TearDown can call this after any test.
        if (!mCapturing)
            return "";
        mCapturing = 0;
        return testing::internal::GetCapturedStderr();
    }
};
} // namespace scripttest
