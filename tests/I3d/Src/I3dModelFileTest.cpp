/*
 * Parses model images built in memory, writes them back and checks that nothing is lost, and that
 * damaged images are refused without a leak. BuildImage turns an ImageSpec into bytes, and a test
 * can patch single fields of them before Parse. For the way back, I3dModelToImage or I3dModelSave
 * produces an image that is parsed again and compared by ExpectSameModel. The tests here free each
 * parsed model themselves with I3dModelFree, while images from the writer go to SlFree.
 */
#include "I3dModelFile.h"
#include "I3dModelProcess.h"
#include "ModelTestSupport.h"
#include "SlMem.h"

#include <functional>

using namespace mdltest;

namespace
{

class ModelFileTest : public imagetest::ScratchTest
{
  protected:
    // The fixed name turns up in the parser's log lines, where MalformedImagesAreRefused looks for
    // it. The state output may be null when a test has no use for the file's state.
    MDL3* Parse(const Bytes& b, int* state = nullptr)
    {
        return I3dModelFromImage(b.data(), (int)b.size(), "test.md3", state);
    }
};

// Compared without tolerance: floats are stored as they are, so a round trip must not change them.
void ExpectSameMatrix(const Mat4& a, const Mat4& b)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(a.m[i][j], b.m[i][j]) << i << "," << j;
}

void ExpectSameVec(const Vec3& a, const Vec3& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// Compares stored content, not addresses. Run-time links other than parent and material are left
// out; SiblingsLinkInOrder checks those.
void ExpectSameModel(const MDL3* a, const MDL3* b)
{
    // The loops below index both models by the counts of a, so a difference in counts has to stop
    // the comparison here.
    ASSERT_EQ(a->numNodes, b->numNodes);
    ASSERT_EQ(a->numMaterials, b->numMaterials);
    ASSERT_EQ(a->numVerts, b->numVerts);
    ASSERT_EQ(a->numIndices, b->numIndices);
    EXPECT_STREQ(a->name, b->name);
    for (int i = 0; i < a->numNodes; i++)
    {
        const MDL3NODE& x = a->nodes[i];
        const MDL3NODE& y = b->nodes[i];
        EXPECT_STREQ(x.name, y.name);
        EXPECT_EQ(x.numChildren, y.numChildren);
        EXPECT_EQ(x.minVertIdx, y.minVertIdx);
        EXPECT_EQ(x.maxVertIdx, y.maxVertIdx);
        EXPECT_EQ(x.firstIdx, y.firstIdx);
        EXPECT_EQ(x.flags, y.flags);
        ExpectSameMatrix(x.matrix, y.matrix);
        EXPECT_EQ(x.numTris, y.numTris);
        ExpectSameVec(x.bounds.min, y.bounds.min);
        ExpectSameVec(x.bounds.max, y.bounds.max);
        EXPECT_EQ(x.materialId, y.materialId);
        ExpectSameVec(x.sphereCentre, y.sphereCentre);
        EXPECT_EQ(x.sphereRadius, y.sphereRadius);
        EXPECT_EQ(x.maxDist, y.maxDist);
        EXPECT_EQ(x.fadeRange, y.fadeRange);
        EXPECT_EQ(x.minDist, y.minDist);
        // The two models live at different addresses, so links are compared as array positions: a
        // child of the root gives 0 in both, and a missing link gives -1.
        EXPECT_EQ(x.parent ? x.parent - a->nodes : -1, y.parent ? y.parent - b->nodes : -1);
        EXPECT_EQ(x.material ? x.material - a->materials : -1, y.material ? y.material - b->materials : -1);
    }
    for (int i = 0; i < a->numMaterials; i++)
    {
        const MDL3MTRL& x = a->materials[i];
        const MDL3MTRL& y = b->materials[i];
        EXPECT_STREQ(x.name, y.name);
        // A byte comparison is stricter than comparing floats, as it tells 0 from -0.
        EXPECT_EQ(0, memcmp(x.ambient, y.ambient, sizeof(x.ambient)));
        EXPECT_EQ(0, memcmp(x.diffuse, y.diffuse, sizeof(x.diffuse)));
        EXPECT_EQ(0, memcmp(x.specular, y.specular, sizeof(x.specular)));
        EXPECT_EQ(0, memcmp(x.emissive, y.emissive, sizeof(x.emissive)));
        EXPECT_EQ(x.shininess, y.shininess);
        EXPECT_EQ(x.doubleSided, y.doubleSided);
        EXPECT_STREQ(x.diffuseMap, y.diffuseMap);
        EXPECT_STREQ(x.bumpMap, y.bumpMap);
        EXPECT_STREQ(x.detailMap, y.detailMap);
        EXPECT_EQ(0, memcmp(x.detailOffset, y.detailOffset, sizeof(x.detailOffset)));
        EXPECT_EQ(x.reflective, y.reflective);
        EXPECT_EQ(0, memcmp(x.bumpOffset, y.bumpOffset, sizeof(x.bumpOffset)));
    }
    // This covers the spare vertex values too, which a comparison by position alone would miss.
    EXPECT_EQ(0, memcmp(a->vertices, b->vertices, sizeof(MDL3VERTEX) * (size_t)a->numVerts));
    EXPECT_EQ(0, memcmp(a->indices, b->indices, sizeof(uint16_t) * (size_t)a->numIndices));
}

} // namespace

