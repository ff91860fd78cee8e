#include "SampleImages.h"

#include "FontAtlas.h"
#include "FontFiles.h"
#include "FontRaster.h"
#include "I3dPixel.h"
#include "I3dTga.h"
#include "SampleData.h"
#include "SampleTracks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace
{
constexpr int kJerseySize = 64;
constexpr float kTwoPi = 6.2831853f;
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

const SampleJersey kJerseys[] = {
    {"Models\\Mowers\\JerseyRed.dds", {200, 30, 30}},
    {"Models\\Mowers\\JerseyBlue.dds", {40, 90, 210}},
    {"Models\\Mowers\\JerseyGreen.dds", {40, 160, 50}},
    {"Models\\Mowers\\JerseyYellow.dds", {230, 200, 40}},
};
constexpr int kJerseyCount = sizeof(kJerseys) / sizeof(kJerseys[0]);

struct Uv
{
    float u0, v0, u1, v1;
};

// The atlas parts the head-up display cuts out of "HUD_parts".
constexpr Uv kHudOffTrackArrow = {0, 0, 0.197f, 0.676f};
constexpr Uv kHudFaceMph = {0.199f, 0, 0.443f, 0.508f};
constexpr Uv kHudFaceKph = {0.445f, 0, 0.689f, 0.508f};
constexpr Uv kHudNeedle = {0.371f, 0.68f, 0.398f, 0.918f};
constexpr Uv kHudGearMarker = {0.4f, 0.68f, 0.451f, 0.781f};
constexpr Uv kHudBadgeFinished = {0.002f, 0.68f, 0.123f, 0.883f};
constexpr Uv kHudBadgeGo = {0.125f, 0.68f, 0.246f, 0.883f};
constexpr Uv kHudBadgeFinalLap = {0.248f, 0.68f, 0.369f, 0.883f};

// The sponsors of the banners and the balloons: ground colour and stripe colour.
constexpr uint32_t kSponsorColours[][2] = {
    {0xFF1E4FA8, 0xFFF2C230}, {0xFF2E8B3A, 0xFFFFFFFF}, {0xFFC0392B, 0xFFFFFFFF}, {0xFF6C3483, 0xFFF4D03F},
    {0xFF7E5109, 0xFFF5CBA7}, {0xFF117A65, 0xFFE8F8F5}, {0xFFD35400, 0xFF1C2833},
};

void PaintCursor(SampleImage* img, int variant);
void PaintMenuOverlay(SampleImage* img, int variant);
void PaintMenuPanel(SampleImage* img, int variant);
void PaintMenuBack(SampleImage* img, int variant);
void PaintLockedIcon(SampleImage* img, int variant);
void PaintHudParts(SampleImage* img, int variant);
void PaintCloud(SampleImage* img, int variant);
void PaintDirtClod(SampleImage* img, int variant);
void PaintBanner(SampleImage* img, int variant);
void PaintSmokePuff(SampleImage* img, int variant);
void PaintGearShift(SampleImage* img, int variant);

void PaintSunDisc(SampleImage* img, int);
void PaintGlare(SampleImage* img, int);
void PaintFlare(SampleImage* img, int variant);
void PaintGrassAtlas(SampleImage* img, int);
void PaintCaustic(SampleImage* img, int frame);
void PaintWarning(SampleImage* img, int);
void PaintTitle(SampleImage* img, int);
void PaintGrassStrip(SampleImage* img, int);
void PaintPortrait(SampleImage* img, int);
void PaintPauseFrame(SampleImage* img, int);
void PaintTrackThumb(SampleImage* img, int track);
void PaintMetal(SampleImage* img, int variant);

const SampleTexture kTextures[] = {
    {"Cursor1.dds", 32, 32, PaintCursor, 0},
    {"Menu\\MenuOverlay2.dds", 256, 256, PaintMenuOverlay, 0},
    {"Menu\\MenuOverlayNew.dds", 256, 256, PaintMenuOverlay, 1},
    {"Menu\\MenuMainLeft.dds", 256, 256, PaintMenuPanel, 0},
    {"Menu\\MenuMainRight.dds", 256, 256, PaintMenuPanel, 1},
    {"Menu\\MenuMainBack.dds", 256, 256, PaintMenuBack, 0},
    {"Menu\\LockedIcon.dds", 64, 64, PaintLockedIcon, 0},
    {"Menu\\Warning.dds", 512, 512, PaintWarning, 0},
    // The title is 640 x 480 in the upper left of its texture.
    {"Menu\\SplashStart.dds", 1024, 512, PaintTitle, 0},
    {"Menu\\GrassStrip.dds", 128, 32, PaintGrassStrip, 0},
    {"Menu\\PortraitSample.dds", 256, 256, PaintPortrait, 0},
    // The pause frame fills 184 x 187 texels in the upper left.
    {"Menu\\MenuInGameFrame.dds", 256, 256, PaintPauseFrame, 0},
    // The tracks' pictures, by their number among the sample tracks, as "Maps\Tracks.ini" names them.
    {"Maps\\Yard\\YardThumb.dds", 256, 256, PaintTrackThumb, 0},
    {"Maps\\Ditch\\DitchThumb.dds", 256, 256, PaintTrackThumb, 1},
    {"HUD_parts.dds", 512, 256, PaintHudParts, 0},
    {"Cloud2a.dds", 256, 256, PaintCloud, 0},
    {"DirtClod.dds", 32, 32, PaintDirtClod, 0},
    // The mowers' dust and the gear strip of the "HudGearShift" dial.
    {"Smoke Trail 1.dds", 64, 64, PaintSmokePuff, 0},
    {"HUDGearShift.dds", 128, 256, PaintGearShift, 0},
    {"Models\\Banners\\BannerZorvel.dds", 256, 64, PaintBanner, 0},
    {"Models\\Banners\\BannerGrassGrip.dds", 256, 64, PaintBanner, 1},
    {"Models\\Banners\\BannerClipperJoe.dds", 256, 64, PaintBanner, 2},
    {"Models\\Banners\\BannerDeckShine.dds", 256, 64, PaintBanner, 3},
    {"Models\\Banners\\BannerSodCo.dds", 256, 64, PaintBanner, 4},
    {"Models\\Banners\\BannerTurfTonic.dds", 256, 64, PaintBanner, 5},
    {"Models\\Banners\\BannerThatchWorks.dds", 256, 64, PaintBanner, 6},
    // The sun's and the lens flares' sprites, named as their classes look them up.
    {"SunDisc.dds", 64, 64, PaintSunDisc, 0},
    {"Glare.dds", 128, 128, PaintGlare, 0},
    {"Lens Flare 1.dds", 64, 64, PaintFlare, 0},
    {"Lens Flare 2.dds", 64, 64, PaintFlare, 1},
    {"SignalFlareFlare.dds", 32, 32, PaintFlare, 1},
    {"ParticleTwinkle.dds", 16, 16, PaintFlare, 1},
    {"Flare1.dds", 32, 32, PaintFlare, 1},
    {"Fly.dds", 8, 8, PaintDirtClod, 0},
    {"Grass\\GrassAtlas.dds", 128, 128, PaintGrassAtlas, 0},
    // The water's caustic frames.
    {"Caustic1\\Test_000.dds", 64, 64, PaintCaustic, 0},
    {"Caustic1\\Test_001.dds", 64, 64, PaintCaustic, 1},
    {"Caustic1\\Test_002.dds", 64, 64, PaintCaustic, 2},
    {"Caustic1\\Test_003.dds", 64, 64, PaintCaustic, 3},
    {"Caustic1\\Test_004.dds", 64, 64, PaintCaustic, 4},
    {"Caustic1\\Test_005.dds", 64, 64, PaintCaustic, 5},
    {"Caustic1\\Test_006.dds", 64, 64, PaintCaustic, 6},
    {"Caustic1\\Test_007.dds", 64, 64, PaintCaustic, 7},
    // The trophies' gold, silver and bronze.
    {"Models\\TrophyRoom\\TrophyGold.dds", 64, 64, PaintMetal, 0},
    {"Models\\TrophyRoom\\TrophySilver.dds", 64, 64, PaintMetal, 1},
    {"Models\\TrophyRoom\\TrophyBronze.dds", 64, 64, PaintMetal, 2},
};
constexpr int kTextureCount = sizeof(kTextures) / sizeof(kTextures[0]);

uint32_t WithAlpha(uint32_t rgb, float alpha)
{
    uint32_t a = (uint32_t)std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return (a << 24) | (rgb & 0xFFFFFF);
}

void Set(SampleImage* img, int x, int y, uint32_t c)
{
    if (x >= 0 && y >= 0 && x < img->width && y < img->height)
        img->argb[(size_t)y * img->width + x] = c;
}

// The pixel rectangle of a part, edges inclusive of the first pixel and exclusive of the last.
void Bounds(const SampleImage& img, const Uv& uv, int* x0, int* y0, int* x1, int* y1)
{
    *x0 = (int)std::ceil(uv.u0 * img.width);
    *y0 = (int)std::ceil(uv.v0 * img.height);
    *x1 = (int)std::floor(uv.u1 * img.width);
    *y1 = (int)std::floor(uv.v1 * img.height);
}

void FillPart(SampleImage* img, const Uv& uv, uint32_t c)
{
    int x0, y0, x1, y1;
    Bounds(*img, uv, &x0, &y0, &x1, &y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Set(img, x, y, c);
}

struct Point
{
    float x, y;
};

int Inside(const std::vector<Point>& poly, float x, float y)
{
    int in = 0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

// The polygon (in units of the box x0, y0 .. x1, y1) filled, with a one-pixel outline round it.
void Polygon(SampleImage* img, const std::vector<Point>& shape, int x0, int y0, int x1, int y1, uint32_t fill,
             uint32_t outline)
{
    std::vector<Point> poly;
    for (const Point& p : shape)
        poly.push_back({x0 + p.x * (x1 - x0), y0 + p.y * (y1 - y0)});
    auto in = [&](int x, int y) { return Inside(poly, x + 0.5f, y + 0.5f); };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            if (in(x, y))
                Set(img, x, y, fill);
            else if (in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1))
                Set(img, x, y, outline);
        }
}

// Painted words come from the sample typefaces; a face that will not open fails the texture's write.
std::string gTypefaces = kSampleDataDefaultTypefaces;
std::string gPaintError;

struct TextStyle
{
    const char* typeface;
    int pixels;
    int outline; // a dark border this many pixels wide
    uint32_t colour;
};

constexpr TextStyle kHudFigures = {"DejaVuSans-Bold.ttf", 10, 0, kWhite};

uint32_t Over(uint32_t dst, uint32_t src)
{
    float a = (float)(src >> 24) / 255.0f, b = (float)(dst >> 24) / 255.0f;
    float out = a + b * (1 - a);
    if (out <= 0)
        return kClear;
    uint32_t c = (uint32_t)std::lround(out * 255.0f) << 24;
    for (int shift = 0; shift < 24; shift += 8)
    {
        float s = (float)((src >> shift) & 0xFF), d = (float)((dst >> shift) & 0xFF);
        c |= (uint32_t)std::lround((s * a + d * b * (1 - a)) / out) << shift;
    }
    return c;
}

// The line of text centred on (cx, cy), its capitals' middle at cy; returns its width.
int Text(SampleImage* img, const TextStyle& style, const char* text, float cx, float cy)
{
    std::string error;
    FontRaster* raster =
        FontRasterOpen(gTypefaces + "/" + style.typeface, style.pixels, style.outline, &error);
    if (!raster)
    {
        gPaintError = error;
        return 0;
    }
    std::vector<BakedGlyph> glyphs;
    int width = 0;
    for (const char* c = text; *c; ++c)
    {
        BakedGlyph g;
        if (FontRasterGlyph(raster, (unsigned char)*c, &g) != 0)
            continue;
        width += g.advance;
        glyphs.push_back(std::move(g));
    }
    const FontCellMetrics m = FontRasterMetrics(raster);
    FontRasterClose(raster);
    // Capitals stand about 0.73 of the pixel size above the baseline.
    const int top = (int)std::lround(cy + 0.365f * style.pixels) - m.ascent;
    int pen = (int)std::lround(cx - width / 2.0f);
    for (const BakedGlyph& g : glyphs)
    {
        for (int y = 0; y < m.cellHeight; ++y)
            for (int x = 0; x < g.width; ++x)
            {
                uint32_t t = g.argb[(size_t)y * g.width + x];
                if (!(t >> 24))
                    continue;
                // The baked glyph is white over a black border: tint the white share.
                float share = (float)(t & 0xFF) / 255.0f;
                uint32_t rgb = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    rgb |= (uint32_t)std::lround(((style.colour >> shift) & 0xFF) * share) << shift;
                int px = pen + g.lead + x, py = top + y;
                if (px >= 0 && py >= 0 && px < img->width && py < img->height)
                {
                    uint32_t& dst = img->argb[(size_t)py * img->width + px];
                    dst = Over(dst, (t & 0xFF000000u) | rgb);
                }
            }
        pen += g.advance;
    }
    return width;
}

void PaintCursor(SampleImage* img, int)
{
    // The tip at the top left corner, where the cursor points.
    static const std::vector<Point> kArrow = {{0.03f, 0.03f}, {0.03f, 0.78f}, {0.22f, 0.59f}, {0.34f, 0.87f},
                                              {0.47f, 0.81f}, {0.35f, 0.53f}, {0.58f, 0.53f}};
    Polygon(img, kArrow, 0, 0, img->width, img->height, kWhite, kBlack);
}

// The menu art shares one look: dark green translucent grounds with light green edges.
constexpr uint32_t kMenuGround = 0xC0143C1E;
constexpr uint32_t kMenuEdge = 0xE0B8E08C;

// The pages show the overlay's rows down to this fraction of its height, stretched over the whole screen.
constexpr float kOverlayShownRows = 0.9375f;

// A translucent band along the top and the bottom of the menu screen, each with a light edge; the newer
// overlay (variant 1) has a narrower top band. The bottom band is measured from the last row a page shows
// and holds the button hints (their text from y 416 of the 480) with room above them.
void PaintMenuOverlay(SampleImage* img, int variant)
{
    const int shown = (int)std::lround(img->height * kOverlayShownRows);
    const int top = img->height / (variant ? 9 : 6);
    // The edge from screen y 402 of the 480 the shown rows stretch over, the band from 406.
    const int bottom = shown - shown * 74 / 480;
    for (int y = 0; y < img->height; ++y)
    {
        uint32_t c = y < top ? kMenuGround : y < top + 2 ? kMenuEdge : kClear;
        if (y >= bottom)
            c = kMenuGround;
        else if (y >= bottom - 2)
            c = kMenuEdge;
        for (int x = 0; x < img->width; ++x)
            Set(img, x, y, c);
    }
}

// The menu arc the pages lay their lists and help lines along: screen x by screen y, in the 640 x 480 menu
// space (the end values hold beyond the end points).
float MenuArc(float y)
{
    static const Point kArc[] = {{62, 401},  {118, 368}, {175, 350}, {240, 344},
                                 {301, 349}, {356, 370}, {417, 401}};
    constexpr int n = sizeof(kArc) / sizeof(kArc[0]);
    if (y <= kArc[0].x)
        return kArc[0].y;
    for (int i = 1; i < n; ++i)
        if (y <= kArc[i].x)
            return kArc[i - 1].y +
                   (kArc[i].y - kArc[i - 1].y) * (y - kArc[i - 1].x) / (kArc[i].x - kArc[i - 1].x);
    return kArc[n - 1].y;
}

// The in-race pause frame: a dark panel with a light rim inside its 184 x 187 texels, clear elsewhere.
void PaintPauseFrame(SampleImage* img, int)
{
    constexpr int kWidth = 184, kHeight = 187, kRim = 3;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            int fromEdge = std::min(std::min(x, kWidth - 1 - x), std::min(y, kHeight - 1 - y));
            uint32_t c = fromEdge < 0 ? kClear : fromEdge < kRim ? kMenuEdge : kMenuGround;
            Set(img, x, y, c);
        }
}

