#include "CloudDome.h"
#include "D3dMaterial.h"
#include "D3dReadBack.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "Ent3Base.h"
#include "EntClassOf.h"
#include "Game.h"
#include "GameDevice.h"
#include "GameLibraries.h"
#include "I3dModel.h"
#include "I3dModelDraw.h"
#include "I3dModelProcess.h"
#include "I3dModelTree.h"
#include "Mat4View.h"
#include "Profile.h"
#include "ProgramFolderLock.h"
#include "SlLog.h"
#include "TestRequire.h"

#include <cstring>
#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
constexpr uint32_t kRed = 0xff0000;

// A red square model of side 2 at the origin, seen from 3 units away: it covers the middle of the screen.
MDL3* RedSquare()
{
    MDL3* m = I3dModelCreate(1, 1, 4, 6);
    if (!m)
        return nullptr;
    const float xy[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i)
    {
        Vec3Set(&m->vertices[i].pos, xy[i][0], xy[i][1], 0);
        Vec3Set(&m->vertices[i].normal, 0, 0, -1);
    }
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    memcpy(m->indices, quad, sizeof quad);
    MDL3NODE* node = &m->nodes[0];
    I3dModelCopyName(node->name, "square");
    node->numTris = 2;
    node->maxVertIdx = 3;
    node->materialId = 0;
    MDL3MTRL* red = &m->materials[0];
    I3dModelCopyName(red->name, "Red");
    const float emissive[4] = {1, 0, 0, 1}, dark[4] = {0, 0, 0, 1};
    memcpy(red->emissive, emissive, sizeof emissive);
    memcpy(red->diffuse, dark, sizeof dark);
    memcpy(red->ambient, dark, sizeof dark);
    red->shininess = 1;
    if (I3dModelLinkNodes(m, "square") != 0 || I3dModelProcess(m) != 0 || I3dModelCreateBuffers(m) != 0)
    {
        I3dModelFree(m);
        return nullptr;
    }
    I3dModelSetRootDistances(m);
    node->material = red;
    return m;
}

// Drawn in the menu walk of the game's frame: the model under a camera 3 units in front of it.
class ModelProbe : public EntClassOf<ModelProbe, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ModelProbe";
    static constexpr int kPropertyCount = 0;
    static void DeclareProperties(VarDb*) {}
    static inline MDL3* sModel = nullptr;
    static inline float sAlpha = 1.0f;

    int Render() override
    {
        Mat4 view, projection;
        const Vec3 eye = {0, 0, -3}, target = {0, 0, 0}, up = {0, 1, 0};
        D3dSetViewMatrix(Mat4LookAt(&view, &eye, &target, &up));
        D3dSetProjMatrix(Mat4Perspective(&projection, 1.0f, 0.75f, 0.1f, 100.0f));
        D3dSetCameraPos(&eye);
        D3dSetZEnable(1);
        D3dSetZFunc(D3DCMP_LESSEQUAL);
        D3dSetCullMode(D3DCULL_NONE);
        D3dSetFogEnable(0);
        D3dSetAmbient3f(0, 0, 0);
        D3dSetLighting(1);
        I3dModelSetAlpha(sAlpha);
        I3dModelDraw(sModel, &kMat4Identity);
        I3dModelSetAlpha(1.0f);
        return 1;
    }
};

// The game started on the engine's device in a program folder of its own, with the built data; shut down
// and the folder cleaned after the test.
class GameRender : public ::testing::Test
{
  protected:
    void StartGame(bool libraries = false)
    {
        TB_REQUIRE(Win32HasDisplay(), "no display");
        ASSERT_EQ(mLock.Acquire(), 0);
        mLock.StartClean();
        ASSERT_EQ(symlink(TB_BUILT_DATA, (mLock.Folder() + "Data").c_str()), 0);
        SlLogSetMask(0);
        if (libraries)
            GameInstallLibraries();
        mLibraries = libraries;
        mHwnd = gamedevice::Open();
        ASSERT_NE(D3dScreen.device, nullptr);
        game = Game::Get();
        ASSERT_EQ(game->Init(0, nullptr, mHwnd, nullptr), 0);
    }

