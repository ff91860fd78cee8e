/*
 * Lets Lua scripts drive the game: worlds, key bindings, other scripts, music, cameras, menus and
 * configuration variables. The functions work on the one Game held in gGame, and those that need
 * it mostly go through TheGame, which logs and gives null when there is none; the call then does
 * nothing or answers with nil, zero or a null entity. Script file names are turned into paths by
 * ArgDataPath, and LoadDataChunk builds on it to compile files for DoFile and CompileFile.
 * ScriptLibGameRegister sets the game and publishes functions and numbers; ScriptLibGameSetGame
 * must clear the pointer before the game is destroyed.
 */
#include "ScriptLibGame.h"

#include "D3dViewport.h"
#include "DataPath.h"
#include "Ent.h"
#include "EntMsg.h"
#include "EntSearch.h"
#include "Game.h"
#include "GameCameras.h"
#include "GameConsole.h"
#include "GameFunction.h"
#include "HelpInset.h"
#include "LuaApi.h"
#include "LuaScript.h"
#include "MusicPlayer.h"
#include "Obj3Base.h"
#include "Profile.h"
#include "ScriptArgs.h"
#include "ScriptHost.h"
#include "ScriptPath.h"
#include "SlFile.h"
#include "SlInput.h"
#include "SlLog.h"
#include "SlMem.h"
#include "SlPathMap.h"
#include "SlRand.h"
#include "SlSystem.h"
#include "SlTime.h"
#include "Utf16Text.h"
#include "VarDb.h"

#include <cstdio>
#include <cstring>
#include <lua.hpp>

namespace
{
// Holds a name cut to 200 characters and the words before it: "cannot read " is 12, so 12 + 200 +
// 1 for the terminator makes 213. Longer texts are cut by snprintf.
constexpr int kCompileErrorSize = 256;
// One UTF-16 unit becomes at most three bytes of UTF-8; a surrogate pair takes four bytes for two
// units, which is less per unit. A name of ten units would thus need at most 31 bytes with the
// terminator.
constexpr int kProfileNameUtf8Size = kProfileNameSize * 3 + 1;

// Borrowed, not owned: nothing here deletes it, and it may be null at any call.
Game* gGame = nullptr;
// One count for all scripts together, changed only around LoadFile in RunScript.
int gRunScriptDepth = 0;

Game* TheGame(const char* function)
{
    if (!gGame)
        SlLog(SL_LOG_WARNING, "SCRIPT::%s: no game\n", function);
    return gGame;
}

// Functions the scripts still call that have nothing left to do.
int DoNothing(lua_State*)
{
    // Zero results: a script that uses such a call as a value gets nil.
    return 0;
}

int PushNil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

// The data folder + the script's name in argument index; -1 (logged) without a game or for a name that
// is missing, leaves the data folder or does not fit.
int ArgDataPath(lua_State* L, int index, const char* function, DataPath* out)
{
    Game* game = TheGame(function);
    if (!game)
        return -1;
    char what[64];
    snprintf(what, sizeof what, "SCRIPT::%s", function);
    return ScriptPathBuild(game->mDataPath, ScriptArgStringOrNull(L, index), out, what);
}

// The log line brings its own newline, so one trailing newline of the text is left out there:
// "abc\n" is logged with length 3. The message box gets the text unchanged.
void ReportCompileError(const char* function, const char* text)
{
    size_t length = strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        --length;
    SlLog(SL_LOG_GENERAL, "SCRIPT::%s: %.*s\n", function, (int)length, text);
    SlMessageBox(text, kScriptCompileCaption);
}

// The chunk of the file named by argument 1 on top of L's stack: 0, or -1 with nothing pushed after the
// error went to the log and the message box.
int LoadDataChunk(lua_State* L, const char* function)
{
    char message[kCompileErrorSize];
    DataPath path;
    // This branch is also taken when there is no game, so the message box appears in that case
    // too.
    if (ArgDataPath(L, 1, function, &path) != 0)
    {
        snprintf(message, sizeof message, "cannot load %.200s", ScriptArgString(L, 1));
        ReportCompileError(function, message);
        return -1;
    }
    void* text = nullptr;
    int size = SlFileLoad(&text, path.Path(), 0);
    if (size < 0)
    {
        char shown[SL_HOST_PATH_SIZE];
        snprintf(message, sizeof message, "cannot read %.200s",
                 SlPathForMessage(path.Path(), shown, sizeof shown));
        ReportCompileError(function, message);
        return -1;
    }
    // Lua takes a chunk name starting with '@' as a file name and quotes it in error messages with
    // the line number. The extra byte in the array is for that character.
    char chunkName[SL_PATH_SIZE + 1];
    snprintf(chunkName, sizeof chunkName, "@%s", path.Path());
    int loaded = LuaApiLoadText(L, static_cast<const char*>(text), (size_t)size, chunkName);
    // Freed before the result is examined, so success and both kinds of failure share this one
    // release.
    SlFree(text);
    if (loaded == LUA_API_LOADED)
        return 0;
    // A refused binary chunk gets a fixed text. In the other failures the error text lies on the
    // stack and has to be popped, since callers rely on nothing being pushed when -1 comes back.
    if (loaded == LUA_API_BINARY)
        snprintf(message, sizeof message, "%s: %.200s", kLuaApiBinaryRefused, path.Path());
    else
        LuaApiPopErrorText(L, message, sizeof message);
    ReportCompileError(function, message);
    return -1;
}

int Exit(lua_State*)
{
    if (Game* game = TheGame("Game.Exit"))
        game->RequestQuit();
    return 0;
}

int CreateWorld(lua_State* L)
{
    DataPath path;
    if (ArgDataPath(L, 1, "Game.CreateWorld", &path) != 0)
        return 0;
    // gGame needs no test of its own here: ArgDataPath has already failed if there was no game.
    // LoadEntities relies on the same.
    if (gGame->mWorld.CreateWorld(path.Path(), gGame->mWorldNode) != 0)
        SlLog(SL_LOG_GENERAL, "SCRIPT::Game.CreateWorld: the world from %s is not complete\n", path.Path());
    return 0;
}

int LoadEntities(lua_State* L)
{
    DataPath path;
    if (ArgDataPath(L, 1, "Game.LoadEntities", &path) != 0)
        return 0;
    gGame->mWorld.LoadEntityFile(path.Path(), gGame->mWorldNode);
    return 0;
}

int EnableWorld(lua_State*)
{
    if (Game* game = TheGame("Game.EnableWorld"))
        game->mWorld.Enable();
    return 0;
}

int DisableWorld(lua_State*)
{
    if (Game* game = TheGame("Game.DisableWorld"))
        game->mWorld.Disable();
    return 0;
}

// Each value is a console line; the standard output gets the values too, separated by tabs.
int Print(lua_State* L)
{
    // Taken before anything is pushed, so n counts the script's arguments only.
    int n = lua_gettop(L);
    // Reads gGame directly instead of calling TheGame: printing without a game is allowed, gives
    // no warning and still reaches the standard output.
    GameConsole* console = gGame ? gGame->mConsole : nullptr;
    // Looked up by name on each call, so a script that replaces the global tostring changes what
    // is printed. The function stays on top of the stack between rounds: the call consumes the
    // copies of function and value and leaves one result, which the pop at the end of the round
    // removes.
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i)
    {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* text = lua_tostring(L, -1);
        // lua_tostring gives null when tostring returned neither a string nor a number. Values
        // before this one have already been written by then.
        if (!text)
            return luaL_error(L, kScriptPrintNoString);
        if (i > 1)
            fputs("\t", stdout);
        fputs(text, stdout);
        if (console)
            console->AddLine(text);
        lua_pop(L, 1);
    }
    fputs("\n", stdout);
    fflush(stdout);
    return 0;
}

