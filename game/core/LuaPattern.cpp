/*
 * Replaces the string library's find, match, gmatch and gsub with a backtracking matcher whose
 * work and recursion are bounded. Each library function sets up a MatchState with Begin and calls
 * Match at successive start positions; Match runs MatchFrom, which calls Match again wherever an
 * item must try the rest of the pattern before it can settle. A null result means failure and
 * makes the caller try its next choice. Work is charged through AddSteps, which polls the shared
 * gStop callback and raises a Lua error when it answers nonzero. Captures collected on the way are
 * pushed as results at the end.
 */
#include "LuaPattern.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <lua.hpp>

// Everything here can be left by a Lua error (a longjmp), so nothing on the stack has a destructor.
namespace
{
constexpr char kEscape = '%';
// A find pattern with none of these characters can only match itself, so it takes the quicker
// PlainFind route.
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
// A plain search compares this many bytes for one step.
constexpr size_t kBytesPerStep = 256;

// Shared by all Lua states in the process. While it is null, steps are counted but never stop a
// match; the depth limit still applies.
int (*gStop)() = nullptr;

// A piece of the subject string. len is a length once the capture is closed, or one of the two
// negative marks for an open capture or a bare position.
struct Capture
{
    const char* init;
    ptrdiff_t len;
};

// The state of one library call. level counts the captures in use, depth the nested Match calls,
// and steps the work done, which keeps adding up over all start positions of the call.
struct MatchState
{
    const char* srcInit;
    const char* srcEnd;
    lua_State* L;
    int level;
    int depth;
    size_t steps;
    Capture capture[kLuaPatternMaxCaptures];
};

// The ctype functions need values from 0 to 255, and set ranges compare in that order; a plain
// char may be negative.
int Byte(char c)
{
    return (unsigned char)c;
}

void AddSteps(MatchState* ms, size_t n)
{
    // The quotient changes when a multiple of the interval is crossed, even if n jumps over it. If
    // the interval were 1000, going from 990 to 1010 would change it from 0 to 1 and poll once.
    size_t before = ms->steps / kLuaPatternCheckSteps;
    ms->steps += n;
    if (ms->steps / kLuaPatternCheckSteps != before && gStop && gStop())
        luaL_error(ms->L, "pattern matching ran out of time");
}

void Begin(MatchState* ms, lua_State* L, const char* s, size_t length)
{
    ms->L = L;
    ms->srcInit = s;
    ms->srcEnd = s + length;
    ms->level = 0;
    ms->depth = 0;
    ms->steps = 0;
}

// l arrives as the digit character: '1' becomes index 0, while '0' becomes -1 and is refused. An
// open capture has no text to compare yet.
int CheckCapture(MatchState* ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

// Searching from the newest capture pairs each ')' with the innermost open '('. Position captures
// carry another mark and are passed over.
int CaptureToClose(MatchState* ms)
{
    for (int level = ms->level - 1; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished)
            return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

// Past the single-character class at p; a set runs to its ']', the first one after "[" or "[^" included.
const char* ClassEnd(MatchState* ms, const char* p)
{
    switch (*p++)
    {
    case kEscape:
        if (*p == '\0')
            luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        // The test comes after the first character, so a ']' right after the opening is a member:
        // "[]a]" holds ']' and 'a'. An escaped character is skipped as a pair, so "%]" does not
        // end the set.
        do
        {
            if (*p == '\0')
                luaL_error(ms->L, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && *p != '\0')
                p++;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

int SingleClass(int c, int cl)
{
    int res;
    switch (tolower(cl))
    {
    case 'a':
        res = isalpha(c);
        break;
    case 'c':
        res = iscntrl(c);
        break;
    case 'd':
        res = isdigit(c);
        break;
    case 'l':
        res = islower(c);
        break;
    case 'p':
        res = ispunct(c);
        break;
    case 's':
        res = isspace(c);
        break;
    case 'u':
        res = isupper(c);
        break;
    case 'w':
        res = isalnum(c);
        break;
    case 'x':
        res = isxdigit(c);
        break;
    case 'z':
        res = (c == 0);
        break;
    default:
        // Any other escaped character stands for itself, so "%." matches only a dot.
        return cl == c;
    }
    // An upper-case letter negates its class: for "%D" and 'x', isdigit gives 0 and the result is
    // 1.
    return isupper(cl) ? !res : res;
}

// p at the set's '[', end at its ']'.
int MatchSet(int c, const char* p, const char* end)
{
    // sig is the answer when a member matches: 1 for a plain set, 0 after '^'. Running off the end
    // gives the opposite.
    int sig = 1;
    if (*(p + 1) == '^')
    {
        sig = 0;
        p++;
    }
    while (++p < end)
    {
        if (*p == kEscape)
        {
            // Escapes are tested before ranges, so "%a-z" inside a set is the class a, then '-'
            // and 'z' as members. The p + 2 < end test makes the last '-' in "[a-]" a member too.
            p++;
            if (SingleClass(c, Byte(*p)))
                return sig;
        }
        else if (*(p + 1) == '-' && p + 2 < end)
        {
            p += 2;
            if (Byte(*(p - 2)) <= c && c <= Byte(*p))
                return sig;
        }
        else if (Byte(*p) == c)
            return sig;
    }
    return !sig;
}

int SingleMatch(int c, const char* p, const char* ep)
{
    switch (*p)
    {
    case '.':
        return 1;
    case kEscape:
        return SingleClass(c, Byte(*(p + 1)));
    case '[':
        return MatchSet(c, p, ep - 1);
    default:
        return Byte(*p) == c;
    }
}

const char* Match(MatchState* ms, const char* s, const char* p);

// p points at the two delimiters. For "()" on "(a(b)c)" the count goes 1, 2, 1, 0 and the result
// lies past the last ')'. The closing test comes first, so two equal delimiters end at the next
// occurrence.
const char* MatchBalance(MatchState* ms, const char* s, const char* p)
{
    if (*p == '\0' || *(p + 1) == '\0')
        luaL_error(ms->L, "unbalanced pattern");
    if (s >= ms->srcEnd || *s != *p)
        return nullptr;
    int open = *p, close = *(p + 1), count = 1;
    while (++s < ms->srcEnd)
    {
        AddSteps(ms, 1);
        if (*s == close)
        {
            if (--count == 0)
                return s + 1;
        }
        else if (*s == open)
            count++;
    }
    return nullptr;
}

// Trying an item on one character costs as many steps as the item is long: a set is scanned in full.
void AddItemSteps(MatchState* ms, const char* p, const char* ep)
{
    AddSteps(ms, (size_t)(ep - p));
}

// Greedy repeat: counts how many characters the item takes, then gives them back one at a time
// until the rest of the pattern matches. On "aab", "a*ab" first takes two, fails to find another
// 'a', and succeeds with one. ep + 1 skips the repeat sign.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (s + i < ms->srcEnd && SingleMatch(Byte(*(s + i)), p, ep))
    {
        AddItemSteps(ms, p, ep);
        i++;
    }
    for (; i >= 0; i--)
        if (const char* res = Match(ms, s + i, ep + 1))
            return res;
    return nullptr;
}

// Lazy repeat: tries the rest of the pattern first and takes one more character only when that
// fails, so the shortest match wins.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    for (;;)
    {
        if (const char* res = Match(ms, s, ep + 1))
            return res;
        AddItemSteps(ms, p, ep);
        if (s < ms->srcEnd && SingleMatch(Byte(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

// The rest of the pattern is matched from inside this call, so that a failure can take the capture
// back before another alternative is tried. p is already past the '(' or "()".
const char* StartCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what)
{
    int level = ms->level;
    if (level >= kLuaPatternMaxCaptures)
        luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = Match(ms, s, p);
    if (!res)
        ms->level--;
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p)
{
    int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    // Reopened on failure, because backtracking may reach this ')' again with a different s.
    if (!res)
        ms->capture[l].len = kCapUnfinished;
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l)
{
    l = CheckCapture(ms, l);
    size_t len = (size_t)ms->capture[l].len;
    // Charged before comparing, so repeated references to a long capture count towards the stop
    // check.
    AddSteps(ms, len / kBytesPerStep);
    if ((size_t)(ms->srcEnd - s) >= len && memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

// The pattern item at p that is not a capture, an anchor or a "%" item of its own.
const char* MatchItem(MatchState* ms, const char* s, const char* p, const char** next)
{
    const char* ep = ClassEnd(ms, p);
    AddItemSteps(ms, p, ep);
    // The bound comes first: at the end of the subject m is 0, and an item that needs a character
    // fails.
    int m = s < ms->srcEnd && SingleMatch(Byte(*s), p, ep);
    *next = nullptr;
    // A null *next means the returned value is the final answer, failure included. Otherwise the
    // caller goes on at *next from the returned position, so plain single characters use no
    // recursion.
    switch (*ep)
    {
    case '?':
        // The character is taken first; if the rest then fails, matching goes on as if the item
        // were absent.
        if (m)
            if (const char* res = Match(ms, s + 1, ep + 1))
                return res;
        *next = ep + 1;
        return s;
    case '*':
        return MaxExpand(ms, s, p, ep);
    case '+':
        // One character is already consumed, so MaxExpand may give back all of its own and still
        // leave one.
        return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
    case '-':
        return MinExpand(ms, s, p, ep);
    default:
        if (!m)
            return nullptr;
        *next = ep;
        return s + 1;
    }
}

const char* MatchFrontier(MatchState* ms, const char* s, const char** p)
{
    *p += 2;
    if (**p != '[')
        luaL_error(ms->L, "missing '[' after '%%f' in pattern");
    const char* ep = ClassEnd(ms, *p);
    AddItemSteps(ms, *p, ep);
    // Both edges of the subject count as '\0'; reading *s at the end is valid because Lua strings
    // are zero-terminated. "%f[%a]" on " the" matches at 't', where the space before is outside
    // the set and 't' inside. No character is consumed.
    char previous = s == ms->srcInit ? '\0' : *(s - 1);
    if (MatchSet(Byte(previous), *p, ep - 1) || !MatchSet(Byte(*s), *p, ep - 1))
        return nullptr;
    *p = ep;
    return s;
}

// Lua 5.1's matcher, item by item: the items that end the match return from here, the others go on with
// the rest of the pattern in the loop.
const char* MatchFrom(MatchState* ms, const char* s, const char* p)
{
    for (;;)
    {
        switch (*p)
        {
        case '(':
            if (*(p + 1) == ')')
                return StartCapture(ms, s, p + 2, kCapPosition);
            return StartCapture(ms, s, p + 1, kCapUnfinished);
        case ')':
            return EndCapture(ms, s, p + 1);
        // The pattern ends at its first zero byte; "%z" is the way to match one.
        case '\0':
            return s;
        case '$':
            // Only a final '$' is an anchor; elsewhere it goes on to MatchItem as an ordinary
            // character.
            if (*(p + 1) == '\0')
                return s == ms->srcEnd ? s : nullptr;
            break;
        case kEscape:
            if (*(p + 1) == 'b')
            {
                s = MatchBalance(ms, s, p + 2);
                if (!s)
                    return nullptr;
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f')
            {
                s = MatchFrontier(ms, s, &p);
                if (!s)
                    return nullptr;
                continue;
            }
            if (isdigit(Byte(*(p + 1))))
            {
                s = MatchCapture(ms, s, Byte(*(p + 1)));
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        const char* next = nullptr;
        s = MatchItem(ms, s, p, &next);
        if (!next)
            return s;
        p = next;
    }
}

const char* Match(MatchState* ms, const char* s, const char* p)
{
    // Bounds the C stack, since captures and repeats nest through here. An error leaves without
    // the decrement, which does no harm as it also ends the library call.
    if (++ms->depth > kLuaPatternMaxDepth)
        luaL_error(ms->L, "pattern too complex");
    AddSteps(ms, 1);
    const char* res = MatchFrom(ms, s, p);
    ms->depth--;
    return res;
}

const char* PlainFind(MatchState* ms, const char* s1, size_t l1, const char* s2, size_t l2)
{
    if (l2 == 0)
        return s1;
    if (l2 > l1)
        return nullptr;
    const char* init;
    // From here l2 counts the bytes after the first and l1 the possible starts: 10 bytes searched
    // for 3 give l2 = 2 and l1 = 8. memchr therefore never finds a start too close to the end for
    // memcmp.
    l2--;
    l1 = l1 - l2;
    while (l1 > 0 && (init = static_cast<const char*>(memchr(s1, *s2, l1))) != nullptr)
    {
        AddSteps(ms, 1 + l2 / kBytesPerStep);
        init++;
        if (memcmp(init, s2 + 1, l2) == 0)
            return init - 1;
        l1 -= (size_t)(init - s1);
        s1 = init;
    }
    return nullptr;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e)
{
    if (i >= ms->level)
    {
        // Without captures, index 0 stands for the whole match, so "%1" works in a replacement for
        // a pattern that has none.
        if (i != 0)
            luaL_error(ms->L, "invalid capture index");
        lua_pushlstring(ms->L, s, (size_t)(e - s));
        return;
    }
    ptrdiff_t l = ms->capture[i].len;
    if (l == kCapUnfinished)
        luaL_error(ms->L, "unfinished capture");
    if (l == kCapPosition)
        lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
    else
        lua_pushlstring(ms->L, ms->capture[i].init, (size_t)l);
}

int PushCaptures(MatchState* ms, const char* s, const char* e)
{
    // find passes a null s: it has already pushed the bounds and wants only explicit captures, not
    // the whole match.
    int levels = ms->level == 0 && s ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++)
        PushOneCapture(ms, i, s, e);
    return levels;
}

// Negative positions count from the end: with length 5, -1 gives 5 and -7 gives 0, which
// FindOrMatch then clamps to the start.
ptrdiff_t RelativePosition(ptrdiff_t pos, size_t length)
{
    if (pos < 0)
        pos += (ptrdiff_t)length + 1;
    return pos >= 0 ? pos : 0;
}

int FindOrMatch(lua_State* L, int find)
{
    size_t l1, l2;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    ptrdiff_t init = RelativePosition(luaL_optinteger(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if ((size_t)init > l1)
        init = (ptrdiff_t)l1;
    MatchState ms;
    Begin(&ms, L, s, l1);
    if (find && (lua_toboolean(L, 4) || !strpbrk(p, kSpecials)))
    {
        if (const char* found = PlainFind(&ms, s + init, l1 - (size_t)init, p, l2))
        {
            lua_pushinteger(L, found - s + 1);
            lua_pushinteger(L, found - s + (ptrdiff_t)l2);
            return 2;
        }
    }
    else
    {
        int anchor = *p == '^';
        if (anchor)
            p++;
        const char* s1 = s + init;
        do
        {
            ms.level = 0;
            ms.depth = 0;
            if (const char* res = Match(&ms, s1, p))
            {
                if (!find)
                    return PushCaptures(&ms, s1, res);
                // Bounds are 1-based and inclusive: "bc" in "abcd" gives 2 and 3. An empty match
                // has an end one below its start.
                lua_pushinteger(L, s1 - s + 1);
                lua_pushinteger(L, res - s);
                return PushCaptures(&ms, nullptr, nullptr) + 2;
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L)
{
    return FindOrMatch(L, 1);
}

int MatchFunction(lua_State* L)
{
    return FindOrMatch(L, 0);
}

int GmatchNext(lua_State* L)
{
    size_t length;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    MatchState ms;
    Begin(&ms, L, s, length);
    // The third upvalue holds the offset at which the next search starts. A leading '^' is not
    // stripped here, so it matches a literal '^'.
    for (const char* src = s + (size_t)lua_tointeger(L, lua_upvalueindex(3)); src <= ms.srcEnd; src++)
    {
        ms.level = 0;
        ms.depth = 0;
        if (const char* e = Match(&ms, src, p))
        {
            lua_Integer start = e - s;
            if (e == src)
                start++; // an empty match: go on from the next character
            lua_pushinteger(L, start);
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(&ms, src, e);
        }
    }
    return 0;
}

int Gmatch(lua_State* L)
{
    // These calls also turn numbers into strings in place, so the closure's first two upvalues are
    // strings, as GmatchNext expects.
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GmatchNext, 3);
    return 1;
}

void AddReplacementText(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    size_t l;
    const char* text = lua_tolstring(ms->L, 3, &l);
    AddSteps(ms, l / kBytesPerStep);
    for (size_t i = 0; i < l; i++)
    {
        if (text[i] != kEscape)
            luaL_addchar(b, text[i]);
        else
        {
            i++; // a "%" at the end takes the terminator, as Lua's own gsub does
            if (!isdigit(Byte(text[i])))
                luaL_addchar(b, text[i]);
            else if (text[i] == '0')
                luaL_addlstring(b, s, (size_t)(e - s));
            else
            {
                PushOneCapture(ms, text[i] - '1', s, e);
                luaL_addvalue(b);
            }
        }
    }
}

void AddReplacement(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    lua_State* L = ms->L;
    switch (lua_type(L, 3))
    {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddReplacementText(ms, b, s, e);
        return;
    case LUA_TFUNCTION:
    {
        lua_pushvalue(L, 3);
        int n = PushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        // The table is looked up by the first capture, or by the whole match when there are none.
        PushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        break;
    }
    // nil or false keeps the matched text unchanged, though Gsub still counts the match.
    if (!lua_toboolean(L, -1))
    {
        lua_pop(L, 1);
        lua_pushlstring(L, s, (size_t)(e - s));
    }
    else if (!lua_isstring(L, -1))
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(b);
}

int Gsub(lua_State* L)
{
    size_t length;
    const char* src = luaL_checklstring(L, 1, &length);
    const char* p = luaL_checkstring(L, 2);
    int kind = lua_type(L, 3);
    // The default cannot cut the work short: an empty pattern matches before each character and
    // once at the end, 4 times for "abc".
    int most = luaL_optint(L, 4, (int)length + 1);
    int anchor = *p == '^';
    if (anchor)
        p++;
    luaL_argcheck(L,
                  kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE,
                  3, "string/function/table expected");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    MatchState ms;
    Begin(&ms, L, src, length);
    int n = 0;
    while (n < most)
    {
        ms.level = 0;
        ms.depth = 0;
        const char* e = Match(&ms, src, p);
        if (e)
        {
            n++;
            AddReplacement(&ms, &b, src, e);
        }
        // Each round must move on or stop. An empty match, like no match, copies one character
        // along; at the end of the subject the loop breaks. "%w*" on "abc" with "x" gives "xx":
        // all three characters, then an empty match at the end.
        if (e && e > src)
            src = e;
        else if (src < ms.srcEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    // Copies what is left after an anchored try or once the limit is reached.
    luaL_addlstring(&b, src, (size_t)(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

// 5.1 built with 5.0's names has gfind as gmatch's other name, and without them a stub that only fails:
// whatever is there gives way to the bounded gmatch, as nothing may reach the stock matcher.
void ReplaceGfind(lua_State* L)
{
    lua_getfield(L, -1, "gfind");
    int present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!present)
        return;
    lua_getfield(L, -1, "gmatch");
    lua_setfield(L, -2, "gfind");
}
} // namespace

// The string library must be open already, or nothing is replaced and the result is -1.
// ReplaceGfind runs after the loop because it copies the new gmatch.
int LuaPatternOpen(lua_State* L)
{
    lua_getglobal(L, LUA_STRLIBNAME);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return -1;
    }
    const luaL_Reg functions[] = {
        {"find", Find}, {"match", MatchFunction}, {"gmatch", Gmatch}, {"gsub", Gsub}};
    for (const luaL_Reg& f : functions)
    {
        lua_pushcfunction(L, f.func);
        lua_setfield(L, -2, f.name);
    }
    ReplaceGfind(L);
    lua_pop(L, 1);
    return 0;
}

void LuaPatternSetStopCheck(int (*stop)())
{
    gStop = stop;
}
