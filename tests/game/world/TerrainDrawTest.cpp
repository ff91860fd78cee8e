// The terrain drawn on the engine's device and read back: tiles per patch, the detail pass, lighting.
#include "D3d8.h"
#include "D3dBufferBinding.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dVertexFormat.h"
#include "Dx8Kernel.h"
#include "EntClass.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntSearch.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "KernelDevice.h"
#include "Mat4View.h"
#include "Terrain2.h"
#include "TerrainDetail.h"
#include "TerrainTestSupport.h"
#include "TestRequire.h"
#include "TestWindow.h"
#include "Water.h"
#include "WorldManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kScreenW = 64;
constexpr int kScreenH = 48;
constexpr int kCells = 64;
constexpr float kGround = 10.0f;
// The 64 x 48 target covers 80 x 60 world units: x from -8 to 72, which leaves a black margin of 8
// on both sides of the terrain, and z from 2 to 62, which cuts off 2 units at each end.
constexpr float kUnitsPerPixel = 1.25f;
// One tile spans 4 x 4 patches, so a patch shows 2 x 2 texels of 16 world units each, and this
// terrain of 2 x 2 patches shows just texels 0 to 3 in both directions.
constexpr int kTileTexels = 8;
constexpr int kDetailGrey = 160;

// Texel (x, y) of the tile, y from the top row.
uint32_t TileColour(int x, int y)
{
    // Red grows with x, green with y, and blue falls with both, so a swapped or mirrored axis
    // changes the colour. For x and y up to 7 no channel spills into the next.
    int r = 20 + 28 * x, g = 20 + 28 * y, b = 200 - 12 * (x + y);
    return 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

int Channel(uint32_t c, int shift)
{
    return (int)((c >> shift) & 0xFF);
}

// Opens a window and device, writes a flat map with its textures to the scratch folder and keeps
// an entity root to load into. A drawing test sets camera and light, calls Draw, which copies the
// frame to mPixels, and then checks it through At or ExpectTiles.
class TerrainDrawTest : public terraintest::ScratchTest
{
  protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        TB_REQUIRE(Win32HasDisplay(), "no display");
        mHwnd = testwindow::Open("TerrainDrawTest", "terrain", kScreenW, kScreenH);
        ASSERT_NE(mHwnd, nullptr);
        ASSERT_EQ(kerneldevice::Open(mHwnd, kScreenW, kScreenH), 0);
        WriteData();
        Ent3Base::ResetSharedTerrain();
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(Terrain2::Register(mDir.c_str()), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
        // An ASSERT returns from SetUp at the first failure, so this is set only when all the
        // steps passed. TearDown runs even after a failure and reads it before destroying the
        // class list.
        mReady = 1;
    }

    void TearDown() override
    {
        if (mRoot)
            EntFreeNode(mRoot);
        if (mReady)
            EntClassListDestroy();
        Ent3Base::ResetSharedTerrain();
        kerneldevice::Close(mHwnd);
        ScratchTest::TearDown();
    }

    void WriteTga32(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& argb)
    {
        std::vector<unsigned char> pixels((size_t)w * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint32_t v = argb(x, y);
                memcpy(&pixels[((size_t)y * w + x) * 4], &v, 4);
            }
        system(("mkdir -p '" + mDir + "Tiles'").c_str());
        ASSERT_EQ(I3dTgaSave(Path(name).c_str(), w, h, I3D_FMT_A8R8G8B8, pixels.data(), w * 4, nullptr), 0);
    }

    void WriteData()
    {
        WriteMap("Maps/flat elevation.tga", kCells + 1, kCells + 1, [](int, int) { return (int)kGround; });
        WriteTga32("Tiles/Tex00x00.tga", kTileTexels, kTileTexels, TileColour);
        WriteTga32("Tiles/detail.tga", 4, 4, [](int, int) { return 0xFF000000u | kDetailGrey * 0x010101u; });
    }

    // Loads settings from memory through the entity loader. detailDist=20 is less than the 32
    // units between patch centres, so a viewer over one centre gets detail on that patch alone.
    // Returns null when there is no entity named Terrain.
    Terrain2* Load(int drawDetailMap)
    {
        std::string text =
            "[Entities]\nTerrain Terrain2\n[Terrain]\nmapName=Maps\\flat\nterrainTexPath=Tiles\\\n"
            "detailTexName=Tiles\\detail.tga\ntileWidth=64\ntileHeight=64\nfullAmbient=0\n"
            "detailDist=20\ndrawDetailMap=" +
            std::to_string(drawDetailMap) + "\n";
        EXPECT_EQ(SlTextLoadBuffer("Draw.ini", text.data(), (int)text.size()), 0);
        WorldManager world;
        EXPECT_EQ(world.LoadEntityFile("Draw.ini", mRoot), 1);
        Ent* e = EntFindName(mRoot, "Terrain");
        return e ? static_cast<Terrain2*>(e->object) : nullptr;
    }

    // Looking straight down on the terrain's centre, 1.25 world units a pixel, +x right and +z up.
    void TopView()
    {
        Mat4 view, proj;
        // The view runs along -y, so up must be another axis. The ground is 90 units below the
        // eye, inside the depth range of 1 to 200.
        Vec3 eye = {32.0f, 100.0f, 32.0f}, target = {32.0f, 0.0f, 32.0f}, up = {0.0f, 0.0f, 1.0f};
        D3dSetViewMatrix(Mat4LookAt(&view, &eye, &target, &up));
        D3dSetProjMatrix(
            Mat4Ortho(&proj, kScreenW * kUnitsPerPixel, kScreenH * kUnitsPerPixel, 1.0f, 200.0f));
    }

    // One directional light falling at angle from the vertical, white, no ambient anywhere.
    void Light(float angle)
    {
        D3DLIGHT8 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        // Angle 0 points straight down. On flat ground the diffuse term is the cosine of the
        // angle, so acos(0.5) halves the brightness.
        light.Direction = {std::sin(angle), -std::cos(angle), 0.0f};
        D3dScreen.device->SetLight(0, &light);
        D3dScreen.device->LightEnable(0, TRUE);
        D3dSetAmbient3f(0.0f, 0.0f, 0.0f);
    }

    void Draw(Terrain2* t)
    {
        D3dSetClearColor(0.0f, 0.0f, 0.0f);
        ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), 0);
        ASSERT_EQ(D3dBeginScene(), 0);
        TopView();
        EXPECT_EQ(t->Render(), 1);
        ASSERT_EQ(D3dEndScene(), 0);
        // GetRenderTarget adds a reference, which Release gives back below. Rows are copied one at
        // a time because Pitch may exceed the 256 bytes of a row.
        IDirect3DSurface8* target = nullptr;
        ASSERT_EQ(D3dScreen.device->GetRenderTarget(&target), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        mPixels.resize((size_t)kScreenW * kScreenH);
        for (int y = 0; y < kScreenH; ++y)
            memcpy(&mPixels[(size_t)y * kScreenW], (const uint8_t*)locked.pBits + (size_t)y * locked.Pitch,
                   kScreenW * 4);
        target->UnlockRect();
        target->Release();
    }

    // The pixel over world (x, z).
    uint32_t At(float x, float z) const
    {
        // Screen rows grow downwards while z grows upwards, hence the minus in py. World (8, 8)
        // gives 32 - 19.2 = 12.8, column 12, and 24 + 19.2 = 43.2, row 43.
        int px = (int)(kScreenW / 2 + (x - 32.0f) / kUnitsPerPixel);
        int py = (int)(kScreenH / 2 - (z - 32.0f) / kUnitsPerPixel);
        if (px < 0 || py < 0 || px >= kScreenW || py >= kScreenH || mPixels.empty())
        {
            ADD_FAILURE() << "off the screen: " << x << ", " << z;
            return 0;
        }
        return mPixels[(size_t)py * kScreenW + px] | 0xFF000000u;
    }

    // Each quarter of each patch shows its texel of the tile: lit by light, plus the detail where asked.
    void ExpectTiles(float light, int detailPatches)
    {
        for (int pr = 0; pr < 2; ++pr)
        {
            for (int pc = 0; pc < 2; ++pc)
            {
                // Bit pr * 2 + pc stands for patch (pc, pr): 0x1 is the one at the origin, 0x8 the
                // one diagonal to it.
                int detail = (detailPatches >> (pr * 2 + pc)) & 1;
                for (int q = 0; q < 4; ++q)
                {
                    // Bit 0 of q steps along x and bit 1 along z. The sample is the centre of a
                    // quarter, away from texel borders: for pc = 1 and q = 1, tx is 3 and x is 32
                    // + 8 + 16 = 56, the middle of texel 3, which covers 48 to 64.
                    int tx = pc * 2 + (q & 1), ty = pr * 2 + (q >> 1);
                    uint32_t want = TileColour(tx, ty);
                    uint32_t got =
                        At(pc * 32.0f + 8.0f + 16.0f * (q & 1), pr * 32.0f + 8.0f + 16.0f * (q >> 1));
                    for (int shift : {0, 8, 16})
                    {
                        // The detail is added with 127.5 as its neutral value, so grey 160 adds
                        // 32.5, and the light scales the sum: red 20 becomes 52.5, or 26.25 at
                        // half light. Lighting before adding would give 42.5, far outside the
                        // tolerance of 5.
                        float c = (float)Channel(want, shift);
                        if (detail)
                            c = std::min(255.0f, c + kDetailGrey - 127.5f);
                        EXPECT_NEAR(Channel(got, shift), c * light, 5.0f)
                            << "patch " << pc << "," << pr << " texel " << tx << "," << ty << " shift "
                            << shift << std::hex << " got 0x" << got;
                    }
                }
            }
        }
    }

    HWND mHwnd = nullptr;
    Ent* mRoot = nullptr;
    int mReady = 0;
    std::vector<uint32_t> mPixels;
};

