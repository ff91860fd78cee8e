// One script: a Lua coroutine of the host's state, the wait that suspends it and its own script variables.
#pragma once

struct lua_State;
class ScriptHost;

enum LuaScriptState
{
    LSS_WAITFRAME = 0,
    LSS_WAITTIME = 1,
    LSS_WAITSVARTRUE = 2,
    LSS_WAITSVAREQ = 3,
    LSS_WAITSVARGT = 4,
    LSS_WAITSVARLT = 5,
    LSS_RUNNING = 6,
    LSS_NOTLOADED = 7,
    LSS_DONE = 8,
};
constexpr int kLuaScriptStateCount = 9;

// "LSS_WAITFRAME" and so on; "LSS_?" for a value that is no state.
const char* LuaScriptStateName(int state);

constexpr int kScriptSvarCount = 64; // indices 0..63; the host's global variables follow at 64..127
constexpr int kScriptNameSize = 256;
constexpr int kScriptErrorSize = 128;
constexpr const char* kScriptNoError = "No error.\n";
constexpr const char* kScriptSyntaxCaption = "Syntax Error";
constexpr const char* kScriptRuntimeCaption = "LuaScript Runtime Error";
constexpr const char* kScriptConsoleChunk = "Console";

// Made and deleted through ScriptHost::CreateScript and ScriptHost::DeleteScript.
class LuaScript
{
  public:
    // Loads the file as the script's chunk and starts it: 0, whatever its first run does. -1 when the file
    // cannot be read or does not compile, which leaves the script not loaded, with the message in the error
    // text, a "Syntax Error" box and the log; also -1 while the script's coroutine still runs or waits.
    int LoadFile(const char* path);
    // Clears the wait, the elapsed time and the variables, then runs the script to its first wait or its end.
    int Start();
    // Runs the script on from its wait, with value as the wait function's result. A runtime error ends the
    // script (box "LuaScript Runtime Error", and the log). -1 when the script cannot be resumed or failed.
    int Resume(int value);
    // Runs text as a chunk named "Console", protected; on -1 the error text holds the message (logged, no
    // box).
    int ExecuteString(const char* text);
    void Reset();

    void SetAutoDelete(int flag) { mAutoDelete = flag; }
    void SetName(const char* text);
    // Who asked for the file (such as an entity of a track file): added to the box and the log of a load
    // error, so that the player learns which file names the script that could not be used.
    void SetLoadOrigin(const char* text);
    // The value of a global as the script sees it, copied into out (empty when it is no string or number).
    int GetGlobalString(const char* name, char* out, int size);
    double GetGlobalNumber(const char* name);
    void ShowError(const char* caption);
    int GetStackTop() const;

    // Indices 0..63 are the script's own variables, 64..127 the host's; others are ignored (GetSvar gives 0).
    void ClearSvar(int i) { SetSvar(i, 0); }
    void SetSvar(int i, int value);
    int GetSvar(int i) const;
    void IncSvar(int i);
    void DecSvar(int i);

    // A library's wait function sets the wait, then yields; the scheduler resumes the script when it is over.
    void SetWaitFrames(int frames);
    void SetWaitTime(float seconds); // of the script's elapsed time
    void SetWaitSec(float seconds);  // from now
    // -1, and no wait, for an index that names no variable.
    int SetWaitSvarTrue(int i);

    LuaScriptState GetState() const { return mState; }
    const char* GetName() const { return mName; }
    const char* GetErrorText() const { return mErrorText; }
    float GetElapsed() const { return mElapsed; }
    int GetWaitFrames() const { return mWaitFrames; }
    float GetWakeTime() const { return mWakeTime; }
    int GetAutoDelete() const { return mAutoDelete; }
    lua_State* GetThread() const { return mThread; }

  private:
    friend class ScriptHost;

    LuaScript(ScriptHost* host, lua_State* thread, int threadRef);
    ~LuaScript() = default;
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    int* SvarSlot(int i);
    const char* LogName() const;
    void SetError(const char* text);
    void TakeError();
    void ReportLoadError(const char* path);
    int AfterResume(int status);
    void Tick(float dt);

    ScriptHost* mHost;
    LuaScript* mNext = nullptr;
    int mSvars[kScriptSvarCount] = {};
    LuaScriptState mState = LSS_NOTLOADED;
    int* mWaitVar = nullptr;
    float mWakeTime = 0;
    int mWaitFrames = 0;
    float mElapsed = 0;
    char mName[kScriptNameSize] = {};
    int mThreadRef;
    int mAutoDelete = 0;
    lua_State* mThread;
    char mErrorText[kScriptErrorSize] = {};
    char mLoadOrigin[kScriptNameSize + 64] = {};
    // Deleted while it or the scheduler ran: freed once they are done.
    int mDeleted = 0;
};