int ActivateConsole(lua_State*)
{
    Game* game = TheGame("Game.ActivateConsole");
    if (game && game->mConsole)
        game->mConsole->Activate();
    return 0;
}

// A null entity is passed on to the world here, whereas SetWindowEntity stops it.
int SetPlayerEntity(lua_State* L)
{
    int viewport = ScriptArgInt(L, 1);
    Ent* e = ScriptArgEntity(L, 2, "Game.SetPlayerEntity");
    if (Game* game = TheGame("Game.SetPlayerEntity"))
        game->mWorld.SetPlayerEntity(viewport, e);
    return 0;
}

// Gives the time stored in the timer, not a fresh clock reading, so calls return the same number
// until the timer is updated. Without a game or a timer the answer is 0.
int SysTimeMs(lua_State* L)
{
    Game* game = TheGame("Game.SysTimeMs");
    lua_pushnumber(L, game && game->mTimer ? game->mTimer->lastTime : 0);
    return 1;
}

// No elevation is kept anywhere: the answer is nil.
int GetElv(lua_State* L)
{
    return PushNil(L);
}

int GetWorldEntity(lua_State* L)
{
    Game* game = TheGame("Game.GetWorldEntity");
    ScriptPushEntity(L, game ? game->mWorldNode : nullptr);
    return 1;
}

int GetRootEntity(lua_State* L)
{
    Game* game = TheGame("Game.GetRootEntity");
    ScriptPushEntity(L, game ? game->mRoot : nullptr);
    return 1;
}