// Where the side pictures' inner edges stand from the menu arc, in menu units. The pages right-align their
// lists 20 units short of the arc on the left panel and start the help lines 12 units past it on the right
// one: the left panel ends with its light rim just short of the arc and the right one takes over there
// without a rim of its own, so one light line follows the arc between the lists and the help lines and no
// gap opens under the controls that span the page.
constexpr float kLeftPanelFromArc = -6, kRightPanelFromArc = -6;

// A side picture: a translucent panel over the outer side, its inner edge along the menu arc. The pages
// draw the left one over screen x 0..512 and the right one over 128..640, both over y 0..512; variant 1 is
// the right-hand one.
void PaintMenuPanel(SampleImage* img, int variant)
{
    const float unitsPerTexel = 512.0f / (float)img->width;
    for (int y = 0; y < img->height; ++y)
    {
        const float arc = MenuArc((y + 0.5f) * unitsPerTexel);
        for (int x = 0; x < img->width; ++x)
        {
            float screenX = (variant ? 128.0f : 0.0f) + (x + 0.5f) * unitsPerTexel;
            // Distance into the panel from its edge, in texels.
            float in = variant ? (screenX - (arc + kRightPanelFromArc)) / unitsPerTexel
                               : ((arc + kLeftPanelFromArc) - screenX) / unitsPerTexel;
            uint32_t c = in < 0 ? kClear : in < 1.5f && !variant ? kMenuEdge : kMenuGround;
            Set(img, x, y, c);
        }
    }
}

