/*
 * Draws one page of live game figures over the screen with the debug font. Render sets up pixel
 * coordinates, borrows the font, lets DrawPage choose the page and then gives the font its old
 * settings back. The page methods read the game and the engine's counters directly and print
 * through Line and NameLine, which need the font that Render sets for the length of one call. Page
 * 0 means the overlay is off.
 */
#include "DevInfoOverlay.h"

#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "EntClass.h"
#include "Game.h"
#include "I3dModelDraw.h"
#include "LuaScript.h"
#include "Obj3Base.h"
#include "Profile.h"
#include "RaceRacer.h"
#include "ScriptHost.h"
#include "SoundEmitter.h"
#include "SoundSample.h"
#include "SoundSystem.h"
#include "TerrainDetail.h"
#include "TextFont.h"
#include "WorldPhysics.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kRuleLine = "---------------------------------------------------\n";
constexpr const char* kModeNames[] = {"GM_POINTS", "GM_PRACTICE", "GM_FREE", "GM_MULTI"};
// What nothing in the game writes: a rope's line and desired length and its force.
float gLineLength, gDesiredLength, gForce;

// A mode outside the name table prints as "ERROR!" instead of reading past it.
const char* ModeName(int mode)
{
    return mode >= 0 && mode < (int)(sizeof kModeNames / sizeof kModeNames[0]) ? kModeNames[mode] : "ERROR!";
}

// Narrow text widened unit by unit (Latin-1) into out at *at, bounded by size.
void Widen(const char* text, char16_t* out, size_t size, size_t* at)
{
    // The cast through unsigned char stops sign extension: where char is signed, byte 0xE9 would
    // otherwise become 0xFFE9. One unit is always left for the terminator.
    for (const char* c = text; *c && *at + 1 < size; ++c)
        out[(*at)++] = (char16_t)(unsigned char)*c;
}

size_t WideLength(const char16_t* s)
{
    size_t n = 0;
    while (s && s[n])
        ++n;
    return n;
}
} // namespace

// Joins narrow text, a UTF-16 name and more narrow text, with the name right-aligned in width
// units. A longer name is not cut to width; only the buffer's size limits it. Null parts count as
// empty, and the result is the length without the terminator.
int DevInfoWideLine(char16_t* out, int size, const char* before, const char16_t* name, int width,
                    const char* after)
{
    if (!out || size <= 0)
        return 0;
    size_t at = 0, end = (size_t)size;
    Widen(before ? before : "", out, end, &at);
    // A name of 5 units with width 20 gets 15 spaces before it; width 0 gets none.
    for (size_t pad = WideLength(name); (int)pad < width && at + 1 < end; ++pad)
        out[at++] = u' ';
    for (size_t i = 0; name && name[i] && at + 1 < end; ++i)
        out[at++] = name[i];
    Widen(after ? after : "", out, end, &at);
    out[at] = 0;
    return (int)at;
}

void DevInfoOverlay::NextPage()
{
    // Stepping on from the last page goes to 0, so one more press hides the overlay before page 1
    // returns.
    mPage = mPage >= kDevInfoPages ? 0 : mPage + 1;
}

void DevInfoOverlay::SetPage(int page)
{
    // A page out of range turns the overlay off.
    mPage = page >= 0 && page <= kDevInfoPages ? page : 0;
}

