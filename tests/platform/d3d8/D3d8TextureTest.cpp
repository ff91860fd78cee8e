/*
 * Checks Direct3D 8 texturing by drawing small textures onto the back buffer or a render target
 * and comparing the pixels read back with values worked out by hand or by a float model of the
 * stage arithmetic. Most tests bind a texture, set stage 0, draw a rectangle between Begin and
 * End, and then sample the picture with Pixel. Others look at return codes, locked memory and
 * surface copies without needing a picture. Stage and render states persist within a test, so its
 * steps build on each other and their order matters. Textures are unbound and released at the end,
 * because TearDown expects the device's last reference to go.
 */
#include "D3d8TestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Writes the low byte first, the memory order of 32-bit texels: 0x80FFFFFF becomes FF FF FF 80,
// with alpha last.
std::vector<uint8_t> Words32(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back((uint8_t)(w >> (8 * i)));
    return out;
}

// Low byte first again, so 0xF800 becomes 00 F8.
std::vector<uint8_t> Words16(std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> out;
    for (uint16_t w : words)
        out.push_back((uint8_t)w), out.push_back((uint8_t)(w >> 8));
    return out;
}

// A 4 x 4 DXT block whose quadrants (top-left, top-right, bottom-left, bottom-right) use colour indices 0..3
// between red and blue; DXT3 and DXT5 put alpha blocks in front.
std::vector<uint8_t> DxtBlock(D3DFORMAT format)
{
    // The first four bytes are the 5-6-5 end colours, 0xF800 (red) and 0x001F (blue), low byte
    // first. The first being the larger selects the four-colour mode in DXT1; the other order
    // would turn index 3 into transparent black.
    std::vector<uint8_t> colour = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    uint64_t alphaBits = 0;
    // Explicit 4-bit alphas for DXT3, widened by repeating the digit, so 0x8 reads back as 0x88.
    static const int kAlpha3[4] = {0xF, 0x8, 0x0, 0xF};
    // Indices into the DXT5 alpha ramp from 0xFF to 0x00, not alphas: 0 gives 255, 1 gives 0, 2
    // gives 6/7 of 255 (about 0xDA) and 7 gives 1/7 of 255 (about 0x24).
    static const int kAlpha5[4] = {0, 1, 2, 7};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // q is the quadrant and i the texel number. For x = 3, y = 1 they are 1 and 7, so the
            // value 1 goes into bits 6 and 7 of the second index byte.
            int q = (y >= 2) * 2 + (x >= 2), i = y * 4 + x;
            colour[4 + i / 4] |= (uint8_t)(q << ((i % 4) * 2));
            // DXT3 uses 4 bits a texel, 64 in all, and DXT5 uses 3 bits, 48 in all. DXT1 also
            // takes the second branch, but its alpha bits are dropped at the return below.
            if (format == D3DFMT_DXT3)
                alphaBits |= (uint64_t)kAlpha3[q] << (i * 4);
            else
                alphaBits |= (uint64_t)kAlpha5[q] << (i * 3);
        }
    if (format == D3DFMT_DXT1)
        return colour;
    std::vector<uint8_t> block;
    if (format == D3DFMT_DXT3)
        for (int i = 0; i < 8; ++i)
            block.push_back((uint8_t)(alphaBits >> (8 * i)));
    else
    {
        // The two alpha end points. The first being the larger selects the ramp with six values in
        // between, which the indices above count on.
        block = {0xFF, 0x00};
        for (int i = 0; i < 6; ++i)
            block.push_back((uint8_t)(alphaBits >> (8 * i)));
    }
    block.insert(block.end(), colour.begin(), colour.end());
    return block;
}

// Gives one 8-bit channel as 0..1. The shift is 24 for alpha, 16 for red, 8 for green and 0 for
// blue.
float C(DWORD c, int shift)
{
    return ((c >> shift) & 0xFF) / 255.0f;
}