// The full-screen background: mown stripes of two greens, darker towards the bottom.
void PaintMenuBack(SampleImage* img, int)
{
    const int stripe = img->width / 8;
    for (int y = 0; y < img->height; ++y)
    {
        float shade = 1.0f - 0.5f * (float)y / (float)img->height;
        for (int x = 0; x < img->width; ++x)
        {
            int light = ((x + y / 2) / stripe) % 2;
            int g = (int)((light ? 120 : 90) * shade), r = (int)((light ? 40 : 25) * shade);
            Set(img, x, y, 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)(r / 2));
        }
    }
}

// A yellow warning triangle with a black bar and dot on dark red, a heading over it and a caution under
// it. The screen shows the 512 x 512 picture centred on its 480 rows, so its words keep within the rows
// from kWarningShownTop to 511 - kWarningShownTop.
constexpr int kWarningShownTop = 16;

void PaintWarning(SampleImage* img, int)
{
    static const std::vector<Point> kTriangle = {{0.5f, 0.15f}, {0.88f, 0.8f}, {0.12f, 0.8f}};
    static const std::vector<Point> kBar = {{0.47f, 0.38f}, {0.53f, 0.38f}, {0.52f, 0.62f}, {0.48f, 0.62f}};
    static const std::vector<Point> kDot = {{0.47f, 0.67f}, {0.53f, 0.67f}, {0.53f, 0.73f}, {0.47f, 0.73f}};
    std::fill(img->argb.begin(), img->argb.end(), 0xFF501010u);
    Polygon(img, kTriangle, 0, 0, img->width, img->height, 0xFFF0D020u, kBlack);
    Polygon(img, kBar, 0, 0, img->width, img->height, kBlack, kBlack);
    Polygon(img, kDot, 0, 0, img->width, img->height, kBlack, kBlack);
    const float cx = img->width / 2.0f, scale = img->height / 512.0f;
    Text(img, {"DejaVuSans-Bold.ttf", (int)(40 * scale), 2, 0xFFF0D020}, "WARNING", cx, 44 * scale);
    const TextStyle caution = {"DejaVuSans-Bold.ttf", (int)(20 * scale), 1, kWhite};
    Text(img, caution, "Ride-on mowers are not toys.", cx, 440 * scale);
    Text(img, caution, "Do not try these stunts on your lawn.", cx, 470 * scale);
}

