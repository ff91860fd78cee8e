/*
 * Draws small synthetic models against a recording device and checks the draw calls, render and
 * stage states, materials and matrices that reach it. A test describes a model as an ImageSpec,
 * Load parses it, processes it if needed and gives it buffers, and I3dModelDraw then runs with a
 * world matrix that mostly just sets the distance from the camera. Draw settings and the far clip
 * are shared by the whole process, so the fixture resets them around each test. The device record
 * grows until mDevice.Clear, so a count covers what was drawn since the last Clear.
 */
#include "I3dModelDraw.h"
#include "D3dMaterial.h"
#include "D3dStageState.h"
#include "D3dTransform.h"
#include "D3dVertexFormat.h"
#include "I3dModelFile.h"
#include "I3dModelProcess.h"
#include "Mat4View.h"
#include "ModelTestSupport.h"

#include <set>

using namespace mdltest;

namespace
{

const Mat4 IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Translation sits in the fourth row: At(1, 2, 3) has m[3] = {1, 2, 3, 1}.
Mat4 At(float x, float y, float z)
{
    Mat4 m = IDENTITY;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The camera stands at the origin and looks along +z, so a model placed with At(0, 0, 95) is 95
// away from the eye and one at -10 is behind it.
class ModelDrawTest : public ModelFakeTest
{
  protected:
    // Models handed out by Load belong to the fixture; a test must not free them itself.
    std::vector<MDL3*> mModels;

    void SetUp() override
    {
        ModelFakeTest::SetUp();
        I3dModelResetSettings();
        Mat4 view, proj;
        const Vec3 eye = {0, 0, 0}, target = {0, 0, 1}, up = {0, 1, 0};
        D3dSetViewMatrix(Mat4LookAt(&view, &eye, &target, &up));
        D3dSetProjMatrix(Mat4Perspective(&proj, 1.0f, 0.75f, 0.1f, 1000.0f));
        D3dSetCameraPos(&eye);
        D3dSetFarClip(D3D_DEFAULT_FAR_CLIP);
    }
    void TearDown() override
    {
        // The models go before the base tear-down, because their buffers were made on the base
        // fixture's device.
        for (MDL3* m : mModels)
            I3dModelFree(m);
        I3dModelResetSettings();
        D3dSetFarClip(D3D_DEFAULT_FAR_CLIP);
        ModelFakeTest::TearDown();
    }

    // Parsed, processed when unprocessed, with root distances and buffers on the fake device.
    MDL3* Load(const ImageSpec& s)
    {
        Bytes b = BuildImage(s);
        MDL3* m = I3dModelFromImage(b.data(), (int)b.size(), "draw", nullptr);
        EXPECT_NE(m, nullptr);
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so null is handed on and the caller asserts.
        if (!m)
            return nullptr;
        // State 2 marks an image as already processed. NodeRules uses it so that its hand-written
        // flags and distances reach the draw without a processing pass over them.
        if (s.state != 2)
            I3dModelProcess(m);
        I3dModelSetRootDistances(m);
        EXPECT_EQ(I3dModelCreateBuffers(m), 0);
        mModels.push_back(m);
        return m;
    }

    // First index of each indexed draw, in draw order. A quad takes six indices, so with one quad
    // per node start / 6 is the node's number: 24 is node 4.
    std::vector<DWORD> DrawStarts() const
    {
        std::vector<DWORD> out;
        for (const ModelFakeDraw& d : mDevice.draws)
            if (d.indexed)
                out.push_back(d.start);
        return out;
    }
    // Relies on one material application leaving five records on the device: ten records count as
    // 2.
    int MaterialApplies() const { return (int)mDevice.materials.size() / 5; }
};

// One quad; root maxDist 100 and fade band 10 once loaded.
ImageSpec OneQuad()
{
    ImageSpec s;
    // State 0 makes Load run the processing step.
    s.state = 0;
    NodeSpec root;
    root.firstIdx = AddQuad(&s, -1, -1, 1, 1);
    root.numTris = 2;
    root.maxVert = 3;
    root.materialId = 0;
    s.nodes = {root};
    s.materials = {MtrlSpec()};
    // Diffuse and ambient alpha differ, so a test can tell that each is scaled from its own value.
    s.materials[0].diffuse[3] = 0.8f;
    s.materials[0].ambient[3] = 0.4f;
    return s;
}

// Pre-order: root, A (maxDist 0), B (INFINITEVIS, out of its own distances), C (invisible) with C1,
// D (maxDist 5) with D1 (INFINITEVIS), E (minDist 20); every node its own quad; C1 has the second material.
ImageSpec NodeRules()
{
    ImageSpec s;
    // With state 2 Load skips processing, so the values below are what the draw sees.
    s.state = 2;
    const char* names[] = {"root", "A", "B", "C", "C1", "D", "D1", "E"};
    const unsigned visible = MDL3NODE::VISIBLE | MDL3NODE::COLLISION;
    for (int i = 0; i < 8; i++)
    {
        NodeSpec n;
        n.name = names[i];
        n.firstIdx = AddQuad(&s, -1, -1, 1, 1);
        n.numTris = 2;
        // Four vertices per quad: node 4 owns vertices 16 to 19. The parser refuses indices
        // outside this range.
        n.minVert = 4 * i;
        n.maxVert = 4 * i + 3;
        n.flags = visible;
        n.materialId = 0;
        n.bounds = {{-1, -1, 0}, {1, 1, 0}};
        s.nodes.push_back(n);
    }
    // Nodes are stored in pre-order and the child counts alone shape the tree: five children here,
    // one under C and one under D account for the other seven nodes.
    s.nodes[0].numChildren = 5;
    s.nodes[2].flags |= MDL3NODE::INFINITEVIS;
    // With maxDist 1 and minDist 50, B fails both limits at distance 10, so a draw of it can come
    // only from INFINITEVIS.
    s.nodes[2].maxDist = 1.0f;
    s.nodes[2].minDist = 50.0f;
    // Assigning instead of or-ing drops VISIBLE from C, while C1 below keeps its own.
    s.nodes[3].flags = MDL3NODE::COLLISION;
    s.nodes[3].numChildren = 1;
    // A material change in the middle of the draw order makes the number of applications
    // checkable.
    s.nodes[4].materialId = 1;
    s.nodes[5].maxDist = 5.0f;
    s.nodes[5].numChildren = 1;
    // D1 would pass any distance test of its own, so its absence shows that a culled parent takes
    // its subtree along.
    s.nodes[6].flags |= MDL3NODE::INFINITEVIS;
    s.nodes[7].minDist = 20.0f;
    s.materials = {MtrlSpec(), MtrlSpec()};
    s.materials[1].diffuse[0] = 0.25f;
    return s;
}

} // namespace

// The fade is (limit - distance) / band, held at 1 nearer than the band. At 95 that is (100 - 95)
// / 10 = 0.5; a far clip of 50 replaces the limit, giving (50 - 45) / 10 = 0.5; scale 0.5 makes
// limit 50 and band 5, giving (50 - 48) / 5 = 0.4. At exactly the limit the model is still drawn,
// with alpha 0.
TEST_F(ModelDrawTest, WholeModelFadesOverItsBand)
{
    struct Case
    {
        const char* what;
        float distance, scale, farClip;
        // Expected number of draw calls; fade is not looked at when this is 0.
        int drawn;
        float fade;
    };
    const Case cases[] = {
        {"inside", 50, 1, D3D_DEFAULT_FAR_CLIP, 1, 1.0f},
        {"just before the band", 89, 1, D3D_DEFAULT_FAR_CLIP, 1, 1.0f},
        {"half through the band", 95, 1, D3D_DEFAULT_FAR_CLIP, 1, 0.5f},
        {"at the limit", 100, 1, D3D_DEFAULT_FAR_CLIP, 1, 0.0f},
        {"beyond", 101, 1, D3D_DEFAULT_FAR_CLIP, 0, 0},
        {"far clip caps the limit", 45, 1, 50, 1, 0.5f},
        {"beyond the far clip", 60, 1, 50, 0, 0},
        {"scale halves limit and band", 48, 0.5f, D3D_DEFAULT_FAR_CLIP, 1, 0.4f},
        // The root's own node test multiplies the squared maxDist by the scale: 100 x sqrt 2 here.
        {"scale 2 leaves the root's node test at 141", 150, 2, D3D_DEFAULT_FAR_CLIP, 0, 0},
        {"scale 2 within the root's node test", 140, 2, D3D_DEFAULT_FAR_CLIP, 1, 1.0f},
        {"scale below its minimum", 0.5f, 0.0f, D3D_DEFAULT_FAR_CLIP, 1, 1.0f},
    };
    MDL3* m = Load(OneQuad());
    ASSERT_NE(m, nullptr);
    // Fixed after Load, which sets root distances itself, so the limit and band in the cases do
    // not depend on that calculation.
    m->nodes[0].maxDist = 100.0f;
    m->nodes[0].fadeRange = 10.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mDevice.Clear();
        // Without the cache reset a case would depend on the values the one before it left behind.
        D3dResetStateCache();
        I3dModelSetDistanceScale(c.scale);
        D3dSetFarClip(c.farClip);
        Mat4 world = At(0, 0, c.distance);
        I3dModelDraw(m, &world);
        ASSERT_EQ((int)mDevice.draws.size(), c.drawn);
        // A culled model need not have sent a material, so there may be no last record to read.
        if (!c.drawn)
            continue;
        ASSERT_FALSE(mDevice.materials.empty());
        // The last record holds the state once the material is complete. At half fade the diffuse
        // alpha is 0.8 x 0.5 = 0.4 and the ambient 0.4 x 0.5 = 0.2.
        EXPECT_NEAR(mDevice.materials.back().Diffuse.a, 0.8f * c.fade, 1e-5f);
        EXPECT_NEAR(mDevice.materials.back().Ambient.a, 0.4f * c.fade, 1e-5f);
        // With the materials' alphas kept off the device, as the game keeps them, the fade still shows on
        // the kept alpha (1 here), and the next material set sends the kept alpha again.
        mDevice.Clear();
        // White gives both kept alphas the value 1, so the alpha expected below is the fade
        // itself.
        D3dSetMaterialDiffuse(D3dColorWhite);
        D3dSetMaterialAmbient(D3dColorWhite);
        D3dMaterialKeepAlpha = 1;
        I3dModelDraw(m, &world);
        ASSERT_FALSE(mDevice.materials.empty());
        EXPECT_NEAR(mDevice.materials.back().Diffuse.a, c.fade, 1e-5f) << "kept alpha";
        EXPECT_NEAR(mDevice.materials.back().Ambient.a, c.fade, 1e-5f) << "kept alpha";
        // Power has nothing to do with alpha, but setting it sends the material again; alpha 1
        // there shows that the fade was not stored as the kept alpha.
        D3dSetMaterialPower(1.0f);
        EXPECT_FLOAT_EQ(mDevice.materials.back().Diffuse.a, 1.0f);
        // The next case starts by expecting the material's own alphas of 0.8 and 0.4, so the
        // switch has to be off again.
        D3dMaterialKeepAlpha = 0;
    }
    // Compared exactly: the fade must be applied on the way to the device and never written into
    // the model, or repeated draws would grow fainter.
    EXPECT_EQ(m->materials[0].diffuse[3], 0.8f) << "the material's own alpha stays";
}

