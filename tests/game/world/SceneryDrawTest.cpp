// The sample tracks' scenery drawn through the world manager on the engine's device at 1024 x 768 from a
// fixed camera and read back: the sky above the horizon, fog towards the distance, water in the pond with
// its caustics moving, and a rain frame that leaves the fog as it found it. Each frame is saved as a PNG
// in the build folder for a person to look at.
#include "CullNode2d.h"
#include "D3dBufferBinding.h"
#include "D3dReadBack.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexFormat.h"
#include "D3dViewport.h"
#include "Dx8Kernel.h"
#include "EntClass.h"
#include "EntNull.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "Environment.h"
#include "FrameCapture.h"
#include "GrassPatch.h"
#include "I3dLight.h"
#include "I3dPixel.h"
#include "I3dShapes.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "I3dTga.h"
#include "LocalRain.h"
#include "Mat4View.h"
#include "Particles.h"
#include "SceneryScene.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "SlLog.h"
#include "Sun.h"
#include "SwitchNode.h"
#include "Terrain2.h"
#include "Tree.h"
#include "Water.h"
#include "WorldManager.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The pixel rectangles and counts in the tests are chosen for this frame size, with row 0 at the
// top, so a change here means working them all out again.
constexpr int kW = 1024;
constexpr int kH = 768;
// World time runs on this fixed step, not the wall clock: 30 frames make 480 ms and 70 make 1120
// ms, however slowly the machine draws.
constexpr int kFrameMs = 16;

struct Rgb
{
    int r, g, b;
};

Rgb Split(uint32_t c)
{
    // The top byte, alpha, is dropped: 0xFF3366CC gives 51, 102, 204.
    return {(int)(c >> 16) & 0xFF, (int)(c >> 8) & 0xFF, (int)c & 0xFF};
}