// Clamps before rounding, as the stage saturates its result, so the formulas passed through
// PerChannel may run below 0 or above 1.
DWORD Pack(float r, float g, float b)
{
    auto ch = [](float v) { return (DWORD)lroundf(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return 0xFF000000u | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

// Applies f to the red, green and blue channels of a and b.
DWORD PerChannel(DWORD a, DWORD b, const std::function<float(float, float)>& f)
{
    return Pack(f(C(a, 16), C(b, 16)), f(C(a, 8), C(b, 8)), f(C(a, 0), C(b, 0)));
}

// Centres of the four quadrants of the 64 x 48 picture, in the order left to right, then top to
// bottom. It matches both the texel order of a 2 x 2 texture and the quadrant numbers in DxtBlock.
const int kQuadrantX[4] = {16, 48, 16, 48};
const int kQuadrantY[4] = {12, 12, 36, 36};
} // namespace

class D3d8TextureTest : public D3d8DeviceTest
{
  protected:
    void SetUp() override
    {
        D3d8DeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so this code still
        // runs and has to check that there is a device.
        if (mDevice)
            Plain2d();
    }

    // The four quadrants of a full-screen draw of stage 0's texture: colours, then alpha as grey.
    void Quadrants(DWORD colours[4], DWORD alphas[4])
    {
        // Expects ShowTexture to have set the stage. The first pass must be sampled before the
        // second, whose End overwrites mPixels.
        Begin(0xFF000000);
        DrawFullTl(0xFFFFFFFF);
        End();
        for (int i = 0; i < 4; ++i)
            colours[i] = Pixel(kQuadrantX[i], kQuadrantY[i]);
        // The back buffer format has no alpha channel, so the second pass copies texture alpha
        // into the colour channels, and the low byte of the grey is the alpha.
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
        Begin(0xFF000000);
        DrawFullTl(0xFFFFFFFF);
        End();
        // Puts back the argument ShowTexture chose, so the stage shows colour again after the
        // call.
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        for (int i = 0; i < 4; ++i)
            alphas[i] = Pixel(kQuadrantX[i], kQuadrantY[i]) & 0xFF;
    }

    // Uses whatever stage states are set. Callers bind a 1 x 1 texture, so the sampled texel does
    // not depend on position.
    DWORD CentreAfterDraw(DWORD diffuse)
    {
        Begin(0xFF000000);
        DrawFullTl(diffuse);
        End();
        return Pixel(kTestWidth / 2, kTestHeight / 2);
    }
};

TEST_F(D3d8TextureTest, EachFormatDrawsItsTexelsWithTheRightChannels)
{
    struct Case
    {
        const char* name;
        D3DFORMAT format;
        UINT size;
        std::vector<uint8_t> bytes;
        // Left empty to choose the shared rgbw or dxt table. Listed colours have 0xFF in the alpha
        // byte, so a zero first entry can only mean empty.
        DWORD colours[4];
        DWORD alphas[4];
    };
    const DWORD rgbw[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // The two end colours, then the blends DXT derives from them: two thirds red with one third
    // blue is 0xAA0055, and the reverse is 0x5500AA.
    const DWORD dxt[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
    // In the X formats the unused bits are written as zero while the expected alpha is 0xFF, so
    // reading those bits as alpha would fail. A8L8 stores luminance before alpha: the bytes 0x80,
    // 0x40 give grey 0x80 with alpha 0x40.
    std::vector<Case> cases = {
        {"A8R8G8B8",
         D3DFMT_A8R8G8B8,
         2,
         Words32({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF}),
         {},
         {0xFF, 0xFF, 0xFF, 0x80}},
        {"X8R8G8B8",
         D3DFMT_X8R8G8B8,
         2,
         Words32({0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}),
         {},
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"R8G8B8",
         D3DFMT_R8G8B8,
         2,
         {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         {},
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"R5G6B5", D3DFMT_R5G6B5, 2, Words16({0xF800, 0x07E0, 0x001F, 0xFFFF}), {}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"X1R5G5B5",
         D3DFMT_X1R5G5B5,
         2,
         Words16({0x7C00, 0x03E0, 0x001F, 0x7FFF}),
         {},
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"A1R5G5B5",
         D3DFMT_A1R5G5B5,
         2,
         Words16({0xFC00, 0x83E0, 0x801F, 0x7FFF}),
         {},
         {0xFF, 0xFF, 0xFF, 0x00}},
        {"A4R4G4B4",
         D3DFMT_A4R4G4B4,
         2,
         Words16({0xFF00, 0xF0F0, 0xF00F, 0x8FFF}),
         {},
         {0xFF, 0xFF, 0xFF, 0x88}},
        {"X4R4G4B4",
         D3DFMT_X4R4G4B4,
         2,
         Words16({0x0F00, 0x00F0, 0x000F, 0x0FFF}),
         {},
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"R3G3B2", D3DFMT_R3G3B2, 2, {0xE0, 0x1C, 0x03, 0xFF}, {}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"L8",
         D3DFMT_L8,
         2,
         {0x00, 0x40, 0x80, 0xFF},
         {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF},
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"A8",
         D3DFMT_A8,
         2,
         {0xFF, 0x80, 0x40, 0x00},
         {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},
         {0xFF, 0x80, 0x40, 0x00}},
        {"A8L8",
         D3DFMT_A8L8,
         2,
         {0xFF, 0xFF, 0x80, 0x40, 0x40, 0x80, 0x00, 0x00},
         {0xFFFFFFFF, 0xFF808080, 0xFF404040, 0xFF000000},
         {0xFF, 0x40, 0x80, 0x00}},
        {"DXT1", D3DFMT_DXT1, 4, DxtBlock(D3DFMT_DXT1), {}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"DXT3", D3DFMT_DXT3, 4, DxtBlock(D3DFMT_DXT3), {}, {0xFF, 0x88, 0x00, 0xFF}},
        {"DXT5", D3DFMT_DXT5, 4, DxtBlock(D3DFMT_DXT5), {}, {0xFF, 0x00, 0xDA, 0x24}},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Size 4 marks the DXT cases, which share one block layout, while the 2 x 2 cases without
        // their own colours hold red, green, blue and white.
        const DWORD* expected = c.colours[0] ? c.colours : (c.size == 4 ? dxt : rgbw);
        IDirect3DTexture8* tex = MakeTexture(c.size, c.size, c.format, c.bytes);
        ASSERT_NE(tex, nullptr);
        ShowTexture(tex);
        DWORD colours[4], alphas[4];
        Quadrants(colours, alphas);
        for (int i = 0; i < 4; ++i)
        {
            // The tolerance of 2 leaves room for rounding in the DXT ramps, where for example 6/7
            // of 255 is 218.6.
            EXPECT_COLOUR_NEAR(colours[i], expected[i], 2) << "quadrant " << i;
            EXPECT_NEAR((int)alphas[i], (int)c.alphas[i], 2) << "alpha of quadrant " << i;
        }
        // The device must let go of the texture before the test's own reference is released, so
        // that nothing survives into the next case.
        mDevice->SetTexture(0, nullptr);
        tex->Release();
    }
}

TEST_F(D3d8TextureTest, StageOperationsAndArguments)
{
    // Texture, diffuse and factor have different alphas, about 0.50, 0.25 and 0.75, so a blend
    // that takes its weight from the wrong source gives a different colour.
    const DWORD t = 0x80C08040, d = 0x40204080, f = 0xC0608000;
    IDirect3DTexture8* tex = MakeTexture(1, 1, D3DFMT_A8R8G8B8, Words32({t}));
    mDevice->SetTexture(0, tex);
    mDevice->SetRenderState(D3DRS_TEXTUREFACTOR, f);
    float ta = C(t, 24), da = C(d, 24), fa = C(f, 24);
    // The weight belongs to the first argument. With the diffuse alpha, red is 192 * 0.251 + 32 *
    // 0.749, about 72.
    auto blend = [](float w) { return [w](float a, float b) { return a * w + b * (1 - w); }; };
    struct Case
    {
        const char* name;
        DWORD op, arg1, arg2;
        DWORD expected;
    };
    // DOTPRODUCT3 treats channels as signed values around 0.5. Here the products sum to about
    // -0.096, times 4 about -0.38, which Pack clamps to black.
    float dot = 4 * ((C(t, 16) - .5f) * (C(d, 16) - .5f) + (C(t, 8) - .5f) * (C(d, 8) - .5f) +
                     (C(t, 0) - .5f) * (C(d, 0) - .5f));
    // At stage 0, CURRENT is the diffuse colour, since no stage comes before it. That is why the
    // CURRENT cases expect d and the weight da.
    const Case cases[] = {
        {"SELECTARG1 texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, t},
        {"SELECTARG2 diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, d},
        {"SELECTARG1 factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, f},
        {"SELECTARG1 current", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, d},
        {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE,
         PerChannel(t, t, [](float a, float) { return 1 - a; })},
        {"alpha replicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE,
         Pack(ta, ta, ta)},
        {"MODULATE", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, [](float a, float b) { return a * b; })},
        {"MODULATE factor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR,
         PerChannel(t, f, [](float a, float b) { return a * b; })},
        {"MODULATE2X", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, [](float a, float b) { return 2 * a * b; })},
        {"MODULATE4X", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, [](float a, float b) { return 4 * a * b; })},
        {"ADD", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, [](float a, float b) { return a + b; })},
        {"ADDSIGNED", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, [](float a, float b) { return a + b - 0.5f; })},
        {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, [](float a, float b) { return 2 * (a + b - 0.5f); })},
        {"SUBTRACT", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, [](float a, float b) { return a - b; })},
        {"BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, blend(da))},
        {"BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, blend(ta))},
        {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, blend(fa))},
        {"BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         PerChannel(t, d, blend(da))},
        {"DOTPRODUCT3", D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE, Pack(dot, dot, dot)},
    };
    // Each case sets the operation and both arguments, so nothing is left over from the case
    // before.
    for (const Case& c : cases)
    {
        mDevice->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        EXPECT_COLOUR_NEAR(CentreAfterDraw(d), c.expected, 3) << c.name;
    }

    // Alpha: stage 1 shows stage 0's alpha as grey and passes the alpha on while its own alpha is off.
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Stage 0 now multiplies the alphas: 0.502 * 0.251 is about 0.126, or 32 of 255.
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Stage 1 starts out disabled, and giving it a colour operation is what switches it on.
    mDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    mDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    mDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    EXPECT_COLOUR_NEAR(CentreAfterDraw(d), Pack(ta * da, ta * da, ta * da), 3);
    mDevice->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(D3d8TextureTest, LaterStagesWithoutTexturesAndTheTextureFactor)
{
    const DWORD t = 0xFFC08040, d = 0xFF8080FF;
    IDirect3DTexture8* tex = MakeTexture(1, 1, D3DFMT_A8R8G8B8, Words32({t}));
    ShowTexture(tex);
    // Stage 1 has no texture bound but multiplies the stage 0 result by the diffuse colour:
    // 0xC08040 times 0x8080FF gives about 0x604040.
    mDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    mDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    EXPECT_COLOUR_NEAR(CentreAfterDraw(d), PerChannel(t, d, [](float a, float b) { return a * b; }), 3)
        << "stage 1 has an operation and no texture";

    // Stage 1 must stay enabled for stage 2 to run, so it is turned into a plain pass-through of
    // the texture colour.
    mDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    mDevice->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
    mDevice->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // Two factors are drawn with no stage change in between, so a factor kept from the first draw
    // would show in the second. The first keeps green alone, 0x008000.
    for (DWORD factor : {0xFF00FF00u, 0xFF808080u})
    {
        mDevice->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        EXPECT_COLOUR_NEAR(CentreAfterDraw(d), PerChannel(t, factor, [](float a, float b) { return a * b; }),
                           3)
            << "the texture factor reaches stage 2";
    }
    // The stage 2 states are left as they were, so the result can return to t only if the chain
    // stops at stage 1.
    mDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    EXPECT_COLOUR_NEAR(CentreAfterDraw(d), t, 2) << "disabling stage 1 turns stage 2 off too";
    mDevice->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(D3d8TextureTest, AddressingAndFiltersComeFromTheStageWhenDrawing)
{
    IDirect3DTexture8* tex = MakeTexture(2, 1, D3DFMT_A8R8G8B8, Words32({0xFFFF0000, 0xFF00FF00}));
    ShowTexture(tex);
    const DWORD red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    struct Case
    {
        DWORD address;
        // Expected colours at the middle of four 16-pixel columns. With u running from 0 to 2 over
        // 64 pixels, each column spans one texel of the 2-texel texture, and the last two lie
        // beyond u = 1.
        DWORD quarters[4];
    };
    mDevice->SetTextureStageState(0, D3DTSS_BORDERCOLOR, blue);
    // In the third column u runs from 1 to 1.5. WRAP starts again at red, CLAMP holds the edge
    // green, MIRROR runs backwards from green, and BORDER shows blue.
    for (const Case& c : {Case{D3DTADDRESS_WRAP, {red, green, red, green}},
                          Case{D3DTADDRESS_CLAMP, {red, green, green, green}},
                          Case{D3DTADDRESS_MIRROR, {red, green, green, red}},
                          Case{D3DTADDRESS_BORDER, {red, green, blue, blue}}})
    {
        mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
        Begin(0xFF000000);
        DrawTlRectUv(-0.5f, -0.5f, kTestWidth - 0.5f, kTestHeight - 0.5f, 0, 0, 2, 1, 0xFFFFFFFF);
        End();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Pixel(8 + 16 * i, 20), c.quarters[i]) << "address " << c.address << " quarter " << i;
    }
    // Replaces BORDER from the last case, so the linear filter below mixes no blue into the edges.
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    Begin(0xFF000000);
    DrawFullTl(0xFFFFFFFF);
    End();
    // Pixel 31 samples u = 31.5 / 64, just under one half, and pixel 32 just over it, so point
    // sampling switches texel exactly here.
    EXPECT_EQ(Pixel(31, 20), red);
    EXPECT_EQ(Pixel(32, 20), green);
    mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    Begin(0xFF000000);
    DrawFullTl(0xFFFFFFFF);
    End();
    // Pixel 8 samples u = 8.5 / 64, left of the first texel's centre at 0.25, where CLAMP leaves
    // pure red.
    EXPECT_EQ(Pixel(8, 20), red) << "at a texel centre";
    // Here u is about 0.492, which puts the sample 0.484 of the way from the red centre to the
    // green one: red is about 131 and green about 124.
    EXPECT_COLOUR_NEAR(Pixel(31, 20), 0xFF847B00u, 4) << "between the texels";
    mDevice->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(D3d8TextureTest, MipLevelsAndSingleLevelTexturesWithMipFiltering)
{
    IDirect3DTexture8* tex = nullptr;
    // A level count of 0 asks for the whole chain, here 4 x 4, 2 x 2 and 1 x 1.
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    ASSERT_EQ(tex->GetLevelCount(), 3u);
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (UINT level = 0; level < 3; ++level)
    {
        UINT side = 4 >> level;
        std::vector<uint8_t> bytes;
        // The bytes go in as blue, green, red and alpha. Each level has one flat colour, so the
        // colour drawn tells which level was sampled.
        for (UINT i = 0; i < side * side; ++i)
            bytes.insert(bytes.end(), {(uint8_t)colours[level], (uint8_t)(colours[level] >> 8),
                                       (uint8_t)(colours[level] >> 16), 0xFF});
        FillLevel(tex, level, bytes);
    }
    ShowTexture(tex);
    // Pixel centres lie on whole coordinates, so this rectangle covers pixel (10, 10) alone. It
    // squeezes four texels into one pixel each way, and log2(4) selects level 2.
    auto onePixel = [&]()
    {
        Begin(0xFF000000);
        DrawTlRect(9.5f, 9.5f, 10.5f, 10.5f, 0xFFFFFFFF);
        End();
        return Pixel(10, 10);
    };
    EXPECT_EQ(onePixel(), colours[0]) << "no mip filter: the top level";
    mDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    EXPECT_EQ(onePixel(), colours[2]) << "4 texels to a pixel: level 2";
    // Four pixels for four texels is a scale of one, so level 0 is used even with the mip filter
    // on.
    Begin(0xFF000000);
    DrawTlRect(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    End();
    EXPECT_EQ(Pixel(1, 1), colours[0]);
    // MAXMIPLEVEL is the index of the largest level that may be used, so 1 shuts out level 0
    // although the scale asks for it.
    mDevice->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 1);
    Begin(0xFF000000);
    DrawTlRect(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    End();
    EXPECT_EQ(Pixel(1, 1), colours[1]) << "level 1 is the largest allowed";
    mDevice->SetTexture(0, nullptr);
    tex->Release();

    IDirect3DTexture8* single =
        MakeTexture(4, 4, D3DFMT_A8R8G8B8,
                    Words32(std::initializer_list<uint32_t>(
                        {0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000,
                         0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000,
                         0xFFFF8000, 0xFFFF8000})));
    ShowTexture(single);
    // Stage states outlive the texture, so the limit of 1 must be cleared before drawing a texture
    // that has just level 0.
    mDevice->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
    mDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    // The scale still asks for level 2, which this texture lacks, so level 0 must serve. Its
    // texels are all equal, so filtering cannot change the exact colour.
    EXPECT_EQ(onePixel(), 0xFFFF8000u) << "a one-level texture stays complete";
    mDevice->SetTexture(0, nullptr);
    single->Release();
}

TEST_F(D3d8TextureTest, TwoComponentTransformsTakeTheTranslationFromTheThirdRow)
{
    IDirect3DTexture8* tex = MakeTexture(2, 1, D3DFMT_A8R8G8B8, Words32({0xFFFF0000, 0xFF00FF00}));
    ShowTexture(tex);
    D3DMATRIX m = D3d8TestIdentity();
    // Two-component coordinates are extended with a 1 in third place, so u becomes u * _11 + v *
    // _21 + _31, and this entry shifts u by 0.5.
    m._31 = 0.5f;
    mDevice->SetTransform(D3DTS_TEXTURE0, &m);
    Begin(0xFF000000);
    DrawFullTl(0xFFFFFFFF);
    End();
    // The matrix is set but the stage flags are still at their default, so u stays about 0.26, in
    // the red texel.
    EXPECT_EQ(Pixel(16, 20), 0xFFFF0000u) << "transforms are off";
    mDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    Begin(0xFF000000);
    DrawFullTl(0xFFFFFFFF);
    End();
    EXPECT_EQ(Pixel(16, 20), 0xFF00FF00u) << "shifted by half the texture";
    // Here u is about 0.76 + 0.5 = 1.26, which the default WRAP addressing brings back to 0.26, in
    // the red texel.
    EXPECT_EQ(Pixel(48, 20), 0xFFFF0000u);
    m._31 = 0.0f;
    // The transform flag is still on, so u of about 0.76 is halved to 0.38 and falls in the left
    // texel.
    m._11 = 0.5f;
    mDevice->SetTransform(D3DTS_TEXTURE0, &m);
    Begin(0xFF000000);
    DrawFullTl(0xFFFFFFFF);
    End();
    EXPECT_EQ(Pixel(48, 20), 0xFFFF0000u) << "scaled to the left texel";
    mDevice->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(D3d8TextureTest, CameraSpaceCoordinatesPickCubeFaces)
{
    IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(mDevice->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    // Indexed by the D3DCUBEMAP_FACES values, so a loop counter and the named constants below pick
    // the same entries.
    const DWORD faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    for (int f = 0; f < 6; ++f)
    {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(cube->LockRect((D3DCUBEMAP_FACES)f, 0, &locked, nullptr, 0), D3D_OK);
        memcpy(locked.pBits, &faces[f], 4);
        cube->UnlockRect((D3DCUBEMAP_FACES)f, 0);
    }
    ShowTexture(cube);
    mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    // No world, view or projection matrix is set and they start as identity. The corners at -1 and
    // 1 therefore fill the target, and camera space equals vertex space.
    auto draw = [&](DWORD tci, float nx, float ny, float nz)
    {
        mDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, tci);
        std::vector<LitVertex> v = {{-1, 1, 0.5f, nx, ny, nz},
                                    {1, 1, 0.5f, nx, ny, nz},
                                    {1, -1, 0.5f, nx, ny, nz},
                                    {-1, -1, 0.5f, nx, ny, nz}};
        Begin(0xFF000000);
        IDirect3DVertexBuffer8* vb = Stream(v, kLitFvf);
        mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
        vb->Release();
        End();
        return Pixel(kTestWidth / 2, kTestHeight / 2);
    };
    EXPECT_EQ(draw(D3DTSS_TCI_CAMERASPACENORMAL, 1, 0, 0), faces[D3DCUBEMAP_FACE_POSITIVE_X]);
    EXPECT_EQ(draw(D3DTSS_TCI_CAMERASPACENORMAL, 0, -1, 0), faces[D3DCUBEMAP_FACE_NEGATIVE_Y]);
    // Near the centre pixel the position is about (0, 0, 0.5), so the z axis dominates and picks
    // the +Z face whatever the normal is.
    EXPECT_EQ(draw(D3DTSS_TCI_CAMERASPACEPOSITION, 0, 0, -1), faces[D3DCUBEMAP_FACE_POSITIVE_Z]);
    // With the eye at the origin, the direction to the eye and the normal are both (0, 0, -1), so
    // the reflection is (0, 0, -1) as well.
    EXPECT_EQ(draw(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, 0, 0, -1), faces[D3DCUBEMAP_FACE_NEGATIVE_Z])
        << "a surface facing the eye reflects back towards it";
    mDevice->SetTexture(0, nullptr);
    cube->Release();
}

TEST_F(D3d8TextureTest, LockingKeepsTheLevelsBytes)
{
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Eight texels of two bytes. With no padding, the flat index used in the loop below is y * 8 +
    // x.
    EXPECT_EQ(locked.Pitch, 16);
    // The largest value, 63 * 1031 = 64953, still fits in 16 bits, so all 64 texels differ and a
    // wrong offset shows.
    for (int i = 0; i < 64; ++i)
        ((uint16_t*)locked.pBits)[i] = (uint16_t)(i * 1031);
    EXPECT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
    // The refused second lock must not have counted, so one unlock ends the lock and another one
    // is an error.
    EXPECT_EQ(tex->UnlockRect(0), D3DERR_INVALIDCALL);
    // For a partial lock, pBits points at the rectangle's top left texel (2, 3), while Pitch
    // remains that of the whole level, so adding it leads to (2, 4).
    RECT part = {2, 3, 6, 5};
    ASSERT_EQ(tex->LockRect(0, &locked, &part, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*(uint16_t*)locked.pBits, (uint16_t)((3 * 8 + 2) * 1031));
    EXPECT_EQ(*(uint16_t*)((BYTE*)locked.pBits + locked.Pitch), (uint16_t)((4 * 8 + 2) * 1031));
    tex->UnlockRect(0);
    // The right edge of 9 lies one past the 8-texel width.
    RECT outside = {4, 4, 9, 5};
    EXPECT_EQ(tex->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    tex->Release();

    IDirect3DTexture8* dxt = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &dxt), D3D_OK);
    ASSERT_EQ(dxt->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 32) << "a row of two 16-byte blocks";
    dxt->UnlockRect(0);
    // A left edge of 2 would cut through a 4 x 4 block, and compressed levels can be locked in
    // whole blocks alone.
    RECT unaligned = {2, 0, 6, 4};
    EXPECT_EQ(dxt->LockRect(0, &locked, &unaligned, 0), D3DERR_INVALIDCALL);
    dxt->Release();
}

TEST_F(D3d8TextureTest, CreationChecksItsArguments)
{
    // Starts as null so that the check after the refused calls can show that none of them handed
    // out a texture.
    IDirect3DTexture8* tex = nullptr;
    EXPECT_EQ(mDevice->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3DERR_INVALIDCALL);
    // A 4 x 4 texture has at most three levels, so four are refused. The next call fails because a
    // render target must be in the default pool.
    EXPECT_EQ(mDevice->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &tex), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->CreateTexture(1 << 20, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(tex, nullptr);
    // Each level halves the size, rounding down but not below 1, so 6 x 3 is followed by 3 x 1 and
    // then 1 x 1.
    ASSERT_EQ(mDevice->CreateTexture(6, 3, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 3u) << "6x3, 3x1, 1x1";
    D3DSURFACE_DESC desc;
    ASSERT_EQ(tex->GetLevelDesc(1, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 3u);
    EXPECT_EQ(desc.Height, 1u);
    // Levels are numbered 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(tex->GetLevelDesc(3, &desc), D3DERR_INVALIDCALL);
    tex->Release();
}

TEST_F(D3d8TextureTest, RenderToTextureThenCopyRects)
{
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt),
              D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    // Begin clears depth and stencil too, so the small target gets a depth surface of its own
    // size.
    ASSERT_EQ(mDevice->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    IDirect3DSurface8 *target = nullptr, *oldTarget = nullptr, *oldDepth = nullptr;
    rt->GetSurfaceLevel(0, &target);
    // The screen's surfaces are kept to be put back later. Both getters add a reference, which the
    // loop at the end releases.
    mDevice->GetRenderTarget(&oldTarget);
    mDevice->GetDepthStencilSurface(&oldDepth);
    ASSERT_EQ(mDevice->SetRenderTarget(target, depth), D3D_OK);
    D3DVIEWPORT8 vp;
    mDevice->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 16u) << "the viewport follows the new target";

    Begin(0xFF0000FF);
    // Covers columns 0 to 7 and rows 0 to 3 of the texture, leaving the rest blue.
    DrawTlRect(-0.5f, -0.5f, 7.5f, 3.5f, 0xFFFF0000);
    End();
    // ReadTarget sized the buffer for the 16 x 16 target, so the checks index it with a stride of
    // 16 instead of calling Pixel. Words 64 and 8 lie just below and just right of the red area.
    EXPECT_EQ(mPixels.size(), 256u);
    EXPECT_EQ(mPixels[0] | 0xFF000000u, 0xFFFF0000u) << "row 0 of the texture is the top";
    EXPECT_EQ(mPixels[4 * 16] | 0xFF000000u, 0xFF0000FFu);
    EXPECT_EQ(mPixels[8] | 0xFF000000u, 0xFF0000FFu);

    IDirect3DTexture8* copy = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &copy), D3D_OK);
    IDirect3DSurface8* copyLevel = nullptr;
    copy->GetSurfaceLevel(0, &copyLevel);
    // Without rectangles the whole surface is copied. The second copy then puts the red 8 x 4 area
    // at (8, 12), filling the bottom right corner.
    ASSERT_EQ(mDevice->CopyRects(target, nullptr, 0, copyLevel, nullptr), D3D_OK);
    RECT part = {0, 0, 8, 4};
    POINT to = {8, 12};
    ASSERT_EQ(mDevice->CopyRects(target, &part, 1, copyLevel, &to), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copyLevel->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto at = [&](int x, int y)
    { return ((DWORD*)((BYTE*)locked.pBits + y * locked.Pitch))[x] | 0xFF000000u; };
    EXPECT_EQ(at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(0, 4), 0xFF0000FFu);
    EXPECT_EQ(at(8, 12), 0xFFFF0000u);
    EXPECT_EQ(at(15, 15), 0xFFFF0000u);
    // One column left of the second copy, so it must still be blue from the first.
    EXPECT_EQ(at(7, 12), 0xFF0000FFu);
    copyLevel->UnlockRect();
    RECT tooBig = {0, 0, 17, 4};
    EXPECT_EQ(mDevice->CopyRects(target, &tooBig, 1, copyLevel, nullptr), D3DERR_INVALIDCALL);

    // Back on the screen, both the target and the copy draw the right way up.
    ASSERT_EQ(mDevice->SetRenderTarget(oldTarget, oldDepth), D3D_OK);
    // Drawn over 64 x 48, a texel covers 4 x 3 pixels, so red fills columns 0 to 31 and rows 0 to
    // 11. An upside-down picture would fail at (4, 20) or (4, 2).
    for (IDirect3DTexture8* t : {rt, copy})
    {
        ShowTexture(t);
        Begin(0xFF000000);
        DrawFullTl(0xFFFFFFFF);
        End();
        EXPECT_EQ(Pixel(4, 2), 0xFFFF0000u);
        EXPECT_EQ(Pixel(4, 20), 0xFF0000FFu);
        EXPECT_EQ(Pixel(40, 2), 0xFF0000FFu);
    }
    mDevice->SetTexture(0, nullptr);

    IDirect3DTexture8* other = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &other), D3D_OK);
    IDirect3DSurface8* otherLevel = nullptr;
    other->GetSurfaceLevel(0, &otherLevel);
    EXPECT_EQ(mDevice->CopyRects(target, nullptr, 0, otherLevel, nullptr), D3DERR_INVALIDCALL)
        << "formats differ";
    // The screen's target and depth are bound again by now, so the device no longer holds the
    // small surfaces released here.
    for (IUnknown* u : std::initializer_list<IUnknown*>{otherLevel, other, copyLevel, copy, target, rt, depth,
                                                        oldTarget, oldDepth})
        u->Release();
}

TEST_F(D3d8TextureTest, RenderTargetReadsServeTheCopyUntilTheNextDraw)
{
    IDirect3DSurface8* target = nullptr;
    mDevice->GetRenderTarget(&target);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    D3DLOCKED_RECT locked;
    // Nothing is drawn between these locks, so repeated reads must agree. The Clear after the loop
    // changes the target, and the next lock must show the new colour.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(*(DWORD*)locked.pBits | 0xFF000000u, 0xFF112233u);
        target->UnlockRect();
    }
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*(DWORD*)locked.pBits | 0xFF000000u, 0xFF445566u);
    target->UnlockRect();
    // Writing into a lockable back buffer reaches the picture.
    ASSERT_EQ(target->LockRect(&locked, nullptr, 0), D3D_OK);
    *(DWORD*)locked.pBits = 0xFF00FF00;
    target->UnlockRect();
    ReadTarget();
    EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
    // The neighbouring pixel keeps the clear colour, so writing back the locked bits changed just
    // the one word.
    EXPECT_EQ(Pixel(1, 0), 0xFF445566u);
    target->Release();
}

TEST_F(D3d8TextureTest, UploadingAnotherTextureLeavesTheStagesTexture)
{
    IDirect3DTexture8* shown = MakeTexture(1, 1, D3DFMT_A8R8G8B8, Words32({0xFFFF0000}));
    IDirect3DTexture8* other = MakeTexture(1, 1, D3DFMT_A8R8G8B8, Words32({0xFF00FF00}));
    ShowTexture(shown);
    EXPECT_EQ(CentreAfterDraw(0xFFFFFFFF), 0xFFFF0000u);
    // Filling a level and creating a texture can disturb what the underlying graphics layer has
    // bound. No stage state is set before the next draw, so that draw must still find the shown
    // texture.
    FillLevel(other, 0, Words32({0xFF0000FF}));
    IDirect3DTexture8* created = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created), D3D_OK);
    EXPECT_EQ(CentreAfterDraw(0xFFFFFFFF), 0xFFFF0000u) << "no state changed between the draws";
    mDevice->SetTexture(0, other);
    // Blue instead of the original green proves that the upload reached the texture while another
    // one was bound.
    EXPECT_EQ(CentreAfterDraw(0xFFFFFFFF), 0xFF0000FFu);
    mDevice->SetTexture(0, nullptr);
    created->Release();
    other->Release();
    shown->Release();
}
