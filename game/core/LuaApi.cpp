#include "LuaApi.h"

#include "LuaPattern.h"
#include "SlLog.h"
#include "SlStr.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

namespace
{
// The base functions that reach the file system or accept precompiled code, and newproxy, whose finalizers
// would run script code inside the collector, outside any protected call. 5.0's base library also had loadlib
// and require; 5.1 moved them to the package library, which is never opened.
constexpr const char* kRemovedGlobals[] = {"dofile", "loadfile", "load", "loadlib", "require", "newproxy"};
constexpr const char* kNoMessage = "(error with no message)";

struct Heap
{
    size_t used;
    size_t limit;
};

void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize)
{
    Heap* heap = static_cast<Heap*>(ud);
    if (newSize == 0)
    {
        free(block);
        heap->used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && heap->used - oldSize + newSize > heap->limit)
        return nullptr;
    void* moved = realloc(block, newSize);
    if (!moved)
        return newSize <= oldSize ? block : nullptr; // Lua relies on shrinking never failing
    heap->used = heap->used - oldSize + newSize;
    return moved;
}

// Lua ends the process after this; every call on the main state runs protected so that it is never reached.
int Panic(lua_State* L)
{
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : kNoMessage;
    SlLog(SL_LOG_GENERAL, "SCRIPT::Lua error outside any protected call: %s\n", message);
    return 0;
}

int StartsBinary(const char* text, size_t size)
{
    return size > 0 && text[0] == LUA_SIGNATURE[0];
}

// loadstring for text only: 5.1 has no check of precompiled code, which can break the interpreter.
int LoadString(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkName = luaL_optstring(L, 2, text);
    if (StartsBinary(text, size))
    {
        lua_pushnil(L);
        lua_pushstring(L, kLuaApiBinaryRefused);
        return 2;
    }
    if (luaL_loadbuffer(L, text, size, chunkName) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

Heap* HeapOf(lua_State* L)
{
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<Heap*>(ud);
}

// string.rep spends its time in one library call, where no instruction hook runs: an empty string repeated
// a billion times holds the frame for seconds, so that case is answered at once, and a result the state
// could never hold is refused before it is built.
int Rep(lua_State* L)
{
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    lua_Number count = luaL_checknumber(L, 2);
    if (length == 0 || !(count >= 1))
    {
        lua_pushliteral(L, "");
        return 1;
    }
    if (count * (lua_Number)length > (lua_Number)HeapOf(L)->limit)
        return luaL_error(L, "string.rep: a result of %f bytes is too large", count * (lua_Number)length);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

void GuardStringRep(lua_State* L)
{
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_getfield(L, -1, "rep");
    lua_pushcclosure(L, Rep, 1);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);
}

// 5.1's unpack counts its results in an int: a range such as -2^31 .. 2^31 - 1 overflows the count past its
// check and pushes until the process falls over. The count is taken in 64 bits here; the rest is 5.1's.
int Unpack(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    int first = luaL_optint(L, 2, 1);
    int last = luaL_opt(L, luaL_checkint, 3, luaL_getn(L, 1));
    if (first > last)
        return 0;
    long long count = (long long)last - first + 1;
    if (count > INT_MAX || !lua_checkstack(L, (int)count))
        return luaL_error(L, "too many results to unpack");
    for (long long i = first; i <= last; i++)
        lua_rawgeti(L, 1, (int)i);
    return (int)count;
}

// The base library's print, flushed: the console's print would otherwise sit in the buffered standard
// output, which nothing flushes while the game runs.
int Print(lua_State* L)
{
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i)
    {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* text = lua_tostring(L, -1);
        if (!text)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1)
            fputs("\t", stdout);
        fputs(text, stdout);
        lua_pop(L, 1);
    }
    fputs("\n", stdout);
    fflush(stdout);
    return 0;
}

// 5.0 opened a library by calling luaopen_* directly; 5.1 wants it called as a Lua function with its name.
void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

int OpenLibraries(lua_State* L)
{
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    GuardStringRep(L);
    LuaPatternOpen(L);
    for (const char* name : kRemovedGlobals)
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, LoadString);
    lua_setglobal(L, "loadstring");
    lua_pushcfunction(L, Print);
    lua_setglobal(L, "print");
    lua_pushcfunction(L, Unpack);
    lua_setglobal(L, "unpack");
    return 0;
}