// Shared by the four binding functions, which differ only in the layer: 0 for the plain key, 1
// with shift, 2 with control, 3 with alt. A key the action map does not accept is logged, and the
// script goes on.
void Bind(lua_State* L, int layer, const char* function)
{
    const char* keyName = ScriptArgStringOrNull(L, 1);
    int code = ScriptArgInt(L, 2);
    Game* game = TheGame(function);
    if (!game)
        return;
    if (!keyName)
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::%s: no key name\n", function);
        return;
    }
    if (game->mActionMap.BindKey(keyName, layer, code) != 0)
        SlLog(SL_LOG_GENERAL, "SCRIPT::%s: \"%.64s\" cannot be bound to %d\n", function, keyName, code);
}

int BindKey(lua_State* L)
{
    Bind(L, 0, "Game.BindKey");
    return 0;
}

int BindShiftKey(lua_State* L)
{
    Bind(L, 1, "Game.BindShiftKey");
    return 0;
}

int BindCtrlKey(lua_State* L)
{
    Bind(L, 2, "Game.BindCtrlKey");
    return 0;
}

int BindAltKey(lua_State* L)
{
    Bind(L, 3, "Game.BindAltKey");
    return 0;
}

// The name is taken relative to the program folder, so that the data folder stays below it.
int SetDataPath(lua_State* L)
{
    Game* game = TheGame("Game.SetDataPath");
    if (!game)
        return 0;
    const char* file = ScriptArgStringOrNull(L, 1);
    if (!file)
    {
        game->mDataPath.SetDir(nullptr);
        return 0;
    }
    DataPath program;
    program.SetProgramDir("");
    DataPath target;
    // On a refused name the function leaves here with the game's data folder untouched; the new
    // folder is built in locals and copied over only at the end.
    if (ScriptPathBuild(program, file, &target, "SCRIPT::Game.SetDataPath") != 0)
        return 0;
    DataPath folder;
    folder.SetDir(target.Path());
    // mEnd marks the end of the folder text within mPath, so equal pointers mean that no folder
    // came out. The old data folder is then kept.
    if (folder.mEnd != folder.mPath)
        game->mDataPath = folder;
    return 0;
}

int GetDataPath(lua_State* L)
{
    Game* game = TheGame("Game.GetDataPath");
    if (!game)
        return PushNil(L);
    const DataPath& data = game->mDataPath;
    // The length comes from the two pointers, so anything in the buffer after the folder part is
    // left out.
    lua_pushlstring(L, data.mPath, (size_t)(data.mEnd - data.mPath));
    return 1;
}

// A script run by RunScript that runs another one counts as one level deeper.
int RunScript(lua_State* L)
{
    // The outermost call sees depth 0 and the eighth nested one depth 7, so eight levels run; the
    // ninth finds 8 >= 8 and raises the error. The test comes before the script object is created,
    // because luaL_error does not return and the object would never be deleted.
    if (gRunScriptDepth >= kScriptRunScriptDepthMax)
        return luaL_error(L, "Game.RunScript: scripts nested more than %d deep", kScriptRunScriptDepthMax);
    DataPath path;
    if (ArgDataPath(L, 1, "Game.RunScript", &path) != 0)
        return 0;
    ScriptHost* host = ScriptHost::Instance();
    LuaScript* script = host ? host->CreateScript() : nullptr;
    if (!script)
        return 0;
    // Raised only while the file is being run, so scripts run one after the other do not add up:
    // each of them starts from the same depth.
    ++gRunScriptDepth;
    script->LoadFile(path.Path());
    --gRunScriptDepth;
    // The script object lives for this call only and is deleted whether or not the file loaded.
    host->DeleteScript(script);
    return 0;
}

// Runs the file in the caller's own Lua state, so globals it sets are visible to the caller
// afterwards. RunScript gives the file a script object of its own instead.
int DoFile(lua_State* L)
{
    if (LoadDataChunk(L, "Game.DoFile") != 0)
        return 0;
    // An error in the file is reported and goes no further: the calling script continues after
    // DoFile.
    if (LuaApiCall(L) != 0)
    {
        char message[kCompileErrorSize];
        LuaApiPopErrorText(L, message, sizeof message);
        ReportCompileError("Game.DoFile", message);
    }
    return 0;
}

// LatestChunk: the compiled chunk, or after an error the file-name argument.
int CompileFile(lua_State* L)
{
    if (LoadDataChunk(L, "Game.CompileFile") != 0)
    {
        // lua_setglobal below pops one value, but a failed load has pushed none, so a stand-by
        // value is supplied: the argument, or nil if there was none. After a failed
        // CompileFile("a.lua") LatestChunk holds the string "a.lua", so a script should check that
        // it is a function before calling it.
        if (lua_gettop(L) >= 1)
            lua_pushvalue(L, 1);
        else
            lua_pushnil(L);
    }
    lua_setglobal(L, kScriptLatestChunk);
    return 0;
}

int StatusMessage(lua_State* L)
{
    if (Game* game = TheGame("Game.StatusMessage"))
        game->SetStatusMessage(ScriptArgStringOrNull(L, 1));
    return 0;
}