// The water's mesh lets a lost device reset, and the water forgets the grid of a terrain deleted before it:
// its update and draw then do nothing.
TEST_F(TerrainDrawTest, TheWaterLetsTheDeviceResetAndForgetsADeletedTerrain)
{
    ASSERT_EQ(Water::Register(mDir.c_str()), 0);
    std::string text =
        "[Entities]\nTerrain Terrain2\nPond Water\n[Terrain]\nmapName=Maps\\flat\n"
        "terrainTexPath=Tiles\\\ntileWidth=64\ntileHeight=64\n[Pond]\nelv=50\nwaveHeight=0.2\n";
    ASSERT_EQ(SlTextLoadBuffer("Pond.ini", text.data(), (int)text.size()), 0);
    WorldManager world;
    ASSERT_EQ(world.LoadEntityFile("Pond.ini", mRoot), 2);
    SlTextUnload();
    Ent* terrain = EntFindName(mRoot, "Terrain");
    Ent* pond = EntFindName(mRoot, "Pond");
    ASSERT_TRUE(terrain && pond);
    Water* water = static_cast<Water*>(pond->object);
    ASSERT_NE(water->Grid(), nullptr);
    EXPECT_EQ(water->Grid(), static_cast<Terrain2*>(terrain->object)->Grid());
    ASSERT_NE(water->Grid()->waterMesh, nullptr);
    EntSend(pond, EntMsg::Update, 0, EntArgFromFloat(0.1f), EntArgFromInt(100));

    // Direct3D 8 refuses a reset while default-pool resources exist, so the shared dynamic buffers
    // are freed first. The reset also returns the device's states to their defaults, so the cached
    // bindings and states are cleared before new dynamic buffers are set and the water updates
    // again.
    D3d8TestLoseDevice(D3dScreen.device, 1);
    EXPECT_EQ(D3dIsDeviceOk(), 0);
    ASSERT_EQ(D3dIsDeviceResettable(), 1);
    D3dFreeDynamicBuffers();
    EXPECT_EQ(D3dResetDevice(), 0) << "no default-pool buffer of the water holds the reset up";
    D3dForgetBufferBindings();
    D3dResetStateCache();
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
    D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
    EntSend(pond, EntMsg::Update, 0, EntArgFromFloat(0.1f), EntArgFromInt(200));

    // The pond stays alive, so the water pointer remains usable after the purge. The last two
    // messages would reach a deleted grid if the water had kept its pointer.
    EntSend(terrain, EntMsg::Destroy);
    EntPurge(mRoot);
    EXPECT_EQ(water->Grid(), nullptr);
    EntSend(pond, EntMsg::Update, 0, EntArgFromFloat(0.1f), EntArgFromInt(300));
    EntSend(pond, EntMsg::Render);
}
} // namespace