// Sky over a mown field with a dirt oval, in the 640 x 480 corner of the texture.
void PaintTitle(SampleImage* img, int)
{
    constexpr int kWidth = 640, kHeight = 480, kHorizon = 200;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            float dx = (x - 320) / 260.0f, dy = (y - 340) / 100.0f;
            float ring = dx * dx + dy * dy;
            uint32_t c;
            if (y < kHorizon)
                c = 0xFF000000u | (uint32_t)(60 + y / 4) << 16 | (uint32_t)(110 + y / 4) << 8 | 220u;
            else if (ring > 0.7f && ring < 1.0f)
                c = 0xFF8B6A40u;
            else
                c = ((x / 40 + y / 40) % 2) ? 0xFF3C9A3Cu : 0xFF2F8530u;
            Set(img, x, y, c);
        }
}

// Blades of grass that repeat seamlessly from the right edge to the left.
void PaintGrassStrip(SampleImage* img, int)
{
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float blade = 0.5f + 0.5f * std::sin(kTwoPi * 8.0f * (float)x / (float)img->width);
            int top = (int)(img->height * (0.6f - 0.5f * blade));
            uint32_t c = y < top ? kClear : (blade > 0.5f ? 0xFF40B040u : 0xFF2A7A2Au);
            Set(img, x, y, c);
        }
}