TEST_F(ModelFileTest, ReadsEveryFieldOfTheLayout)
{
    ImageSpec s = ThreeNodeSpec();
    // An unusual number shows that the file's state is passed out as found while the model gets
    // its own state.
    s.state = 7;
    s.nodes[1].flags = MDL3NODE::CASTSHADOW | MDL3NODE::EXTRAMATRIX | MDL3NODE::INFINITEVIS;
    s.nodes[1].minDist = 2.5f;
    s.nodes[1].maxDist = 40.0f;
    s.nodes[1].sphereRadius = 1.25f;
    s.nodes[2].name = std::string(40, 'n'); // no terminator within its 32 bytes
    s.materials[0].detailOffset[1] = 0.75f;
    s.materials[0].reflective = 1;
    s.materials[0].bumpMap = "bump";
    s.vertices[5].spare[1] = 9.0f;
    int state = 0;
    MDL3* m = Parse(BuildImage(s), &state);
    // Later lines read through the model, so a refused image has to end the test here.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(state, 7);
    EXPECT_EQ(m->state, MDL3_STATE_IN_PLACE);
    ASSERT_EQ(m->numNodes, 3);
    const MDL3NODE* root = &m->nodes[0];
    const MDL3NODE* child = &m->nodes[1];
    EXPECT_STREQ(root->name, "root");
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->firstChild, child);
    EXPECT_EQ(child->parent, root);
    // Three nodes in a chain, so each one is the first child of the node before it.
    EXPECT_EQ(child->firstChild, &m->nodes[2]);
    // The extra-matrix bit belongs to run time: a file cannot claim a matrix that is not there.
    EXPECT_EQ(child->flags, (unsigned)(MDL3NODE::CASTSHADOW | MDL3NODE::INFINITEVIS));
    EXPECT_EQ(child->matrix.m[3][0], 3.0f);
    EXPECT_EQ(child->minDist, 2.5f);
    EXPECT_EQ(child->maxDist, 40.0f);
    EXPECT_EQ(child->sphereRadius, 1.25f);
    // The child owns the second quad: six indices and four vertices come before it.
    EXPECT_EQ(child->firstIdx, 6);
    EXPECT_EQ(child->minVertIdx, 4);
    EXPECT_EQ(child->material, &m->materials[0]);
    // The leaf has no material, which becomes a null pointer instead of an index.
    EXPECT_EQ(m->nodes[2].material, nullptr);
    // The name field holds 32 bytes and the last one has to be the terminator, so 31 of the 40
    // characters survive.
    EXPECT_EQ(std::string(m->nodes[2].name), std::string(31, 'n'));
    const MDL3MTRL* mat = &m->materials[0];
    EXPECT_STREQ(mat->name, "Paint");
    EXPECT_STREQ(mat->diffuseMap, "paint.tga");
    EXPECT_STREQ(mat->bumpMap, "bump");
    EXPECT_EQ(mat->diffuse[1], 0.5f);
    EXPECT_EQ(mat->ambient[3], 0.4f);
    EXPECT_EQ(mat->shininess, 8.0f);
    EXPECT_EQ(mat->detailOffset[1], 0.75f);
    EXPECT_EQ(mat->reflective, 1);
    // Parsing keeps the name of the diffuse map but assigns no texture yet.
    EXPECT_EQ(mat->diffuseTex, I3D_TEX_NONE);
    EXPECT_EQ(m->vertices[5].pos.y, 1.0f);
    EXPECT_EQ(m->vertices[5].spare[1], 9.0f);
    // Index 7 is the second one of the child's quad; its value 5 lies in that node's range of 4 to
    // 7.
    EXPECT_EQ(m->indices[7], 5);
    I3dModelFree(m);
}

