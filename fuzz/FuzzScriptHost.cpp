// Scripts over untrusted text: the file is loaded and started on a fresh host with the game's libraries
// ("Script", "Entity", "Game", "Camera") over a game without data, then scheduled for a few frames. The
// host's bounds on time, instructions and memory must end whatever the script does, and the host must come
// through it: no script left running, nothing left on the main stack.
#include "DataPath.h"
#include "Ent.h"
#include "EntClass.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntWalk.h"
#include "FuzzTempFile.h"
#include "Game.h"
#include "LuaScript.h"
#include "ScriptArgs.h"
#include "ScriptHost.h"
#include "ScriptLibCamera.h"
#include "ScriptLibEntity.h"
#include "ScriptLibGame.h"
#include "ScriptLibScript.h"
#include "SlLog.h"

#include <cstdlib>
#include <string>

namespace
{
// Well below libFuzzer's own time-out, so that a script stopped by its bound never counts as a hang.
constexpr uint32_t kFuzzTimeLimitMs = 250;
constexpr int kFuzzFrames = 4;
constexpr float kFuzzFrameSeconds = 0.5f;

Game* SetUpGame()
{
    SlLogSetMask(0);
    setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
    if (EntClassListCreate() != 0 || EntNull::Register(nullptr) != 0)
        __builtin_trap();
    Game* game = Game::Get();
    // Every file a script names is looked for in the empty folder of the script itself.
    game->mDataPath.SetDir(FuzzTempPath("Fuzz.lua").c_str());
    game->mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
    if (!game->mRoot)
        __builtin_trap();
    ScriptSetEntityRoot(game->mRoot);
    return game;
}

ScriptHost* OpenHost(Game* game)
{
    ScriptHost* host = ScriptHost::Get();
    if (!host || ScriptLibScriptRegister(host) != 0 || ScriptLibEntityRegister(host) != 0 ||
        ScriptLibGameRegister(host, game) != 0 || CameraLibOpen(host) != 0)
        __builtin_trap();
    host->SetTimeLimitMs(kFuzzTimeLimitMs);
    return host;
}

void FreeScripts(ScriptHost* host)
{
    while (LuaScript* script = host->First())
        host->DeleteScript(script);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Game* game = SetUpGame();
    const char* path = FuzzWriteTempFile("Fuzz.lua", data, size, 1u << 16);
    if (!path)
        return 0;
    ScriptHost* host = OpenHost(game);
    LuaScript* script = host->CreateScript();
    if (!script)
        __builtin_trap();
    script->LoadFile(path);
    for (int frame = 0; frame < kFuzzFrames; ++frame)
        host->Tick(kFuzzFrameSeconds);
    if (host->GetStackTop() != 0)
        __builtin_trap();
    FreeScripts(host);
    if (host->GetCount() != 0 || ScriptHost::Destroy() != 0)
        __builtin_trap();
    // What the scripts made under the root goes with them.
    for (Ent* child = game->mRoot->firstChild; child;)
    {
        Ent* next = child->next;
        EntSendTreePost(child, EntMsg::Destroy, 0, nullptr, nullptr);
        child = next;
    }
    EntPurge(game->mRoot);
    return 0;
}