// A rider's head and shoulders against a blue card.
void PaintPortrait(SampleImage* img, int)
{
    std::fill(img->argb.begin(), img->argb.end(), 0xFF203060u);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float u = (float)x / img->width - 0.5f, v = (float)y / img->height;
            int head = u * u + (v - 0.38f) * (v - 0.38f) < 0.03f;
            int body = v > 0.62f && u * u < 0.1f * (v - 0.45f);
            if (head || body)
                Set(img, x, y, head ? 0xFFE0B090u : 0xFFC03030u);
        }
}

// A course that does not build leaves the picture clear; the height map's writer reports why.
void PaintTrackThumb(SampleImage* img, int track)
{
    SampleCourse course;
    std::string error;
    if (track < 0 || track >= SampleTrackCount() ||
        SampleCourseBuild(SampleTrackAt(track), &course, &error) != 0)
        return;
    img->argb = SampleTrackThumb(course, img->width);
}

// A padlock: a body with a keyhole under a shackle, in the edge colour.
void PaintLockedIcon(SampleImage* img, int)
{
    static const std::vector<Point> kBody = {{0.2f, 0.45f}, {0.8f, 0.45f}, {0.8f, 0.92f}, {0.2f, 0.92f}};
    static const std::vector<Point> kShackle = {{0.3f, 0.45f},  {0.3f, 0.25f},  {0.4f, 0.12f}, {0.6f, 0.12f},
                                                {0.7f, 0.25f},  {0.7f, 0.45f},  {0.6f, 0.45f}, {0.6f, 0.28f},
                                                {0.55f, 0.22f}, {0.45f, 0.22f}, {0.4f, 0.28f}, {0.4f, 0.45f}};
    static const std::vector<Point> kKeyhole = {
        {0.45f, 0.58f}, {0.55f, 0.58f}, {0.55f, 0.78f}, {0.45f, 0.78f}};
    Polygon(img, kShackle, 0, 0, img->width, img->height, kMenuEdge | 0xFF000000u, kBlack);
    Polygon(img, kBody, 0, 0, img->width, img->height, kMenuEdge | 0xFF000000u, kBlack);
    Polygon(img, kKeyhole, 0, 0, img->width, img->height, kBlack, kBlack);
}

// A dial face: the scale round the needle's pivot from the lower left clockwise to the lower right, with a
// figure at every major tick, and the gearbox's letters in a band under it where the marker stops.
struct DialScale
{
    int fullScale; // the figure at the end of the scale
    int major;     // figures and long ticks at every major step
    int minor;     // short ticks
    const char* unit;
};

// The needle's pivot in the face and the needle's angles, as the speedometer draws them.
constexpr float kDialPivotX = 63, kDialPivotY = 55;
constexpr float kDialAngleStart = 3.669282f, kDialSweep = 5.246214f;
// The marker's stops by gear, with the letters the speedometer shows for them.
constexpr struct
{
    float x;
    const char* letter;
} kGearStops[] = {{32, "R"}, {54, "N"}, {76, "1"}, {95, "2"}};
constexpr float kGearY = 123;

void Dial(SampleImage* img, const Uv& uv, uint32_t rim, const DialScale& scale)
{
    int x0, y0, x1, y1;
    Bounds(*img, uv, &x0, &y0, &x1, &y1);
    const float cx = x0 + kDialPivotX, cy = y0 + kDialPivotY, r = 56;
    auto dir = [](float t, float* dx, float* dy)
    {
        float a = kDialAngleStart + t * kDialSweep;
        *dx = std::sin(a);
        *dy = -std::cos(a);
    };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy, d = std::hypot(dx, dy);
            if (d <= r)
                Set(img, x, y, d > r - 3 ? rim : 0xE0202020);
        }
    for (int v = 0; v <= scale.fullScale; v += scale.minor)
    {
        float dx, dy, t = (float)v / (float)scale.fullScale;
        dir(t, &dx, &dy);
        float inner = v % scale.major ? r - 9 : r - 14;
        for (float d = inner; d < r - 3; d += 0.25f)
            for (float w = -0.9f; w <= 0.9f; w += 0.3f)
                Set(img, (int)(cx + dx * d - dy * w), (int)(cy + dy * d + dx * w), kWhite);
        if (v % scale.major == 0)
        {
            char figure[8];
            snprintf(figure, sizeof figure, "%d", v);
            Text(img, kHudFigures, figure, cx + dx * (r - 25), cy + dy * (r - 25));
        }
    }
    Text(img, {"DejaVuSans-Bold.ttf", 8, 0, rim}, scale.unit, cx, cy + 42);
    // The gear band under the dial, its letters where the marker stops.
    for (int y = (int)kGearY - 10; y < y1; ++y)
        for (int x = x0 + 16; x < x0 + 111; ++x)
            Set(img, x, y, 0xE0202020);
    for (const auto& stop : kGearStops)
        Text(img, {"DejaVuSans-Bold.ttf", 11, 0, kWhite}, stop.letter, x0 + stop.x, y0 + kGearY - 1);
}

// The needle: a red taper from the hub to the tip, pointing up; its pivot 54 texels below the tip.
void Needle(SampleImage* img, const Uv& uv)
{
    int x0, y0, x1, y1;
    Bounds(*img, uv, &x0, &y0, &x1, &y1);
    const float mid = (x0 + x1) / 2.0f, pivot = y0 + 54.0f;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            float along = std::clamp((y + 0.5f - y0) / (pivot - y0), 0.0f, 1.0f);
            float half = 1.0f + 2.5f * along, off = std::fabs(x + 0.5f - mid);
            float hub = std::hypot(x + 0.5f - mid, y + 0.5f - pivot);
            if (hub < 5.5f)
                Set(img, x, y, hub < 2.5f ? 0xFF202020 : 0xFFD0D0D0);
            else if (y < pivot && off <= half)
                Set(img, x, y, off > half - 1 ? 0xFF801000 : 0xFFFF3010);
        }
}

