// The assets the game core loads by name whatever the tracks (its menu and asset precache, the cursor, the
// starter and gear-change sounds, the sound filter folder) are in the built tree and are what their
// readers take: models that parse, 32-bit DDS textures, 16-bit mono PCM sounds that sound as named.
#include "Bink.h"
#include "DriveTrain.h"
#include "I3dDds.h"
#include "I3dModelFile.h"
#include "I3dTexFormat.h"
#include "ModelInstance.h"
#include "ModelSet.h"
#include "SampleData.h"
#include "SampleImages.h"
#include "SampleRider.h"
#include "SampleSounds.h"
#include "SampleTracks.h"
#include "SampleTreeOnce.h"
#include "SlText.h"
#include "TrackList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Opens the files of a built sample tree by the names the game uses and checks that they parse and
// hold what those names promise. The fixture builds the tree once and shares it between the tests,
// which only read it. A test turns a name into a path with Host, loads the bytes with ReadAll or
// hands the path to a loader, then asserts on the parsed result. Sounds go through the small WAV
// parser here, whose samples feed the loudness and pitch measures. The cursor test works on a
// picture painted in memory instead of a file.
const char* const kModels[] = {
    "Models\\Mowers\\MowerVariationA.md3",
    "Models\\Mowers\\MowerVariationB.md3",
    "Models\\Mowers\\MowerVariationC.md3",
    "Models\\Mowers\\MowerVariationD.md3",
    "Models\\Mowers\\MowerVariationE.md3",
    "Models\\Mowers\\MowerVariationF.md3",
    "Models\\BalloonZorvel.md3",
    "Models\\TrackArrows.md3",
    "Models\\FenceOrange8.md3",
    "Models\\FenceOrange8b.md3",
    "Models\\FenceOrange16.md3",
    "Models\\FenceOrange16b.md3",
    "Models\\TrafficCone.md3",
    "Models\\CameraPlatform.md3",
    "Models\\SignGeneric.md3",
    "Models\\Rider\\RiderJerseySelect.MD3",
};
const char* const kTextures[] = {"Cursor1.dds",
                                 "Menu\\MenuOverlay2.dds",
                                 "Menu\\MenuOverlayNew.dds",
                                 "Menu\\MenuMainLeft.dds",
                                 "Menu\\MenuMainRight.dds",
                                 "Menu\\MenuMainBack.dds",
                                 "Menu\\LockedIcon.dds",
                                 "HUD_parts.dds",
                                 "Cloud2a.dds",
                                 "DirtClod.dds",
                                 "Smoke Trail 1.dds",
                                 "HUDGearShift.dds"};
// The last two names come from the drive train's own table, so a renamed drive sound is looked for
// under its new name.
const char* const kSounds[] = {"Sound\\MenuPress.wav", "Sound\\MenuRelease.wav",  "Sound\\MenuLocked.wav",
                               "Sound\\MenuItem.wav",  "Sound\\StartBeep220.wav", "Sound\\StartBeep440.wav",
                               "Sound\\Mixdown.wav",   "Sound\\VsMetal1.wav",     "Sound\\HitGround1.wav",
                               "Sound\\Crank.wav",     kDriveSoundFiles[0],       kDriveSoundFiles[1]};
// Exact counts of what the directory scans find, so adding or removing a balloon model or a banner
// in the tree means changing these too. BalloonZorvel, also listed by name above, is one of the
// four.
constexpr int kSponsorBalloons = 4;
constexpr int kSponsorBanners = 7;