// Runs fn protected on L with ud; a failure is logged with what.
int Protected(lua_State* L, lua_CFunction fn, void* ud, const char* what)
{
    if (lua_cpcall(L, fn, ud) == 0)
        return 0;
    char text[128];
    LuaApiPopErrorText(L, text, sizeof(text));
    SlLog(SL_LOG_GENERAL, "SCRIPT::%s failed: %s", what, text);
    return -1;
}

struct LibraryArgs
{
    const char* name;
    const luaL_Reg* functions;
};

int RegisterLibrary(lua_State* L)
{
    LibraryArgs* args = static_cast<LibraryArgs*>(lua_touserdata(L, 1));
    luaL_register(L, args->name, args->functions); // 5.0: luaL_openlib
    return 0;
}

struct GlobalArgs
{
    const char* name;
    double number;
    void* pointer;
    int isPointer;
};

int SetGlobal(lua_State* L)
{
    GlobalArgs* args = static_cast<GlobalArgs*>(lua_touserdata(L, 1));
    if (args->isPointer)
        lua_pushlightuserdata(L, args->pointer);
    else
        lua_pushnumber(L, args->number);
    lua_setglobal(L, args->name);
    return 0;
}

struct LookupArgs
{
    lua_State* thread;
    const char* name;
    char* out;
    size_t size;
    double number;
};

int GetGlobal(lua_State* L)
{
    LookupArgs* args = static_cast<LookupArgs*>(lua_touserdata(L, 1));
    lua_pushvalue(args->thread, LUA_GLOBALSINDEX);
    lua_xmove(args->thread, L, 1);
    lua_getfield(L, -1, args->name);
    args->number = lua_tonumber(L, -1);
    if (args->out && lua_isstring(L, -1))
        SlStrCopy(args->out, lua_tostring(L, -1), args->size);
    return 0;
}

int LookUp(lua_State* L, LookupArgs* args)
{
    if (args->out && args->size)
        args->out[0] = 0;
    args->number = 0;
    if (!L || !args->thread || !args->name)
        return -1;
    return Protected(L, GetGlobal, args, "Reading a global");
}

struct ThreadArgs
{
    lua_State* thread;
    int ref;
};

