// The painted pictures read as the screens that show them need: the head-up display's atlas carries the
// figures where the needle points at their speeds, the gear letters where the marker stops, a hollow
// marker, lettered badges on a clear ground and an outlined arrow; the menu overlay's bottom band holds the
// button hints within the rows a page shows, and the side panels' inner edges follow the menu arc.
#include "MenuPage.h"
#include "SampleData.h"
#include "SampleImages.h"
#include "TestRequire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
struct Rect
{
    float u0, v0, u1, v1;
};

// The atlas rectangles and the dial geometry the head-up display draws with.
constexpr Rect kArrow = {0, 0, 0.197f, 0.676f};
constexpr Rect kFaceMph = {0.199f, 0, 0.443f, 0.508f};
constexpr Rect kFaceKph = {0.445f, 0, 0.689f, 0.508f};
constexpr Rect kMarker = {0.4f, 0.68f, 0.451f, 0.781f};
constexpr Rect kBadges[] = {
    {0.002f, 0.68f, 0.123f, 0.883f}, {0.125f, 0.68f, 0.246f, 0.883f}, {0.248f, 0.68f, 0.369f, 0.883f}};
constexpr float kPivotX = 63, kPivotY = 55, kAngleOffset = 3.669282f, kSweep = 5.246214f;
constexpr float kGearXs[] = {32, 54, 76, 95};
constexpr float kGearY = 123;

class SampleArtTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TB_REQUIRE(std::filesystem::exists(std::string(kSampleDataDefaultTypefaces) + "/DejaVuSans-Bold.ttf"),
                   "DejaVu is not installed");
    }

    static SampleImage Paint(const char* file)
    {
        for (int i = 0; i < SampleTextureCount(); ++i)
            if (!strcmp(SampleTextureAt(i).file, file))
            {
                std::string error;
                SampleImage img = SampleTexturePaint(SampleTextureAt(i), &error);
                EXPECT_EQ(error, "");
                return img;
            }
        ADD_FAILURE() << "no texture " << file;
        return {};
    }

    static uint32_t At(const SampleImage& img, int x, int y) { return img.argb[(size_t)y * img.width + x]; }

    static int Left(const SampleImage& img, const Rect& r) { return (int)std::ceil(r.u0 * img.width); }
    static int Top(const SampleImage& img, const Rect& r) { return (int)std::ceil(r.v0 * img.height); }
    static int Right(const SampleImage& img, const Rect& r) { return (int)std::floor(r.u1 * img.width); }
    static int Bottom(const SampleImage& img, const Rect& r) { return (int)std::floor(r.v1 * img.height); }

    // Opaque light texels (text and ticks) in the box of half size h around (x, y).
    static int Light(const SampleImage& img, float x, float y, int h)
    {
        int n = 0;
        for (int yy = (int)y - h; yy <= (int)y + h; ++yy)
            for (int xx = (int)x - h; xx <= (int)x + h; ++xx)
            {
                uint32_t c = At(img, xx, yy);
                int grey = ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3;
                n += (c >> 24) > 0xC0 && grey > 120;
            }
        return n;
    }
};

TEST_F(SampleArtTest, TheDialsCarryTheirFiguresWhereTheNeedlePointsAtThoseSpeeds)
{
    const SampleImage img = Paint("HUD_parts.dds");
    ASSERT_EQ(img.width, 512);
    struct
    {
        Rect face;
        int fullScale, major;
    } faces[] = {{kFaceMph, 100, 10}, {kFaceKph, 160, 20}};
    for (const auto& f : faces)
    {
        const float px = Left(img, f.face) + kPivotX, py = Top(img, f.face) + kPivotY;
        for (int v = 0; v <= f.fullScale; v += f.major)
        {
            // The needle's tip direction at that speed; the figure stands inside the ticks.
            float a = kAngleOffset + kSweep * v / f.fullScale;
            float dx = std::sin(a), dy = -std::cos(a);
            EXPECT_GE(Light(img, px + dx * 31, py + dy * 31, 4), 6)
                << "figure " << v << " of " << f.fullScale;
            // Half a step on, nothing but the ground at the figures' radius... unless it is past the scale.
            if (v < f.fullScale)
            {
                float b = kAngleOffset + kSweep * (v + f.major / 2.0f) / f.fullScale;
                EXPECT_LE(Light(img, px + std::sin(b) * 31, py - std::cos(b) * 31, 1), 2)
                    << "between " << v << " and " << v + f.major;
            }
        }
        // The gear letters where the marker stops, dark ground between them.
        for (float x : kGearXs)
            EXPECT_GE(Light(img, Left(img, f.face) + x, Top(img, f.face) + kGearY, 4), 6) << "gear at " << x;
        for (float x : {43.0f, 65.0f})
            EXPECT_EQ(Light(img, Left(img, f.face) + x, Top(img, f.face) + kGearY, 2), 0)
                << "between at " << x;
    }

    // The marker frames the letter under it: clear inside, drawn round the edge.
    const int mx0 = Left(img, kMarker), my0 = Top(img, kMarker), mx1 = Right(img, kMarker),
              my1 = Bottom(img, kMarker);
    EXPECT_EQ(At(img, (mx0 + mx1) / 2, (my0 + my1) / 2) >> 24, 0u);
    EXPECT_EQ(At(img, mx0 + 1, (my0 + my1) / 2) >> 24, 0xFFu);
    EXPECT_EQ(At(img, (mx0 + mx1) / 2, my1 - 2) >> 24, 0xFFu);

    // Badges: letters on a clear ground, whose top rows (over the lap panel's second line) stay clear.
    for (const Rect& b : kBadges)
    {
        const int x0 = Left(img, b), y0 = Top(img, b), x1 = Right(img, b), y1 = Bottom(img, b);
        int opaque = 0, topRows = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                bool drawn = (At(img, x, y) >> 24) > 0x80;
                opaque += drawn;
                topRows += drawn && y < y0 + 10;
            }
        EXPECT_EQ(topRows, 0) << "badge at " << x0;
        EXPECT_GT(opaque, 60) << "badge at " << x0;
        EXPECT_LT(opaque, (x1 - x0) * (y1 - y0) / 2) << "a badge is not a filled box";
        EXPECT_EQ(At(img, x0, y1 - 1) >> 24, 0u);
        EXPECT_EQ(At(img, x1 - 1, y0) >> 24, 0u);
    }

    // The arrow is drawn in one colour by its alpha: a solid rim round a lighter fill.
    const int ax = (Left(img, kArrow) + Right(img, kArrow)) / 2;
    const int ay = Top(img, kArrow) + (int)(0.7f * (Bottom(img, kArrow) - Top(img, kArrow)));
    uint32_t fill = At(img, ax, ay) >> 24;
    EXPECT_GT(fill, 0x20u);
    EXPECT_LT(fill, 0xC0u);
    int rim = ax;
    while (rim > 0 && (At(img, rim, ay) >> 24) != 0xFF)
        --rim;
    EXPECT_GT(rim, Left(img, kArrow)) << "a solid rim left of the shaft";
}