// Identity world and view matrices with the pixel projection make vertex positions screen pixels.
// Depth testing, lighting and fog are off so that the scene cannot hide or tint the page. Render
// does not put these device states back, so whatever draws next must set its own.
void DevInfoOverlay::SetStates()
{
    Mat4 pixels;
    D3dSetWorldMatrix(&kMat4Identity);
    D3dSetViewMatrix(&kMat4Identity);
    D3dSetProjMatrix(D3dGetPixelOrthoMatrix(&pixels));
    D3dSetViewport(0, 0, D3dScreen.screenWidth, D3dScreen.screenHeight);
    D3dSetZEnable(0);
    D3dSetLighting(0);
    D3dSetFogEnable(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
}

void DevInfoOverlay::Line(const char* format, ...)
{
    char text[kDevInfoLineSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut to the buffer, and a cut line loses its closing newline, so the next one
    // continues on the same row.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mFont->PrintNarrow(text);
}

// Names are UTF-16 and cannot go through the narrow formatting of Line, so the text around them is
// passed in separately.
void DevInfoOverlay::NameLine(const char* before, const char16_t* name, int width, const char* after)
{
    char16_t text[kDevInfoLineSize];
    DevInfoWideLine(text, kDevInfoLineSize, before, name, width, after);
    mFont->Print(text);
}

void DevInfoOverlay::Rule()
{
    mFont->PrintNarrow(kRuleLine);
}

void DevInfoOverlay::Render()
{
    if (mPage <= 0 || !mGame || !mGame->mFontDebug)
        return;
    mFont = mGame->mFontDebug;
    TextFont* previous = TextFont::GetCurrent();
    // The font is shared with other users, so its alignment and colour are saved here and put back
    // after drawing.
    TextAlign h = mFont->hAlign, v = mFont->vAlign;
    uint32_t colour = mFont->color;
    SetStates();
    mFont->MakeCurrent();
    mFont->hAlign = TEXT_ALIGN_LEFT;
    mFont->vAlign = TEXT_ALIGN_TOP;
    mFont->color = kDevInfoTextColour;
    mFont->SetPos(0, 0);
    DrawPage();
    // Flushed before the old settings and font return, so that text still held by the font goes
    // out under the overlay's state.
    mFont->Flush();
    mFont->hAlign = h;
    mFont->vAlign = v;
    mFont->color = colour;
    // With no earlier font, the debug font stays current.
    if (previous)
        previous->MakeCurrent();
    mFont = nullptr;
}

// A page number without a case draws nothing.
void DevInfoOverlay::DrawPage()
{
    switch (mPage)
    {
    case 1:
        return FramePage();
    case 2:
        return GamePage();
    case 3:
        return GraphicsPage();
    case 4:
        return VoicesPage();
    case 5:
        return EmittersPage();
    case 6:
        return SamplesPage();
    case 7:
        return ScriptsPage();
    case 8:
        return RacePage();
    case 9:
        return BoxPage();
    }
}

void DevInfoOverlay::FramePage()
{
    // Rounded to the nearest whole number: 59.6 shows as 60.
    Line("FPS: %i\n", (int)std::lround(mGame->mFps));
    Line("Batches:%i\n", D3dGetDrawCounts()->batches);
    // The heading is a fixed constant, not worked out from the camera.
    Line("camPos(%6.2f %6.2f %6.2f) heading %5.3f\n", D3dCameraPos.x, D3dCameraPos.y, D3dCameraPos.z,
         kDevInfoNoHeading);
    // These stay 0 when there is no physics or it does not supply a counter.
    int friction = 0, bounce = 0, candidates = 0, tests = 0;
    if (const WorldPhysics* physics = WorldGetPhysics())
    {
        if (physics->pairCounts)
            physics->pairCounts(&friction, &bounce);
        if (physics->testCounts)
            physics->testCounts(&candidates, &tests);
    }
    // Contacts is the sum of the two kinds: 4 friction and 3 bounce pairs print as 7, then 4 as
    // WheelClsns and 3 as MiscClsns.
    Line("Candidates:%i  ClsnTests:%i  Contacts:%i\nWheelClsns:%i  MiscClsns:%i\n", candidates, tests,
         friction + bounce, friction, bounce);
    Line("messagesPerFrame: %i\n", EntGetMessageCount());
}

void DevInfoOverlay::GamePage()
{
    Line("GAME STATUS\n");
    Rule();
    Line("mode=%s\n", ModeName(mGame->mGameMode));
    Line("gameOver=%i\n", mGame->gameOver);
    Line("visDistace=%f\n", mGame->mWorld.visDistace);
    Line("mapName=%s\n", mGame->mapName);
    Line("Player 0 Profile:\n");
    Line("----------------\n");
    // Without a profile for player 0 the heading stands alone.
    if (const Profile* p = mGame->mProfiles[0])
    {
        NameLine("  name=", p->mName, 0, "\n");
        Line("  engineVolume=%f\n", p->mEngineVolume);
        Line("  musicVolume=%f\n", p->mMusicVolume);
        Line("  nextRace=%i\n", p->mNextRace);
        Line("  practicesLeft=%i\n", p->mPracticesLeft);
    }
    Line("\nDevelopment Settings:\n");
    Line("  mDeveloper: %i\n", mGame->mDeveloper);
    Line("  mTrackZones: %i\n", mGame->mTrackZones);
    Line("\nLoaded .ini files...\n");
    // Visits every file slot and skips nameless ones, so a gap does not hide the files after it.
    for (int i = 0; i < kWorldMaxFiles; ++i)
        if (const char* file = mGame->mWorld.GetFileName(i); file && file[0])
            Line("%s\n", file);
    Line("lineLength    =%4.0f\n", gLineLength);
    Line("desiredLength =%4.0f\n", gDesiredLength);
    Line("force         =%f\n", gForce);
}

void DevInfoOverlay::GraphicsPage()
{
    const I3dModelStats* models = I3dModelGetStats();
    Line("GRAPHICS STATS\n");
    Rule();
    Line("FPS           :%i\n", (int)std::lround(mGame->mFps));
    Line("Batches       :%i\n", D3dGetDrawCounts()->batches);
    Line("ObjDistance   :%f\n", D3dGetObjDistance());
    Line("FarClip       :%f\n", D3dGetFarClip());
    Line("TerrainDetail :%f\n", TerrainDetailGetDistance());
    Line("Tris          :%i\n", D3dGetDrawCounts()->primitives);
    Line("ModelsTried   :%i\n", models->tried);
    Line("ModelsZCulled :%i\n", models->zCulled);
    Line("ModelsBBCulled:%i\n", models->boxCulled);
    Line("ModelsRendered:%i\n", models->rendered);
}

void DevInfoOverlay::VoicesPage()
{
    Line("RAW TRACK INFO\n");
    Rule();
    for (int i = 0; i < SndGetVoiceCount(); ++i)
    {
        // Cleared for each voice, so values from the one before cannot show up in this row.
        int status = 0, rate = 0;
        float volume = 0;
        SoundSample* sample = nullptr;
        SndGetVoiceInfo(i, &status, &rate, &volume, &sample);
        if (sample)
            Line("Track %02i:  state:%i  rate:%i  vol:%f  n:%s\n", i, status, rate, volume, sample->name);
        else
            Line("Track %02i:  state:%i  rate:%i  vol %f\n", i, status, rate, volume);
    }
}

void DevInfoOverlay::EmittersPage()
{
    Line("3D SOUND EMITTERS:\n");
    Rule();
    // An emitter without a sample is still listed, with an empty name.
    for (const SoundEmitter* e = SoundEmittersFirst(); e; e = e->next)
        Line("state:%i  min:%6.2f  max:%6.2f loops:%i sample:%s\n", e->state, e->minDist, e->maxDist,
             e->loops, e->sample ? e->sample->name : "");
}

void DevInfoOverlay::SamplesPage()
{
    Line("LOADED SOUND SAMPLES\n");
    Rule();
    int total = 0;
    for (const NamedResource* r = *SndSampleList(); r; r = r->next)
    {
        Line("  Name: %s\n", r->name);
        // Adds up the size field of each listed resource; the total is in bytes.
        total += r->size;
    }
    Line("  ------------------\n");
    Line("  Total Memory:%i bytes\n", total);
}

void DevInfoOverlay::ScriptsPage()
{
    Line("SCRIPT STATS\n");
    Rule();
    ScriptHost* host = mGame->mScriptHost;
    // With no script host the page ends after its heading.
    if (!host)
        return;
    Line("memory used: %iK\n", host->GetMemoryKb());
    Line("gc threshold: %iK\n", host->GetThresholdKb());
    Line("master stack: %i\n", host->GetStackTop());
    for (LuaScript* s = host->First(); s; s = host->Next(s))
    {
        Line("%s\n", s->GetName());
        Line("    state:%s  stack:%i, autoDelete: %i  timer:%6.2f\n", LuaScriptStateName(s->GetState()),
             s->GetStackTop(), s->GetAutoDelete(), s->GetElapsed());
    }
}

void DevInfoOverlay::RacePage()
{
    Line("RACE STATS\n");
    Rule();
    Line("mNumRacers: %i\n", mGame->mNumRacers);
    Line("mNumLaps:   %i\n", mGame->mNumLaps);
    Line("mNumCurLocalPlayers: %i\n", mGame->mNumCurLocalPlayers);
    Line("mPlayersFinished:    %i\n", mGame->mPlayersFinished);
    Line("RACERS\n");
    Rule();
    // Bounded by the slot table as well as the racer count, so a larger count cannot read past the
    // table.
    for (int i = 0; i < mGame->mNumRacers && i < kRacerSlots; ++i)
    {
        const RacerSlot& slot = mGame->mRacers[i];
        char before[96];
        // The weight loses its fraction and is right-aligned in 10 columns to keep the names in
        // line.
        snprintf(before, sizeof before, "#%02i:  pos:%02i  lap:%02i  weight:%10i  [", i, slot.position,
                 slot.lap, (int)slot.weight);
        if (RaceRacer* racer = mGame->RacerOf(i))
            NameLine(before, racer->RaceName(), 0, "]\n");
        else
            Line("%s--]\n", before);
    }
    RacersByPlace();
}

// Lists racers by place instead of by slot: mOrder[0] = 3 puts the racer of slot 3 on row #00.
// Places are shown counting from 0.
void DevInfoOverlay::RacersByPlace()
{
    Line("ORDERED RACERS\n");
    Rule();
    for (int place = 0; place < mGame->mNumRacers && place < kRacerSlots; ++place)
    {
        int slot = mGame->mOrder[place];
        // The slot number comes from the order table, so it is checked before it is used as an
        // index.
        RaceRacer* racer = slot >= 0 && slot < kRacerSlots ? mGame->RacerOf(slot) : nullptr;
        if (!racer)
        {
            // The 20 dashes match the width given to names below, so the closing brackets line up.
            Line("#%02i:  [--------------------]\n", place);
            continue;
        }
        char before[16], after[96];
        snprintf(before, sizeof before, "#%02i:  [", place);
        snprintf(after, sizeof after, "]  R:%6.2f L:%6.2f B:%6.2f\n", racer->RaceTotalTime(),
                 racer->RaceLastLap(), racer->RaceBestLap());
        NameLine(before, racer->RaceName(), 20, after);
    }
}

// Draws a rectangle and no text. Stage 0 takes both colour and alpha from the texture factor,
// giving a flat colour whatever texture is bound, and disabling stage 1 ends the blending chain
// there. The alpha still counts, because SetStates turned alpha blending on.
void DevInfoOverlay::BoxPage()
{
    D3dSetTextureFactor(kDevInfoBoxColour);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dDrawRect(kDevInfoBoxRect[0], kDevInfoBoxRect[1], kDevInfoBoxRect[2], kDevInfoBoxRect[3], 0.0f);
}
