/*
 * Gives scripts a Lua table of functions that steer the camera, plus number globals for the camera
 * modes. A call reads its arguments from the Lua stack, fetches the current camera from the
 * registry and passes the values on; the number returned to Lua is how many results were pushed.
 * No camera is kept between calls, so after SetCamId the next calls reach whichever camera is then
 * current.
 */
#include "ScriptLibCamera.h"

#include "Camera.h"
#include "CameraRegistry.h"
#include "ScriptArgs.h"
#include "ScriptHost.h"

#include <lua.hpp>

namespace
{
// Every function but SetCamId acts on the current camera and does nothing without one.
Camera* Current()
{
    return CameraRegistryCurrent();
}

Vec3 ArgVec3(lua_State* L)
{
    // Missing coordinates read as 0, so a call with 5 and 2 alone gives (5, 2, 0).
    return {ScriptArgFloat(L, 1), ScriptArgFloat(L, 2), ScriptArgFloat(L, 3)};
}

int SetCamId(lua_State* L)
{
    CameraRegistrySelect(ScriptArgInt(L, 1));
    return 0;
}

int SetMode(lua_State* L)
{
    if (Camera* c = Current())
        c->SetRequestedMode(ScriptArgInt(L, 1));
    return 0;
}

int GetMode(lua_State* L)
{
    Camera* c = Current();
    // No result is pushed, so the script sees nil and can tell a missing camera from mode 0.
    if (!c)
        return 0;
    lua_pushnumber(L, c->GetRequestedMode());
    return 1;
}

int SetSourcePos(lua_State* L)
{
    Vec3 p = ArgVec3(L);
    if (Camera* c = Current())
        c->SetSourcePos(&p);
    return 0;
}

int SetSourceEnt(lua_State* L)
{
    // Read before the camera is looked up, so a bad handle is logged even with no camera. nil
    // reaches the setter as NULL.
    Ent* e = ScriptArgEntity(L, 1, "Camera.SetSourceEnt");
    if (Camera* c = Current())
        c->SetSourceEnt(e);
    return 0;
}

int SetTargetPos(lua_State* L)
{
    Vec3 p = ArgVec3(L);
    if (Camera* c = Current())
        c->SetTargetPos(&p);
    return 0;
}

int SetTargetEnt(lua_State* L)
{
    Ent* e = ScriptArgEntity(L, 1, "Camera.SetTargetEnt");
    if (Camera* c = Current())
        c->SetTargetEnt(e);
    return 0;
}

// The float setters of the current camera, one function each.
template <void (Camera::*Setter)(float)> int SetFloat(lua_State* L)
{
    // Setter is fixed at compile time, so every instance is a plain C function that Lua can
    // register without an upvalue to say which setter it means.
    if (Camera* c = Current())
        (c->*Setter)(ScriptArgFloat(L, 1));
    return 0;
}

int SetWobble(lua_State* L)
{
    if (Camera* c = Current())
        c->SetWobble(ScriptArgInt(L, 1));
    return 0;
}

int EnableShake(lua_State* L)
{
    // Expects a number: Lua's true is not one and reads as 0, just like false.
    if (Camera* c = Current())
        c->EnableShake(ScriptArgInt(L, 1));
    return 0;
}

template <int Axis> int SetShakeMag(lua_State* L)
{
    if (Camera* c = Current())
        c->ShakeChannel(Axis)->SetMagnitude(ScriptArgFloat(L, 1));
    return 0;
}

template <int Axis> int SetShakeFreq(lua_State* L)
{
    if (Camera* c = Current())
        c->ShakeChannel(Axis)->SetFrequency(ScriptArgFloat(L, 1));
    return 0;
}

// The names are what scripts call and may differ from the method, as SetZoomPos does from SetZoom.
// The empty last pair ends the list for the registration.
const luaL_Reg kFunctions[] = {
    {"SetCamId", SetCamId},
    {"SetMode", SetMode},
    {"GetMode", GetMode},
    {"SetSourcePos", SetSourcePos},
    {"SetSourceEnt", SetSourceEnt},
    {"SetTargetPos", SetTargetPos},
    {"SetTargetEnt", SetTargetEnt},
    {"SetOrbitRadius", SetFloat<&Camera::SetOrbitRadius>},
    {"SetOrbitRate", SetFloat<&Camera::SetOrbitRate>},
    {"SetOrbitAlt", SetFloat<&Camera::SetOrbitAltitude>},
    {"SetOrbitAngle", SetFloat<&Camera::SetOrbitAngle>},
    {"SetFov", SetFloat<&Camera::SetFov>},
    {"SetWobble", SetWobble},
    {"SetZoomPos", SetFloat<&Camera::SetZoom>},
    {"SetPivot", SetFloat<&Camera::SetPivot>},
    {"EnableShake", EnableShake},
    {"SetYawShakeMag", SetShakeMag<CAMERA_SHAKE_YAW>},
    {"SetYawShakeFreq", SetShakeFreq<CAMERA_SHAKE_YAW>},
    {"SetPitchShakeMag", SetShakeMag<CAMERA_SHAKE_PITCH>},
    {"SetPitchShakeFreq", SetShakeFreq<CAMERA_SHAKE_PITCH>},
    {"SetBankShakeMag", SetShakeMag<CAMERA_SHAKE_BANK>},
    {"SetBankShakeFreq", SetShakeFreq<CAMERA_SHAKE_BANK>},
    {nullptr, nullptr},
};

struct CameraGlobal
{
    const char* name;
    int value;
};

const CameraGlobal kGlobals[] = {
    {"CMX_COCKPIT", CMX_COCKPIT},
    {"CMX_THIRDPERSON", CMX_THIRDPERSON},
    {"CMX_THIRDPERSONSPRING", CMX_THIRDPERSONSPRING},
    {"CMX_EXTERNALPLAYER", CMX_EXTERNALPLAYER},
    {"CMX_FLYBYENTITY", CMX_FLYBYENTITY},
    {"CMX_TRACKENTITY", CMX_TRACKENTITY},
    {"CMX_LOOKATTARGET", CMX_LOOKATTARGET},
    {"CMX_ORBITTARGET", CMX_ORBITTARGET},
    {"CMX_ORBITENTITY", CMX_ORBITENTITY},
    {"CMX_LAGVIEW", CMX_LAGVIEW},
    {"CMX_WPTFOLLOW", CMX_WPTFOLLOW},
    {"CMX_ORBIT", CMX_ORBIT},
    {"CMX_KEYFRAME", CMX_KEYFRAME},
    {"CMX_SLEWER", CMX_SLEWER},
};
} // namespace

int CameraLibOpen(ScriptHost* host)
{
    if (!host || host->RegisterLibrary(kScriptLibCameraName, kFunctions) != 0)
        return -1;
    int result = 0;
    // A failed global does not stop the loop, so -1 can leave the library and the other globals in
    // place.
    for (const CameraGlobal& global : kGlobals)
        if (host->SetGlobalInt(global.value, global.name) != 0)
            result = -1;
    return result;
}
