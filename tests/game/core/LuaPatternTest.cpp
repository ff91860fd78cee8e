// The scripts' pattern functions against Lua's own string library: every call of the table gives the same
// results and the same errors in a state of the script host as in a plain Lua state; and a pattern that
// would backtrack for ever is stopped.
#include "LuaPattern.h"
#include "LuaApi.h"
#include "ScriptHostFixture.h"
#include "SlTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <string>

namespace
{
// The results of the expression in L: their count, then the type and text of each, after pcall's flag.
std::string Results(lua_State* L, const std::string& expression)
{
    std::string chunk = "local function show(...)\n"
                        "  local out = tostring(select('#', ...))\n"
                        "  for i = 1, select('#', ...) do\n"
                        "    local v = (select(i, ...))\n"
                        "    out = out .. '|' .. type(v) .. ':' .. tostring(v)\n"
                        "  end\n"
                        "  return out\n"
                        "end\n"
                        "result = show(pcall(function() return " +
                        expression + " end))\n";
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
    {
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return "chunk failed: " + error;
    }
    lua_getglobal(L, "result");
    std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    return result;
}

const char* const kCalls[] = {
    "string.find('hello world', 'o w')",
    "string.find('hello', 'l+')",
    "string.find('a.b', '.', 1, true)",
    "string.find('a+b', '+', 1, true)",
    "string.find('abc', 'b', -1)",
    "string.find('abc', 'b', -10)",
    "string.find('abc', '', 10)",
    "string.find('abc', '')",
    "string.find('', '')",
    "string.find('abc', 'c$')",
    "string.find('a$b', '$b')",
    "string.find('a\\0b', '%z')",
    "string.find('aaab', 'a-b')",
    "string.find('  x', '^%s*()')",
    "string.find('xab', '^ab')",
    "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
    "string.match('THE (quick) fox', '%((%a+)%)')",
    "string.match('[[x]] y', '%b[]')",
    "string.match('hello', '(h)(e)(l)%3')",
    "string.match('a]b', '[]]')",
    "string.match(']ab', '[^]]+')",
    "string.match('xxabcz', '[a-c]+')",
    "string.match('x-y', '[%a-]+')",
    "string.match('abcabc', 'b', 3)",
    "string.match('2024-12-24', '(%d+)-(%d+)-(%d+)')",
    "string.match('  trim me  ', '^%s*(.-)%s*$')",
    "string.match('ABCdef', '%u+')",
    "string.match('abc', '()b()')",
    "string.match('a1B2', '%W*(%x+)')",
    "string.match('hello', '.-l')",
    "string.match('color colour', 'colou?r', 2)",
    "string.gsub('hello world', 'o', '0')",
    "string.gsub('abc', '%w', '%0%0')",
    "string.gsub('abc', '', '-')",
    "string.gsub('abc', '%w', '%%')",
    "string.gsub('abc', 'b', '%')",
    "string.gsub('abc', '%w', {a = '1', c = 3})",
    "string.gsub('abc', '(%w)', function(c) return c:upper() .. '.' end, 2)",
    "string.gsub('abc', '%w', function() return false end)",
    "string.gsub('THE (quick) fox', '%f[%a]%a+', 'W')",
    "string.gsub('hello world', '(%w+) (%w+)', '%2 %1')",
    "string.gsub('abc', '^a', 'x')",
    "string.gsub('aaa', 'a', 'b', 0)",
    "string.gsub('x = 1, y = 2', '(%w+) = (%w+)', '%1:%2')",
    "('mow'):gsub('o', 'e')",
    "(function() local r = '' for a, b in string.gmatch('k1=v1, k2=v2', '(%w+)=(%w+)') do "
    "r = r .. a .. '/' .. b .. ';' end return r end)()",
    "(function() local r = '' for w in string.gmatch('one two  three', '%a*') do r = r .. '[' .. w .. ']' "
    "end "
    "return r end)()",
    "(function() local r = '' for w in ('^a^b'):gmatch('^%a') do r = r .. w end return r end)()",
    "(function() local r = '' for a, b in string.gfind('k1=v1, k2=v2', '(%w+)=(%w+)') do "
    "r = r .. a .. '/' .. b .. ';' end return r end)()",
    "string.match('xyz', '[' .. string.rep('b', 5000) .. 'y]+')",
    "string.gsub('a-b-c', '%f[' .. string.rep('%d', 3000) .. '%a]%a', '%0%0')",
    "string.gsub('abc', '()', '%1')",
    "string.gsub('hello', 'l', 'L', -1)",
    "string.find('ab12!', '[%a%d]+')",
    "string.find(string.rep('ab', 100), '(ab)%1%1$')",
    "string.match('a.b-c', '[.-]+', 2)",
    "string.match('-x', '[a-]')",
    "string.gsub('5%d', '%%', 'pct')",
    "string.match('ac', 'a(b?)c')",
    "string.match('f(a(b)c)d', '%b()')",
    "string.match('THE END', '%f[%w]%w+$')",
    "string.gsub('one two', '%s*', '_')",
    "string.find('a\\nb', '.b')",
    "string.match(string.rep('x', 5000) .. 'y', 'x*y')",
    "string.find('a', '%')",
    "string.find('a', '[a')",
    "string.find('a', '[^')",
    "string.match('a', '(()')",
    "string.find('a', '%1')",
    "string.find('a', 'a)')",
    "string.find('a', '%b')",
    "string.find('a', '%fx')",
    "string.find('a', string.rep('(', 33))",
    "string.gsub('abc', '%w', true)",
    "string.gsub('abc', '%w', {a = {}})",
    "string.gsub('abc', '(%w)', '%2')",
    "string.find(nil, 'a')",
    "string.find('abc', 'b', 'x')",
};
} // namespace

