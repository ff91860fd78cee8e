/*
 * Checks the Lua Camera library against real Camera objects. Chunks run directly on the host's Lua
 * state, without a scheduled script, and the tests then look at the camera's fields or read values
 * back through a Lua global. The library's functions act on the registry's current camera, which a
 * test sets directly or picks from a slot with Camera.SetCamId. The cameras are local objects and
 * the registry holds pointers to them, so a camera has to drop out of the registry when it is
 * destroyed.
 */
#include "ScriptLibFixture.h"

#include "Camera.h"
#include "CameraRegistry.h"
#include "ScriptLibCamera.h"

#include <cmath>

namespace scripttest
{
namespace
{
class ScriptLibCameraTest : public ScriptLibTest
{
  protected:
    void SetUp() override
    {
        // The library is opened on mHost, so the base set-up has to come first.
        ScriptLibTest::SetUp();
        ASSERT_EQ(CameraLibOpen(mHost), 0);
    }
    void TearDown() override
    {
        CameraRegistryForget(nullptr);
        ScriptLibTest::TearDown();
    }

    // Runs a chunk; "" when it ran, else the Lua error.
    std::string Do(const std::string& code)
    {
        lua_State* L = mHost->GetState();
        if (luaL_dostring(L, code.c_str()) == 0)
            return "";
        // The text belongs to Lua and may be collected once it is popped, so it is copied into the
        // string before the pop.
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }

    // Evaluates an expression by assigning it to the global __v and reading that back. A result
    // that is not a number gives -999, so a missing global cannot pass for mode 0.
    double Number(const std::string& expression)
    {
        lua_State* L = mHost->GetState();
        EXPECT_EQ(Do("__v = " + expression), "");
        lua_getglobal(L, "__v");
        double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -999;
        lua_pop(L, 1);
        return v;
    }
};

TEST_F(ScriptLibCameraTest, TheModeGlobalsHaveTheirNumbers)
{
    const struct
    {
        const char* name;
        int value;
    } cases[] = {{"CMX_COCKPIT", 0},
                 {"CMX_THIRDPERSON", 1},
                 {"CMX_EXTERNALPLAYER", 2},
                 {"CMX_FLYBYENTITY", 3},
                 {"CMX_TRACKENTITY", 4},
                 {"CMX_LOOKATTARGET", 5},
                 {"CMX_ORBITTARGET", 6},
                 {"CMX_ORBITENTITY", 7},
                 {"CMX_LAGVIEW", 8},
                 {"CMX_WPTFOLLOW", 9},
                 {"CMX_ORBIT", 10},
                 {"CMX_KEYFRAME", 13},
                 {"CMX_THIRDPERSONSPRING", 14},
                 {"CMX_SLEWER", 16}};
    for (const auto& c : cases)
        EXPECT_EQ(Number(c.name), c.value) << c.name;
}

TEST_F(ScriptLibCameraTest, FunctionsSteerTheCurrentCamera)
{
    Camera camera;
    CameraRegistrySetCurrent(&camera);
    Ent* target = Add("EntNull", "Target", mWorldNode);
    // Scripts refer to entities by the value that ScriptPushEntity makes, not by a raw node
    // pointer. lua_setglobal takes that value off the stack again.
    ScriptPushEntity(mHost->GetState(), target);
    lua_setglobal(mHost->GetState(), "target");
    ASSERT_EQ(Do("Camera.SetMode(CMX_ORBIT)"), "");
    // Lua's GetMode already reports the requested mode, while the camera's own GetMode still gives
    // the old one.
    EXPECT_EQ(Number("Camera.GetMode()"), 10);
    EXPECT_EQ(camera.GetMode(), kCameraModeNone) << "the mode changes at the next update";
    // A frequency is stored as its inverse, the period: 4 gives 1 / 4 = 0.25. Zero and negative
    // frequencies become an infinite period, which avoids a division by zero and a negative
    // period.
    ASSERT_EQ(Do("Camera.SetYawShakeFreq(4) Camera.SetPitchShakeFreq(0) Camera.SetBankShakeFreq(-2)"), "");
    EXPECT_FLOAT_EQ(camera.mShakeChannels[CAMERA_SHAKE_YAW].mPeriod, 0.25f);
    EXPECT_EQ(camera.mShakeChannels[CAMERA_SHAKE_PITCH].mPeriod, INFINITY);
    EXPECT_EQ(camera.mShakeChannels[CAMERA_SHAKE_BANK].mPeriod, INFINITY);
    ASSERT_EQ(
        Do("Camera.SetSourcePos(1, 2, 3) Camera.SetTargetEnt(target) Camera.SetOrbitRadius(7) "
           "Camera.SetOrbitAlt(4) Camera.SetFov(0.5) Camera.SetBankShakeMag(0.3) Camera.EnableShake(1)"),
        "");
    EXPECT_EQ(camera.GetEye()->x, 1);
    EXPECT_EQ(camera.GetEye()->z, 3);
    EXPECT_EQ(camera.mTarget, target);
    EXPECT_EQ(camera.mFollowTarget, 1);
    EXPECT_EQ(camera.mOrbitRadius, 7);
    EXPECT_EQ(camera.mOrbitAltitude, 4);
    EXPECT_FLOAT_EQ(camera.GetFov(), 0.5f);
    EXPECT_FLOAT_EQ(camera.mShakeChannels[CAMERA_SHAKE_BANK].mMagnitude, 0.3f);
    EXPECT_EQ(camera.mShake, 1);
    ASSERT_EQ(Do("Camera.SetTargetPos(5, 6, 7) Camera.SetTargetEnt(12345)"), "");
    EXPECT_EQ(camera.mTarget, nullptr) << "a value that is no live entity reads as none";
}

TEST_F(ScriptLibCameraTest, WithoutACurrentCameraEveryFunctionDoesNothing)
{
    Camera camera;
    CameraRegistrySetSlot(1, &camera);
    ASSERT_EQ(Do("Camera.SetCamId(1) Camera.SetMode(3)"), "");
    EXPECT_EQ(camera.GetRequestedMode(), 3);
    // Slot 4 is tried while the camera from slot 1 is still current, so it shows that a choice
    // without a camera clears the current one instead of keeping it.
    for (const char* slot : {"4", "-1", "2"})
    {
        ASSERT_EQ(Do(std::string("Camera.SetCamId(") + slot + ")"), "") << slot;
        EXPECT_EQ(CameraRegistryCurrent(), nullptr) << slot;
    }
    // The values differ from what the camera in slot 1 holds, mode 8 against 3 and shake 1 against
    // 0, so a call that still reached it would show. select('#') counts results: 0 means that
    // GetMode returns nothing at all, where a nil would count as 1.
    const char* calls =
        "Camera.SetMode(8) Camera.SetSourcePos(1,2,3) Camera.SetSourceEnt(nil) "
        "Camera.SetTargetPos(1,2,3) Camera.SetTargetEnt(nil) Camera.SetOrbitRadius(1) "
        "Camera.SetOrbitRate(1) Camera.SetOrbitAlt(1) Camera.SetOrbitAngle(1) Camera.SetFov(1) "
        "Camera.SetWobble(0) Camera.SetZoomPos(1) Camera.SetPivot(1) Camera.EnableShake(1) "
        "Camera.SetYawShakeMag(1) Camera.SetYawShakeFreq(1) Camera.SetPitchShakeMag(1) "
        "Camera.SetPitchShakeFreq(1) Camera.SetBankShakeMag(1) Camera.SetBankShakeFreq(1) "
        "__n = select('#', Camera.GetMode())";
    ASSERT_EQ(Do(calls), "");
    EXPECT_EQ(Number("__n"), 0);
    EXPECT_EQ(camera.GetRequestedMode(), 3);
    EXPECT_EQ(camera.mShake, 0);
}

TEST_F(ScriptLibCameraTest, ADestroyedCameraLeavesTheRegistry)
{
    {
        // The inner block ends the camera's life while it is both current and in slot 3. Had
        // either entry stayed, SetCamId(3) and SetMode(1) would work on a dead object.
        Camera camera;
        CameraRegistrySetCurrent(&camera);
        CameraRegistrySetSlot(3, &camera);
    }
    EXPECT_EQ(CameraRegistryCurrent(), nullptr);
    ASSERT_EQ(Do("Camera.SetCamId(3) Camera.SetMode(1)"), "");
    EXPECT_EQ(CameraRegistryCurrent(), nullptr);
}
} // namespace
} // namespace scripttest
