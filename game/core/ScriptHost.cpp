/*
 * Owns the Lua state and a linked list of scripts, and bounds what script code may use. Tick walks
 * the list and lets the live scripts advance, while work that can run Lua code is bracketed by
 * BeginRun and EndRun, which set the instruction budget and the clock that InstructionHook and
 * StopCheck read. The run depth decides when memory may go: a script deleted at a depth above zero
 * is only marked, and the exit that brings the depth back to zero sweeps it.
 */
#include "ScriptHost.h"

#include "LuaApi.h"
#include "LuaPattern.h"
#include "SlLog.h"
#include "SlTime.h"

#include <lua.hpp>

ScriptHost* ScriptHost::sInstance = nullptr;

ScriptHost* ScriptHost::Get()
{
    if (sInstance)
        return sInstance;
    lua_State* L = LuaApiOpen(kScriptMemoryLimit);
    if (!L)
        return nullptr;
    // Coroutines inherit the hook from the state that makes them, those the scripts make included.
    lua_sethook(L, InstructionHook, LUA_MASKCOUNT, kScriptHookInterval);
    // The count hook fires only between Lua instructions, so a long pattern match inside C needs
    // its own way to notice the time limit.
    LuaPatternSetStopCheck(StopCheck);
    sInstance = new ScriptHost();
    sInstance->mState = L;
    return sInstance;
}

int ScriptHost::Destroy()
{
    if (!sInstance)
        return 0;
    if (sInstance->mRunDepth > 0)
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::The script host is not destroyed while a script runs\n");
        return -1;
    }
    delete sInstance;
    sInstance = nullptr;
    return 0;
}

ScriptHost::~ScriptHost()
{
    for (LuaScript* script = mHead; script;)
    {
        LuaScript* next = script->mNext;
        delete script;
        script = next;
    }
    LuaApiClose(mState);
}

LuaScript* ScriptHost::CreateScript()
{
    int ref = 0;
    lua_State* thread = LuaApiNewThread(mState, &ref);
    if (!thread)
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::No script can be created\n");
        return nullptr;
    }
    // A new thread copies its hook from the state that makes it, and an overrun may have left that
    // one at a count of 1; this starts the script at the full interval.
    lua_sethook(thread, InstructionHook, LUA_MASKCOUNT, kScriptHookInterval);
    LuaScript* script = new LuaScript(this, thread, ref);
    // Going in at the head keeps a script made during Tick out of the walk under way; its first
    // tick comes with the next one.
    script->mNext = mHead;
    mHead = script;
    ++mCount;
    return script;
}

void ScriptHost::DeleteScript(LuaScript* script)
{
    // The argument is compared with the list's nodes and not read until found, so a pointer that
    // is no longer in the list is only logged.
    LuaScript* s = mHead;
    while (s && s != script)
        s = s->mNext;
    if (!s || s->mDeleted)
    {
        SlLog(SL_LOG_WARNING, "SCRIPT::Deleting a script that is not in the list\n");
        return;
    }
    s->mDeleted = 1;
    --mCount;
    if (mAbortable == s)
        mAbortable = nullptr;
    // The script may be the one now running, so its node and coroutine stay until EndRun or Tick
    // reaches depth 0.
    if (mRunDepth > 0)
        return;
    Free(s);
    LuaApiCollectIfFull(mState);
}

void ScriptHost::Free(LuaScript* script)
{
    LuaScript** link = &mHead;
    while (*link && *link != script)
        link = &(*link)->mNext;
    if (*link)
        *link = script->mNext;
    LuaApiReleaseRef(mState, script->mThreadRef);
    delete script;
}

void ScriptHost::Sweep()
{
    for (LuaScript* script = mHead; script;)
    {
        LuaScript* next = script->mNext;
        if (script->mDeleted)
            Free(script);
        script = next;
    }
    LuaApiCollectIfFull(mState);
}

int64_t ScriptHost::BeginRun()
{
    ++mRunDepth;
    // Tick raises mRunDepth but not mTimedRuns, so the clock starts afresh for each script it
    // resumes and not once per frame.
    if (mTimedRuns++ == 0)
        mRunStartMs = SlTimeMs();
    // A nested run gets a full budget of its own: with 15,000,000 left outside, the inner run
    // starts at 20,000,000 and EndRun puts 15,000,000 back.
    int64_t saved = mInstructionsLeft;
    mInstructionsLeft = kScriptInstructionLimit;
    return saved;
}

void ScriptHost::EndRun(int64_t savedBudget)
{
    mInstructionsLeft = savedBudget;
    --mTimedRuns;
    if (--mRunDepth == 0)
        Sweep();
}

