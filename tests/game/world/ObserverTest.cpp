// The developer's free cameras: the observer's smoothed flight, its pad steering and its view, the O-key
// shadow bake written into the program's folder; the eyeball's boosted flight and its message list.
#include "Eyeball.h"
#include "Observer2.h"

#include "Bullet.h"
#include "D3dReadBack.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTexture.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "DInput.h"
#include "EntClass.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "GameDevice.h"
#include "GameFunction.h"
#include "I3dFont.h"
#include "I3dImage.h"
#include "I3dMath.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "ProgramFolderLock.h"
#include "RadialEfx.h"
#include "SlController.h"
#include "SlInput.h"
#include "SlLog.h"
#include "TestRequire.h"
#include "VarDb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <unistd.h>

namespace
{
// Sixty of these frames make one second, so a value gathered over Run(e, 60) reads directly as a
// rate per second.
constexpr float kFrame = 1.0f / 60.0f;

// Each test gets a new tree with one started observer under an EntNull root. The root owns the
// observer's node, so mObserver is not to be used once TearDown has freed the tree.
class ObserverTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SlLogSetMask(0);
        SlKeyClearAll();
        // The class list has to exist before the Register calls, and a class has to be registered
        // before EntCreate can find it by name. RadialEfx and Bullet1 are here because the
        // observer creates them itself, for its pulse and its shots.
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(Observer2::Register(nullptr), 0);
        ASSERT_EQ(Eyeball::Register(nullptr), 0);
        ASSERT_EQ(RadialEfx::Register(nullptr), 0);
        ASSERT_EQ(Bullet1::Register(nullptr), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        Ent* e = EntCreate("Observer2", mRoot, 0, nullptr, nullptr);
        ASSERT_NE(e, nullptr);
        mObserver = static_cast<Observer2*>(e->object);
        EntSend(e, EntMsg::Start);
    }
    // Pad 0 and the key states outlive the tree, so they are cleared here or a held shoulder or
    // key would steer the next test. The nodes are freed while their classes are still listed.
    void TearDown() override
    {
        *SlControllerGet(0) = SlController{};
        SlKeyClearAll();
        EntFreeNode(mRoot);
        EntClassListDestroy();
    }
    // Sends a game function as the event type. The functions used here come in pairs: the code
    // itself is the press and the code plus one is the release.
    void Press(Ent* e, int type)
    {
        SlInputEvent ev = {type, 0, 0, 0};
        EntSend(e, EntMsg::OnInput, 0, &ev);
    }
    // Steps time only through Update messages, with the frame time packed into the first pointer
    // argument. Nothing depends on the real clock, so the results repeat.
    void Run(Ent* e, int frames)
    {
        for (int i = 0; i < frames; ++i)
            EntSend(e, EntMsg::Update, 0, EntArgFromFloat(kFrame), EntArgFromInt(0));
    }

    Ent* mRoot = nullptr;
    Observer2* mObserver = nullptr;
};

// Pins the shape of the easing as well as its end. After one second the speed must be 24 to 28
// percent of full; a straight ramp over two seconds would already be at 50 percent and fail.
TEST_F(ObserverTest, HeldForwardEasesInOverTwoSecondsAndStopsWithinHalfASecond)
{
    Ent* e = mObserver->mNode;
    Press(e, GFN_THRT_UP);
    Run(e, 60);
    EXPECT_NEAR(mObserver->Speed() / kObserverForwardSpeed, 0.26f, 0.02f);
    EXPECT_GT(mObserver->mPos.z, 0.0f) << "forward is +z at yaw 0";
    Vec3 offset = {};
    EntSend(e, EntMsg::GetCameraOffset, 0, &offset);
    EXPECT_FLOAT_EQ(offset.z, mObserver->mVelocity.z) << "the camera offset is the velocity";

    // The release of the same function. Half a second later less than 2 percent of full speed may
    // be left, so stopping is much quicker than starting.
    Press(e, GFN_THRT_UP + 1);
    Run(e, 30);
    EXPECT_LT(mObserver->Speed() / kObserverForwardSpeed, 0.02f);
}

