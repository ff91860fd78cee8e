// The slide show, the texture sequence and the track-map view drawn on the engine's device, checked in
// read-back pixels.
#include "../../I3d/Src/TexTestSupport.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "SlideShow.h"
#include "TextureSequence.h"
#include "TrackMapView.h"

using imagetest::MakeTga;
using imagetest::TgaSpec;
using textest::Bytes;
using textest::DeviceTest;
using textest::SCREEN_H;
using textest::SCREEN_W;

namespace
{

constexpr uint32_t RED = 0xFFFF0000, BLACK = 0xFF000000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;

// A 2 x 2 TGA of one colour (B, G, R bytes).
Bytes SolidTga(uint8_t r, uint8_t g, uint8_t b)
{
    // MakeTga gets the four pixels as 32-bit B, G, R, A bytes. Alpha is 0xFF, so that an alpha
    // test on the texture does not drop them.
    TgaSpec s;
    s.width = s.height = 2;
    s.depth = 32;
    Bytes pixels;
    for (int i = 0; i < 4; i++)
        pixels.insert(pixels.end(), {b, g, r, 0xFF});
    return MakeTga(s, {}, pixels);
}

} // namespace

class SlideDrawTest : public DeviceTest
{
  protected:
    // Clip space as it is: identity transforms.
    void BeginClip()
    {
        // The identity projection goes in last, so it replaces whatever Begin and Plain2d leave
        // there.
        Begin();
        Plain2d();
        Mat4 identity;
        Mat4InitIdentity(&identity);
        D3dSetProjMatrix(&identity);
    }
};

TEST_F(SlideDrawTest, VisibleSlidesDrawTintedZoomedAndPannedOnlyWhileRunning)
{
    SlideShow show;
    Slide* s = show.GetSlide(0);
    s->mVisible = 1;
    s->SetColor(1.0f, 0.0f, 0.0f);
    s->mAlpha = 1.0f;
    s->mZoom = 0.5f;
    // The pan is added before the zoom scales it, so x runs from 0 to 1 (the right half of the
    // screen) and y covers the middle half.
    s->mX = 1.0f; // x from (x - 1) x 0.5 to (x + 1) x 0.5, y from -0.5 to 0.5
    BeginClip();
    show.Draw();
    End();
    EXPECT_EQ(Pixel(48, 24), BLACK) << "a stopped show draws nothing";
    show.Start();
    // A step of 0 ms moves no fade or pan but carries mAlpha into the colour that Draw uses, so it
    // must follow any direct write to mAlpha.
    show.Update(0);
    BeginClip();
    show.Draw();
    End();
    EXPECT_EQ(Pixel(48, 24), RED);
    EXPECT_EQ(Pixel(34, 24), RED);
    EXPECT_EQ(Pixel(62, 14), RED);
    EXPECT_EQ(Pixel(29, 24), BLACK) << "left of the panned slide";
    EXPECT_EQ(Pixel(48, 8), BLACK) << "above the zoomed slide";
    s->mAlpha = 0.0f;
    show.Update(0);
    BeginClip();
    show.Draw();
    End();
    EXPECT_EQ(Pixel(48, 24), BLACK) << "alpha 0 fails the alpha test";
}

TEST_F(SlideDrawTest, SlideTexturesComeFromTheShowsFolder)
{
    Write("blue.tga", SolidTga(0, 0, 255));
    SlideShow show;
    show.SetDataPath(Path("").c_str());
    Slide* s = show.GetSlide(1);
    EXPECT_EQ(s->LoadTexture("missing.tga"), -1);
    ASSERT_EQ(s->LoadTexture("blue.tga"), 0);
    EXPECT_EQ(s->LoadTexture(std::string(300, 'n').c_str()), -1) << "a name too long for the folder";
    // The second good load comes after a refused one, so the drawing below does not depend on what
    // a failed load leaves in the slide.
    ASSERT_EQ(s->LoadTexture("blue.tga"), 0);
    s->mVisible = 1;
    s->mAlpha = 1.0f;
    show.Start();
    // No tint is set here: the slide starts white, so the texture keeps its own blue.
    show.Update(0);
    BeginClip();
    show.Draw();
    End();
    EXPECT_PIXEL_NEAR(Pixel(32, 24), BLUE, 8);
    show.Reset();
    EXPECT_EQ(s->mTexture, I3D_TEX_NONE) << "reset releases the texture";
}

TEST_F(SlideDrawTest, SequencesStopAtTheFirstMissingNumber)
{
    for (const char* name : {"seq000.tga", "seq001.tga", "seq003.tga"})
        Write(name, SolidTga(255, 0, 0));
    std::string base = Path("seq");
    TextureSequence seq(base.c_str());
    EXPECT_EQ(seq.mCount, 2);
    // Load returns the number of textures found from the given number on. From 3 it finds seq003
    // and stops at the missing 004, which gives 1; from 4 it finds none.
    EXPECT_EQ(seq.Load(base.c_str(), 3), 1);
    EXPECT_EQ(seq.Load(base.c_str(), 4), 0);
    EXPECT_EQ(seq.Load(Path("none").c_str(), 0), 0);
}

TEST_F(SlideDrawTest, TrackMapFillsTheScreenAndMarkersSitAtWorldPositions)
{
    TrackMapView map;
    map.DrawBackground(); // nothing without a texture
    ASSERT_EQ(map.Load(Write("map.tga", SolidTga(0, 0, 255)).c_str()), 0);
    BeginClip();
    map.DrawBackground();
    // With identity transforms u and v land directly as clip coordinates. The marker covers x 0.25
    // to 0.75, centred three quarters of the way across, so the middle of the screen keeps the
    // map's blue.
    map.DrawMarker(-1, 1728.0f, 1152.0f, 0.5f); // u 0.5, v 0
    End();
    EXPECT_PIXEL_NEAR(Pixel(2, 2), BLUE, 8);
    EXPECT_PIXEL_NEAR(Pixel(48, 24), GREEN, 8);
    EXPECT_PIXEL_NEAR(Pixel(32, 24), BLUE, 8) << "the marker is 0.5 wide around u 0.5";
    map.Release();
    EXPECT_EQ(map.mTexture, -1);
}
