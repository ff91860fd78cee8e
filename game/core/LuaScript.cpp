/*
 * Drives one Lua coroutine from load to end. LoadFile compiles the text into the coroutine and
 * Start clears the old run's data, then Resume runs it between the host's BeginRun and EndRun, and
 * AfterResume turns the outcome into a state. While the script runs, a wait function replaces
 * LSS_RUNNING with a wait state, and that change is how a real wait is told from a bare yield.
 * Tick then checks the wait once per call and resumes when it is over. EndRun may free the object,
 * so results are kept in locals and no member is used after it.
 */
#include "LuaScript.h"

#include "LuaApi.h"
#include "ScriptHost.h"
#include "SlFile.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlSystem.h"

#include <cstdio>
#include <cstring>
#include <lua.hpp>

namespace
{
// Indexed by the LuaScriptState value, so the order must follow the enum: entry 6 is LSS_RUNNING.
constexpr const char* kStateNames[kLuaScriptStateCount] = {
    "LSS_WAITFRAME",  "LSS_WAITTIME", "LSS_WAITSVARTRUE", "LSS_WAITSVAREQ", "LSS_WAITSVARGT",
    "LSS_WAITSVARLT", "LSS_RUNNING",  "LSS_NOTLOADED",    "LSS_DONE",
};
constexpr const char* kUnnamed = "(unnamed script)";
} // namespace

const char* LuaScriptStateName(int state)
{
    if (state < 0 || state >= kLuaScriptStateCount)
        return "LSS_?";
    return kStateNames[state];
}

LuaScript::LuaScript(ScriptHost* host, lua_State* thread, int threadRef)
    : mHost(host), mThreadRef(threadRef), mThread(thread)
{
    SlStrCopy(mErrorText, kScriptNoError, sizeof(mErrorText));
}

const char* LuaScript::LogName() const
{
    // The name stays empty until SetName. LoadFile sets it only after the text has compiled, which
    // is why load errors are logged with the path instead.
    return mName[0] ? mName : kUnnamed;
}

void LuaScript::SetError(const char* text)
{
    // Cuts the text to 126 characters, so that the newline and the terminator still fit in the 128
    // bytes and a long message keeps its line end.
    snprintf(mErrorText, sizeof(mErrorText), "%.*s\n", kScriptErrorSize - 2, text);
}

void LuaScript::TakeError()
{
    LuaApiPopErrorText(mThread, mErrorText, sizeof(mErrorText));
}

void LuaScript::SetLoadOrigin(const char* text)
{
    SlStrCopy(mLoadOrigin, text ? text : "", sizeof mLoadOrigin);
}

void LuaScript::ReportLoadError(const char* path)
{
    if (!mLoadOrigin[0])
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::%s in %s: %s", kScriptSyntaxCaption, path, mErrorText);
        ShowError(kScriptSyntaxCaption);
        return;
    }
    SlLog(SL_LOG_GENERAL, "SCRIPT::%s in %s (%s): %s", kScriptSyntaxCaption, path, mLoadOrigin, mErrorText);
    // Room for 128 + 320 + 8 bytes: both texts at full length, the newline between them and the
    // terminator.
    char text[sizeof mErrorText + sizeof mLoadOrigin + 8];
    snprintf(text, sizeof text, "%s\n%s", mErrorText, mLoadOrigin);
    SlMessageBox(text, kScriptSyntaxCaption);
}

int LuaScript::LoadFile(const char* path)
{
    // A script marked deleted can still exist until its run is over; it must not begin anything
    // new in that time.
    if (mDeleted)
        return -1;
    if (!path || !path[0])
    {
        SetError("no script file named");
        ReportLoadError("(no file)");
        return -1;
    }
    // The stack must be empty too, so that the compiled chunk is the only thing on it when Resume
    // pushes its argument. A refusal here leaves the error text and the state as they were.
    if (!LuaApiIsIdle(mThread) || lua_gettop(mThread) != 0)
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::%s is running or waiting; %s is not loaded over it\n", LogName(),
              path);
        return -1;
    }
    void* text = nullptr;
    int size = SlFileLoad(&text, path, 0);
    if (size < 0)
    {
        char message[kScriptErrorSize];
        char shown[SL_HOST_PATH_SIZE];
        snprintf(message, sizeof(message), "cannot read %s", SlPathForMessage(path, shown, sizeof shown));
        SetError(message);
        ReportLoadError(path);
        return -1;
    }
    char chunkName[kScriptNameSize + 1];
    // The leading "@" tells Lua that the chunk name is a file name, so its messages show the path
    // rather than quoted source.
    snprintf(chunkName, sizeof(chunkName), "@%s", path);
    int loaded = LuaApiLoadText(mThread, static_cast<const char*>(text), (size_t)size, chunkName);
    // Freed before the result is looked at, so the failure and the success path both release it.
    SlFree(text);
    if (loaded != LUA_API_LOADED)
    {
        if (loaded == LUA_API_BINARY)
            SetError(kLuaApiBinaryRefused);
        else
            TakeError();
        ReportLoadError(path);
        return -1;
    }
    SetName(path);
    // The result is dropped because a script that fails in its first run still counts as loaded.
    // The run may also free this object, so nothing may follow but the return.
    Start();
    return 0;
}