// A hollow frame, so that the gear letter it stands on shows through.
void HollowMarker(SampleImage* img, const Uv& uv, uint32_t c)
{
    int x0, y0, x1, y1;
    Bounds(*img, uv, &x0, &y0, &x1, &y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            int fromEdge = std::min(std::min(x - x0, x1 - 1 - x), std::min(y - y0, y1 - 1 - y));
            if (fromEdge < 3)
                Set(img, x, y, fromEdge == 0 ? 0xFF000000 : c);
        }
}

// A badge: words on a clear ground in the lower part of its rectangle, which the lap panel's second line
// keeps clear of; the finished badge has a strip of chequers over its word.
void Badge(SampleImage* img, const Uv& uv, const char* line1, const char* line2, uint32_t colour,
           int chequers)
{
    int x0, y0, x1, y1;
    Bounds(*img, uv, &x0, &y0, &x1, &y1);
    const float cx = (x0 + x1) / 2.0f;
    const TextStyle style = {"DejaVuSans-Bold.ttf", 12, 1, colour};
    if (chequers)
        for (int y = y0 + 14; y < y0 + 24; ++y)
            for (int x = x0 + 8; x < x1 - 8; ++x)
                Set(img, x, y, (((x - x0) / 5 + (y - y0 - 14) / 5) & 1) ? kBlack : kWhite);
    if (line2)
    {
        Text(img, style, line1, cx, y0 + 21);
        Text(img, style, line2, cx, y0 + 37);
    }
    else
    {
        Text(img, style, line1, cx, y0 + 34);
    }
}

void PaintHudParts(SampleImage* img, int)
{
    static const std::vector<Point> kUpArrow = {{0.5f, 0.05f},  {0.95f, 0.4f}, {0.68f, 0.4f}, {0.68f, 0.95f},
                                                {0.32f, 0.95f}, {0.32f, 0.4f}, {0.05f, 0.4f}};
    static const std::vector<Point> kUpArrowInside = {{0.5f, 0.13f}, {0.84f, 0.37f}, {0.63f, 0.37f},
                                                      {0.63f, 0.9f}, {0.37f, 0.9f},  {0.37f, 0.37f},
                                                      {0.16f, 0.37f}};
    int x0, y0, x1, y1;
    Bounds(*img, kHudOffTrackArrow, &x0, &y0, &x1, &y1);
    // The arrow is drawn in the texture factor's colour with the texture's alpha: a solid rim round a
    // lighter fill reads as an outlined arrow over any ground.
    Polygon(img, kUpArrow, x0, y0, x1, y1, kWhite, kWhite);
    Polygon(img, kUpArrowInside, x0, y0, x1, y1, 0x70FFFFFF, 0x70FFFFFF);
    Dial(img, kHudFaceMph, kWhite, {100, 10, 5, "MPH"});
    Dial(img, kHudFaceKph, 0xFF60A0FF, {160, 20, 10, "KPH"});
    Needle(img, kHudNeedle);
    HollowMarker(img, kHudGearMarker, 0xFFFFD020);
    Badge(img, kHudBadgeFinished, "FINISH", nullptr, kWhite, 1);
    Badge(img, kHudBadgeGo, "GO!", nullptr, 0xFF40E060, 0);
    Badge(img, kHudBadgeFinalLap, "FINAL", "LAP", 0xFFF0C020, 0);
}

// Value noise that repeats every period cells, so that the texture tiles.
float Lattice(int x, int y, int period)
{
    uint32_t h = (uint32_t)((x % period + period) % period) * 374761393u +
                 (uint32_t)((y % period + period) % period) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (float)((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float SmoothNoise(float x, float y, int period)
{
    int ix = (int)std::floor(x), iy = (int)std::floor(y);
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Lattice(ix, iy, period), b = Lattice(ix + 1, iy, period);
    float c = Lattice(ix, iy + 1, period), d = Lattice(ix + 1, iy + 1, period);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

void PaintCloud(SampleImage* img, int)
{
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float v = 0, weight = 0.5f;
            for (int octave = 0, period = 4; octave < 5; ++octave, period *= 2, weight *= 0.5f)
                v += weight *
                     SmoothNoise((float)x * period / img->width, (float)y * period / img->height, period);
            float cover = std::clamp((v - 0.45f) * 3.0f, 0.0f, 1.0f);
            Set(img, x, y, WithAlpha(0xFFFFFF, cover * cover * (3 - 2 * cover)));
        }
}

// A bright disc with a soft rim.
void PaintSunDisc(SampleImage* img, int)
{
    float c = img->width / 2.0f;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            Set(img, x, y, WithAlpha(0xFFF8E0, (1.0f - d) * 3.0f));
        }
}

void PaintGlare(SampleImage* img, int)
{
    float c = img->width / 2.0f;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            Set(img, x, y, WithAlpha(0xFFFFF0, 0.3f + 0.7f * a * a));
        }
}

// Variant 0 a ring, 1 a soft disc.
void PaintFlare(SampleImage* img, int variant)
{
    float c = img->width / 2.0f;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            float a = variant == 0 ? 1.0f - std::fabs(d - 0.75f) * 6.0f : (1.0f - d) * 0.8f;
            Set(img, x, y, WithAlpha(variant == 0 ? 0xC0E0FF : 0xFFE0A0, a));
        }
}