// A file that cannot be opened gives an empty vector, not an error. ParseWav turns that into -1
// through its size check.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads a little-endian number from its highest byte down: 44 AC 00 00 gives 0xAC44, or 44100.
// There is no bounds check, so the caller must know that at + bytes lies within the buffer.
uint32_t Le(const Bytes& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

struct Wav
{
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// 0, or -1 when the file is not a RIFF WAVE with a format chunk before its data.
int ParseWav(const Bytes& b, Wav* out)
{
    // The length test comes first, so the reads after it stay inside the buffer. The RIFF size
    // leaves out the first 8 bytes: a 1044-byte file must state 1036, and a truncated file or one
    // with extra bytes at the end is refused.
    if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) != 0 || memcmp(&b[8], "WAVE", 4) != 0 ||
        Le(b, 4, 4) != b.size() - 8)
        return -1;
    // Walks the chunks, each an 8-byte header of tag and size followed by its body. The condition
    // keeps the header readable.
    for (size_t at = 12; at + 8 <= b.size();)
    {
        uint32_t size = Le(b, at + 4, 4);
        // A chunk that claims more bytes than remain is refused before its body is read.
        if (at + 8 + size > b.size())
            return -1;
        // The last field read ends at byte 16 of the body, hence the minimum size. A shorter
        // format chunk is stepped over and leaves the fields at 0.
        if (memcmp(&b[at], "fmt ", 4) == 0 && size >= 16)
        {
            out->format = (int)Le(b, at + 8, 2);
            out->channels = (int)Le(b, at + 10, 2);
            out->rate = (int)Le(b, at + 12, 4);
            out->bits = (int)Le(b, at + 22, 2);
        }
        else if (memcmp(&b[at], "data", 4) == 0)
        {
            // bits stays 0 until a format chunk has been read, so this also refuses data that
            // comes before its format.
            if (out->bits != 16)
                return -1;
            // An odd last byte is dropped: 5 bytes give 2 samples. Parsing ends with this first
            // data chunk, and whatever follows it is not looked at.
            for (uint32_t i = 0; i + 1 < size; i += 2)
                out->samples.push_back((int16_t)Le(b, at + 8 + i, 2));
            return 0;
        }
        // RIFF pads chunk bodies to an even length without counting the pad byte: a size of 5
        // advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return -1;
}

// Root mean square over the samples from up to but not including to; an empty range gives 0. The
// sum is a double because two full-scale squares already exceed a 32-bit int.
float Rms(const std::vector<int16_t>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += (double)s[i] * s[i];
    return to > from ? (float)std::sqrt(sum / (to - from)) : 0.0f;
}

// Upward zero crossings per second.
float Frequency(const Wav& w)
{
    int crossings = 0;
    // Zero counts as positive, so a wave that touches zero on its way up is counted once. 110
    // crossings in half a second give 220. With no samples the division yields NaN, which fails
    // EXPECT_NEAR.
    for (size_t i = 1; i < w.samples.size(); ++i)
        crossings += w.samples[i - 1] < 0 && w.samples[i] >= 0;
    return crossings * (float)w.rate / w.samples.size();
}
} // namespace

class GameAssetsTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { sTree.Build("tb-gameassets"); }
    static void TearDownTestSuite() { sTree.Remove(); }

    void SetUp() override
    {
        // A skip or fatal failure raised during SetUp keeps gtest from running the test body.
        sTree.Require();
        if (IsSkipped() || HasFatalFailure())
            return;
    }

    // Takes names with the game's backslashes, for files and folders alike, and gives a path under
    // the tree's Data folder that the standard library can open.
    static std::string Host(const char* name) { return SampleDataHostPath(sTree.Dir() + "/Data", name); }

    static Wav Sound(const char* name)
    {
        Wav w;
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void.
        // After a failure the caller still gets a Wav, perhaps with no samples, so tests that
        // index the samples check for that first.
        EXPECT_EQ(ParseWav(ReadAll(Host(name)), &w), 0) << name;
        return w;
    }

    // The ASSERT leaves only this function, so a caller's loop goes on to the next texture after a
    // bad one.
    static void ExpectDds(const std::string& host, const std::string& name)
    {
        Bytes dds = ReadAll(host);
        I3dDdsInfo info;
        ASSERT_EQ(I3dDdsParse(dds.data(), dds.size(), name.c_str(), &info), 0) << name;
        EXPECT_EQ(info.format, I3D_TEX_A8R8G8B8) << name;
    }

    static inline SampleTreeOnce sTree;
};