int LoadObserverPos(lua_State*)
{
    Game* game = TheGame("Game.LoadObserverPos");
    Ent* observer = game ? game->mWorld.mObserver : nullptr;
    // The world keeps a plain pointer to the observer, which can outlast the entity, so it is
    // checked before the message is sent.
    if (observer && ScriptEntityIsLive(observer))
        EntSend(observer, EntMsg::SetPos, 0, &game->observer);
    return 0;
}

int SetWorldViewport(lua_State* L)
{
    float x = ScriptArgFloat(L, 1);
    float y = ScriptArgFloat(L, 2);
    float w = ScriptArgFloat(L, 3);
    float h = ScriptArgFloat(L, 4);
    if (Game* game = TheGame("Game.SetWorldViewport"))
        game->SetWorldViewport(x, y, w, h);
    return 0;
}

int StartLevel(lua_State*)
{
    Game* game = TheGame("Game.StartLevel");
    if (!game)
        return 0;
    SlLog(SL_LOG_VERBOSE, "SCRIPT::Game.StartLevel()\n");
    game->StartLevel();
    return 0;
}

// Opens the track in the data folder without starting it, as the script library always has.
int StartMusic(lua_State* L)
{
    DataPath path;
    if (ArgDataPath(L, 1, "Game.StartMusic", &path) == 0)
        MusicOpenTrack(path.Path());
    return 0;
}

// Works without a game, unlike StartMusic, which takes the data folder from it.
int StopMusic(lua_State*)
{
    MusicStop();
    return 0;
}

// Player slot 0, or null without a game or without a player there; suspending and resuming then do
// nothing.
Obj3Base* MainPlayer(const char* function)
{
    Game* game = TheGame(function);
    return game ? game->mWorld.Player(0) : nullptr;
}

int SuspendPlayer(lua_State*)
{
    if (Obj3Base* player = MainPlayer("Game.SuspendPlayer"))
        player->Suspend();
    return 0;
}

int ResumePlayer(lua_State*)
{
    if (Obj3Base* player = MainPlayer("Game.ResumePlayer"))
        player->Resume();
    return 0;
}

// Any number is stored as it comes, not reduced to 0 or 1 as SetIntroDone does.
int EnablePlayerHud(lua_State* L)
{
    int on = ScriptArgInt(L, 1);
    if (Game* game = TheGame("Game.EnablePlayerHud"))
        game->mWorld.drawHud = on;
    return 0;
}

int GetQuickStart(lua_State* L)
{
    Game* game = TheGame("Game.GetQuickStart");
    lua_pushnumber(L, game ? game->quickStart : 0);
    return 1;
}

// Every collected entity can be chosen, the 256th included.
int GetRandomEntity(lua_State* L)
{
    const char* className = ScriptArgStringOrNull(L, 1);
    Game* game = TheGame("Game.GetRandomEntity");
    Ent* world = game ? game->mWorld.mWorldNode : nullptr;
    Ent* found[kWorldRandomMax];
    // No more than kWorldRandomMax entities are collected. With 256 slots and 300 entities of the
    // class, 44 of them can never be picked.
    int count = world && className ? EntFindAllOfClass(world, found, kWorldRandomMax, className) : 0;
    // The count is tested first so that SlRandInt is not asked to choose among zero entities; the
    // script gets the null entity instead.
    ScriptPushEntity(L, count > 0 ? found[SlRandInt(count)] : nullptr);
    return 1;
}

// The help overlay is never shown.
int GetShowHelp(lua_State* L)
{
    lua_pushnumber(L, 0);
    return 1;
}

// Answers 1 or 0, whatever non-zero value the flag holds. Lua treats the number 0 as true in a
// condition, so scripts have to compare the result, for example with the global TRUE.
int GetGameOver(lua_State* L)
{
    Game* game = TheGame("Game.GetGameOver");
    lua_pushnumber(L, game && game->gameOver ? 1 : 0);
    return 1;
}

// Reads a configuration variable straight from memory. The entry's type alone decides how many
// bytes are read: one for VAR_BYTE, four for VAR_INT, VAR_BOOL and VAR_FLOAT. A field registered
// as VAR_BOOL must therefore be a four-byte integer and not a C++ bool. memcpy makes the read
// independent of the field's alignment.
int PushVar(lua_State* L, const VarDbEntry* entry, void* field)
{
    int32_t i = 0;
    float f = 0;
    switch (entry->type)
    {
    case VAR_BYTE:
        lua_pushnumber(L, *static_cast<const uint8_t*>(field));
        return 1;
    case VAR_INT:
    case VAR_BOOL:
        memcpy(&i, field, sizeof i);
        lua_pushnumber(L, i);
        return 1;
    case VAR_FLOAT:
        memcpy(&f, field, sizeof f);
        lua_pushnumber(L, f);
        return 1;
    case VAR_STRING:
        // For strings max.i is the size of the buffer, and the scan stops there even if no
        // terminator is found. With max.i = 16, "abc" gives 3 characters and a completely filled
        // buffer gives 16; a size of 0 or less gives an empty string.
        lua_pushlstring(
            L, static_cast<const char*>(field),
            strnlen(static_cast<const char*>(field), entry->max.i > 0 ? (size_t)entry->max.i : 0));
        return 1;
    default:
        return PushNil(L);
    }
}