// The model alpha multiplies the material's, 0.8 x 0.5 = 0.4. At distance 10 the quad is far
// inside its fade band, so no fade takes part.
TEST_F(ModelDrawTest, ModelAlphaAndDrawEnable)
{
    MDL3* m = Load(OneQuad());
    ASSERT_NE(m, nullptr);
    Mat4 world = At(0, 0, 10);
    I3dModelSetAlpha(0.5f);
    I3dModelDraw(m, &world);
    ASSERT_EQ(mDevice.draws.size(), 1u);
    EXPECT_NEAR(mDevice.materials.back().Diffuse.a, 0.4f, 1e-6f);
    mDevice.Clear();
    I3dModelSetDrawEnable(0);
    I3dModelDraw(m, &world);
    EXPECT_TRUE(mDevice.draws.empty());
    // A disabled draw returns before it touches any device state, not just before the draw call.
    EXPECT_TRUE(mDevice.states.empty());
    I3dModelSetDrawEnable(1);
    Mat4 behind = At(0, 0, -10);
    I3dModelDraw(m, &behind);
    EXPECT_TRUE(mDevice.draws.empty()) << "outside the frustum";
    const ModelFakeDraw* d = nullptr;
    I3dModelDraw(m, &world);
    // There was no Clear since the disabled draw, so this single record also covers the two draws
    // that had to leave none.
    ASSERT_EQ(mDevice.draws.size(), 1u);
    d = &mDevice.draws[0];
    EXPECT_EQ(d->type, (DWORD)D3DPT_TRIANGLELIST);
    EXPECT_EQ(d->count, 2u);
    EXPECT_EQ(d->minIndex, 0u);
    // The vertex count comes from the node's range, 3 - 0 + 1 = 4, not from its six indices.
    EXPECT_EQ(d->numVertices, 4u);
}