int Distance(Rgb a, Rgb b)
{
    // The sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white. Magenta against 183, 204, 224 gives 72 + 204 + 31 = 307.
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A camera that answers the view query with a fixed eye and target.
class FixedCamera : public Obj3Base
{
  public:
    Vec3 eye = {0, 0, 0}, target = {0, 0, 1};
    // The view is worked out anew from eye and target at each call, so a test can turn the camera
    // between frames by writing the two fields. The line between them must not be vertical,
    // because up is fixed at +y.
    int GetView(View* view) override
    {
        Vec3 up = {0, 1, 0};
        view->fov = 1.0f;
        view->perspective = 1;
        Mat4LookAt(&view->view, &eye, &target, &up);
        view->position = eye;
        return 1;
    }
};

class SceneryDrawTest : public ::testing::Test
{
  protected:
    // The steps build on one another: device, class list, registered classes, then the root node
    // made from one of those classes. A failed ASSERT returns from here at once, and googletest
    // still runs TearDown, which therefore tests what was reached.
    void SetUp() override
    {
        ASSERT_TRUE(Win32HasDisplay()) << "the scenery frames need a display (run under xvfb-run)";
        // The program folder's Debug.txt belongs to the tests that hold its lock.
        SlLogSetMask(0);
        mHwnd = scenery::OpenDevice(kW, kH);
        ASSERT_NE(mHwnd, nullptr);
        ASSERT_NE(D3dScreen.device, nullptr);
        Ent3Base::ResetSharedTerrain();
        ASSERT_EQ(EntClassListCreate(), 0);
        // Set as soon as the class list exists, so that TearDown destroys the list even when a
        // later step of SetUp fails, and leaves it alone when it was never made.
        mReady = 1;
        const std::string data = std::string(TB_BUILT_DATA) + "/";
        ASSERT_EQ(scenery::RegisterClasses(data.c_str()), 0);
        mWorldNode = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mWorldNode, nullptr);
    }

    // Undoes the set-up from the top down: the world lets go of the camera and unloads, then the
    // root node goes, then the class list its entities came from, and the device last.
    void TearDown() override
    {
        if (mWorld)
        {
            mWorld->SetWindowEntity(0, nullptr);
            mWorld->Unload();
            delete mWorld;
        }
        if (mWorldNode)
            EntFreeNode(mWorldNode);
        if (mReady)
            EntClassListDestroy();
        Ent3Base::ResetSharedTerrain();
        scenery::CloseDevice(mHwnd);
    }

    // "Ditch" loads Maps/Ditch/Ditch.ini under the built data, with the entities placed below
    // mWorldNode. Call it once per test, as TearDown deletes just the one world held in mWorld. An
    // ASSERT that fails in here ends this helper and not the test that called it.
    void LoadTrack(const char* name)
    {
        mWorld = new WorldManager();
        ASSERT_EQ(mWorld->BuildSkeleton(mWorldNode), 0);
        std::string file = std::string(TB_BUILT_DATA) + "/Maps/" + name + "/" + name + ".ini";
        ASSERT_GT(mWorld->LoadEntityFile(file.c_str(), mWorldNode), 0);
        mWorld->FindEnvironmentEntities();
        mWorld->Unpause();
        mWorld->mRunPhysics = 0;
        ASSERT_EQ(mWorld->Enable(), 1);
        mWorld->SetWindowEntity(0, &mCamera);
    }

    // One update and one frame of the world, read back whole.
    void Frame(const char* png)
    {
        // The clock moves before the update, so the first frame runs at 16 ms and the fourth at 64
        // ms. Update takes both the running time in milliseconds and the step in seconds, 0.016.
        mTimeMs += kFrameMs;
        mWorld->Update(mTimeMs, kFrameMs / 1000.0f);
        ASSERT_EQ(D3dBeginScene(), 0);
        D3dSetViewportRel(0, 0, 1, 1);
        // Magenta marks what no draw has covered; the tests compare the sky with kMagenta, which
        // must stay the same colour.
        D3dSetClearColor(1.0f, 0.0f, 1.0f);
        ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), 0);
        mWorld->Render();
        ASSERT_EQ(D3dEndScene(), 0);
        // The frame is read back even when no PNG is asked for, so mPixels holds the latest frame
        // and a test that needs an earlier one must copy it first.
        ReadBack();
        if (png)
            SavePng(png);
    }

    void ReadBack() { ASSERT_EQ(FrameCaptureRead(kW, kH, &mPixels), 0); }

    void SavePng(const char* name)
    {
        std::string path = std::string(TB_PNG_FOLDER) + "/" + name;
        EXPECT_EQ(FrameCaptureSavePng(path, kW, kH, mPixels), 0) << path;
    }

    // Rows lie one after another: x 3, y 2 reads element 2 * 1024 + 3 = 2051. Nothing checks the
    // range.
    Rgb At(int x, int y) const { return Split(mPixels[(size_t)y * kW + x]); }

    // The mean colour of a rectangle of the frame.
    Rgb Mean(int x0, int y0, int x1, int y1) const
    {
        // The right and bottom edges are left out, so 0, 0, kW, 40 averages 40 rows, 40960 pixels.
        // The rectangle must hold at least one pixel, since the sums are divided by the count;
        // fractions are cut off.
        long r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
            {
                Rgb c = At(x, y);
                r += c.r, g += c.g, b += c.b;
            }
        return {(int)(r / n), (int)(g / n), (int)(b / n)};
    }

    HWND mHwnd = nullptr;
    int mReady = 0;
    Ent* mWorldNode = nullptr;
    WorldManager* mWorld = nullptr;
    FixedCamera mCamera;
    int mTimeMs = 0;
    std::vector<uint32_t> mPixels;
};

const Rgb kMagenta = {255, 0, 255};

TEST_F(SceneryDrawTest, TheDitchShowsItsSkyAboveTheHorizonAndWaterInThePond)
{
    LoadTrack("Ditch");
    mCamera.eye = {135, 20, 256};
    mCamera.target = {70, 7, 256};
    for (int i = 0; i < 3; ++i)
        Frame(nullptr);
    Frame("scenery_ditch_pond.png");
    Rgb sky = Mean(0, 0, kW, 40);
    EXPECT_GT(Distance(sky, kMagenta), 150) << "the sky covers the clear colour";
    EXPECT_GT(sky.b, sky.r + 30) << "a blue sky above the horizon";
    int green = 0;
    for (int y = 380; y < 540; ++y)
        for (int x = 0; x < kW; ++x)
        {
            Rgb c = At(x, y);
            // A pixel counts as green when green leads both red and blue by more than 30, which
            // leaves out greys and the blue of the sky.
            green += c.g > c.r + 30 && c.g > c.b + 30;
        }
    EXPECT_GT(green, 3000) << "grass and trees stand beside the course";
    std::vector<uint32_t> withWater = mPixels;

    // Three frames on: the caustic frame has moved on twice (one every 33 ms).
    for (int i = 0; i < 3; ++i)
        Frame(nullptr);
    int moved = 0;
    // A difference of a single step in a channel counts here, over a patch of 400 by 120 pixels,
    // 48000 in all.
    for (int y = 300; y < 420; ++y)
        for (int x = 300; x < 700; ++x)
            moved += mPixels[(size_t)y * kW + x] != withWater[(size_t)y * kW + x];
    EXPECT_GT(moved, 500) << "the caustics move between frames";

    mWorld->drawWater = 0;
    Frame("scenery_ditch_no_water.png");
    int changed = 0;
    // The same patch as before, but a pixel must now differ by more than 30, so slight shifts in
    // shade do not pass for missing water. The 10000 asked for is about a fifth of the patch.
    for (int y = 300; y < 420; ++y)
        for (int x = 300; x < 700; ++x)
            changed += Distance(At(x, y), Split(withWater[(size_t)y * kW + x])) > 30;
    EXPECT_GT(changed, 10000) << "the pond's water covers its floor";
    Rgb above = Mean(0, 0, kW, 40);
    EXPECT_LT(Distance(above, sky), 12) << "the water draws only below the horizon";
}