TEST_F(SampleArtTest, TheOverlaysBottomBandHoldsTheHintsWithinTheShownRows)
{
    for (const char* file : {"Menu\\MenuOverlay2.dds", "Menu\\MenuOverlayNew.dds"})
    {
        SCOPED_TRACE(file);
        const SampleImage img = Paint(file);
        // A page shows rows 0 to 0.9375 of the height stretched over the 480 units of the screen.
        const float rowsPerUnit = img.height * 0.9375f / 480.0f;
        auto alphaAt = [&](float screenY)
        { return At(img, img.width / 2, (int)(screenY * rowsPerUnit)) >> 24; };
        auto lightAt = [&](float screenY)
        { return (At(img, img.width / 2, (int)(screenY * rowsPerUnit)) >> 8 & 0xFF) > 0xA0; };
        // The hints' text from y 416 to about 432, and the band's ground round it to the bottom.
        for (float y = 408; y < 480; y += 1)
        {
            EXPECT_FALSE(lightAt(y)) << "a light line at y " << y;
            EXPECT_GT(alphaAt(y), 0x80u) << "no ground at y " << y;
        }
        // The band's light edge above the hints, and the middle clear.
        bool edge = false;
        for (float y = 380; y < 408; y += 1)
            edge = edge || lightAt(y);
        EXPECT_TRUE(edge);
        EXPECT_EQ(alphaAt(240), 0u);
    }
}

TEST_F(SampleArtTest, TheSidePanelsInnerEdgesFollowTheMenuArc)
{
    const SampleImage left = Paint("Menu\\MenuMainLeft.dds"), right = Paint("Menu\\MenuMainRight.dds");
    // The pages draw both over 512 x 512 units: the left from x 0, the right from x 128.
    const float texelsPerUnit = left.width / 512.0f;
    for (float y = 70; y <= 410; y += 20)
    {
        SCOPED_TRACE(y);
        const float arc = MenuArcX(y) + 20;
        const int row = (int)(y * texelsPerUnit);
        auto leftAlpha = [&](float x) { return At(left, (int)(x * texelsPerUnit), row) >> 24; };
        auto rightAlpha = [&](float x) { return At(right, (int)((x - 128) * texelsPerUnit), row) >> 24; };
        // The lists end 20 units short of the arc on the left panel, whose light rim runs just short of the
        // arc; the right one takes over from there under the help lines that start 12 units past it.
        EXPECT_GT(leftAlpha(arc - 22), 0x80u);
        EXPECT_EQ(leftAlpha(arc), 0u);
        EXPECT_EQ(rightAlpha(arc - 22), 0u);
        EXPECT_GT(rightAlpha(arc), 0x80u);
        EXPECT_GT(rightAlpha(arc + 14), 0x80u);
        bool rim = false;
        for (float x = arc - 14; x < arc; x += 1)
        {
            EXPECT_FALSE(leftAlpha(x) && rightAlpha(x)) << "the panels overlap at x " << x;
            rim = rim || (At(left, (int)(x * texelsPerUnit), row) >> 8 & 0xFF) > 0xA0;
        }
        EXPECT_TRUE(rim);
    }
}

// The warning screen centres the 512 x 512 picture on its 480 rows: the heading and the caution stand within
// the rows it shows, on the dark ground round the triangle.
TEST_F(SampleArtTest, TheWarningsWordsStandWithinItsShownRows)
{
    const SampleImage img = Paint("Menu\\Warning.dds");
    ASSERT_EQ(img.height, 512);
    const uint32_t ground = At(img, 4, 4);
    auto wordRows = [&](int y0, int y1)
    {
        int rows = 0;
        for (int y = y0; y < y1; ++y)
        {
            int marks = 0;
            for (int x = 0; x < img.width; ++x)
                marks += At(img, x, y) != ground && (y < 60 || y > 420);
            rows += marks > 0;
        }
        return rows;
    };
    EXPECT_EQ(wordRows(0, 16), 0) << "nothing above the shown rows";
    EXPECT_EQ(wordRows(496, 512), 0) << "nothing below them";
    EXPECT_GT(wordRows(16, 60), 15) << "a heading";
    EXPECT_GT(wordRows(421, 496), 25) << "a caution under the triangle";
}
} // namespace