int MakeThread(lua_State* L)
{
    ThreadArgs* args = static_cast<ThreadArgs*>(lua_touserdata(L, 1));
    args->thread = lua_newthread(L);
    args->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

int ReleaseRef(lua_State* L)
{
    luaL_unref(L, LUA_REGISTRYINDEX, *static_cast<int*>(lua_touserdata(L, 1)));
    return 0;
}

int Collect(lua_State* L)
{
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
} // namespace

lua_State* LuaApiOpen(size_t memoryLimit)
{
    Heap* heap = new Heap{0, memoryLimit};
    lua_State* L = lua_newstate(Allocate, heap); // 5.0: lua_open, with no allocator of ours
    if (!L)
    {
        delete heap;
        SlLog(SL_LOG_GENERAL, "SCRIPT::Cannot create the Lua state\n");
        return nullptr;
    }
    lua_atpanic(L, Panic);
    if (Protected(L, OpenLibraries, nullptr, "Opening the Lua libraries") != 0)
    {
        LuaApiClose(L);
        return nullptr;
    }
    lua_settop(L, 0);
    return L;
}

void LuaApiClose(lua_State* L)
{
    if (!L)
        return;
    Heap* heap = HeapOf(L);
    lua_close(L);
    delete heap;
}

int LuaApiRegister(lua_State* L, const char* name, const luaL_Reg* functions)
{
    if (!L || !name || !functions)
        return -1;
    LibraryArgs args = {name, functions};
    if (Protected(L, RegisterLibrary, &args, "Registering a script library") != 0)
        return -1;
    lua_settop(L, 0);
    return 0;
}

int LuaApiSetGlobalNumber(lua_State* L, const char* name, double value)
{
    if (!L || !name)
        return -1;
    GlobalArgs args = {name, value, nullptr, 0};
    return Protected(L, SetGlobal, &args, "Setting a global");
}

int LuaApiSetGlobalPointer(lua_State* L, const char* name, void* pointer)
{
    if (!L || !name)
        return -1;
    GlobalArgs args = {name, 0, pointer, 1};
    return Protected(L, SetGlobal, &args, "Setting a global");
}

int LuaApiGetGlobalString(lua_State* L, lua_State* thread, const char* name, char* out, size_t size)
{
    if (!out || !size)
        return -1;
    LookupArgs args = {thread, name, out, size, 0};
    return LookUp(L, &args);
}

int LuaApiGetGlobalNumber(lua_State* L, lua_State* thread, const char* name, double* value)
{
    LookupArgs args = {thread, name, nullptr, 0, 0};
    int result = LookUp(L, &args);
    if (value)
        *value = args.number;
    return result;
}

lua_State* LuaApiNewThread(lua_State* L, int* ref)
{
    ThreadArgs args = {nullptr, LUA_NOREF};
    if (!L || Protected(L, MakeThread, &args, "Creating a script thread") != 0)
        return nullptr;
    *ref = args.ref;
    return args.thread;
}

// Freeing a reference can grow the registry, and a collection can reallocate the string table: both may run
// out of memory, so they run protected like everything else on the main state.
void LuaApiReleaseRef(lua_State* L, int ref)
{
    if (L)
        Protected(L, ReleaseRef, &ref, "Releasing a script thread");
}

int LuaApiLoadText(lua_State* L, const char* text, size_t size, const char* chunkName)
{
    size_t skip = 0;
    if (size > 0 && text[0] == '#')
        while (skip < size && text[skip] != '\n')
            ++skip;
    if (StartsBinary(text + skip, size - skip) ||
        (skip > 0 && skip < size && StartsBinary(text + skip + 1, size - skip - 1)))
        return LUA_API_BINARY;
    if (luaL_loadbuffer(L, text + skip, size - skip, chunkName) != 0)
        return LUA_API_LOAD_FAILED;
    return LUA_API_LOADED;
}

int LuaApiResumeThread(lua_State* thread, int nargs)
{
    // 5.0 answered 0 for a yield as for a return; 5.1 answers LUA_YIELD.
    int status = lua_resume(thread, nargs);
    if (status != 0 && status != LUA_YIELD)
        return LUA_API_FAILED;
    lua_settop(thread, 0);
    return status == LUA_YIELD ? LUA_API_YIELDED : LUA_API_FINISHED;
}

int LuaApiCanResume(lua_State* thread)
{
    if (!thread)
        return 0;
    int status = lua_status(thread);
    if (status == LUA_YIELD)
        return 1;
    lua_Debug frame;
    return status == 0 && !lua_getstack(thread, 0, &frame) && lua_gettop(thread) == 1 &&
           lua_isfunction(thread, 1);
}

int LuaApiIsIdle(lua_State* thread)
{
    lua_Debug frame;
    return thread && lua_status(thread) == 0 && !lua_getstack(thread, 0, &frame);
}

int LuaApiCall(lua_State* L)
{
    return lua_pcall(L, 0, 0, 0) == 0 ? 0 : -1;
}

void LuaApiPopErrorText(lua_State* L, char* out, size_t size)
{
    if (!out || size < 2)
        return;
    char number[32];
    const char* message = kNoMessage;
    int type = lua_gettop(L) > 0 ? lua_type(L, -1) : LUA_TNONE;
    if (type == LUA_TSTRING)
        message = lua_tostring(L, -1);
    else if (type == LUA_TNUMBER)
    {
        snprintf(number, sizeof(number), "%.14g", lua_tonumber(L, -1));
        message = number;
    }
    size_t length = strlen(message);
    if (length > size - 2)
        length = size - 2;
    memcpy(out, message, length);
    out[length] = '\n';
    out[length + 1] = 0;
    if (type != LUA_TNONE)
        lua_pop(L, 1);
}

int LuaApiMemoryKb(lua_State* L)
{
    return L ? lua_gc(L, LUA_GCCOUNT, 0) : 0; // 5.0: lua_getgccount
}

int LuaApiLimitKb(lua_State* L)
{
    return L ? (int)(HeapOf(L)->limit / 1024) : 0;
}

void LuaApiCollectIfFull(lua_State* L)
{
    if (L && HeapOf(L)->used > HeapOf(L)->limit / 2)
        Protected(L, Collect, nullptr, "Collecting garbage");
}
