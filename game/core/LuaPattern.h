// The string library's pattern functions (find, match, gmatch and its old name gfind, gsub) with Lua 5.1's
// patterns, matched by a matcher that counts its steps. Lua's own matcher runs inside one library call, where
// no instruction hook runs: a pattern that backtracks without end (such as "a*a*a*a*a*b" over a long run of
// "a") would hold the frame for ever. This one asks the stop check every few thousand steps and fails with an
// error when it says stop, and refuses patterns nested deeper than its limit instead of running out of stack.
#pragma once

struct lua_State;

constexpr int kLuaPatternMaxCaptures = 32;
constexpr int kLuaPatternMaxDepth = 200;
constexpr int kLuaPatternCheckSteps = 4096;

// Puts these functions into the table "string" of L (opened already). 0, or -1 when it is not there.
int LuaPatternOpen(lua_State* L);
// What the matcher asks while it runs: 1 means stop. NULL: never stop.
void LuaPatternSetStopCheck(int (*stop)());
