// The Lua C API as the script host uses it. The host was designed for Lua 5.0; it is built on 5.1, and every
// call whose form or meaning differs between the two (state creation, opening the libraries, registering a
// library table, loading chunks, resuming coroutines, the collector's figures) lives here and nowhere else.
#pragma once

#include <cstddef>

struct lua_State;
struct luaL_Reg;

constexpr const char* kLuaApiBinaryRefused = "binary chunks are not accepted";

enum LuaApiResume
{
    LUA_API_FINISHED = 0, // the coroutine returned
    LUA_API_YIELDED = 1,  // the coroutine is suspended
    LUA_API_FAILED = 2,   // an error; its message is on top of the coroutine's stack
};

enum LuaApiLoad
{
    LUA_API_LOADED = 0,      // the chunk's function is on top of the stack
    LUA_API_LOAD_FAILED = 1, // the error message is on top of the stack
    LUA_API_BINARY = 2,      // refused: a precompiled chunk; nothing was pushed
};

// A state whose allocations stop at memoryLimit bytes, with the base library (which brings "coroutine") and
// the string library. The base functions that read files or load precompiled code are taken away, and
// loadstring accepts text only. NULL when the state cannot be made.
lua_State* LuaApiOpen(size_t memoryLimit);
void LuaApiClose(lua_State* L);

// The global table name filled with functions (a NULL-terminated list). 0, or -1 when out of memory.
int LuaApiRegister(lua_State* L, const char* name, const luaL_Reg* functions);
int LuaApiSetGlobalNumber(lua_State* L, const char* name, double value);
int LuaApiSetGlobalPointer(lua_State* L, const char* name, void* pointer);
// The global name as the thread sees it: a string (or number) copied into out, cut to fit, and empty for
// other values; a number, and 0 for values that are not numbers. 0, or -1 when the lookup raised an error.
int LuaApiGetGlobalString(lua_State* L, lua_State* thread, const char* name, char* out, size_t size);
int LuaApiGetGlobalNumber(lua_State* L, lua_State* thread, const char* name, double* value);

// A new coroutine anchored in the registry under *ref. NULL when out of memory.
lua_State* LuaApiNewThread(lua_State* L, int* ref);
void LuaApiReleaseRef(lua_State* L, int ref);

// Compiles text (size bytes) as a chunk named chunkName; a first line starting with '#' is skipped as the
// file loader skips it.
int LuaApiLoadText(lua_State* L, const char* text, size_t size, const char* chunkName);
// Resumes the coroutine with the nargs values on top of its stack. The values it yielded or returned are
// taken off again.
int LuaApiResumeThread(lua_State* thread, int nargs);
// 1 when the coroutine holds a loaded chunk that has not run, or is suspended in a yield.
int LuaApiCanResume(lua_State* thread);
// 1 when nothing runs or waits on the coroutine, so that a chunk may be called on it.
int LuaApiIsIdle(lua_State* thread);
// Calls the function on top of the stack, protected, without arguments or results. 0, or -1 with the error
// message on top of the stack.
int LuaApiCall(lua_State* L);

// The value on top of the stack, taken off, as error text with "\n" after it, cut to fit size bytes.
void LuaApiPopErrorText(lua_State* L, char* out, size_t size);

int LuaApiMemoryKb(lua_State* L);
// 5.1 has no collector threshold to read: this is the allocation limit of the state.
int LuaApiLimitKb(lua_State* L);
// A full collection when the state holds more than half of its limit: 5.1 does not collect when an allocation
// fails, so garbage left by a failed script would otherwise keep the next ones from allocating.
void LuaApiCollectIfFull(lua_State* L);