// The entry only describes the variable; its address is worked out against the current game. An
// unknown name, an entry without an address and a type PushVar does not handle all come back as
// nil.
int GetVar(lua_State* L)
{
    const char* name = ScriptArgStringOrNull(L, 1);
    Game* game = TheGame("Game.GetVar");
    if (!game || !game->mConfigVars)
        return PushNil(L);
    if (!name)
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::Game.GetVar: no variable name\n");
        return PushNil(L);
    }
    VarDbEntry* entry = VarDbFind(game->mConfigVars, name);
    void* field = entry ? VarDbFieldAddress(entry, game) : nullptr;
    return field ? PushVar(L, entry, field) : PushNil(L);
}

int GetAspect(lua_State* L)
{
    lua_pushnumber(L, D3dAspect);
    return 1;
}

int GetProfileName(lua_State* L)
{
    Game* game = TheGame("Game.GetProfileName");
    const Profile* profile = game ? game->mProfiles[0] : nullptr;
    if (!profile)
        return PushNil(L);
    // The array has one unit more than the profile's name and starts zeroed, so the conversion
    // finds a terminator even when the name fills its whole field.
    char16_t name[kProfileNameSize + 1] = {};
    memcpy(name, profile->mName, sizeof profile->mName);
    char text[kProfileNameUtf8Size];
    if (Utf16ToUtf8(text, sizeof text, name) != 0)
        return PushNil(L);
    lua_pushstring(L, text);
    return 1;
}

// The pad-state event carries a pointer in a, and GFN_NULL is never posted.
int GameFunction(lua_State* L)
{
    int code = ScriptArgInt(L, 1);
    if (code == SL_PADSTATE || code == GFN_NULL)
    {
        SlLog(SL_LOG_GENERAL, "SCRIPT::Game.GameFunction: event %d is not posted by scripts\n", code);
        return 0;
    }
    // Both values of the event are zero: a script can send a code but no data with it.
    SlEventPost(code, 0, 0);
    return 0;
}

int GetGameMode(lua_State* L)
{
    Game* game = TheGame("Game.GetGameMode");
    lua_pushnumber(L, game ? game->mGameMode : 0);
    return 1;
}

// The number is stored unchecked, so GetGameMode returns exactly what was set here.
int SetGameMode(lua_State* L)
{
    int mode = ScriptArgInt(L, 1);
    if (Game* game = TheGame("Game.SetGameMode"))
        game->mGameMode = mode;
    return 0;
}

int SetIntroDone(lua_State* L)
{
    int done = ScriptArgInt(L, 1);
    if (Game* game = TheGame("Game.SetIntroDone"))
        game->mIntroDone = done != 0;
    return 0;
}

int RaceIntro(lua_State*)
{
    if (Game* game = TheGame("Game.RaceIntro"))
        game->StartRaceIntro();
    return 0;
}

int SetLoadFlag(lua_State* L)
{
    int flag = ScriptArgInt(L, 1);
    if (Game* game = TheGame("Game.SetLoadFlag"))
        game->mWorld.mLoadFlag = flag;
    return 0;
}

// NULLENT raises the error; a handle that is no live entity is logged and changes nothing.
int SetWindowEntity(lua_State* L)
{
    int viewport = ScriptArgInt(L, 1);
    int type = lua_type(L, 2);
    // Tested before ScriptArgEntity, which gives null for a dead handle as well; afterwards the
    // two cases could not be told apart. Values of other types go on to that check.
    if (type == LUA_TNONE || type == LUA_TNIL || (type == LUA_TLIGHTUSERDATA && !lua_touserdata(L, 2)))
        return luaL_error(L, kScriptNullWindowEntity);
    Ent* e = ScriptArgEntity(L, 2, "Game.SetWindowEntity");
    Game* game = TheGame("Game.SetWindowEntity");
    if (e && game)
        game->mWorld.SetWindowEntity(viewport, static_cast<Obj3Base*>(e->object));
    return 0;
}

int CameraSetWaypoint(lua_State* L)
{
    Ent* e = ScriptArgEntity(L, 1, "Game.CameraSetWaypoint");
    const char* name = ScriptArgStringOrNull(L, 2);
    const GameCameras* cameras = GameGetCameras();
    // A missing waypoint name reaches the callback as an empty string and not as null. A non-zero
    // result means that the entity is not a waypoint camera; CameraPause reads its callback's
    // result in the same way.
    if (e && cameras && cameras->setWaypoint(e, name ? name : "") != 0)
        SlLog(SL_LOG_GENERAL, "Game.CameraSetWaypoint: not a waypoint camera\n");
    return 0;
}