TEST_F(TerrainDrawTest, EachPatchShowsItsPartOfTheTileLitByTheSun)
{
    Terrain2* t = Load(1);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->Grid(), nullptr);
    for (int i = 0; i < t->Grid()->patchCount; ++i)
        ASSERT_GE(t->Grid()->patches[i].texture, 0) << "patch " << i;
    EXPECT_EQ(t->Grid()->patches[0].texture, t->Grid()->patches[3].texture) << "one tile for 4 x 4 patches";
    ASSERT_GE(t->Grid()->detailTexture, 0);

    // The viewer over patch (0, 0): only that patch is within the detail distance.
    Vec3 viewer = {16.0f, kGround, 16.0f};
    D3dSetCameraPos(&viewer);
    Light(0.0f);
    Draw(t);
    EXPECT_EQ(t->Grid()->patchesDrawn, 4);
    EXPECT_EQ(t->Grid()->trianglesDrawn, 4 * 2 * 32 * 32);
    ExpectTiles(1.0f, 0x1);
    EXPECT_EQ(At(-4.0f, 30.0f), 0xFF000000u) << "nothing beyond the terrain";
    EXPECT_EQ(At(68.0f, 30.0f), 0xFF000000u);

    Light(std::acos(0.5f));
    Draw(t);
    ExpectTiles(0.5f, 0x1);
    EXPECT_EQ(t->Grid()->vbCreations, 0) << "the second frame reuses the patch buffers";

    // Over patch (1, 1) the detail follows the viewer.
    viewer = {48.0f, kGround, 48.0f};
    D3dSetCameraPos(&viewer);
    Light(0.0f);
    Draw(t);
    ExpectTiles(1.0f, 0x8);
}