void LuaScript::Reset()
{
    // mState, mWakeTime and mWaitFrames keep their old values; Resume replaces the state before
    // they could be tested.
    mWaitVar = nullptr;
    mElapsed = 0;
    memset(mSvars, 0, sizeof(mSvars));
}

int LuaScript::Start()
{
    if (mDeleted)
        return -1;
    Reset();
    return Resume(0);
}

int LuaScript::Resume(int value)
{
    if (mDeleted)
        return -1;
    if (!LuaApiCanResume(mThread))
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::%s cannot be resumed in state %s\n", LogName(),
              LuaScriptStateName(mState));
        // A script that was never loaded stays so; any other becomes done, which keeps Tick from
        // trying the same failing resume again.
        if (mState != LSS_NOTLOADED)
            mState = LSS_DONE;
        return -1;
    }
    // Must be set before the run, since AfterResume takes a state still equal to LSS_RUNNING to
    // mean that no wait was set.
    mState = LSS_RUNNING;
    int64_t budget = mHost->BeginRun();
    // The one argument of the resume: the waiting call returns it, while on the first run the
    // chunk receives it as "...".
    lua_pushnumber(mThread, value);
    int result = AfterResume(LuaApiResumeThread(mThread, 1));
    mHost->EndRun(budget); // may free this script
    return result;
}

int LuaScript::AfterResume(int status)
{
    if (status == LUA_API_FAILED)
    {
        TakeError();
        mState = LSS_DONE;
        SlLog(SL_LOG_GENERAL, "SCRIPT::%s in %s: %s", kScriptRuntimeCaption, LogName(), mErrorText);
        ShowError(kScriptRuntimeCaption);
        return -1;
    }
    // Both halves are needed. A script that sets a wait but returns instead of yielding has
    // nothing left to resume, so it falls through to LSS_DONE.
    if (mState != LSS_RUNNING && status == LUA_API_YIELDED)
        return 0;
    if (mState == LSS_RUNNING && status == LUA_API_YIELDED)
        SlLog(SL_LOG_WARNING, "SCRIPT::%s yielded without a wait and is done\n", LogName());
    mState = LSS_DONE;
    return 0;
}

int LuaScript::ExecuteString(const char* text)
{
    if (mDeleted)
        return -1;
    if (!text)
    {
        SetError("no text to run");
        return -1;
    }
    if (!LuaApiIsIdle(mThread))
    {
        SetError("the script is running or waiting");
        SlLog(SL_LOG_GENERAL, "SCRIPT::%s cannot run a string: %s", LogName(), mErrorText);
        return -1;
    }
    // A wait called from the string cannot suspend it; the wait it set up is undone so that the scheduler
    // never resumes a coroutine that is not suspended.
    LuaScriptState state = mState;
    int* waitVar = mWaitVar;
    float wakeTime = mWakeTime;
    int waitFrames = mWaitFrames;
    int64_t budget = mHost->BeginRun();
    int result = 0;
    int loaded = LuaApiLoadText(mThread, text, strlen(text), kScriptConsoleChunk);
    if (loaded == LUA_API_BINARY)
    {
        SetError(kLuaApiBinaryRefused);
        result = -1;
    }
    else if (loaded != LUA_API_LOADED || LuaApiCall(mThread) != 0)
    {
        TakeError();
        result = -1;
    }
    if (result != 0)
        SlLog(SL_LOG_GENERAL, "SCRIPT::Error in %s: %s", LogName(), mErrorText);
    // Put back before EndRun, while the object surely exists. Script variables the string changed
    // are not restored.
    mState = state;
    mWaitVar = waitVar;
    mWakeTime = wakeTime;
    mWaitFrames = waitFrames;
    mHost->EndRun(budget); // may free this script
    return result;
}