int CameraPause(lua_State* L)
{
    Ent* e = ScriptArgEntity(L, 1, "Game.CameraPause");
    const GameCameras* cameras = GameGetCameras();
    if (e && cameras && cameras->pause(e) != 0)
        SlLog(SL_LOG_GENERAL, "Game.CameraPause: not a waypoint camera\n");
    return 0;
}

// Goes through the object's own Resume and not through the camera callbacks, so it acts on any
// entity that has an object and never logs that it is no waypoint camera.
int CameraResume(lua_State* L)
{
    Ent* e = ScriptArgEntity(L, 1, "Game.CameraResume");
    if (e && e->object)
        static_cast<Obj3Base*>(e->object)->Resume();
    return 0;
}

int MenuSet(lua_State* L)
{
    const char* className = ScriptArgStringOrNull(L, 1);
    if (Game* game = TheGame("Game.MenuSet"))
        game->SetMenu(className);
    return 0;
}

int MenuMaskEnable(lua_State* L)
{
    int mask = ScriptArgInt(L, 1);
    if (Game* game = TheGame("Game.MenuMaskEnable"))
        game->mMenuMask = mask;
    return 0;
}

int LoadTick(lua_State* L)
{
    SlProgress(ScriptArgInt(L, 1), "");
    return 0;
}

// Names as the scripts see them. A name missing here would be nil in Lua and calling it would
// raise an error, so calls without effect stay listed with DoNothing. The null pair marks the end
// of the list, so new entries go before it.
const luaL_Reg kFunctions[] = {
    {"Exit", Exit},
    {"CreateWorld", CreateWorld},
    {"LoadEntities", LoadEntities},
    {"EnableWorld", EnableWorld},
    {"DisableWorld", DisableWorld},
    {"Print", Print},
    {"ActivateConsole", ActivateConsole},
    {"SetPlayerEntity", SetPlayerEntity},
    {"SysTimeMs", SysTimeMs},
    {"GetElv", GetElv},
    {"GetWorldEntity", GetWorldEntity},
    {"GetRootEntity", GetRootEntity},
    {"BindKey", BindKey},
    {"BindShiftKey", BindShiftKey},
    {"BindCtrlKey", BindCtrlKey},
    {"BindAltKey", BindAltKey},
    {"SetDataPath", SetDataPath},
    {"GetDataPath", GetDataPath},
    {"RunScript", RunScript},
    {"DoFile", DoFile},
    {"CompileFile", CompileFile},
    {"StatusMessage", StatusMessage},
    {"LoadObserverPos", LoadObserverPos},
    {"SetWorldViewport", SetWorldViewport},
    {"MenuMouseEnable", DoNothing},
    {"MenuSet", MenuSet},
    {"MenuMaskEnable", MenuMaskEnable},
    {"StartLevel", StartLevel},
    {"PlayWavFile", DoNothing},
    {"SuspendPlayer", SuspendPlayer},
    {"ResumePlayer", ResumePlayer},
    {"StartMusic", StartMusic},
    {"SetLevelTheme", DoNothing},
    {"StopMusic", StopMusic},
    {"GetGameMode", GetGameMode},
    {"SetGameMode", SetGameMode},
    {"EnablePlayerHud", EnablePlayerHud},
    {"GetQuickStart", GetQuickStart},
    {"GetRandomEntity", GetRandomEntity},
    {"HelpOverlayEnable", DoNothing},
    {"GetShowHelp", GetShowHelp},
    {"GetGameOver", GetGameOver},
    {"GetVar", GetVar},
    {"GetAspect", GetAspect},
    {"GetProfileName", GetProfileName},
    {"ShowHelpInset", DoNothing},
    {"GameFunction", GameFunction},
    {"DigBufferStart", DoNothing},
    {"SetLoadFlag", SetLoadFlag},
    {"SetWindowEntity", SetWindowEntity},
    {"SetIntroDone", SetIntroDone},
    {"RaceIntro", RaceIntro},
    {"CameraSetWaypoint", CameraSetWaypoint},
    {"CameraPause", CameraPause},
    {"CameraResume", CameraResume},
    {"LoadTick", LoadTick},
    {nullptr, nullptr},
};

// One number published as a Lua global. Names point to string literals, and the list needs no end
// mark because registration loops over the array itself.
struct ScriptGlobal
{
    const char* name;
    int value;
};