// Node limits are compared as squares: distance 10 gives 100 against maxDist^2 x scale and
// minDist^2 x scale. The scale therefore moves a node's limits by its square root.
TEST_F(ModelDrawTest, NodeRules)
{
    MDL3* m = Load(NodeRules());
    ASSERT_NE(m, nullptr);
    // With node culling off, just flags and distances decide which nodes are drawn.
    I3dModelSetNodeCulling(0);
    Mat4 world = At(0, 0, 10);
    I3dModelDraw(m, &world);
    // root, A (maxDist 0: unlimited), B (INFINITEVIS), C1 (under the invisible C); D is culled with D1,
    // E is nearer than its minDist.
    EXPECT_EQ(DrawStarts(), (std::vector<DWORD>{0, 6, 12, 24}));
    // Root, A and B share the first material and C1 brings the second, so four draws need two
    // applications.
    EXPECT_EQ(MaterialApplies(), 2) << "consecutive nodes of one material apply it once";

    mDevice.Clear();
    I3dModelSetDistanceScale(5.0f); // 5^2 x 5 = 125 > 100: D is in reach; E's 20^2 x 5 is still more
    I3dModelDraw(m, &world);
    EXPECT_EQ(DrawStarts(), (std::vector<DWORD>{0, 6, 12, 24, 30, 36}));

    mDevice.Clear();
    // Back at scale 1, D (25 against 100) is out of reach again, which leaves the frustum test to
    // remove A and C1.
    I3dModelSetDistanceScale(1.0f);
    I3dModelSetNodeCulling(1);
    m->nodes[1].bounds = {{1000, 0, 0}, {1001, 1, 0}};
    // This is C1, reached through the tree. Its bounds are its own, so moving them does not affect
    // the invisible C above it.
    m->nodes[3].firstChild->bounds = {{1000, 0, 0}, {1001, 1, 0}};
    I3dModelDraw(m, &world);
    EXPECT_EQ(DrawStarts(), (std::vector<DWORD>{0, 12})) << "nodes outside the frustum are not drawn";
}