    // The red square drawn in the menu walk, with no distance culling.
    void AddRedSquare()
    {
        ModelProbe::sModel = RedSquare();
        ASSERT_NE(ModelProbe::sModel, nullptr);
        ASSERT_EQ(ModelProbe::Register(nullptr), 0);
        ASSERT_NE(EntCreate("ModelProbe", game->mMenuRoot, 0, nullptr, nullptr), nullptr);
        game->mProfiles[0]->mObjectDetail = 1.0f;
    }

    void TearDown() override
    {
        if (game)
        {
            game->mProfiles[0]->SetDefaults(); // a default profile is not saved
            game->Shutdown();
            Game::Release();
        }
        if (mLibraries)
            GameRemoveLibraries();
        I3dModelFree(ModelProbe::sModel);
        ModelProbe::sModel = nullptr;
        ModelProbe::sAlpha = 1.0f;
        if (mHwnd)
            gamedevice::Close(mHwnd);
        mLock.StartClean();
        mLock.Release();
    }

    ProgramFolderLock mLock;
    HWND mHwnd = nullptr;
    Game* game = nullptr;
    bool mLibraries = false;
};

// The configuration's "wireFrame" and "drawModels" reach the model drawer in every frame the game renders.
TEST_F(GameRender, TheModelSwitchesOfTheConfigurationShowInTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(AddRedSquare());

    const int w = D3dScreen.screenWidth, h = D3dScreen.screenHeight;
    // Inside the square, off the diagonal its two triangles share, which runs through the middle.
    const int x = w / 2 + w / 16, y = h / 2 + h / 16;
    struct Case
    {
        int wireFrame, drawModels;
        uint32_t inside;
        int edgeDrawn;
    } cases[] = {{0, 1, kRed, 0}, {1, 1, kRed, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, kRed, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wireFrame " << c.wireFrame << ", drawModels " << c.drawModels);
        game->wireFrame = c.wireFrame;
        game->drawModels = c.drawModels;
        D3dSetClearColor(0, 0, 0);
        D3dClear(D3DCLEAR_TARGET);
        ASSERT_EQ(game->Render(), 0);
        EXPECT_EQ(D3dReadPixel(x, y) & 0xffffff, c.inside);
        int white = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                white += (D3dReadPixel(w / 2 + dx, h / 2 + dy) & 0xffffff) == 0xffffff;
        EXPECT_EQ(white > 0, c.edgeDrawn == 1) << "the wire edges are white";
    }
}
// The game keeps the materials' own alphas off the device, yet a model's alpha (a fading screen model, the
// distance fade) shows: the red square at alpha 0.5 over black is half red.
TEST_F(GameRender, AModelsAlphaShowsInTheGamesFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_EQ(D3dMaterialKeepAlpha, 1);
    ASSERT_NO_FATAL_FAILURE(AddRedSquare());
    ModelProbe::sModel->materials[0].diffuse[3] = 0.0f; // an alpha the game does not take from the file
    const int x = D3dScreen.screenWidth / 2 + D3dScreen.screenWidth / 16,
              y = D3dScreen.screenHeight / 2 + D3dScreen.screenHeight / 16;
    for (float alpha : {1.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(alpha);
        ModelProbe::sAlpha = alpha;
        D3dSetClearColor(0, 0, 0);
        D3dClear(D3DCLEAR_TARGET);
        ASSERT_EQ(game->Render(), 0);
        const int red = (int)((D3dReadPixel(x, y) >> 16) & 0xff);
        EXPECT_NEAR(red, 255 * alpha, 3);
    }
}

// Every frame the game sets the cloud dome class's render bit from profile 0's clouds switch, so the switch
// also brings the clouds back after a shadow bake cleared the bit.
TEST_F(GameRender, TheCloudsSwitchOfTheProfileRulesTheCloudDomeClass)
{
    ASSERT_NO_FATAL_FAILURE(StartGame(true));
    const uint32_t saved = CloudDome::Info().flags;
    for (int clouds : {0, 1, 0, 1})
    {
        SCOPED_TRACE(clouds);
        game->mProfiles[0]->mDrawClouds = (uint8_t)clouds;
        // The other way first, as a shadow bake leaves it.
        if (clouds)
            CloudDome::Info().flags &= ~ENT_CLASS_RENDER;
        else
            CloudDome::Info().flags |= ENT_CLASS_RENDER;
        ASSERT_EQ(game->Render(), 0);
        EXPECT_EQ((CloudDome::Info().flags & ENT_CLASS_RENDER) != 0, clouds == 1);
    }
    CloudDome::Info().flags = saved;
}
} // namespace