// Counts the patches that hold a water index buffer; a null grid counts as 0.
int WetPatches(const TerrainGrid* grid)
{
    int wet = 0;
    for (int i = 0; grid && i < grid->patchCount; ++i)
        wet += grid->patches[i].waterIb != nullptr;
    return wet;
}

TEST_F(SceneryDrawTest, AWaterLevelChangeMovesTheShore)
{
    LoadTrack("Ditch");
    Water* water = static_cast<Water*>(EntFindName(mWorldNode, "Water")->object);
    ASSERT_NE(water->Grid(), nullptr);
    EXPECT_GT(WetPatches(water->Grid()), 0);
    // The level is written straight into the field, and the message then has the water work out
    // its patches again: none wet at 2.0, some wet once more at 7.4.
    water->mElv = 2.0f; // below the pond's floor
    EntSend(water->mNode, EntMsg::UpdateTransform);
    EXPECT_EQ(WetPatches(water->Grid()), 0);
    water->mElv = 7.4f;
    EntSend(water->mNode, EntMsg::UpdateTransform);
    EXPECT_GT(WetPatches(water->Grid()), 0);
    water->mNumCausticTex = 0;
    EXPECT_EQ(water->CurrentCaustic(), -1) << "no frames bind no texture";
}

TEST_F(SceneryDrawTest, ASkyBoxLoadsItsPrefixsThreeTextures)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/skyboxXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const uint32_t texel = 0xFF3366CC;
    for (const char* suffix : kSkyBoxSuffixes)
    {
        std::string path = std::string(dir) + "/Sky" + suffix + ".tga";
        ASSERT_EQ(I3dTgaSave(path.c_str(), 1, 1, I3D_FMT_A8R8G8B8, (const unsigned char*)&texel, 4, nullptr),
                  0);
    }
    SkyBox::DataFolder().SetDir((std::string(dir) + "/").c_str());
    Ent* e = EntCreate("SKYBOX1", mWorldNode, 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    static_cast<SkyBox*>(e->object)->ReloadTextures("Sky");
    const char* names[3] = {"SKY12", "SKY34", "SKY5"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_GE(SkyBox::Texture(i), 0) << names[i];
        EXPECT_STREQ(I3dTexGet(SkyBox::Texture(i))->name, names[i]);
    }
    // A prefix of 300 characters is cut to kEntNameSize - 1, which leaves room for the closing
    // zero. No such files exist, so the texture number falls back to -1.
    std::string longPrefix(300, 'x');
    static_cast<SkyBox*>(e->object)->ReloadTextures(longPrefix.c_str());
    EXPECT_EQ(strlen(static_cast<SkyBox*>(e->object)->mTexturePrefix), (size_t)kEntNameSize - 1);
    EXPECT_EQ(SkyBox::Texture(0), -1);
    system((std::string("rm -rf ") + dir).c_str());
}