// World, node and extra matrices combine on the way down the tree. They are all translations here,
// so the sums show that each takes part but not the order of multiplication.
TEST_F(ModelDrawTest, NodeMatricesCompose)
{
    ImageSpec s = NodeRules();
    s.nodes.resize(2);
    // The child count must shrink with the node list, since the parser refuses a tree that asks
    // for more nodes than there are.
    s.nodes[0].numChildren = 1;
    s.nodes[1].flags |= MDL3NODE::NODETRANSFORM;
    s.nodes[1].matrix = At(1, 2, 3);
    MDL3* m = Load(s);
    ASSERT_NE(m, nullptr);
    I3dModelSetNodeCulling(0);
    Mat4 world = At(0, 0, 10);
    I3dModelDraw(m, &world);
    ASSERT_EQ(mDevice.draws.size(), 2u);
    EXPECT_EQ(mDevice.draws[1].world.m[3][0], 1.0f);
    // World z 10 plus the node's own 3.
    EXPECT_EQ(mDevice.draws[1].world.m[3][2], 13.0f);
    Mat4 extra = At(0, 5, 0);
    I3dNodeSetMatrix(&m->nodes[1], &extra);
    mDevice.Clear();
    I3dModelDraw(m, &world);
    // The extra matrix adds to the node's own instead of replacing it: 2 + 5 = 7.
    EXPECT_EQ(mDevice.draws[1].world.m[3][1], 7.0f);
    // Both sources are taken away, the node's own matrix by its flag and the extra one by the
    // clear; its stored x of 1 must then have no effect.
    m->nodes[1].flags &= ~MDL3NODE::NODETRANSFORM;
    I3dNodeClearMatrix(&m->nodes[1]);
    mDevice.Clear();
    I3dModelDraw(m, &world);
    EXPECT_EQ(mDevice.draws[1].world.m[3][0], 0.0f) << "without NODETRANSFORM the parent matrix stands";
}