TEST_F(GameAssetsTest, ThePrecachedModelsParse)
{
    std::vector<std::string> names(std::begin(kModels), std::end(kModels));
    int balloons = 0;
    // Adds the balloons on disk to the fixed names. rfind with position 0 is a starts-with test,
    // and the extension must be lower case to match.
    for (const auto& e : fs::directory_iterator(Host("Models")))
        if (e.path().filename().string().rfind("Balloon", 0) == 0 && e.path().extension() == ".md3")
        {
            names.push_back("Models\\" + e.path().filename().string());
            ++balloons;
        }
    EXPECT_EQ(balloons, kSponsorBalloons);
    for (const std::string& name : names)
    {
        Bytes image = ReadAll(Host(name.c_str()));
        int state = 0;
        MDL3* model = I3dModelFromImage(image.data(), (int)image.size(), name.c_str(), &state);
        ASSERT_NE(model, nullptr) << name;
        EXPECT_EQ(state, MDL3_STATE_PROCESSED) << name;
        EXPECT_GE(model->numNodes, 1) << name;
        // The checks after the null test are non-fatal, so a loaded model reaches this call even
        // when one of them fails.
        I3dModelFree(model);
    }
}

TEST_F(GameAssetsTest, TheTexturesAre32BitDdsFiles)
{
    for (const char* name : kTextures)
        ExpectDds(Host(name), name);
    int banners = 0;
    // Whatever lies in this folder must parse as a DDS, but only names ending in .dds count
    // towards the total.
    for (const auto& e : fs::directory_iterator(Host("Models\\Banners")))
    {
        ExpectDds(e.path().string(), e.path().filename().string());
        banners += e.path().extension() == ".dds";
    }
    EXPECT_EQ(banners, kSponsorBanners);
}

// Each track of the list has a description and a picture of its own course seen from above, north up: dirt
// along the centre line, something else well off it.
TEST_F(GameAssetsTest, EachTrackHasADescriptionAndAPictureOfItsCourse)
{
    TrackList tracks;
    ASSERT_EQ(tracks.Load(Host("Maps\\Tracks.ini").c_str()), 0);
    // The loop pairs entry i of the list with sample track i, so the counts must agree before it
    // starts.
    ASSERT_EQ(tracks.Count(), SampleTrackCount());
    for (int i = 0; i < tracks.Count(); ++i)
    {
        const TrackInfo* info = tracks.Find(i);
        const SampleTrack& track = SampleTrackAt(i);
        SCOPED_TRACE(track.name);
        EXPECT_GT(std::char_traits<char16_t>::length(info->descrip), 20u);
        ASSERT_NE(info->thumb[0], 0);
        Bytes dds = ReadAll(Host(info->thumb));
        I3dDdsInfo header;
        ASSERT_EQ(I3dDdsParse(dds.data(), dds.size(), info->thumb, &header), 0);
        ASSERT_EQ(header.format, I3D_TEX_A8R8G8B8);
        const int size = header.width;
        // The picture must be square because the lookup below uses one size for the columns, the
        // rows and the row stride.
        ASSERT_EQ(header.height, size);
        SampleCourse course;
        std::string error;
        ASSERT_EQ(SampleCourseBuild(track, &course, &error), 0) << error;
        const SampleThumbArea area = SampleTrackThumbArea(course);
        EXPECT_LT(area.side, track.cells * track.scale) << "the course fills the picture";
        // Maps a world position to a texel of the largest level. Rows grow as z falls, which puts
        // north at the top. With left 100, side 200 and size 128, x 150 lands in column 0.25 * 128
        // = 32. The clamp makes points outside the picture read its edge.
        auto pixel = [&](float x, float z)
        {
            int col = std::clamp((int)((x - area.left) / area.side * size), 0, size - 1);
            int row = std::clamp((int)((area.top - z) / area.side * size), 0, size - 1);
            return Le(dds, header.levelOffset[0] + ((size_t)row * size + col) * 4, 4);
        };
        int dirt = 0, offCourse = 0, samples = 0;
        // Samples every 20 units and leaves out 10 at either end: a course 200 long gives 9
        // samples, from 10 to 170.
        for (float s = 10; s < course.length - 10; s += 20, ++samples)
        {
            SampleCoursePoint p = SampleCourseAt(course, s);
            uint32_t on = pixel(p.x, p.z);
            // Dirt: red over green over blue; the grass is green above red.
            dirt += ((on >> 16) & 255) > ((on >> 8) & 255) && ((on >> 8) & 255) > (on & 255);
            float away = track.halfWidth * 3;
            // Steps sideways from the centre line by three half-widths: heading 0 moves the point
            // along +x, a quarter turn moves it along -z.
            uint32_t off = pixel(p.x + away * std::cos(p.heading), p.z - away * std::sin(p.heading));
            offCourse += ((off >> 16) & 255) <= ((off >> 8) & 255);
        }
        EXPECT_EQ(dirt, samples);
        // Integer arithmetic: of 9 samples, 9 * 3 / 4 is 6, so at least 7 must not look like dirt.
        // Points beside one stretch may fall on another, so a full count is not asked for.
        EXPECT_GT(offCourse, samples * 3 / 4) << "mostly grass or water beside the course";
    }
    tracks.Free();
    SlTextUnload();
}