// The pulse is looked up before any frame has run, so the input message itself has to create it.
// The ten seconds that follow let both axes settle to within one unit of their own top speeds,
// while z stays still because no forward thrust is held.
TEST_F(ObserverTest, UpAndStrafeUseTheirOwnAxesAndUpSendsAForcePulse)
{
    Ent* e = mObserver->mNode;
    Press(e, GFN_JUMP);
    Ent* pulse = EntFindClass(mRoot, "RadialEfx");
    ASSERT_NE(pulse, nullptr) << "a pulse beside the observer";
    EXPECT_FLOAT_EQ(static_cast<RadialEfx*>(pulse->object)->mInitial, kObserverPulse);
    Press(e, GFN_STRAFE_RIGHT);
    Run(e, 600);
    EXPECT_NEAR(mObserver->mVelocity.y, kObserverVerticalSpeed, 1.0f);
    EXPECT_NEAR(mObserver->mVelocity.x, kObserverSideSpeed, 1.0f);
    EXPECT_NEAR(mObserver->mVelocity.z, 0.0f, 1e-3f);
}

// Squaring makes small deflections fine and the sign is kept: 0.5 gives 0.25 * pi, so pi/4 a
// second, and -0.5 gives -pi/4. After one second of frames the yaw equals the rate.
TEST_F(ObserverTest, APadStickTurnsAtTheSquareOfItsDeflectionTimesPi)
{
    struct Case
    {
        float deflection, radiansPerSecond;
    };
    const Case cases[] = {{0.5f, I3D_PI / 4}, {-0.5f, -I3D_PI / 4}, {1.0f, I3D_PI}, {0.0f, 0.0f}};
    Ent* e = mObserver->mNode;
    for (const Case& c : cases)
    {
        // The yaw is compared as an absolute angle, so Start has to bring it back to zero for each
        // case. Without that the -0.5 case would turn back from pi/4 and end at 0 instead of
        // -pi/4.
        EntSend(e, EntMsg::Start);
        EntSend(e, EntMsg::SetController, 0, EntArgFromInt(0));
        SlControllerGet(0)->leftX = c.deflection;
        Run(e, 60);
        EXPECT_NEAR(mObserver->mYaw, c.radiansPerSecond, 1e-3f) << c.deflection;
    }
    EntSend(e, EntMsg::SetController, 0, EntArgFromInt(-1));
    float yaw = mObserver->mYaw;
    Run(e, 10);
    EXPECT_EQ(mObserver->mYaw, yaw) << "an unbound observer ignores the pad";
}

// The yaw is read straight after the mouse event, 0.003 radians for each of the 100 counts. The
// pitch is read after a frame, by which time the large vertical move must have been cut to the
// limit.
TEST_F(ObserverTest, ThePitchStopsShortOfStraightUpAndTheShouldersWidenTheView)
{
    Ent* e = mObserver->mNode;
    SlInputEvent move = {SL_MOUSEMOVE, 100, 1000, 0};
    EntSend(e, EntMsg::OnInput, 0, &move);
    EXPECT_FLOAT_EQ(mObserver->mYaw, 0.3f);
    Run(e, 1);
    EXPECT_FLOAT_EQ(mObserver->GetPitch(), kObserverPitchLimit);

    EntSend(e, EntMsg::SetController, 0, EntArgFromInt(0));
    SlControllerGet(0)->bits = SL_PAD_LEFT_SHOULDER;
    Run(e, 60);
    EXPECT_NEAR(mObserver->mFov, kObserverStartFov + kObserverFovRate, 1e-4f);
    // The last second ended at start plus one second's rate. With both shoulders held the widening
    // and the narrowing add up to zero, so the view stays there and does not return to the start
    // value.
    SlControllerGet(0)->bits = SL_PAD_LEFT_SHOULDER | SL_PAD_RIGHT_SHOULDER;
    Run(e, 60);
    EXPECT_NEAR(mObserver->mFov, kObserverStartFov + kObserverFovRate, 1e-4f) << "both cancel";
}