TEST_F(ModelDrawTest, WireFramePassAndBounds)
{
    MDL3* m = Load(NodeRules());
    ASSERT_NE(m, nullptr);
    I3dModelSetNodeCulling(0);
    I3dModelSetWireFrame(1);
    D3dSetTextureFactor(0x12345678); // the cache takes 0xFFFFFFFF right after a reset for unset
    Mat4 world = At(0, 0, 10);
    I3dModelDraw(m, &world);
    // Each drawn node comes twice in a row, once per fill mode, before the next node starts.
    EXPECT_EQ(DrawStarts(), (std::vector<DWORD>{0, 0, 6, 6, 12, 12, 24, 24}));
    // Without wireframe these four nodes need two applications. Here each solid pass has to apply
    // its material again after the wireframe pass before it.
    EXPECT_EQ(MaterialApplies(), 4) << "the wireframe pass forgets the material";
    EXPECT_EQ(mDevice.Render(D3DRS_FILLMODE), (long)D3DFILL_SOLID);
    int wirePasses = 0;
    // Kind 0 records are render states; a drawn node switches to wireframe once, and the line
    // above checks that solid fill is back at the end.
    for (const ModelFakeState& st : mDevice.states)
        wirePasses += st.kind == 0 && st.state == D3DRS_FILLMODE && st.value == D3DFILL_WIREFRAME;
    EXPECT_EQ(wirePasses, 4);
    EXPECT_EQ(mDevice.Render(D3DRS_TEXTUREFACTOR), (long)0xFFFFFFFF);

    I3dModelSetWireFrame(0);
    I3dModelSetShowBounds(1);
    // The box lines need dynamic buffers in place before the draw, so the test installs a pair of
    // its own.
    D3dSetDynamicVb(D3dVbCreate(D3D_BUFFER_DYNAMIC, VTX_FORMAT_DYNAMIC, D3D_DYNAMIC_VB_VERTICES));
    D3dSetDynamicIb(D3dIbCreate(D3D_BUFFER_DYNAMIC, D3D_DYNAMIC_IB_INDICES));
    mDevice.Clear();
    I3dModelDraw(m, &world);
    int lines = 0;
    for (const ModelFakeDraw& d : mDevice.draws)
        lines += d.type == D3DPT_LINELIST;
    // Eight boxes for eight nodes, so the invisible C, the distant D with D1 and the too near E
    // are boxed as well.
    EXPECT_EQ(lines, 8) << "every node's box, culled by distance or not";
    EXPECT_EQ(mDevice.Render(D3DRS_TEXTUREFACTOR), (long)I3D_MODEL_BOUNDS_COLOR);
    // The boxes leave lighting off and their colour in the texture factor; the next material
    // application turns lighting on again.
    EXPECT_EQ(mDevice.Render(D3DRS_LIGHTING), 0);
}

