// Models drawn on the engine's device under Xvfb, checked in read-back pixels.
#include "D3dTransform.h"
#include "I3dModelDraw.h"
#include "I3dModelFile.h"
#include "I3dModelProcess.h"
#include "I3dModelRegistry.h"
#include "I3dModelTree.h"
#include "I3dShadow.h"
#include "Mat4View.h"
#include "ModelTestSupport.h"
#include "TexTestSupport.h"

using textest::DeviceTest;
using textest::SCREEN_H;
using textest::SCREEN_W;

namespace
{

// Stands in for the world matrix in the draws, and for view and projection too in the shadow test.
const Mat4 IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
constexpr uint32_t BLACK = 0xFF000000u;
constexpr uint32_t RED = 0xFFFF0000u;
constexpr uint32_t BLUE = 0xFF0000FFu;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

// Writes one quad as vertices first..first + 3 and two triangles. The first argument must be a
// multiple of 4, because first / 4 * 6 finds the place of the quad's six indices: first = 4 fills
// indices 6..11 with 4, 5, 6, 4, 6, 7. The corners run bottom left, top left, top right, bottom
// right, which is clockwise seen from -z, so the quad faces a camera on that side.
void SetQuad(MDL3* m, int first, float x0, float y0, float x1, float y1, float z)
{
    const float xy[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (int i = 0; i < 4; i++)
    {
        MDL3VERTEX* v = &m->vertices[first + i];
        Vec3Set(&v->pos, xy[i][0], xy[i][1], z);
        Vec3Set(&v->normal, 0, 0, -1);
        // Corners 2 and 3 are the right edge, corners 1 and 2 the top, so v is 0 at the top and 1
        // at the bottom.
        v->u = i >= 2 ? 1.0f : 0.0f;
        v->v = i == 1 || i == 2 ? 0.0f : 1.0f;
    }
    const uint16_t q[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++)
        m->indices[first / 4 * 6 + i] = (uint16_t)(first + q[i]);
}

// Gives node n the index and vertex ranges that SetQuad filled for that quad. Quad 1 gets firstIdx
// 6 and vertices 4..7; maxVertIdx is inclusive.
void SetNode(MDL3* m, int n, const char* name, int quad, int materialId)
{
    MDL3NODE* node = &m->nodes[n];
    I3dModelCopyName(node->name, name);
    node->firstIdx = 6 * quad;
    node->numTris = 2;
    node->minVertIdx = 4 * quad;
    node->maxVertIdx = 4 * quad + 3;
    node->materialId = materialId;
}

// Diffuse and ambient are black with alpha 1, so the emissive colour alone decides the pixel and
// no expected value depends on a light.
void SetEmissive(MDL3MTRL* m, const char* name, float r, float g, float b)
{
    I3dModelCopyName(m->name, name);
    const float e[4] = {r, g, b, 1.0f};
    const float d[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(m->emissive, e, sizeof(e));
    memcpy(m->diffuse, d, sizeof(d));
    memcpy(m->ambient, d, sizeof(d));
    m->shininess = 1.0f;
}

class ModelPixelTest : public DeviceTest
{
  protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // settings below would still run.
        if (IsSkipped())
            return;
        I3dModelResetSettings();
        I3dModelSetNodeCulling(0);
        D3dSetAmbient3f(0.0f, 0.0f, 0.0f);
        D3dSetZEnable(1);
        D3dSetZWriteEnable(1);
        D3dSetZFunc(D3DCMP_LESSEQUAL);
        D3dSetFogEnable(0);
    }
    void TearDown() override
    {
        // Models and the shadow builder go before the base tear-down, the reverse of the order in
        // SetUp.
        I3dModelFreeAll();
        // The builder outlives a single test unless destroyed here, and
        // ShadowBuilderNeedsItsBufferAndTheArrays counts on starting without one.
        I3dShadowVolumeDestroy();
        I3dModelSetCopyLoad(0);
        I3dModelResetSettings();
        DeviceTest::TearDown();
    }

    // Camera at (0, 0, -3) looking at the origin, 1 radian high.
    void Camera(float z = -3.0f)
    {
        Mat4 view, proj;
        const Vec3 eye = {0, 0, z}, target = {0, 0, 0}, up = {0, 1, 0};
        D3dSetViewMatrix(Mat4LookAt(&view, &eye, &target, &up));
        // The aspect is height over width, which keeps pixels square. A half side of 1 at distance
        // 3 covers 1 / (3 tan 0.5), about 0.61 of half the screen height, in both directions.
        D3dSetProjMatrix(Mat4Perspective(&proj, 1.0f, (float)SCREEN_H / SCREEN_W, 0.1f, 100.0f));
        D3dSetCameraPos(&eye);
    }

    // Built the way an authoring tool builds one, saved by the engine's writer.
    std::string SaveTwoNodeModel(const char* name)
    {
        MDL3* m = I3dModelCreate(2, 2, 8, 12);
        // EXPECT and not ASSERT, since a fatal assertion can return only from a void function and
        // this one returns the path.
        EXPECT_NE(m, nullptr);
        SetQuad(m, 0, -1, -1, 1, 1, 0);
        SetQuad(m, 4, -0.25f, -0.25f, 0.25f, 0.25f, 0);
        SetNode(m, 0, "body", 0, 0);
        SetNode(m, 1, "badge", 1, 1);
        // The badge, node 1, becomes the body's child, so it is drawn under its own matrix as well
        // as the body's.
        m->nodes[0].numChildren = 1;
        m->nodes[1].matrix.m[3][0] = 0.5f; // the badge sits right of the centre, nearer the camera
        m->nodes[1].matrix.m[3][2] = -0.5f;
        SetEmissive(&m->materials[0], "Red", 1, 0, 0);
        // White, so that the blue texture shows unchanged; a badge drawn without its texture would
        // come out white, not blue.
        SetEmissive(&m->materials[1], "Badge", 1, 1, 1);
        I3dModelCopyName(m->materials[1].diffuseMap, "blue.tga");
        EXPECT_EQ(I3dModelLinkNodes(m, name), 0);
        // Runs after the quads, matrices and child counts are set, because it derives the node
        // flags and bounds from them.
        EXPECT_EQ(I3dModelProcess(m), 0);
        std::string path = Path(name);
        EXPECT_EQ(I3dModelSave(m, path.c_str()), 0);
        // The caller gets only the path and loads a model of its own, so what it draws has been
        // through the file.
        I3dModelFree(m);
        return path;
    }

    void WriteBlueTga()
    {
        imagetest::TgaSpec s;
        s.width = s.height = 2;
        textest::Bytes pixels;
        // Three bytes a pixel in TGA's blue, green, red order, so 255, 0, 0 is pure blue. The four
        // pixels are alike, which keeps filtering and row order out of the result.
        for (int i = 0; i < 4; i++)
            pixels.insert(pixels.end(), {255, 0, 0});
        Write("blue.tga", imagetest::MakeTga(s, {}, pixels));
    }
};

} // namespace

TEST_F(ModelPixelTest, WrittenModelLoadsAndDrawsItsNodes)
{
    // Written into the same folder as the model, where I3dModelLoadTextures looks for the name
    // stored in the material.
    WriteBlueTga();
    std::string path = SaveTwoNodeModel("Badge.md3");
    // A copy load drops the vertex and index arrays, so the pixels below can come only from the
    // device buffers.
    I3dModelSetCopyLoad(1);
    MDL3* m = I3dModelLoad(path.c_str(), 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vertices, nullptr);
    ASSERT_EQ(I3dModelLoadTextures(m, path.c_str()), 0);
    // A loaded texture has an id of 0 or more. Without this check a missing texture would show up
    // only later, as a wrong badge colour.
    ASSERT_GE(m->materials[1].diffuseTex, 0);

    Begin();
    Camera();
    I3dModelDraw(m, &IDENTITY);
    End();
    // The body spans about x 17..47 and y 9..39; the badge about x 37..45 and y 20..28.
    EXPECT_PIXEL_NEAR(Pixel(25, 24), RED, 2);
    EXPECT_PIXEL_NEAR(Pixel(25, 12), RED, 2);
    EXPECT_PIXEL_NEAR(Pixel(41, 24), BLUE, 2) << "the child under its matrix, textured";
    // Left of the body and above it the clear colour must remain, which bounds the body's size as
    // well as its place.
    EXPECT_EQ(Pixel(5, 24), BLACK);
    EXPECT_EQ(Pixel(32, 3), BLACK);

    // From behind, the one-sided body is culled; the badge too.
    Begin();
    Camera(3.0f);
    I3dModelDraw(m, &IDENTITY);
    End();
    EXPECT_EQ(Pixel(32, 24), BLACK);
    EXPECT_EQ(Pixel(25, 12), BLACK);

    // Changed on the loaded model without a reload: the next draw takes the new value. Only the
    // body's material is changed.
    m->materials[0].doubleSided = 1;
    Begin();
    Camera(3.0f);
    I3dModelDraw(m, &IDENTITY);
    End();
    EXPECT_PIXEL_NEAR(Pixel(32, 12), RED, 2) << "double-sided";

    // Goes before the model's release, because the texture ids are kept in the model's materials.
    EXPECT_EQ(I3dModelReleaseTextures(m), 0);
    EXPECT_EQ(m->materials[1].diffuseTex, I3D_TEX_NONE);
    EXPECT_EQ(I3dModelRelease(m), 0);
}

TEST_F(ModelPixelTest, DistanceFadeBlendsTheModel)
{
    std::string path = SaveTwoNodeModel("Fade.md3");
    MDL3* m = I3dModelLoad(path.c_str(), 0);
    ASSERT_NE(m, nullptr);
    // Set after the load, which computes the root's distances from its bounds and would overwrite
    // them. The fade band runs from 4 - 2 = 2 to 4, so at distance 3 the weight is (4 - 3) / 2 =
    // 0.5 and red 255 blends over black to about 127, or 0x7F.
    m->nodes[0].maxDist = 4.0f;
    m->nodes[0].fadeRange = 2.0f;
    Begin();
    Camera(); // distance 3: half through the band
    I3dModelDraw(m, &IDENTITY);
    End();
    EXPECT_PIXEL_NEAR(Pixel(25, 24), 0xFF7F0000u, 3);
    Begin();
    Camera(-4.5f);
    I3dModelDraw(m, &IDENTITY);
    End();
    EXPECT_EQ(Pixel(32, 24), BLACK) << "beyond maxDist";
    EXPECT_EQ(I3dModelRelease(m), 0);
}

// Identity view and projection: clip space is the screen. A grey ground fills the screen at depth 0.9; a
// white caster spans x -0.5..0, y -0.25..0.25 at depth 0.2; the light far towards -x, -z throws its shadow
// along (1, 0, 1) onto x 0.2..0.7 of the ground.
TEST_F(ModelPixelTest, ShadowVolumeDarkensExactlyItsStencilRegion)
{
    // The shadow is kept in the stencil buffer, so the test means nothing on a target without one.
    ASSERT_TRUE(D3dScreen.hasStencil);
    mdltest::ImageSpec s;
    mdltest::NodeSpec ground, caster;
    ground.name = "ground";
    ground.numChildren = 1;
    // Reaches past the clip range of -1..1 so that no edge of the ground shows. AddQuad returns
    // the quad's first index; the ground owns vertices 0..3 and the caster 4..7.
    ground.firstIdx = mdltest::AddQuad(&s, -1.5f, -1.5f, 1.5f, 1.5f, 0.9f);
    ground.numTris = 2;
    ground.maxVert = 3;
    ground.materialId = 0;
    caster.name = "caster";
    caster.firstIdx = mdltest::AddQuad(&s, -0.5f, -0.25f, 0.0f, 0.25f, 0.2f);
    caster.numTris = 2;
    caster.minVert = 4;
    caster.maxVert = 7;
    caster.materialId = 1;
    s.nodes = {ground, caster};
    s.state = 0;
    s.materials.resize(2);
    for (mdltest::MtrlSpec& mt : s.materials)
    {
        for (int i = 0; i < 3; i++)
            mt.diffuse[i] = mt.ambient[i] = 0.0f;
        mt.diffuse[3] = 1.0f;
    }
    for (int i = 0; i < 3; i++)
    {
        // Half emissive gives the ground 127 or so in each channel, which leaves room to see it
        // darken; the caster is full white.
        s.materials[0].emissive[i] = 0.5f;
        s.materials[1].emissive[i] = 1.0f;
    }
    MDL3* m = I3dModelLoad(Write("Shadow.md3", mdltest::BuildImage(s)).c_str(), 0);
    ASSERT_NE(m, nullptr);
    // Only the caster throws a shadow; the ground merely receives it.
    m->nodes[1].flags |= MDL3NODE::CASTSHADOW;
    ASSERT_EQ(I3dShadowVolumeCreate(60), 0);

    // Stencil starts at 0 everywhere, so a pixel the volume never marks counts as lit.
    D3dSetClearStencil(0);
    D3dSetClearColor(0, 0, 0);
    ASSERT_EQ(D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL), 0);
    ASSERT_EQ(D3dBeginScene(), 0);
    D3dSetViewMatrix(&IDENTITY);
    D3dSetProjMatrix(&IDENTITY);
    const Vec3 eye = {0, 0, 0};
    D3dSetCameraPos(&eye);
    // The order matters: the model first, to lay down the depth that the volume is tested against,
    // then the volume into the stencil, and last the darkening, which goes by the stencil.
    I3dModelDraw(m, &IDENTITY);
    I3dShadowVolumeStates();
    // Equal distances in x and z make the rays run along (1, 0, 1). From depth 0.2 to the ground
    // at 0.9 they move 0.7 in x, which takes the caster's -0.5..0 to 0.2..0.7. The light is far
    // enough away for the rays to be nearly parallel.
    const Vec3 light = {-1000.0f, 0.0f, -1000.0f};
    ASSERT_EQ(I3dModelDrawShadowVolume(m, &IDENTITY, &light), 0);
    I3dShadowDarken();
    End();