// GetView has two sources for the camera: the observer's own place in flight and the bake's probe
// while a bake runs. The same message is sent in both states to show the switch.
TEST_F(ObserverTest, TheViewLooksFromTheObserverAndFromTheProbeWhileBaking)
{
    Ent* e = mObserver->mNode;
    Vec3 at = {10, 20, 30};
    EntSend(e, EntMsg::SetPos, 0, &at);
    View view = {};
    ASSERT_EQ(EntSend(e, EntMsg::GetView, 0, &view), 1);
    EXPECT_EQ(view.perspective, 1);
    EXPECT_FLOAT_EQ(view.fov, kObserverStartFov);
    // Nothing has turned the observer, so the view matrix is a pure translation by the negated
    // position, kept in row 3: z = 30 becomes -30.
    EXPECT_FLOAT_EQ(view.view.m[3][2], -30.0f) << "the inverse of the place";
    EXPECT_FLOAT_EQ(view.position.y, 20.0f);

    // The probe begins at column 0 of the first baked row, so x is 0 and z is the row number times
    // the texel size. The observer's own place at 10, 20, 30 no longer matters.
    mObserver->ToggleBake();
    ASSERT_TRUE(mObserver->IsBaking());
    ASSERT_EQ(EntSend(e, EntMsg::GetView, 0, &view), 1);
    EXPECT_FLOAT_EQ(view.position.x, 0.0f);
    EXPECT_FLOAT_EQ(view.position.y, kShadowEyeLift) << "no terrain: the ground at 0";
    EXPECT_FLOAT_EQ(view.position.z, kObserverBakeFirstRow * kObserverBakeTexel);
    // The view matrix takes world to camera, so its inverse turns the camera's forward axis back
    // into a world direction. The arcsine of that unit vector's y is the elevation, and 50 degrees
    // are 0.87265 radians.
    Vec3 ahead = {0, 0, 1}, dir;
    Mat4 inverse;
    Mat4InverseRigid(&view.view, &inverse);
    Mat4TransformVector(&ahead, &inverse, &dir);
    EXPECT_NEAR(std::asin(dir.y), 0.87265f, 1e-3f) << "50 degrees up toward the sun";
    mObserver->mBake.Finish();
}

// The lock is held from before the old map is removed until the new one has been read and deleted,
// because the file lies in a folder that other test programs can use too.
TEST_F(ObserverTest, TheOKeyTwiceWritesThePartialMapIntoTheProgramFolder)
{
    ProgramFolderLock lock;
    ASSERT_EQ(lock.Acquire(), 0);
    std::string path = lock.Folder() + kShadowMapFile;
    // With any earlier map gone, a successful load further down proves that this run wrote the
    // file.
    unlink(path.c_str());
    Ent* e = mObserver->mNode;
    SlInputEvent o = {SL_KEYDOWN, DIK_O, 0, 0};
    EntSend(e, EntMsg::OnInput, 0, &o);
    ASSERT_TRUE(mObserver->IsBaking());
    EXPECT_EQ(mObserver->mBake.mRow, kObserverBakeFirstRow);
    // Two texels are baked by hand, at columns 0 and 1 of the first row. A pixel of the sky colour
    // means the sun is seen and gives a lit texel; black is not the sky colour and gives a dark
    // one.
    mObserver->mBake.Step(kShadowSkyPixel);
    mObserver->mBake.Step(0xff000000);
    // The second press ends the bake long before the map is full. The file must still have its
    // full width, with the untouched texels written as shadow.
    EntSend(e, EntMsg::OnInput, 0, &o);
    EXPECT_FALSE(mObserver->IsBaking());
    I3dImage* map = I3dImageLoadTga(path.c_str(), nullptr);
    ASSERT_NE(map, nullptr) << path;
    EXPECT_EQ(map->width, kObserverBakeSize);
    // The row is found with the image's pitch, since a row in memory can be longer than its width.
    // Each texel is one byte.
    const unsigned char* row = map->pixels + (size_t)kObserverBakeFirstRow * map->pitch;
    EXPECT_EQ(row[0], kShadowLit);
    EXPECT_EQ(row[1], kShadowDark);
    EXPECT_EQ(row[2], kShadowDark) << "texels not baked stay in shadow";
    I3dImageFree(map);
    unlink(path.c_str());
    lock.Release();
}