void LuaScript::SetName(const char* text)
{
    SlStrCopy(mName, text ? text : "", sizeof(mName));
}

int LuaScript::GetGlobalString(const char* name, char* out, int size)
{
    if (!out || size <= 0)
        return -1;
    int64_t budget = mHost->BeginRun();
    int result = LuaApiGetGlobalString(mHost->GetState(), mThread, name, out, (size_t)size);
    mHost->EndRun(budget);
    return result;
}

double LuaScript::GetGlobalNumber(const char* name)
{
    double value = 0;
    int64_t budget = mHost->BeginRun();
    LuaApiGetGlobalNumber(mHost->GetState(), mThread, name, &value);
    mHost->EndRun(budget);
    return value;
}

void LuaScript::ShowError(const char* caption)
{
    SlMessageBox(mErrorText, caption);
}

int LuaScript::GetStackTop() const
{
    return lua_gettop(mThread);
}

int* LuaScript::SvarSlot(int i)
{
    // Index 5 is the script's own slot 5, while 70 becomes the host's 6. Negative indices go to
    // the host as well, and callers must be ready for a null slot.
    if (i >= 0 && i < kScriptSvarCount)
        return &mSvars[i];
    return mHost->GlobalSvarSlot(i - kScriptSvarCount);
}

void LuaScript::SetSvar(int i, int value)
{
    int* slot = SvarSlot(i);
    if (slot)
        *slot = value;
}

int LuaScript::GetSvar(int i) const
{
    if (i >= 0 && i < kScriptSvarCount)
        return mSvars[i];
    return mHost->GetGlobalSvar(i - kScriptSvarCount);
}

void LuaScript::IncSvar(int i)
{
    int* slot = SvarSlot(i);
    // Counts in unsigned because signed overflow is undefined; the largest int wraps to the
    // smallest.
    if (slot)
        *slot = (int)((unsigned)*slot + 1u);
}

void LuaScript::DecSvar(int i)
{
    int* slot = SvarSlot(i);
    if (slot)
        *slot = (int)((unsigned)*slot - 1u);
}

void LuaScript::SetWaitFrames(int frames)
{
    // Tick counts down before it compares, so 1 resumes at the next Tick and 3 at the third.
    mWaitFrames = frames;
    mState = LSS_WAITFRAME;
}

void LuaScript::SetWaitTime(float seconds)
{
    mWakeTime = seconds;
    mState = LSS_WAITTIME;
}

void LuaScript::SetWaitSec(float seconds)
{
    // The wake time is absolute on the script's own clock: 1.5 seconds asked for at 2.5 elapsed
    // gives 4.0.
    SetWaitTime(mElapsed + seconds);
}

int LuaScript::SetWaitSvarTrue(int i)
{
    int* slot = SvarSlot(i);
    // A bad index leaves the state at LSS_RUNNING, so a yield after it would end the script in
    // AfterResume.
    if (!slot)
        return -1;
    mWaitVar = slot;
    mState = LSS_WAITSVARTRUE;
    return 0;
}

void LuaScript::Tick(float dt)
{
    // The clock runs on in every state, also during frame and variable waits.
    mElapsed += dt;
    switch (mState)
    {
    case LSS_WAITFRAME:
        // A count of 0 or less never ends; it is left as it is rather than counted down for ever.
        if (mWaitFrames > 0 && --mWaitFrames == 0)
            Resume(0);
        return;
    case LSS_WAITTIME:
        if (mElapsed >= mWakeTime)
            Resume(0);
        return;
    case LSS_WAITSVARTRUE:
        if (mWaitVar && *mWaitVar)
            Resume(0);
        return;
    case LSS_RUNNING:
    case LSS_DONE:
        if (!mAutoDelete)
            return;
        SlLog(SL_LOG_VERBOSE, "SCRIPT::Auto deleting %s\n", mName);
        // Last use of this object, which the host may free in the call. A script that was never
        // loaded takes the default case and is not auto deleted.
        mHost->DeleteScript(this);
        return;
    default:
        return;
    }
}