// In the order the scripts have always seen them, GFN_WIREFRAME and GFN_RUNSCRIPT1 twice.
const ScriptGlobal kGlobals[] = {
    {"FALSE", 0},
    {"TRUE", 1},
    {"GFN_NULL", GFN_NULL},
    {"GFN_PSTICK", GFN_PSTICK},
    {"GFN_PTHROTTLE", GFN_PTHROTTLE},
    {"GFN_THRT_UP", GFN_THRT_UP},
    {"GFN_THRT_DN", GFN_THRT_DN},
    {"GFN_STRAFE_LEFT", GFN_STRAFE_LEFT},
    {"GFN_STRAFE_RIGHT", GFN_STRAFE_RIGHT},
    {"GFN_BURNER", GFN_BURNER},
    {"GFN_FIRE", GFN_FIRE},
    {"GFN_FIREPRI", GFN_FIREPRI},
    {"GFN_FIRESEC", GFN_FIRESEC},
    {"GFN_VIEWTGL", GFN_VIEWTGL},
    {"GFN_VIEWCOCKPIT", GFN_VIEWCOCKPIT},
    {"GFN_VIEWEXTERNAL", GFN_VIEWEXTERNAL},
    {"GFN_VIEWFLYBY", GFN_VIEWFLYBY},
    {"GFN_CONSOLE", GFN_CONSOLE},
    {"GFN_QUICKEXIT", GFN_QUICKEXIT},
    {"GFN_WIREFRAME", GFN_WIREFRAME},
    {"GFN_JUMP", GFN_JUMP},
    {"GFN_CROUCH", GFN_CROUCH},
    {"GFN_PLAYERTOOBSERVER", GFN_PLAYERTOOBSERVER},
    {"GFN_VIEWPLAYER1", GFN_VIEWPLAYER1},
    {"GFN_VIEWOBSERVER", GFN_VIEWOBSERVER},
    {"GFN_CLEARSCREEN", GFN_CLEARSCREEN},
    {"GFN_WIREFRAME", GFN_WIREFRAME},
    {"GFN_DRAWBOXES", GFN_DRAWBOXES},
    {"GFN_DRAWSHADOWS", GFN_DRAWSHADOWS},
    {"GFN_TOGGLEDEVMODE", GFN_TOGGLEDEVMODE},
    {"GFN_TOGGLEDEVINFO", GFN_TOGGLEDEVINFO},
    {"GFN_DRAWMODELS", GFN_DRAWMODELS},
    {"GFN_DRAWWATER", GFN_DRAWWATER},
    {"GFN_DRAWTERRAIN", GFN_DRAWTERRAIN},
    {"GFN_DRAWENTDEV", GFN_DRAWENTDEV},
    {"GFN_RUNSCRIPT1", GFN_RUNSCRIPT1},
    {"GFN_FISHCAM", GFN_FISHCAM},
    {"GFN_ARROWCAM", GFN_ARROWCAM},
    {"GFN_KEYFRAMECAM", GFN_KEYFRAMECAM},
    {"GFN_TRACK_LEFT", GFN_TRACK_LEFT},
    {"GFN_TRACK_RIGHT", GFN_TRACK_RIGHT},
    {"GFN_DUMPFRAMES", GFN_DUMPFRAMES},
    {"GFN_TOGGLETEST", GFN_TOGGLETEST},
    {"GFN_DRAWGRASS", GFN_DRAWGRASS},
    {"GFN_DRAWFISH", GFN_DRAWFISH},
    {"GFN_TOGGLEMOUSEMODE", GFN_TOGGLEMOUSEMODE},
    {"GFN_TIMENORMAL", GFN_TIMENORMAL},
    {"GFN_TIMEX2", GFN_TIMEX2},
    {"GFN_TIMEX4", GFN_TIMEX4},
    {"GFN_TIMEDIV2", GFN_TIMEDIV2},
    {"GFN_TIMEDIV4", GFN_TIMEDIV4},
    {"GFN_DRAWHUD", GFN_DRAWHUD},
    {"GFN_SELECTTOOL0", GFN_SELECTTOOL0},
    {"GFN_SELECTTOOL1", GFN_SELECTTOOL1},
    {"GFN_SELECTTOOL2", GFN_SELECTTOOL2},
    {"GFN_SELECTTOOL3", GFN_SELECTTOOL3},
    {"GFN_SELECTTOOL4", GFN_SELECTTOOL4},
    {"GFN_SELECTTOOL5", GFN_SELECTTOOL5},
    {"GFN_SELECTTOOL6", GFN_SELECTTOOL6},
    {"GFN_SELECTTOOL7", GFN_SELECTTOOL7},
    {"GFN_SELECTTOOL8", GFN_SELECTTOOL8},
    {"GFN_SELECTTOOL9", GFN_SELECTTOOL9},
    {"GFN_INVENTORYINC", GFN_INVENTORYINC},
    {"GFN_INVENTORYDEC", GFN_INVENTORYDEC},
    {"GFN_INVENTORYDROP", GFN_INVENTORYDROP},
    {"GFN_INVENTORYUSE", GFN_INVENTORYUSE},
    {"GFN_ROAR", GFN_ROAR},
    {"GFN_BITE", GFN_BITE},
    {"GFN_INCDETAIL", GFN_INCDETAIL},
    {"GFN_DECDETAIL", GFN_DECDETAIL},
    {"GFN_RIGHTSWIPE", GFN_RIGHTSWIPE},
    {"GFN_RUNSCRIPT0", GFN_RUNSCRIPT0},
    {"GFN_RUNSCRIPT1", GFN_RUNSCRIPT1},
    {"GFN_RUNSCRIPT2", GFN_RUNSCRIPT2},
    {"GFN_RUNSCRIPT3", GFN_RUNSCRIPT3},
    {"GFN_RUNSCRIPT4", GFN_RUNSCRIPT4},
    {"GFN_RUNSCRIPT5", GFN_RUNSCRIPT5},
    {"GFN_RUNSCRIPT6", GFN_RUNSCRIPT6},
    {"GFN_RUNSCRIPT7", GFN_RUNSCRIPT7},
    {"GFN_RUNSCRIPT8", GFN_RUNSCRIPT8},
    {"GFN_RUNSCRIPT9", GFN_RUNSCRIPT9},
    {"GFN_RUNSCRIPT10", GFN_RUNSCRIPT10},
    {"GFN_RUNSCRIPT11", GFN_RUNSCRIPT11},
    {"GFN_RUNSCRIPT12", GFN_RUNSCRIPT12},
    {"GFN_RUNSCRIPT13", GFN_RUNSCRIPT13},
    {"GFN_RUNSCRIPT14", GFN_RUNSCRIPT14},
    {"GFN_RUNSCRIPT15", GFN_RUNSCRIPT15},
    {"GFN_RUNSCRIPT16", GFN_RUNSCRIPT16},
    {"GFN_RUNSCRIPT17", GFN_RUNSCRIPT17},
    {"GFN_RUNSCRIPT18", GFN_RUNSCRIPT18},
    {"GFN_RUNSCRIPT19", GFN_RUNSCRIPT19},
    {"GFN_GIVEWEAPONS", GFN_GIVEWEAPONS},
    {"GFN_BINOCULARS", GFN_BINOCULARS},
    {"GFN_COMPASS", GFN_COMPASS},
    {"GFN_TOGGLEHELP", GFN_TOGGLEHELP},
    {"GFN_LIGHT", GFN_LIGHT},
    {"SL_MENUSELECT", SL_MENUSELECT},
    {"GFN_CODE", GFN_CODE},
    {"GFN_MAP", GFN_MAP},
    {"GFN_KNIFE", GFN_KNIFE},
    {"GFN_BOW", GFN_BOW},
    {"GFN_CAMDISTANCE", GFN_CAMDISTANCE},
    {"GFN_SHOWZONES", GFN_SHOWZONES},
    {"GFN_IGNOREZONES", GFN_IGNOREZONES},
    {"GFN_BUILDSHADOWMAP", GFN_BUILDSHADOWMAP},
    {"GFN_INCVISDIST", GFN_INCVISDIST},
    {"GFN_DECVISDIST", GFN_DECVISDIST},
    {"HI_LEFTDRAW", HI_LEFTDRAW},
    {"HI_LEFTSHOOT", HI_LEFTSHOOT},
    {"HI_RIGHTRELEASE", HI_RIGHTRELEASE},
    {"HI_WSADDRIVE", HI_WSADDRIVE},
    {"HI_SPACETROLL", HI_SPACETROLL},
    {"HI_SPACEDRIVE", HI_SPACEDRIVE},
    {"HI_FIVEMIN", HI_FIVEMIN},
    {"HI_FOURMIN", HI_FOURMIN},
    {"HI_THREEMIN", HI_THREEMIN},
    {"HI_TWOMIN", HI_TWOMIN},
    {"HI_ONEMIN", HI_ONEMIN},
    {"HI_HEADBACK", HI_HEADBACK},
};
} // namespace

int ScriptLibGameRegister(ScriptHost* host, Game* game)
{
    // Set before anything can fail, so the game is kept even when -1 is returned.
    gGame = game;
    if (!host || host->RegisterLibrary(kScriptLibGameName, kFunctions) != 0)
        return -1;
    int result = 0;
    // A global that fails does not stop the loop: the rest are still set, and the failure is
    // remembered for the result. Names listed twice are simply set again to the same value.
    for (const ScriptGlobal& global : kGlobals)
        if (host->SetGlobalInt(global.value, global.name) != 0)
            result = -1;
    return result;
}

// Changes the pointer only. The table and the globals stay registered, so scripts may still call
// the functions after null was set and meet the checks for a missing game.
void ScriptLibGameSetGame(Game* game)
{
    gGame = game;
}

Game* ScriptLibGameGetGame()
{
    return gGame;
}