TEST_F(ObserverTest, TheLeftShoulderFiresOneBulletEachIntervalNearlyStraightAhead)
{
    Ent* e = mObserver->mNode;
    // Neither of these two half seconds may be saved up for later. Were they counted, the final
    // checks would not find exactly three bullets and half an interval left.
    mObserver->Fire(0.5f);
    EXPECT_EQ(e->firstChild, nullptr) << "no pad bound";
    EntSend(e, EntMsg::SetController, 0, EntArgFromInt(0));
    mObserver->Fire(0.5f);
    EXPECT_EQ(e->firstChild, nullptr) << "the shoulder is not held";
    const float yaw = 0.5f;
    EntSend(e, EntMsg::SetYaw, 0, EntArgFromFloat(yaw));
    // This frame runs before the shoulder is pressed, so it cannot add a bullet of its own to the
    // count.
    Run(e, 1);
    SlControllerGet(0)->bits = SL_PAD_LEFT_SHOULDER;
    // The call covers three whole intervals and a half: three bullets leave at once and half an
    // interval stays in mFireAccumulator for the next call.
    mObserver->Fire(3.5f * kObserverFireInterval);
    int shots = 0;
    // Yaw 0 looks along +z and the pitch is zero, so the heading for a yaw of 0.5 is its sine in x
    // and its cosine in z.
    const Vec3 ahead = {std::sin(yaw), 0.0f, std::cos(yaw)};
    for (Ent* b = e->firstChild; b; b = b->next)
    {
        Bullet1* bullet = static_cast<Bullet1*>(b->object);
        ++shots;
        float along =
            bullet->mDirection.x * ahead.x + bullet->mDirection.y * ahead.y + bullet->mDirection.z * ahead.z;
        // The dot product of two unit vectors is the cosine of the angle between them. Rounding
        // can lift it just above 1, where acos gives NaN, hence the cap.
        EXPECT_LE(std::acos(std::fmin(1.0f, along)), kObserverFireSpread + 1e-4f);
        EXPECT_NEAR(bullet->mPos.y, mObserver->mPos.y - 0.4f, 1e-4f) << "from the gun below the eye";
    }
    EXPECT_EQ(shots, 3);
    EXPECT_NEAR(mObserver->mFireAccumulator, 0.5f * kObserverFireInterval, 1e-5f) << "the rest is kept";
}