TEST_F(TerrainDrawTest, WithoutTheDetailMapStageOneIsNeverBound)
{
    Terrain2* t = Load(0);
    ASSERT_NE(t, nullptr);
    // The texture is loaded even with the switch off, so the empty stage 1 below is due to the
    // switch and not to a missing file.
    ASSERT_GE(t->Grid()->detailTexture, 0);
    Vec3 viewer = {16.0f, kGround, 16.0f};
    D3dSetCameraPos(&viewer);
    Light(0.0f);
    Draw(t);
    EXPECT_EQ(D3dGetStageTexture(1), -1);
    ExpectTiles(1.0f, 0x0);
}

TEST_F(TerrainDrawTest, CoarserLevelsFarAwayDrawTheSameTiles)
{
    Terrain2* t = Load(0);
    ASSERT_NE(t, nullptr);
    // Level 0 over patch (0, 0), coarser levels on the others.
    TerrainDetailSetDistance(4.0f);
    Vec3 viewer = {16.0f, 0.0f, 16.0f};
    D3dSetCameraPos(&viewer);
    Light(0.0f);
    Draw(t);
    // The distance is set without naming a grid, so it would outlast this test. It is put back
    // before a failed check below can end the test early.
    TerrainDetailSetDistance(kTerrainDetailInitial);
    TerrainGrid* g = t->Grid();
    // In the plane, the centres of patches 1 and 3 are 32 and about 45 units from the viewer,
    // which here gives levels 1 and 2. Patch 0 thus has a coarser neighbour on both inner sides
    // and sets both crack flags.
    EXPECT_EQ(g->patches[0].lod, 0);
    EXPECT_EQ(g->patches[1].lod, 1);
    EXPECT_EQ(g->patches[3].lod, 2);
    EXPECT_EQ(g->patches[0].crackFlags, TER_CRACK_NEXT_ROW | TER_CRACK_NEXT_COL);
    EXPECT_LT(g->trianglesDrawn, 4 * 2 * 32 * 32);
    ExpectTiles(1.0f, 0x0);
    // Columns 7 to 56 lie wholly on the terrain, whose edges fall at columns 6.4 and 57.6. The
    // texels shown have a blue of at least 128, so a black pixel is the clear colour seen through
    // a gap between levels.
    for (int y = 5; y < 43; ++y)
        for (int x = 7; x < 57; ++x)
            ASSERT_NE(mPixels[(size_t)y * kScreenW + x] & 0xFFFFFF, 0u) << "a hole at " << x << ", " << y;
}