void ScriptHost::Tick(float dt)
{
    if (mTicking)
    {
        SlLog(SL_LOG_WARNING, "SCRIPT::The scheduler is already ticking\n");
        return;
    }
    mTicking = 1;
    ++mRunDepth;
    // Nothing is freed during the walk, so the successor read first stays valid.
    for (LuaScript* script = mHead; script;)
    {
        LuaScript* next = script->mNext;
        if (!script->mDeleted)
            script->Tick(dt);
        script = next;
    }
    mTicking = 0;
    if (--mRunDepth == 0)
        Sweep();
}

int ScriptHost::AbortActive()
{
    LuaScript* script = mAbortable;
    // Relies on the order of the states: those after LSS_WAITSVARLT do not count as waiting.
    if (!script || script->mState > LSS_WAITSVARLT)
        return 0;
    script->Resume(1);
    return 1;
}

void ScriptHost::MakeAbortable(LuaScript* script)
{
    // Live skips past a deleted script, so the comparison fails and no deleted script becomes
    // abortable.
    mAbortable = Live(script) == script ? script : nullptr;
}

// Setting or reading a global can run a script's metamethods, so these count as runs too.
int ScriptHost::SetGlobalInt(int value, const char* name)
{
    int64_t budget = BeginRun();
    int result = LuaApiSetGlobalNumber(mState, name, value);
    EndRun(budget);
    return result;
}

int ScriptHost::SetGlobalFloat(float value, const char* name)
{
    int64_t budget = BeginRun();
    int result = LuaApiSetGlobalNumber(mState, name, value);
    EndRun(budget);
    return result;
}

int ScriptHost::SetGlobalPointer(void* pointer, const char* name)
{
    int64_t budget = BeginRun();
    int result = LuaApiSetGlobalPointer(mState, name, pointer);
    EndRun(budget);
    return result;
}

int ScriptHost::RegisterLibrary(const char* name, const luaL_Reg* functions)
{
    int64_t budget = BeginRun();
    int result = LuaApiRegister(mState, name, functions);
    EndRun(budget);
    return result;
}

LuaScript* ScriptHost::FindScript(lua_State* L) const
{
    if (!L)
        return nullptr;
    for (LuaScript* script = mHead; script; script = script->mNext)
        if (script->mThread == L && !script->mDeleted)
            return script;
    return nullptr;
}

LuaScript* ScriptHost::Live(LuaScript* script)
{
    while (script && script->mDeleted)
        script = script->mNext;
    return script;
}

int* ScriptHost::GlobalSvarSlot(int i)
{
    if (i < 0 || i >= kScriptGlobalSvarCount)
        return nullptr;
    return &mGlobalSvars[i];
}

int ScriptHost::GetGlobalSvar(int i) const
{
    if (i < 0 || i >= kScriptGlobalSvarCount)
        return 0;
    return mGlobalSvars[i];
}

void ScriptHost::SetGlobalSvar(int i, int value)
{
    int* slot = GlobalSvarSlot(i);
    if (slot)
        *slot = value;
}

int ScriptHost::GetMemoryKb() const
{
    return LuaApiMemoryKb(mState);
}

int ScriptHost::GetThresholdKb() const
{
    return LuaApiLimitKb(mState);
}

int ScriptHost::GetStackTop() const
{
    return lua_gettop(mState);
}

int ScriptHost::StopCheck()
{
    return sInstance && sInstance->OverTime();
}

int ScriptHost::OverTime() const
{
    return mTimedRuns > 0 && SlTimeMs() - mRunStartMs > mTimeLimitMs;
}

void ScriptHost::InstructionHook(lua_State* L, lua_Debug*)
{
    ScriptHost* host = sInstance;
    if (!host)
        return;
    int counted = lua_gethookcount(L);
    int overTime = host->OverTime();
    if (host->mInstructionsLeft > 0 && !overTime)
    {
        // Subtracts the count this hook was set to, 1000 normally or 1 on a coroutine still at the
        // tight count from an earlier overrun, which the next lines return to 1000.
        host->mInstructionsLeft -= counted;
        if (counted != kScriptHookInterval)
            lua_sethook(L, InstructionHook, LUA_MASKCOUNT, kScriptHookInterval);
        // With 1000 left, a normal call brings the budget to 0 and falls through to the error.
        if (host->mInstructionsLeft > 0)
            return;
    }
    // Every further instruction fails too, so that a script catching the error with pcall cannot go on.
    lua_sethook(L, InstructionHook, LUA_MASKCOUNT, 1);
    if (overTime)
        luaL_error(L, "script ran for more than %d ms without waiting", (int)host->mTimeLimitMs);
    luaL_error(L, "script ran %d instructions without waiting", (int)kScriptInstructionLimit);
}