// The last case fixes the precedence: Alt with Shift flies at Shift's 10, neither at Alt's 100 nor
// at their product.
TEST_F(ObserverTest, TheEyeballFliesAtItsSpeedTimesTheHeldModifiersBoost)
{
    struct Case
    {
        int keys[2];
        float boost;
    };
    const Case cases[] = {{{0, 0}, 1.0f},
                          {{DIK_LSHIFT, 0}, 10.0f},
                          {{DIK_LCONTROL, 0}, 4.0f},
                          {{DIK_LMENU, 0}, 100.0f},
                          {{DIK_LMENU, DIK_LSHIFT}, 10.0f}};
    Ent* e = EntCreate("Eyeball", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    Eyeball* eye = static_cast<Eyeball*>(static_cast<Obj3Base*>(e->object));
    EXPECT_FLOAT_EQ(eye->mThrustVel, kEyeballCreatedSpeed);
    // A small speed keeps the steps short: even at a boost of 100 the eyeball moves 300 / 60 = 5
    // units in the frame. The strafe speed is left alone for the last check.
    eye->mThrustVel = 3.0f;
    // One press holds forward through all the cases; only the modifier keys change between them.
    Press(e, GFN_THRT_UP);
    for (const Case& c : cases)
    {
        SlKeyClearAll();
        for (int key : c.keys)
            if (key)
                SlKeySetState(key, 1);
        Vec3 before = {}, after = {};
        EntSend(e, EntMsg::GetPos, 0, &before);
        Run(e, 1);
        EntSend(e, EntMsg::GetPos, 0, &after);
        // The step of a single frame divided by its time gives the full speed, so the eyeball has
        // no easing like the observer's.
        EXPECT_NEAR((after.z - before.z) / kFrame, 3.0f * c.boost, 1e-3f) << c.boost;
    }
    Press(e, GFN_THRT_UP + 1);
    Press(e, GFN_STRAFE_LEFT);
    SlKeyClearAll();
    Run(e, 1);
    EXPECT_FLOAT_EQ(eye->mVelocity.x, -kEyeballCreatedSpeed);
}

TEST_F(ObserverTest, TheEyeballAnswersItsOwnMessagesAndNoViewQuery)
{
    Ent* e = EntCreate("Eyeball", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    View view = {};
    EXPECT_EQ(EntSend(e, EntMsg::GetView, 0, &view), 0) << "it can be no viewport's camera";
    EXPECT_EQ(EntSend(e, EntMsg::SetVisible, 0, EntArgFromInt(1)), 0);
    // Reserved63 sets the eyeball's text flag and Reserved64 reads it back. The flag is still on
    // when RenderOverlay is sent below, so there it is the absence of a font that keeps the text
    // from being drawn.
    EntSend(e, EntMsg::Reserved63, 0, EntArgFromInt(1));
    int text = 0;
    EntSend(e, EntMsg::Reserved64, 0, &text);
    EXPECT_EQ(text, 1);
    EXPECT_EQ(EntSend(e, EntMsg::RenderOverlay), 1) << "no font is current: nothing drawn";
    EntSend(e, EntMsg::SetName, 0, const_cast<char*>("Eye of the developer, far too long a name"));
    char name[kEntNameSize] = {};
    EntSend(e, EntMsg::GetName, 0, name);
    // The copy is cut to 31 characters, which leaves room for the terminating zero.
    EXPECT_STREQ(name, "Eye of the developer, far too l");
    VarDb* table = nullptr;
    void* record = nullptr;
    EntSend(e, EntMsg::GetPropertyTable, 0, &table, &record);
    ASSERT_NE(table, nullptr);
    // Six entries, and the loop finds six different keys, so the table holds nothing else.
    EXPECT_EQ(table->count, 6);
    for (const char* key : {"name", "x", "y", "z", "thrustVel", "strafeVel"})
        EXPECT_NE(VarDbFind(table, key), nullptr) << key;
    SlInputEvent move = {SL_MOUSEMOVE, 0, 1000, 0};
    EntSend(e, EntMsg::OnInput, 0, &move);
    Run(e, 1);
    Mat4 orientation;
    EntSend(e, EntMsg::GetOrientation, 0, &orientation);
    // Row 2 of the orientation is the forward axis. Its y falls as the pitch grows, so the arcsine
    // of the negated value gives the pitch back.
    EXPECT_NEAR(std::asin(-orientation.m[2][1]), kEyeballPitchLimit, 1e-4f) << "the pitch is clamped";
    // Destroy frees the object at once, but the node stays in the tree marked dead until it is
    // removed, here by the teardown.
    EntSend(e, EntMsg::Destroy);
    EXPECT_EQ(e->object, nullptr);
    EXPECT_NE(e->dead, 0);
}
// A font of 26 letters, each a full white cell of its page.
int WhiteLetters(I3dFont* font)
{
    *font = I3dFont{};
    font->cellHeight = 8;
    font->first = 'A';
    font->count = 26;
    font->pages = 1;
    for (int i = 0; i < 26; ++i)
    {
        int width = 8;
        memcpy(&font->glyphs[i].width, &width, sizeof width);
    }
    const int size[1] = {8};
    if (I3dFontPrepare(font, size, size) != 0)
        return -1;
    font->pageTex[0] = D3dTexCreate(8, 8, I3D_TEX_A8R8G8B8, 1, "PAGE", 0);
    void* pixels = nullptr;
    int w = 0, h = 0, pitch = 0, format = 0;
    if (font->pageTex[0] < 0 || D3dTextureLock(font->pageTex[0], 0, &pixels, &w, &h, &pitch, &format) != 0)
        return -1;
    // Filled row by row because a locked texture's pitch can exceed its width times the 4 bytes of
    // a pixel. Every byte at 0xff makes opaque white.
    for (int y = 0; y < h; ++y)
        memset(static_cast<unsigned char*>(pixels) + (size_t)y * pitch, 0xff, (size_t)w * 4);
    return D3dTextureUnlock(font->pageTex[0], 0);
}

TEST_F(ObserverTest, TheEyeballsTextIsCentredAtTheTopWhenAFontIsCurrent)
{
    TB_REQUIRE(Win32HasDisplay(), "no display");
    HWND hwnd = gamedevice::Open(320, 240);
    ASSERT_NE(D3dScreen.device, nullptr);
    ASSERT_EQ(I3dFontInit(), 0);
    I3dFont font;
    ASSERT_EQ(WhiteLetters(&font), 0);
    I3dFontSelect(&font);
    Ent* e = EntCreate("Eyeball", mRoot, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    EntSend(e, EntMsg::Reserved63, 0, EntArgFromInt(1));
    // A projection other than the identity, so that the comparison after drawing notices if the
    // overlay leaves its own matrix behind.
    Mat4 projection;
    Mat4InitTranslation(&projection, 0.25f, 0.5f, 0.0f);
    D3dSetProjMatrix(&projection);
    D3dSetViewport(0, 0, D3dScreen.screenWidth, D3dScreen.screenHeight);
    D3dSetClearColor(0, 0, 0);
    D3dClear(D3DCLEAR_TARGET);
    ASSERT_EQ(D3dBeginScene(), 0);
    D3dSetLighting(0);
    D3dSetZEnable(0);
    D3dSetCullMode(D3DCULL_NONE);
    D3dSetAlphaBlendEnable(0);
    D3dSetAlphaTestEnable(0);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_DIFFUSE);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    EntSend(e, EntMsg::RenderOverlay);
    D3dEndScene();
    const int w = D3dScreen.screenWidth, h = D3dScreen.screenHeight;
    // Eight letters a text height (0.08 of the screen's height) wide each, centred across the top.
    const int half = (int)(4 * 0.08f * h);
    // On a 320 by 240 screen a letter is 19.2 pixels wide and half the text is 76, so it runs from
    // column 84 to 236. The probes lie 3 pixels to either side of those edges, and rows 16 and 24
    // lie above and below the text's bottom at 19.2.
    EXPECT_EQ(D3dReadPixel(w / 2, 2) & 0xffffff, 0x808080u) << "the top centre";
    EXPECT_EQ(D3dReadPixel(w / 2 - half + 3, (int)(0.07f * h)) & 0xffffff, 0x808080u) << "the first letter";
    EXPECT_EQ(D3dReadPixel(w / 2 + half - 3, 2) & 0xffffff, 0x808080u) << "the last letter";
    EXPECT_EQ(D3dReadPixel(w / 2 - half - 3, 2) & 0xffffff, 0u) << "left of the text";
    EXPECT_EQ(D3dReadPixel(w / 2 + half + 3, 2) & 0xffffff, 0u) << "right of the text";
    EXPECT_EQ(D3dReadPixel(w / 2, (int)(0.1f * h)) & 0xffffff, 0u) << "below the text";
    Mat4 after;
    D3dGetProjMatrix(&after);
    EXPECT_EQ(memcmp(&after, &projection, sizeof after), 0) << "the projection is restored";

    EntSend(e, EntMsg::Reserved63, 0, EntArgFromInt(0));
    // The first picture is cleared away, or its text would still be read here.
    D3dClear(D3DCLEAR_TARGET);
    ASSERT_EQ(D3dBeginScene(), 0);
    EntSend(e, EntMsg::RenderOverlay);
    D3dEndScene();
    EXPECT_EQ(D3dReadPixel(w / 2, 2) & 0xffffff, 0u) << "the text flag off: nothing";
    // The font is a local and its page is about to be released, so it is deselected first and the
    // font system keeps no pointer to it.
    I3dFontSelect(nullptr);
    I3dTexRelease(font.pageTex[0]);
    I3dFontShutdown();
    gamedevice::Close(hwnd);
}
} // namespace
