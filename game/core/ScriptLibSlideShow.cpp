/*
 * The functions bound to Lua here read their arguments through the ScriptArg helpers, act on the
 * one show held in gShow, and return how many results they left on the Lua stack. ArgSlide turns
 * the first argument into a slide; it and the show-wide functions test gShow, so a call without a
 * show changes nothing. kFunctions ties the script names to the functions, and SlideShowLibOpen
 * hands that table to the host. The show may be set before or after registration, because gShow is
 * read at call time.
 */
#include "ScriptLibSlideShow.h"

#include "ScriptArgs.h"
#include "ScriptHost.h"
#include "SlideShow.h"

#include <lua.hpp>

namespace
{

// Borrowed, not owned: nothing here deletes it, so whoever destroys the show must first clear or
// replace this pointer through SlideShowLibSetShow.
SlideShow* gShow = nullptr;

// The slide of the first argument, or NULL without a show or for an index outside the slides.
Slide* ArgSlide(lua_State* L)
{
    // Scripts count slides from 0, not from 1 as Lua tables do: GetSlide accepts 0 to 15 and
    // answers NULL for the rest.
    return gShow ? gShow->GetSlide(ScriptArgInt(L, 1)) : nullptr;
}

int Start(lua_State*)
{
    if (gShow)
        gShow->Start();
    return 0;
}

int Stop(lua_State*)
{
    if (gShow)
        gShow->Stop();
    return 0;
}

// The value is a template argument because a luaL_Reg entry holds a plain function and no extra
// data; Show and Hide become two instances of this body.
template <int Visible> int SetVisible(lua_State* L)
{
    if (Slide* s = ArgSlide(L))
        s->mVisible = Visible;
    return 0;
}

int LoadTexture(lua_State* L)
{
    if (Slide* s = ArgSlide(L))
        s->LoadTexture(ScriptArgString(L, 2));
    return 0;
}

// The second argument into a float field of the slide, times Sign.
template <float Slide::*Field, int Sign = 1> int SetField(lua_State* L)
{
    // FadeIn and FadeOut write the same field, so the later call wins. FadeOut with 0.5 stores
    // -0.5, which takes a slide from alpha 1 to 0 in about two seconds of running show.
    if (Slide* s = ArgSlide(L))
        s->*Field = (float)Sign * ScriptArgFloat(L, 2);
    return 0;
}

int SetColor(lua_State* L)
{
    if (Slide* s = ArgSlide(L))
        s->SetColor(ScriptArgFloat(L, 2), ScriptArgFloat(L, 3), ScriptArgFloat(L, 4));
    return 0;
}

int SetPos(lua_State* L)
{
    if (Slide* s = ArgSlide(L))
    {
        s->mX = ScriptArgFloat(L, 2);
        s->mY = ScriptArgFloat(L, 3);
    }
    return 0;
}

int ResetPanZoom(lua_State* L)
{
    if (Slide* s = ArgSlide(L))
        s->ResetPanZoom();
    return 0;
}

int ResetSlide(lua_State* L)
{
    if (Slide* s = ArgSlide(L))
        s->Reset();
    return 0;
}

// Sound and stream playback is not part of the show: these keep their slots and play nothing.
int LoadSound(lua_State* L)
{
    if (gShow)
        gShow->ForgetSound(ScriptArgInt(L, 1));
    return 0;
}

int StreamDestroy(lua_State* L)
{
    if (gShow)
        gShow->ForgetStream(ScriptArgInt(L, 1));
    return 0;
}

int Nothing(lua_State*)
{
    return 0;
}

int SetDataPath(lua_State* L)
{
    if (gShow)
        gShow->SetDataPath(ScriptArgString(L, 1));
    return 0;
}

int GetSkipFlag(lua_State* L)
{
    // Without a show the script still receives a number, 0, and the returned 1 tells Lua that one
    // result is on the stack.
    lua_pushnumber(L, gShow ? gShow->mSkipFlag : 0);
    return 1;
}

int SetSkipFlag(lua_State* L)
{
    if (gShow)
        gShow->mSkipFlag = ScriptArgInt(L, 1);
    return 0;
}

int EnableSkip(lua_State* L)
{
    if (gShow)
        gShow->mSkipEnabled = ScriptArgInt(L, 1);
    return 0;
}

// The pair of null pointers ends the table. Names bound to Nothing stay callable, so a script that
// uses them does not stop on a nil value.
const luaL_Reg kFunctions[] = {
    {"Start", Start},
    {"Stop", Stop},
    {"Show", SetVisible<1>},
    {"Hide", SetVisible<0>},
    {"LoadTexture", LoadTexture},
    {"FadeIn", SetField<&Slide::mFadeRate>},
    {"FadeOut", SetField<&Slide::mFadeRate, -1>},
    {"SetAlpha", SetField<&Slide::mAlpha>},
    {"SetColor", SetColor},
    {"SetPos", SetPos},
    {"SetXPanRate", SetField<&Slide::mXPanRate>},
    {"SetYPanRate", SetField<&Slide::mYPanRate>},
    {"SetZoom", SetField<&Slide::mZoom>},
    {"SetZoomRate", SetField<&Slide::mZoomRate>},
    {"ResetPanZoom", ResetPanZoom},
    {"Reset", ResetSlide},
    {"LoadSound", LoadSound},
    {"PlaySound", Nothing},
    {"StreamCreate", Nothing},
    {"StreamStart", Nothing},
    {"StreamPause", Nothing},
    {"StreamResume", Nothing},
    {"StreamDestroy", StreamDestroy},
    {"SetDataPath", SetDataPath},
    {"GetSkipFlag", GetSkipFlag},
    {"SetSkipFlag", SetSkipFlag},
    {"EnableSkip", EnableSkip},
    {nullptr, nullptr},
};

} // namespace

void SlideShowLibSetShow(SlideShow* show)
{
    gShow = show;
}

SlideShow* SlideShowLibGetShow()
{
    return gShow;
}

int SlideShowLibOpen(ScriptHost* host)
{
    if (!host || host->RegisterLibrary(kScriptLibSlideShowName, kFunctions) != 0)
        return -1;
    return 0;
}