// Blades in the top half, one tuft in the left of the bottom half; clear elsewhere.
void PaintGrassAtlas(SampleImage* img, int)
{
    int half = img->height / 2;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float shade = Lattice(x / 4, 0, img->width / 4);
            uint32_t rgb = shade > 0.5f ? 0x4E8A2A : 0x3A7020;
            if (y < half)
            {
                // A blade every 6 texels, thinning to the tip.
                float up = 1.0f - (float)y / half;
                int blade = (x % 6) < (up < 0.6f ? 3 : 2);
                Set(img, x, y, blade ? WithAlpha(rgb, 1.0f) : kClear);
                continue;
            }
            float u = (float)x / (img->width / 2) - 0.5f, v = (float)(y - half) / half;
            int tuft = x < img->width / 2 && std::fabs(u) < 0.5f * v && (x % 3) != 0;
            Set(img, x, y, tuft ? WithAlpha(rgb, 1.0f) : kClear);
        }
}

// Bright light lines that drift with the frame, as sunlight focused by a rippling surface.
void PaintCaustic(SampleImage* img, int frame)
{
    float t = frame * kTwoPi / 8.0f;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float u = x * kTwoPi / img->width, v = y * kTwoPi / img->height;
            float w = std::sin(u * 2 + t) + std::sin(v * 3 - t) + std::sin((u + v) * 2 + 2 * t);
            float line = std::clamp(1.0f - std::fabs(w) * 1.5f, 0.0f, 1.0f);
            int c = (int)(150 + 105 * line);
            Set(img, x, y, 0xFF000000u | (uint32_t)c << 16 | (uint32_t)c << 8 | (uint32_t)c);
        }
}

void PaintDirtClod(SampleImage* img, int)
{
    float c = img->width / 2.0f, r = img->width * 0.42f;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / r;
            float speck = Lattice(x, y, img->width);
            uint32_t rgb = speck > 0.8f ? 0x4A3520 : 0x7A5A3A;
            Set(img, x, y, WithAlpha(rgb, (1.0f - d) * 4.0f));
        }
}

// A soft white puff: the spray's colour tints it.
void PaintSmokePuff(SampleImage* img, int)
{
    float c = img->width / 2.0f;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            float fade = std::clamp(1.0f - d, 0.0f, 1.0f);
            Set(img, x, y, WithAlpha(0xFFFFFF, fade * fade * (0.7f + 0.3f * Lattice(x, y, img->width))));
        }
}

// A dark strip with the marks of reverse, neutral, first and second, and a yellow marker below it.
void PaintGearShift(SampleImage* img, int)
{
    constexpr Uv kStrip = {0.227f, 0, 0.543f, 1.0f};
    constexpr Uv kMarker = {0, 0.773f, 0.225f, 1.0f};
    FillPart(img, kStrip, 0xE0202020);
    int x0, y0, x1, y1;
    Bounds(*img, kStrip, &x0, &y0, &x1, &y1);
    for (float mark : {0.15f, 0.4f, 0.62f, 0.85f})
        for (int y = (int)(mark * img->height) - 2; y < (int)(mark * img->height) + 2; ++y)
            for (int x = x0 + 4; x < x1 - 4; ++x)
                Set(img, x, y, kWhite);
    FillPart(img, kMarker, 0xFFF2C230);
}

// The sponsor's colours in one of three patterns: stripes, a chequered band or diamonds.
// Polished metal: light bands across a base tone, brightest a third of the way down; the model's colour
// tints it.
void PaintMetal(SampleImage* img, int variant)
{
    static const uint32_t kTones[3] = {0xFFF0D060, 0xFFE0E4EC, 0xFFD08848};
    const uint32_t tone = kTones[variant < 0 || variant > 2 ? 0 : variant];
    for (int y = 0; y < img->height; ++y)
    {
        float t = (float)y / (float)(img->height - 1);
        float shine = 0.75f + 0.25f * std::cos((t - 0.33f) * kTwoPi);
        uint32_t c = 0xFF000000;
        for (int shift = 0; shift <= 16; shift += 8)
        {
            float channel = (float)((tone >> shift) & 255) * shine;
            c |= (uint32_t)std::lround(std::clamp(channel, 0.0f, 255.0f)) << shift;
        }
        for (int x = 0; x < img->width; ++x)
            Set(img, x, y, c);
    }
}

void PaintBanner(SampleImage* img, int variant)
{
    const uint32_t ground = kSponsorColours[variant][0], stripe = kSponsorColours[variant][1];
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
        {
            int edge = y < 4 || y >= img->height - 4;
            int mark = 0;
            if (variant % 3 == 0)
                mark = (x / 16 + y / 16) % 4 == 0;
            else if (variant % 3 == 1)
                mark = y > img->height / 3 && y < 2 * img->height / 3 && ((x / 8 + y / 8) & 1);
            else
                mark = std::abs(x % 64 - 32) + std::abs(y - img->height / 2) < 20;
            Set(img, x, y, edge || mark ? stripe : ground);
        }
}
} // namespace

int SampleJerseyCount()
{
    return kJerseyCount;
}

const SampleJersey& SampleJerseyAt(int i)
{
    return kJerseys[i < 0 || i >= kJerseyCount ? 0 : i];
}