TEST_F(SceneryDrawTest, TheYardFadesIntoItsFogTowardsTheFarCorner)
{
    LoadTrack("Yard");
    mCamera.eye = {10, 40, 10};
    mCamera.target = {500, 0, 500};
    for (int i = 0; i < 3; ++i)
        Frame(nullptr);
    Frame("scenery_yard_fog.png");
    const Rgb fog = {183, 204, 224};
    // The ground a few metres ahead against the ground past the fog's start, near the horizon.
    Rgb nearGround = Mean(480, 700, 544, 760);
    int horizon = -1;
    for (int y = 0; y < kH && horizon < 0; ++y)
        if (Distance(At(kW / 2, y), At(kW / 2, y + 1)) > 0 && y > 200 &&
            Distance(At(kW / 2, y + 4), fog) < 40)
            horizon = y;
    ASSERT_GE(horizon, 0) << "no fogged ground under the sky";
    Rgb farGround = Mean(480, horizon + 4, 544, horizon + 12);
    // The far strip must be nearer to the fog colour by more than 20: with the near ground at 150,
    // the far ground has to come in under 150 - 20 = 130.
    EXPECT_LT(Distance(farGround, fog), Distance(nearGround, fog) - 20)
        << "far " << farGround.r << "," << farGround.g << "," << farGround.b << " near " << nearGround.r
        << "," << nearGround.g << "," << nearGround.b;
}

TEST_F(SceneryDrawTest, LookingAtTheSunGivesItsGlareAndLensFlares)
{
    LoadTrack("Yard");
    Sun* sun = static_cast<Sun*>(EntFindName(mWorldNode, "Sun")->object);
    mCamera.eye = {256, 30, 256};
    Vec3 dir, origin = {0, 0, 0};
    // With the origin at zero the result is an offset of length 100 towards the sun. Added to the
    // eye it gives a target that puts the sun in the middle of the frame.
    Vec3FromSpherical(&dir, &origin, sun->mAzimuth, sun->mElevation, 100.0f);
    mCamera.target = {256 + dir.x, 30 + dir.y, 256 + dir.z};
    for (int i = 0; i < 30; ++i)
        Frame(nullptr);
    Frame("scenery_yard_sun.png");
    EXPECT_GT(sun->mGlare, 200.0f);
    ASSERT_NE(sun->Halo(), nullptr);
    EXPECT_GT(sun->Halo()->mFade, 0.99f) << "the halo has faded in";
    Rgb centre = Mean(kW / 2 - 8, kH / 2 - 8, kW / 2 + 8, kH / 2 + 8);
    EXPECT_GT(centre.r + centre.g + centre.b, 3 * 235) << "the disc and the glare whiten the centre";

    // Turning x and z about and keeping the target level with the eye looks away from the sun. The
    // 70 frames give the glare and the halo time to fall to exactly 0.
    mCamera.target = {256 - dir.x, 30, 256 - dir.z};
    for (int i = 0; i < 70; ++i)
        Frame(nullptr);
    EXPECT_EQ(sun->mGlare, 0.0f) << "the glare decays once the sun is behind";
    EXPECT_EQ(sun->Halo()->mFade, 0.0f);
}

// The sun's, the flares' and the clouds' textures missing from their folders: those draws are left out and
// the sky dome shows, instead of the last texture bound (a ground tile) stretched over the view.
TEST_F(SceneryDrawTest, MissingSunAndCloudTexturesLeaveTheSkyShowing)
{
    char dir[] = "/tmp/noskytexXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string empty = std::string(dir) + "/";
    // The folders are pointed at the empty directory before LoadTrack, because loading the track
    // creates the entities that use these textures.
    ASSERT_EQ(Sun::ClsInit(empty.c_str(), 0), 0);
    ASSERT_EQ(LensFlare::ClsInit(empty.c_str(), 0), 0);
    CloudDome::DataFolder().SetDir(empty.c_str());
    LoadTrack("Yard");
    Sun* sun = static_cast<Sun*>(EntFindName(mWorldNode, "Sun")->object);
    mCamera.eye = {256, 30, 256};
    Vec3 dir3, origin = {0, 0, 0};
    Vec3FromSpherical(&dir3, &origin, sun->mAzimuth, sun->mElevation, 100.0f);
    mCamera.target = {256 + dir3.x, 30 + dir3.y, 256 + dir3.z};
    for (int i = 0; i < 30; ++i)
        Frame(nullptr);
    Frame("scenery_yard_sun_untextured.png");
    EXPECT_GT(sun->mGlare, 200.0f) << "the glare is still reckoned";
    int green = 0;
    // One pixel in seven is looked at, about 112000 of the frame's 786432, so the limit of 100 is
    // under a tenth of a percent.
    for (size_t i = 0; i < mPixels.size(); i += 7)
    {
        Rgb c = Split(mPixels[i]);
        green += c.g > c.r + 30 && c.g > c.b + 30;
    }
    EXPECT_LT(green, 100) << "no grass over the sky";
    Rgb top = Mean(0, 0, kW, 40);
    EXPECT_GT(top.b, top.g) << "the sky dome's blue at the top";
    EXPECT_GT(Distance(top, kMagenta), 150) << "the sky covers the clear colour";
    system((std::string("rm -rf ") + dir).c_str());
}