TEST(LuaPatternTest, CallsGiveWhatLuasOwnStringLibraryGives)
{
    lua_State* reference = luaL_newstate();
    ASSERT_NE(reference, nullptr);
    luaL_openlibs(reference);
    lua_State* ours = LuaApiOpen(16u << 20);
    ASSERT_NE(ours, nullptr);
    for (const char* call : kCalls)
    {
        SCOPED_TRACE(call);
        std::string expected = Results(reference, call);
        EXPECT_EQ(expected.rfind("chunk failed", 0), std::string::npos) << expected;
        EXPECT_EQ(Results(ours, call), expected);
    }
    LuaApiClose(ours);
    lua_close(reference);
}

namespace scripttest
{
namespace
{
using LuaPatternHostTest = ScriptHostTest;

// Lua's own matcher would take longer than the age of the universe over these; the time bound stops them,
// caught or not, and a pattern nested past the limit is refused instead of running out of stack.
TEST_F(LuaPatternHostTest, APatternThatBacktracksForEverIsStoppedByTheTimeBound)
{
    mHost->SetTimeLimitMs(200);
    const char* hogs[] = {
        "string.find(string.rep('a', 60), string.rep('a*', 40) .. 'b')",
        "while true do pcall(string.gsub, string.rep('a', 60), string.rep('a-', 40) .. 'b', '') end",
        "for w in string.gmatch(string.rep('a', 60), string.rep('a?', 60) .. 'b') do end",
    };
    for (const char* hog : hogs)
    {
        SCOPED_TRACE(hog);
        BeginBoxes();
        LuaScript* script = Run("hog.lua", hog);
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(LSS_DONE, script->GetState());
        EXPECT_EQ(1, Count(TakeBoxes(), "LuaScript Runtime Error: "));
        std::string error = script->GetErrorText();
        EXPECT_TRUE(error.find("pattern matching ran out of time") != std::string::npos ||
                    error.find("ms without waiting") != std::string::npos)
            << error;
        mHost->DeleteScript(script);
    }
    LuaScript* deep =
        Run("deep.lua",
            "local ok, e = pcall(string.find, string.rep('a', 300), string.rep('a?', 300)) T.Mark(e)");
    ASSERT_NE(nullptr, deep);
    EXPECT_NE(std::string::npos, gTrace.find("pattern too complex")) << gTrace;
}

uint64_t gLeapingNow = 0;

uint64_t LeapingClock()
{
    return gLeapingNow += 1000;
}

// On a clock that leaps a second at each reading, the first stop check the matcher makes finds the time up.
class LuaPatternStopCheckTest : public ScriptHostTest
{
  protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        SlTimeSetSource(LeapingClock);
        mHost->SetTimeLimitMs(200);
    }

    void TearDown() override
    {
        SlTimeSetSource(nullptr);
        ScriptHostTest::TearDown();
    }
};

// gfind is gmatch's matcher, and an item over a long set counts its length at every character it is tried
// on: each of these costs far more than one check's worth of steps, which the stock matcher or a count of
// one step for each item would spend without asking.
TEST_F(LuaPatternStopCheckTest, GfindAndItemsOverLongSetsAskTheStopCheck)
{
    const char* calls[] = {
        "for w in string.gfind(string.rep('a', 40), 'a*a*a*b') do end",
        "string.find('a', '[' .. string.rep('b', 20000) .. 'a]')",
        "string.find('a', '%f[' .. string.rep('b', 20000) .. 'a]')",
        "string.find(string.rep('a', 60), '^[' .. string.rep('b', 100) .. 'a]*c')",
        "string.find(string.rep('a', 60), '^[' .. string.rep('b', 100) .. 'a]-c')",
    };
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        BeginBoxes();
        LuaScript* script = Run("hog.lua", call);
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(LSS_DONE, script->GetState());
        EXPECT_EQ(1, Count(TakeBoxes(), "LuaScript Runtime Error: "));
        EXPECT_NE(nullptr, strstr(script->GetErrorText(), "pattern matching ran out of time"))
            << script->GetErrorText();
        mHost->DeleteScript(script);
    }
}
} // namespace
} // namespace scripttest