int SampleTextureCount()
{
    return kTextureCount;
}

const SampleTexture& SampleTextureAt(int i)
{
    return kTextures[i < 0 || i >= kTextureCount ? 0 : i];
}

void SampleImagesSetTypefaces(const std::string& folder)
{
    gTypefaces = folder;
}

SampleImage SampleTexturePaint(const SampleTexture& texture, std::string* error)
{
    SampleImage img{texture.width, texture.height,
                    std::vector<uint32_t>((size_t)texture.width * texture.height, kClear)};
    gPaintError.clear();
    texture.paint(&img, texture.variant);
    if (error)
        *error = gPaintError.empty() ? "" : std::string(texture.file) + ": " + gPaintError;
    return img;
}

namespace
{
void Put32(std::vector<unsigned char>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back((unsigned char)(v >> (8 * i)));
}

// The sky seen along a direction: blue overhead, pale at the horizon, green-brown below.
uint32_t SkyColour(float x, float y, float z)
{
    float len = std::sqrt(x * x + y * y + z * z);
    float up = y / len;
    float r, g, b;
    if (up >= 0)
    {
        r = 0.72f + (0.13f - 0.72f) * up;
        g = 0.80f + (0.23f - 0.80f) * up;
        b = 0.88f + (0.48f - 0.88f) * up;
    }
    else
    {
        r = 0.35f, g = 0.42f, b = 0.25f;
    }
    return 0xFF000000u | (uint32_t)(r * 255) << 16 | (uint32_t)(g * 255) << 8 | (uint32_t)(b * 255);
}

// The direction through texel (s, t) in -1..1 of a cube face, in the order +x, -x, +y, -y, +z, -z.
void FaceDirection(int face, float s, float t, float* x, float* y, float* z)
{
    switch (face)
    {
    case 0:
        *x = 1, *y = -t, *z = -s;
        break;
    case 1:
        *x = -1, *y = -t, *z = s;
        break;
    case 2:
        *x = s, *y = 1, *z = t;
        break;
    case 3:
        *x = s, *y = -1, *z = -t;
        break;
    case 4:
        *x = s, *y = -t, *z = 1;
        break;
    default:
        *x = -s, *y = -t, *z = -1;
        break;
    }
}
} // namespace

int SampleSkyCubeWrite(const std::string& path, std::string* error)
{
    int levels = 0;
    for (int size = kSampleCubeSize; size > 0; size >>= 1)
        ++levels;
    std::vector<unsigned char> out;
    const uint32_t header[] = {0x20534444,
                               124,
                               0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x8,
                               kSampleCubeSize,
                               kSampleCubeSize,
                               kSampleCubeSize * 4,
                               0,
                               (uint32_t)levels};
    for (uint32_t v : header)
        Put32(&out, v);
    for (int i = 0; i < 11; ++i)
        Put32(&out, 0);
    const uint32_t format[] = {32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (uint32_t v : format)
        Put32(&out, v);
    Put32(&out, 0x1000 | 0x8 | 0x400000); // texture, complex, mip-mapped
    Put32(&out, 0x200 | 0xFC00);          // a cube with all six faces
    for (int i = 0; i < 3; ++i)
        Put32(&out, 0);
    for (int face = 0; face < 6; ++face)
        for (int size = kSampleCubeSize; size > 0; size >>= 1)
            for (int ty = 0; ty < size; ++ty)
                for (int tx = 0; tx < size; ++tx)
                {
                    float x, y, z;
                    FaceDirection(face, (tx + 0.5f) * 2 / size - 1, (ty + 0.5f) * 2 / size - 1, &x, &y, &z);
                    Put32(&out, SkyColour(x, y, z));
                }
    FILE* f = fopen(path.c_str(), "wb");
    size_t written = f ? fwrite(out.data(), 1, out.size(), f) : 0;
    if (!f || fclose(f) != 0 || written != out.size())
    {
        *error = "cannot write the sky cube " + path;
        return -1;
    }
    return 0;
}

int SampleJerseyWrite(const SampleJersey& jersey, const std::string& path, std::string* error)
{
    // DDS, which the texture table tries first: a jersey that is only a TGA file would count as unreadable.
    uint32_t colour =
        0xFF000000u | (uint32_t)jersey.rgb[0] << 16 | (uint32_t)jersey.rgb[1] << 8 | jersey.rgb[2];
    FontAtlas atlas{kJerseySize, kJerseySize,
                    std::vector<uint32_t>((size_t)kJerseySize * kJerseySize, colour)};
    if (FontFileWrite(path, FontFileDds(atlas)) != 0)
    {
        *error = "cannot write the jersey texture " + path;
        return -1;
    }
    return 0;
}

int SampleTextureWrite(const SampleTexture& texture, const std::string& path, std::string* error)
{
    std::string reason;
    SampleImage image = SampleTexturePaint(texture, &reason);
    if (!reason.empty())
    {
        *error = reason;
        return -1;
    }
    return SampleImageWrite(std::move(image), path, error);
}

int SampleImageWrite(SampleImage image, const std::string& path, std::string* error)
{
    // The font baker's writer makes the same uncompressed A8R8G8B8 files.
    FontAtlas atlas{image.width, image.height, std::move(image.argb)};
    if (FontFileWrite(path, FontFileDds(atlas)) != 0)
    {
        *error = "cannot write the texture " + path;
        return -1;
    }
    return 0;
}