// Round trip of a processed model. The extra matrix set here belongs to run time, so it must not
// reach the image.
TEST_F(ModelFileTest, WrittenImageReadsBackEqual)
{
    MDL3* a = Parse(BuildImage(ThreeNodeSpec()));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(I3dModelProcess(a), 0);
    Mat4 extra = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
    I3dNodeSetMatrix(&a->nodes[1], &extra);
    unsigned char* image = nullptr;
    int size = 0;
    ASSERT_EQ(I3dModelToImage(a, &image, &size), 0);
    // Header 96, three nodes of 420, one material of 276, eight vertices of 40 and twelve indices
    // of 2 bytes: 1976 in total. A change in any record size shows up here.
    EXPECT_EQ(size, 96 + 3 * 420 + 276 + 8 * 40 + 12 * 2);
    Bytes bytes(image, image + size);
    // The writer's buffer belongs to the caller; the bytes were copied above, so it can go now.
    SlFree(image);
    EXPECT_EQ(Get32(bytes, HDR_STATE), 2u);
    EXPECT_EQ(a->state, MDL3_STATE_IN_PLACE) << "saving leaves the model's own state alone";
    int state = 0;
    MDL3* b = Parse(bytes, &state);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(state, 2);
    // Removes the extra matrix and its flag from the source model; otherwise the flags would
    // differ from those read back.
    I3dNodeClearMatrix(&a->nodes[1]);
    ExpectSameModel(a, b);
    I3dModelFree(a);
    I3dModelFree(b);
}

TEST_F(ModelFileTest, WriterRecountsChildrenAndRefusesWhatTheReaderWould)
{
    MDL3* m = Parse(BuildImage(ThreeNodeSpec()));
    ASSERT_NE(m, nullptr);
    // The stored count is made to disagree with the links. The writer counts the linked children
    // and corrects the model as well as the image.
    m->nodes[0].numChildren = 9;
    unsigned char* image = nullptr;
    int size = 0;
    ASSERT_EQ(I3dModelToImage(m, &image, &size), 0);
    EXPECT_EQ(m->nodes[0].numChildren, 1);
    SlFree(image);

    // The model has eight vertices, so 99 is a range the parser would refuse.
    m->nodes[1].maxVertIdx = 99;
    ClearLog();
    EXPECT_EQ(I3dModelToImage(m, &image, &size), -1);
    // The pointer still held the buffer freed above, so null shows that a failing call resets its
    // output.
    EXPECT_EQ(image, nullptr);
    EXPECT_NE(Log().find("vertex range"), std::string::npos);
    // With the range valid again, the failures below can come only from the dropped arrays.
    m->nodes[1].maxVertIdx = 7;

    I3dModelDropArrays(m);
    EXPECT_EQ(I3dModelToImage(m, &image, &size), -1);
    EXPECT_EQ(I3dModelSave(m, Path("copy.md3").c_str()), -1);
    // A refused save must not leave an empty or partial file behind.
    EXPECT_FALSE(imagetest::Exists(Path("copy.md3")));
    I3dModelFree(m);
}