TEST_F(GameAssetsTest, TheCursorPointsFromItsTopLeftCorner)
{
    for (int i = 0; i < SampleTextureCount(); ++i)
    {
        const SampleTexture& t = SampleTextureAt(i);
        if (strcmp(t.file, "Cursor1.dds") != 0)
            continue;
        SampleImage img = SampleTexturePaint(t);
        // The texel at column 2, row 1 must be fully opaque. The check below takes the last texel,
        // in the bottom right corner.
        EXPECT_EQ(img.argb[1 * img.width + 2] >> 24, 0xFFu) << "the tip is drawn";
        EXPECT_EQ(img.argb[img.argb.size() - 1] >> 24, 0u) << "the far corner is clear";
        return;
    }
    FAIL() << "no cursor texture";
}

TEST_F(GameAssetsTest, TheSoundsAreShortMonoPcm)
{
    for (const char* name : kSounds)
    {
        SCOPED_TRACE(name);
        Wav w = Sound(name);
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.rate, kSampleSoundRate);
        ASSERT_FALSE(w.samples.empty());
        // At one channel this allows two seconds at most.
        EXPECT_LE(w.samples.size(), (size_t)(2 * w.rate));
        int peak = 0;
        for (int16_t v : w.samples)
            peak = std::max(peak, std::abs((int)v));
        EXPECT_GT(peak, 3000) << "audible";
        // Both ends of the 16-bit range fail here: 32767 itself, and -32768, whose magnitude is
        // 32768.
        EXPECT_LT(peak, 32767) << "not clipped";
    }
}

TEST_F(GameAssetsTest, TheSoundsSoundAsNamed)
{
    EXPECT_NEAR(Frequency(Sound("Sound\\StartBeep220.wav")), 220.0f, 3.0f);
    EXPECT_NEAR(Frequency(Sound("Sound\\StartBeep440.wav")), 440.0f, 5.0f);

    // The engine and the starter play in loops: the step from the last sample to the first is no bigger
    // than the steps inside.
    for (const char* loop : {"Sound\\Mixdown.wav", "Sound\\Crank.wav"})
    {
        Wav w = Sound(loop);
        ASSERT_GT(w.samples.size(), 2u);
        // The largest step between neighbouring samples is the yardstick for the seam; a bigger
        // jump at the wrap would be heard as a click on every pass.
        int largest = 0;
        for (size_t i = 1; i < w.samples.size(); ++i)
            largest = std::max(largest, std::abs(w.samples[i] - w.samples[i - 1]));
        EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), largest) << loop;
        // The last quarter must still be loud, since a fade-out would leave a gap each time the
        // loop restarts.
        EXPECT_GT(Rms(w.samples, w.samples.size() * 3 / 4, w.samples.size()), 1000.0f)
            << loop << " keeps going";
    }

    // Impacts start hard and die away.
    for (const char* hit : {"Sound\\VsMetal1.wav", "Sound\\HitGround1.wav"})
    {
        Wav w = Sound(hit);
        // Compares the first and last quarters of the sound. A silent or empty one fails, as 0 is
        // not greater than 4 * 0.
        size_t q = w.samples.size() / 4;
        EXPECT_GT(Rms(w.samples, 0, q), 4 * Rms(w.samples, 3 * q, w.samples.size())) << hit;
    }
}

