// The Lua script host: the one Lua state, its function libraries, the list of scripts and the scheduler that
// resumes them once per frame.
#pragma once

#include "LuaScript.h"

#include <cstddef>
#include <cstdint>

struct lua_Debug;
struct lua_State;
struct luaL_Reg;

constexpr int kScriptGlobalSvarCount = 64;
constexpr size_t kScriptMemoryLimit = 64u << 20;
// A script that runs this many Lua instructions in one resume without waiting is stopped with an error.
constexpr int64_t kScriptInstructionLimit = 20000000;
constexpr int kScriptHookInterval = 1000;
// Nor may one resume take longer than this, whether the time goes into Lua code or into library calls: the
// frame waits for the script, and so does the window.
constexpr uint32_t kScriptTimeLimitMs = 3000;

class ScriptHost
{
  public:
    // The host, made on first use; NULL when the Lua state cannot be made (logged).
    static ScriptHost* Get();
    static ScriptHost* Instance() { return sInstance; }
    // Deletes every script and closes the state. -1, and nothing done, while a script runs.
    static int Destroy();

    // A new script at the head of the list; NULL when out of memory (logged).
    LuaScript* CreateScript();
    // Unlinks and frees the script. While a script or the scheduler runs, the script is marked at once (no
    // longer found, counted or ticked) and freed when they return.
    void DeleteScript(LuaScript* script);
    // The scheduler, once per frame: dt in seconds.
    void Tick(float dt);
    // Resumes the abortable script with 1 when it waits: 1, or 0 when there is none or it does not wait.
    int AbortActive();
    void MakeAbortable(LuaScript* script);
    LuaScript* GetAbortable() const { return mAbortable; }

    int SetGlobalInt(int value, const char* name);
    int SetGlobalFloat(float value, const char* name);
    int SetGlobalPointer(void* pointer, const char* name);
    // A global table of functions (NULL-terminated list) for the scripts.
    int RegisterLibrary(const char* name, const luaL_Reg* functions);

    // The script whose coroutine L is; NULL for any other coroutine (one a script made itself, or that of a
    // deleted script). Library functions raise a Lua error then.
    LuaScript* FindScript(lua_State* L) const;
    // The scripts of the list, newest first, without the deleted ones.
    LuaScript* First() const { return Live(mHead); }
    LuaScript* Next(const LuaScript* script) const { return script ? Live(script->mNext) : nullptr; }

    // Index 0..63 (the scripts' 64..127); others are ignored (0).
    int GetGlobalSvar(int i) const;
    void SetGlobalSvar(int i, int value);
    int* GlobalSvarSlot(int i);

    int GetCount() const { return mCount; }
    int GetMemoryKb() const;
    int GetThresholdKb() const;
    int GetStackTop() const;
    lua_State* GetState() const { return mState; }
    // The time bound of one run in milliseconds (kScriptTimeLimitMs unless changed).
    void SetTimeLimitMs(uint32_t limitMs) { mTimeLimitMs = limitMs; }
    uint32_t GetTimeLimitMs() const { return mTimeLimitMs; }

  private:
    friend class LuaScript;

    ScriptHost() = default;
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    static LuaScript* Live(LuaScript* script);
    static void InstructionHook(lua_State* L, lua_Debug* ar);
    // What the string library's matcher asks while it runs: the current run is over its time.
    static int StopCheck();

    // Around every run of Lua code: budgets the instructions, starts the clock of the outermost run (a run
    // started from inside another one shares its time) and keeps deleted scripts until the outermost run is
    // over.
    int64_t BeginRun();
    void EndRun(int64_t savedBudget);
    int OverTime() const;
    void Free(LuaScript* script);
    void Sweep();

    static ScriptHost* sInstance;

    int mGlobalSvars[kScriptGlobalSvarCount] = {};
    lua_State* mState = nullptr;
    LuaScript* mHead = nullptr;
    LuaScript* mAbortable = nullptr;
    int mCount = 0;
    int mRunDepth = 0;
    int mTicking = 0;
    int64_t mInstructionsLeft = kScriptInstructionLimit;
    int mTimedRuns = 0;
    uint64_t mRunStartMs = 0;
    uint32_t mTimeLimitMs = kScriptTimeLimitMs;
};