TEST_F(ModelFileTest, SaveWritesTheImageAndRemovesNothingOnSuccess)
{
    MDL3* m = Parse(BuildImage(ThreeNodeSpec()));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(I3dModelSave(m, Path("out.md3").c_str()), 0);
    Bytes file = imagetest::ReadBytes(Path("out.md3"));
    MDL3* back = Parse(file);
    ASSERT_NE(back, nullptr);
    ExpectSameModel(m, back);
    // The directory does not exist, so opening the file fails and the error has to come back as
    // -1.
    EXPECT_EQ(I3dModelSave(m, Path("missing/dir/out.md3").c_str()), -1);
    I3dModelFree(m);
    I3dModelFree(back);
}

// Every corruption must be refused with a log line, read nothing out of bounds (ASan) and leak nothing.
TEST_F(ModelFileTest, MalformedImagesAreRefused)
{
    struct Case
    {
        const char* what;
        // A std::function, because two of the lambdas capture the index offset and so do not
        // convert to plain function pointers.
        std::function<void(Bytes*)> corrupt;
    };
    const Bytes good = BuildImage(ThreeNodeSpec());
    // Indices take two bytes, so indices + 2 is the low byte of the second one. 200 is beyond the
    // eight vertices; 5 is a real vertex but outside the root's range of 0 to 3.
    const size_t indices = Get32(good, HDR_INDICES);
    // Several values are chosen to slip past 32-bit arithmetic: 0xFFFFFFF0 plus 320 bytes of
    // vertices wraps to 304, inside the image, and 0x40000000 materials of 276 bytes wrap to 0.
    // Others miss by one: 95 bytes for a header of 96, or vertex 8 when the last is 7. Three
    // triangles from index 6 need 15 indices where there are 12.
    const Case cases[] = {
        {"empty", [](Bytes* b) { b->clear(); }},
        {"header cut", [](Bytes* b) { b->resize(95); }},
        {"last index cut", [](Bytes* b) { b->pop_back(); }},
        {"nodes offset past the end", [](Bytes* b) { Put32(b, HDR_NODES, (uint32_t)b->size()); }},
        {"offset that wraps", [](Bytes* b) { Put32(b, HDR_VERTICES, 0xFFFFFFF0u); }},
        {"negative vertex count", [](Bytes* b) { Put32(b, HDR_NUM_VERTS, (uint32_t)-1); }},
        {"huge index count", [](Bytes* b) { Put32(b, HDR_NUM_INDICES, 0x7FFFFFFFu); }},
        {"huge material count", [](Bytes* b) { Put32(b, HDR_NUM_MATERIALS, 0x40000000u); }},
        {"no nodes", [](Bytes* b) { Put32(b, HDR_NUM_NODES, 0); }},
        {"children past numNodes", [](Bytes* b) { Put32(b, NodeAt(0) + NODE_NUM_CHILDREN, 5); }},
        {"grandchildren past numNodes", [](Bytes* b) { Put32(b, NodeAt(2) + NODE_NUM_CHILDREN, 1); }},
        {"negative children", [](Bytes* b) { Put32(b, NodeAt(1) + NODE_NUM_CHILDREN, (uint32_t)-3); }},
        {"nodes left out of the tree", [](Bytes* b) { Put32(b, NodeAt(0) + NODE_NUM_CHILDREN, 0); }},
        {"material id past materials", [](Bytes* b) { Put32(b, NodeAt(1) + NODE_MATERIAL_ID, 1); }},
        {"index past the vertices", [=](Bytes* b) { (*b)[indices + 2] = 200; }},
        {"index outside the node's range", [=](Bytes* b) { (*b)[indices + 2] = 5; }},
        {"triangles past the indices", [](Bytes* b) { Put32(b, NodeAt(1) + NODE_NUM_TRIS, 3); }},
        {"negative triangles", [](Bytes* b) { Put32(b, NodeAt(1) + NODE_NUM_TRIS, (uint32_t)-1); }},
        {"negative first index", [](Bytes* b) { Put32(b, NodeAt(1) + NODE_FIRST_IDX, (uint32_t)-6); }},
        {"max vertex past the vertices", [](Bytes* b) { Put32(b, NodeAt(0) + NODE_MAX_VERT, 8); }},
        {"min above max", [](Bytes* b) { Put32(b, NodeAt(0) + NODE_MIN_VERT, 4); }},
        {"negative min vertex", [](Bytes* b) { Put32(b, NodeAt(0) + NODE_MIN_VERT, (uint32_t)-1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one corruption cannot hide another.
        Bytes bad = good;
        c.corrupt(&bad);
        ClearLog();
        int live = imagetest::LiveBlocks();
        EXPECT_EQ(Parse(bad), nullptr);
        // Whatever the parser had allocated before it found the fault must be freed again.
        EXPECT_EQ(imagetest::LiveBlocks(), live);
        EXPECT_NE(Log().find("(WARN) MDL3 test.md3: "), std::string::npos) << Log();
    }
}

// Tests both sides of the limit with a chain of single children, one node too deep and then
// exactly deep enough.
TEST_F(ModelFileTest, TreeDepthIsBounded)
{
    ImageSpec s;
    for (int i = 0; i < MDL3_MAX_DEPTH + 1; i++)
    {
        NodeSpec n;
        // The last node closes the chain; one more child would be refused for a missing node
        // instead of for depth.
        n.numChildren = i < MDL3_MAX_DEPTH ? 1 : 0;
        s.nodes.push_back(n);
    }
    ClearLog();
    EXPECT_EQ(Parse(BuildImage(s)), nullptr);
    EXPECT_NE(Log().find("too deep"), std::string::npos);
    s.nodes.resize(MDL3_MAX_DEPTH);
    // The node that is now last still claims the child just cut off.
    s.nodes.back().numChildren = 0;
    MDL3* m = Parse(BuildImage(s));
    ASSERT_NE(m, nullptr);
    I3dModelFree(m);
}

TEST_F(ModelFileTest, SiblingsLinkInOrder)
{
    // Tree A(B(C), D(E)), stored as A, B, C, D, E. The parser has to finish B's subtree before it
    // reaches D.
    ImageSpec s;
    s.nodes.resize(5);
    s.nodes[0].numChildren = 2; // root: a (with one child), b; then a child of b
    s.nodes[1].numChildren = 1;
    s.nodes[3].numChildren = 1;
    for (int i = 0; i < 5; i++)
        s.nodes[i].name = std::string(1, (char)('A' + i));
    MDL3* m = Parse(BuildImage(s));
    ASSERT_NE(m, nullptr);
    MDL3NODE* n = m->nodes;
    EXPECT_EQ(n[0].firstChild, &n[1]);
    // B's sibling is two places on, as its own child C lies in between.
    EXPECT_EQ(n[1].nextSibling, &n[3]);
    EXPECT_EQ(n[3].prevSibling, &n[1]);
    EXPECT_EQ(n[3].nextSibling, nullptr);
    EXPECT_EQ(n[2].parent, &n[1]);
    EXPECT_EQ(n[4].parent, &n[3]);
    EXPECT_EQ(I3dNodeFind(&n[0], "E"), &n[4]);
    // D is a sibling of B, so a search that starts at B must not wander across to it.
    EXPECT_EQ(I3dNodeFind(&n[1], "D"), nullptr) << "only the subtree is searched";
    EXPECT_EQ(I3dNodeFind(&n[0], "e"), nullptr) << "node names compare exactly";
    I3dModelFree(m);
}

TEST_F(ModelFileTest, StoredFixtureReads)
{
    Bytes stored = imagetest::ReadBytes(TB_FIXTURES "/models/three.md3");
    // A mistake shared by the reader and BuildImage would go unnoticed in the other tests; bytes
    // kept on disk pin the layout down.
    ASSERT_EQ(stored, BuildImage(ThreeNodeSpec())) << "the stored file and the test's layout agree";
    MDL3* m = Parse(stored);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->nodes[2].name, "leaf");
    EXPECT_EQ(m->nodes[1].matrix.m[3][2], 1.0f);
    I3dModelFree(m);
}