// Checks the choice of program and the states it sends. A reflective material with an environment
// texture comes first, even with bump and detail present; then detail wins over bump, and bump
// over plain diffuse. Textures are slot numbers and -1 means none, so a reflective material
// without an environment falls through to the other choices.
TEST_F(ModelDrawTest, ProgramsSelectTheirStageOperations)
{
    const Mat4 scroll = At(0.5f, 0.25f, 0);
    struct Case
    {
        const char* what;
        int diffuse, bump, detail, reflective, env;
        const Mat4* texMatrix;
        I3dMaterialProgram program;
    };
    const Case cases[] = {
        {"plain", -1, -1, -1, 0, 7, nullptr, I3D_PROGRAM_PLAIN},
        {"reflective without environment is plain", -1, -1, -1, 1, -1, nullptr, I3D_PROGRAM_PLAIN},
        {"reflective", -1, 3, 3, 1, 7, nullptr, I3D_PROGRAM_REFLECTIVE},
        {"reflective with diffuse", 2, -1, 3, 1, 7, nullptr, I3D_PROGRAM_REFLECTIVE_DIFFUSE},
        {"detail", 2, 3, 4, 0, 7, nullptr, I3D_PROGRAM_DETAIL},
        {"diffuse", 2, -1, -1, 0, 7, nullptr, I3D_PROGRAM_DIFFUSE},
        {"diffuse scrolled", 2, -1, -1, 1, -1, &scroll, I3D_PROGRAM_DIFFUSE},
        {"bump", 2, 3, -1, 0, -1, nullptr, I3D_PROGRAM_BUMP},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MDL3MTRL mat = {};
        mat.diffuseTex = c.diffuse;
        mat.bumpTex = c.bump;
        mat.detailTex = c.detail;
        mat.reflective = c.reflective;
        mat.texMatrix = c.texMatrix;
        // The offsets differ in value and in axis, so the matrix checks below can tell which of
        // the two was used.
        mat.detailOffset[0] = 0.125f;
        mat.bumpOffset[1] = 0.375f;
        // The environment texture is a global setting read by the program choice, so it has to be
        // set before both calls below.
        I3dModelSetEnvTexture(c.env);
        EXPECT_EQ(I3dMaterialGetProgram(&mat), c.program);
        // With the cache forgotten, a state equal to the last case's is sent again and can be read
        // from the cleared record.
        D3dResetStateCache();
        mDevice.Clear();
        I3dMaterialApply(&mat);
        const ModelFakeDevice& d = mDevice;
        EXPECT_EQ(d.Render(D3DRS_LIGHTING), 1);
        EXPECT_EQ(d.Render(D3DRS_ALPHAFUNC), (long)D3DCMP_GREATER);
        // With GREATER a reference of 2 rejects alpha 0 to 2 and lets 3 and up through.
        EXPECT_EQ(d.Render(D3DRS_ALPHAREF), 2);
        EXPECT_EQ(d.Render(D3DRS_CULLMODE), (long)D3DCULL_CCW);
        switch (c.program)
        {
        case I3D_PROGRAM_PLAIN:
            EXPECT_EQ(d.Stage(0, D3DTSS_COLOROP), (long)D3DTOP_SELECTARG1);
            EXPECT_EQ(d.Stage(0, D3DTSS_COLORARG1), (long)D3DTA_DIFFUSE);
            EXPECT_EQ(d.Stage(0, D3DTSS_ALPHAOP), (long)D3DTOP_SELECTARG1);
            // In Direct3D a disabled colour operation ends the chain, so later stages need no
            // check.
            EXPECT_EQ(d.Stage(1, D3DTSS_COLOROP), (long)D3DTOP_DISABLE);
            break;
        case I3D_PROGRAM_DIFFUSE:
            EXPECT_EQ(d.Stage(0, D3DTSS_COLOROP), (long)D3DTOP_MODULATE);
            EXPECT_EQ(d.Stage(0, D3DTSS_COLORARG1), (long)D3DTA_TEXTURE);
            EXPECT_EQ(d.Stage(0, D3DTSS_COLORARG2), (long)D3DTA_DIFFUSE);
            EXPECT_EQ(d.Stage(0, D3DTSS_ALPHAOP), (long)D3DTOP_MODULATE);
            EXPECT_EQ(d.Stage(1, D3DTSS_COLOROP), (long)D3DTOP_DISABLE);
            if (c.texMatrix)
            {
                EXPECT_EQ(d.Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS), (long)D3DTTFF_COUNT3);
                // Exactly one texture matrix is sent, so an unused offset must not produce
                // another.
                ASSERT_EQ(d.texMatrices.size(), 1u);
                EXPECT_EQ(d.texMatrices[0].second.m[3][0], 0.5f);
            }
            else
            {
                EXPECT_EQ(d.Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS), (long)D3DTTFF_DISABLE);
            }
            break;
        case I3D_PROGRAM_DETAIL:
            EXPECT_EQ(d.Stage(0, D3DTSS_COLOROP), (long)D3DTOP_SELECTARG1);
            EXPECT_EQ(d.Stage(0, D3DTSS_COLORARG1), (long)D3DTA_TEXTURE);
            EXPECT_EQ(d.Stage(1, D3DTSS_COLOROP), (long)D3DTOP_ADDSIGNED);
            EXPECT_EQ(d.Stage(1, D3DTSS_COLORARG1), (long)D3DTA_CURRENT);
            EXPECT_EQ(d.Stage(1, D3DTSS_COLORARG2), (long)D3DTA_TEXTURE);
            EXPECT_EQ(d.Stage(1, D3DTSS_TEXTURETRANSFORMFLAGS), (long)D3DTTFF_COUNT2);
            EXPECT_EQ(d.Stage(2, D3DTSS_COLOROP), (long)D3DTOP_MODULATE);
            EXPECT_EQ(d.Stage(3, D3DTSS_COLOROP), (long)D3DTOP_DISABLE);
            EXPECT_EQ(d.Stage(0, D3DTSS_ALPHAOP), (long)D3DTOP_DISABLE);
            ASSERT_EQ(d.texMatrices.size(), 1u);
            EXPECT_EQ(d.texMatrices[0].first, 1u);
            // A two-component texture transform takes its translation from the third row, so the
            // offset lands in m[2], not in m[3].
            EXPECT_EQ(d.texMatrices[0].second.m[2][0], 0.125f);
            break;
        case I3D_PROGRAM_BUMP:
            // The grey is a zero direction packed by I3dModelBumpFactor, as no light has been set.
            EXPECT_EQ(d.Render(D3DRS_TEXTUREFACTOR), (long)0xFF808080) << "no light direction set";
            EXPECT_EQ(d.Stage(0, D3DTSS_COLOROP), (long)D3DTOP_DOTPRODUCT3);
            EXPECT_EQ(d.Stage(0, D3DTSS_COLORARG2), (long)D3DTA_TFACTOR);
            EXPECT_EQ(d.Stage(1, D3DTSS_COLOROP), (long)D3DTOP_ADDSIGNED);
            EXPECT_EQ(d.Stage(2, D3DTSS_COLOROP), (long)D3DTOP_MODULATE);
            EXPECT_EQ(d.Stage(0, D3DTSS_ALPHAOP), (long)D3DTOP_DOTPRODUCT3);
            EXPECT_EQ(d.Stage(1, D3DTSS_ALPHAOP), (long)D3DTOP_SELECTARG1);
            EXPECT_EQ(d.Stage(1, D3DTSS_ALPHAARG1), (long)D3DTA_TFACTOR);
            EXPECT_EQ(d.Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS), (long)D3DTTFF_COUNT2);
            ASSERT_EQ(d.texMatrices.size(), 1u);
            EXPECT_EQ(d.texMatrices[0].second.m[2][1], 0.375f);
            break;
        case I3D_PROGRAM_REFLECTIVE:
        case I3D_PROGRAM_REFLECTIVE_DIFFUSE:
            // 0x30000 asks Direct3D for the camera-space reflection vector as texture coordinates;
            // the low 1 is the coordinate index.
            EXPECT_EQ(d.Stage(1, D3DTSS_TEXCOORDINDEX), 0x30001);
            EXPECT_EQ(d.Stage(1, D3DTSS_TEXTURETRANSFORMFLAGS), (long)D3DTTFF_COUNT3);
            EXPECT_EQ(d.Stage(1, D3DTSS_COLOROP), (long)D3DTOP_MODULATE);
            EXPECT_EQ(d.Stage(1, D3DTSS_COLORARG1), (long)D3DTA_TEXTURE);
            EXPECT_EQ(d.Stage(1, D3DTSS_ALPHAOP), (long)D3DTOP_DISABLE);
            EXPECT_EQ(d.Stage(0, D3DTSS_COLOROP), (long)D3DTOP_MODULATE);
            EXPECT_EQ(d.Stage(0, D3DTSS_COLORARG1),
                      (long)(c.program == I3D_PROGRAM_REFLECTIVE ? D3DTA_DIFFUSE : D3DTA_TEXTURE));
            // With a diffuse texture stage 0 starts from the texture instead of the diffuse
            // colour, and a third stage is needed to multiply that colour in.
            EXPECT_EQ(d.Stage(2, D3DTSS_COLOROP),
                      (long)(c.program == I3D_PROGRAM_REFLECTIVE ? D3DTOP_DISABLE : D3DTOP_MODULATE));
            ASSERT_EQ(d.texMatrices.size(), 1u);
            EXPECT_EQ(d.texMatrices[0].second.m[3][3], 1.0f);
            EXPECT_EQ(d.texMatrices[0].second.m[0][3], 0.0f);
            break;
        }
    }
}