TEST_F(GameAssetsTest, TheSoundFilterFolderIsThereAndEmpty)
{
    std::string folder = Host("SoundFilters");
    // Fatal because is_empty throws when the path does not exist.
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(GameAssetsTest, TheVideosPlayUnderTheirNamesWithSound)
{
    const char* const videos[] = {"Video\\IntroLogos.bik", "Video\\Attractor1.bik", "Video\\Interview.bik",
                                  "Video\\Tribute.bik", "Video\\Credits.bik"};
    for (const char* name : videos)
    {
        HBINK b = BinkOpen(Host(name).c_str(), 0);
        ASSERT_NE(b, nullptr) << name << ": " << BinkGetError();
        EXPECT_EQ(b->Width, 640u) << name;
        EXPECT_LE(b->Height, 480u) << name;
        EXPECT_GE(b->Frames, 30u) << name;
        EXPECT_EQ(b->NumTracks, 1u) << name;
        // Goes past the header fields by decoding a frame as well.
        EXPECT_EQ(BinkDoFrame(b), 0) << name;
        BinkClose(b);
    }
}

// The rider the mowers load: the head bone, every animation the mower and the profile screens ask for,
// few enough vertices for the shared buffer, and a jersey-ready texture as its material's map.
TEST_F(GameAssetsTest, TheRiderSetLoadsWithItsHeadBoneAndAnimations)
{
    ModelSet* rider = ModelSetLoad(Host("Models\\Rider\\Rider.ini").c_str(), nullptr);
    ASSERT_NE(rider, nullptr);
    EXPECT_GE(rider->GetBoneId("headx"), 0);
    EXPECT_EQ(rider->GetVertexCount(), kSampleRiderVertices);
    EXPECT_LE(rider->GetVertexCount(), kModelSharedVertices);
    EXPECT_GT(rider->GetFaceCount(), 0);
    EXPECT_EQ(rider->GetMesh()->meshCount, 1);
    EXPECT_TRUE(fs::exists(Host("Models\\Rider\\RiderJersey.dds")));
    ModelInstance* instance = rider->CreateInstance();
    // Eight floats per vertex. The untouched instance is skinned into rest first, as the baseline
    // that both loops below compare with.
    std::vector<float> rest(kSampleRiderVertices * 8), moved(kSampleRiderVertices * 8);
    ASSERT_EQ(instance->Skin(rest.data(), kSampleRiderVertices), kSampleRiderVertices);
    for (int anim : {0, 1, 2, 3, 4, 9, 10, 12})
    {
        // A fresh instance for each animation, so no motion carries over from the one before.
        ModelInstance cycle;
        cycle.Create(rider);
        cycle.BlendCycle(anim, 1.0f, 0.0f);
        // The mixer starts the cycle's clock on the first update.
        cycle.Update(0.2f);
        cycle.Update(0.2f);
        ASSERT_EQ(cycle.Skin(moved.data(), kSampleRiderVertices), kSampleRiderVertices) << anim;
        float largest = 0;
        // Looks for the biggest change in any of the floats, so one clearly moved vertex is
        // enough.
        for (size_t i = 0; i < rest.size(); ++i)
            largest = std::fmax(largest, std::fabs(moved[i] - rest[i]));
        EXPECT_GT(largest, 0.005f) << "cycle " << anim << " moves the rider";
    }
    for (int anim : {5, 6})
    {
        ModelInstance action;
        action.Create(rider);
        action.ExecuteAction(anim, false);
        action.Update(0.2f);
        ASSERT_EQ(action.Skin(moved.data(), kSampleRiderVertices), kSampleRiderVertices) << anim;
        // Any differing byte passes here, a looser test than the threshold for cycles, and it
        // comes after a single update.
        EXPECT_NE(memcmp(moved.data(), rest.data(), rest.size() * sizeof(float)), 0) << "action " << anim;
    }
    // The instances in the loops end with their scope and this one is deleted here, so none is
    // left when the set is released.
    delete instance;
    EXPECT_EQ(rider->Release(), 0);
}