    const uint32_t grey = Pixel(2, 2);
    EXPECT_PIXEL_NEAR(grey, 0xFF7F7F7Fu, 2);
    // Darkening keeps 255 - 0x2F = 208 parts of 255: a grey of 127 becomes 127 * 208 / 255 = 103.
    // Starting from the grey read back keeps the ground's own rounding out of the comparison.
    const int dark = (int)((grey & 0xFF) * (255 - 0x2F) / 255);
    const uint32_t darkened = 0xFF000000u | (uint32_t)(dark * 0x010101);
    // Pixels within this distance of an edge are neither inside nor outside and go unchecked,
    // since rasterisation may settle them either way.
    const float margin = 0.05f;
    int shadowed = 0;
    for (int py = 0; py < SCREEN_H; py++)
    {
        for (int px = 0; px < SCREEN_W; px++)
        {
            // Takes the pixel's centre to clip space; y is flipped because rows count downwards.
            float x = (px + 0.5f) / (SCREEN_W / 2) - 1.0f;
            float y = 1.0f - (py + 0.5f) / (SCREEN_H / 2);
            auto inside = [&](float x0, float x1, float half)
            { return x > x0 + margin && x < x1 - margin && y > -half + margin && y < half - margin; };
            auto outside = [&](float x0, float x1, float half)
            { return x < x0 - margin || x > x1 + margin || y < -half - margin || y > half + margin; };
            SCOPED_TRACE(testing::Message() << "pixel " << px << ", " << py);
            // The caster must stay white: its own shadow volume may not darken it.
            if (inside(-0.5f, 0.0f, 0.25f))
                EXPECT_PIXEL_NEAR(Pixel(px, py), WHITE, 2);
            else if (inside(0.2f, 0.7f, 0.25f))
            {
                EXPECT_PIXEL_NEAR(Pixel(px, py), darkened, 2);
                shadowed++;
            }
            else if (outside(-0.5f, 0.0f, 0.25f) && outside(0.2f, 0.7f, 0.25f))
                EXPECT_PIXEL_NEAR(Pixel(px, py), grey, 2);
        }
    }
    // Makes sure the shadow region really held pixels; with none, the loop would pass without
    // testing the shadow.
    EXPECT_GT(shadowed, 50);
    EXPECT_EQ(I3dModelRelease(m), 0);
}

TEST_F(ModelPixelTest, ShadowBuilderNeedsItsBufferAndTheArrays)
{
    std::string path = SaveTwoNodeModel("NoShadow.md3");
    I3dModelSetCopyLoad(1);
    MDL3* m = I3dModelLoad(path.c_str(), 0);
    ASSERT_NE(m, nullptr);
    const Vec3 light = {0, 10, 0};
    EXPECT_EQ(I3dModelDrawShadowVolume(m, &IDENTITY, &light), -1) << "no builder";
    // Too small a size is refused, and the refusal does not stop the valid create that follows.
    EXPECT_EQ(I3dShadowVolumeCreate(5), -1);
    ASSERT_EQ(I3dShadowVolumeCreate(60), 0);
    // The same call as before, now with a builder in place, so the missing arrays are the only
    // reason left to fail.
    EXPECT_EQ(I3dModelDrawShadowVolume(m, &IDENTITY, &light), -1) << "a copy load has no faces to build";
    EXPECT_EQ(I3dModelRelease(m), 0);
}