TEST_F(ModelDrawTest, MaterialStatesAndBumpFactor)
{
    MDL3MTRL mat = {};
    // In the zeroed struct 0 would name a texture slot, so absence has to be written as -1.
    mat.diffuseTex = mat.bumpTex = mat.detailTex = -1;
    mat.doubleSided = 1;
    I3dMaterialApply(&mat);
    EXPECT_EQ(mDevice.Render(D3DRS_CULLMODE), (long)D3DCULL_NONE);
    EXPECT_EQ(mDevice.Render(D3DRS_SRCBLEND), (long)D3DBLEND_SRCALPHA);
    EXPECT_EQ(mDevice.Render(D3DRS_DESTBLEND), (long)D3DBLEND_INVSRCALPHA);
    // Colour and alpha come from the material rather than the vertices, which is what lets a
    // changed material alpha fade a model.
    EXPECT_EQ(mDevice.Render(D3DRS_DIFFUSEMATERIALSOURCE), (long)D3DMCS_MATERIAL);
    const Vec3 down = {0, -1, 0}, zero = {0, 0, 0}, side = {-3, 0, 0};
    // The direction is negated, normalised and packed as bytes around 0x80: y = -1 becomes +1 and
    // so 0xFF in green, while the zero components stay 0x80.
    EXPECT_EQ(I3dModelBumpFactor(&down), 0xFF80FF80u);
    // A zero vector has no length to divide by and must give the neutral grey.
    EXPECT_EQ(I3dModelBumpFactor(&zero), 0xFF808080u);
    // Length 3 is normalised away: x = -3 packs to 0xFF in red, as -1 would.
    EXPECT_EQ(I3dModelBumpFactor(&side), 0xFFFF8080u);
}