TEST_F(SceneryDrawTest, RainDrawsItsLayersAndPutsTheFogBack)
{
    LoadTrack("Yard");
    mCamera.eye = {256, 30, 256};
    mCamera.target = {300, 25, 300};
    Frame(nullptr);
    std::vector<uint32_t> dry = mPixels;
    Ent* e = EntCreate("LocalRain", EntFindName(mWorldNode, "First"), 0, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    LocalRain* rain = static_cast<LocalRain*>(e->object);
    rain->mDraw = 1;
    rain->mSize = 20;
    rain->mHeight = 30;
    rain->mRate = 1;
    rain->mColor = 0xA0A0B0C0;
    strcpy(rain->mTextureName, "Cloud2a.dds");
    rain->mFogEnable = 1;
    // A pure green fog that is full after 2 units: if it stayed on after the rain, the ground
    // would turn green, which the last check would catch.
    rain->mFogStart = 1;
    rain->mFogEnd = 2;
    rain->mFogColor = 0xFF00FF00;
    // Start comes after the fields are filled in, as it takes the texture name from them; mTexture
    // is checked straight after.
    rain->Start();
    ASSERT_GE(rain->mTexture, 0);

    D3dFogState before, after;
    D3dGetFogState(&before);
    rain->Render();
    D3dGetFogState(&after);
    EXPECT_EQ(after.enable, before.enable);
    EXPECT_EQ(after.color, before.color);
    EXPECT_EQ(after.start, before.start);
    EXPECT_EQ(after.end, before.end);

    Frame("scenery_yard_rain.png");
    int streaked = 0;
    for (size_t i = 0; i < mPixels.size(); i += 7)
        streaked += Distance(Split(mPixels[i]), Split(dry[i])) > 20;
    EXPECT_GT(streaked, 2000) << "the rain's layers show over the view";
    Rgb ground = Mean(480, 700, 544, 760);
    EXPECT_GT(Distance(ground, {0, 255, 0}), 200) << "the rain's green fog stays with the rain";
}
// Builds grass from a small Lawn.fol in a temporary folder, with no track loaded. A test writes
// the records first and then calls UpdateTransform, which reads the file and makes the meshes.
class GrassBuildTest : public SceneryDrawTest
{
  protected:
    void SetUp() override
    {
        SceneryDrawTest::SetUp();
        ASSERT_NE(mkdtemp(mDir), nullptr);
        GrassPatch::DataFolder().SetDir((std::string(mDir) + "/").c_str());
        Ent* e = EntCreate("GrassPatch", mWorldNode, 0, nullptr, nullptr);
        ASSERT_NE(e, nullptr);
        mPatch = static_cast<GrassPatch*>(e->object);
        strcpy(mPatch->mPosFile, "Lawn.fol");
        mPatch->mScale = 1.0f;
        // With blocks of 16, a record at 20.5, 3.5 lies in the second block along x, and one at 8,
        // 8 in the first.
        mPatch->mBlockSize = 16;
        GrassLayer& blades = mPatch->mLayers[0];
        blades.density = 3;
        blades.type = 0;
        blades.minHeight = blades.maxHeight = 0.3f;
        blades.vTop = 0.0f;
        blades.vBottom = 1.0f;
    }

    void TearDown() override
    {
        system((std::string("rm -rf ") + mDir).c_str());
        SceneryDrawTest::TearDown();
    }

    // Replaces the whole file at each call. The extra bytes go after the last full record, to
    // stand for a file cut off in the middle of one.
    void WriteRecords(const std::vector<GrassRecord>& records, size_t extraBytes = 0)
    {
        std::vector<unsigned char> bytes = GrassWriteRecords(records);
        bytes.resize(bytes.size() + extraBytes, 0x5A);
        FILE* f = fopen((std::string(mDir) + "/Lawn.fol").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    char mDir[32] = "/tmp/grassXXXXXX";
    // Not owned here: the patch hangs below mWorldNode and goes with it in the base TearDown.
    GrassPatch* mPatch = nullptr;
};

TEST_F(GrassBuildTest, OneRecordOfThreeBladesMakesOneMeshOfTwelveVertices)
{
    WriteRecords({{0, 1, 20.5f, 3.5f, 0.3f, -1}}, 19); // a torn second record is ignored
    mPatch->UpdateTransform();
    ASSERT_EQ(mPatch->Meshes().size(), 1u);
    const GrassMesh* mesh = mPatch->Meshes()[0];
    // Three blades of one quad each: 3 * 4 = 12 vertices and 3 * 2 = 6 triangles.
    EXPECT_EQ(mesh->mMesh.VertexCount(), 12);
    EXPECT_EQ(mesh->mMesh.TriangleCount(), 6);
    EXPECT_NEAR(mesh->mPosition.x, 20.5f, 1.5f);
    EXPECT_EQ(mesh->mTexture, mPatch->mTexture);

    mPatch->UpdateTransform();
    EXPECT_EQ(mPatch->Meshes().size(), 1u) << "a rebuild replaces the grass instead of adding to it";
    int live = 0;
    // Children marked dead can still be linked under the node after a rebuild, so just the live
    // ones are counted.
    for (Ent* c = mPatch->mNode->firstChild; c; c = c->next)
        live += !c->dead;
    EXPECT_EQ(live, 1);
}

TEST_F(GrassBuildTest, ACellOfMoreQuadsThanSixteenBitIndicesReachIsSplit)
{
    // 6000 records of 3 blades make 18000 quads, or 72000 vertices. A 16-bit index reaches 65536
    // vertices, which is 16384 quads, so one mesh cannot hold them.
    std::vector<GrassRecord> records(6000, GrassRecord{0, 0, 8.0f, 8.0f, 0.3f, -1});
    WriteRecords(records); // 18000 quads in cell 0
    mPatch->UpdateTransform();
    ASSERT_EQ(mPatch->Meshes().size(), 2u);
    int quads = 0;
    for (const GrassMesh* m : mPatch->Meshes())
    {
        EXPECT_LE(m->mMesh.VertexCount(), 65536);
        quads += m->mMesh.VertexCount() / 4;
    }
    EXPECT_EQ(quads, 18000);
}
// Position and model number are set before UpdateTransform so that it works from them. Returns
// null if the entity cannot be created; the tree belongs to its parent's node, not to the caller.
Tree* PlantTree(Ent* parent, float x, int modelId)
{
    Ent* e = EntCreate("Tree", parent, 0, nullptr, nullptr);
    if (!e)
        return nullptr;
    Tree* tree = static_cast<Tree*>(e->object);
    Vec3 pos = {x, 0, 50};
    tree->SetPos(&pos);
    tree->mModelId = modelId;
    tree->UpdateTransform();
    return tree;
}

TEST_F(SceneryDrawTest, PickingTakesTheNearestTreeWhicheverIsAskedFirst)
{
    ASSERT_NE(Tree::Entry(1)->model, nullptr) << "the sample tree model";
    Tree* nearTree = PlantTree(mWorldNode, 100, 1);
    Tree* farTree = PlantTree(mWorldNode, 120, 1);
    // This tree has no model and stands at 80, in front of the other two on the ray, so it would
    // win the pick if it answered.
    Tree* none = PlantTree(mWorldNode, 80, 300);
    ASSERT_TRUE(nearTree && farTree && none);
    for (int order = 0; order < 2; ++order)
    {
        // The ray runs along +x from 40, so the trees at 100 and 120 stand 60 and 80 away. The
        // query carries the best hit from one tree to the next and is made afresh for each order,
        // or the first round's answer would decide the second.
        PickQuery q = {{40, 2, 50}, {1, 0, 0}, nullptr, kPickRayLength};
        Tree* first = order ? nearTree : farTree;
        Tree* second = order ? farTree : nearTree;
        EntSend(none->mNode, EntMsg::Pick, 0, &q);
        EntSend(first->mNode, EntMsg::Pick, 0, &q);
        EntSend(second->mNode, EntMsg::Pick, 0, &q);
        EXPECT_EQ(q.nearest, nearTree->mNode) << "order " << order;
        EXPECT_LT(q.nearestDistance, 60.0f);
    }
    EXPECT_EQ(none->Render(), 0) << "a number past the table draws nothing";
    EntQuery box = {};
    box.type = ENT_QUERY_BOX;
    // The box is centred on the tree itself, so a miss cannot come from the distance between them.
    BBoxSetCubeAt(&box.box, &none->mPosition, 5.0f);
    none->Collide(&box);
    EXPECT_EQ(box.hitEnt, nullptr);
}
} // namespace
