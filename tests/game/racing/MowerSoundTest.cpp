// The mower's own sounds on a running sound system (OpenAL Soft's wave back end): the starter at the go
// signal, the engine loop once the engine runs, the gear-change sounds in the effects group, and no voice
// left playing once the mower is gone.
#include "MowerCourse.h"

#include "MowerSounds.h"
#include "SoundSample.h"
#include "SoundSystem.h"
#include "TestFiles.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace racingtest;

namespace
{
// The course with a running sound system and a folder of generated tones, one for each mower
// sound. Tests look at the voices themselves to see what is playing.
class MowerSoundTest : public MowerCourse
{
  protected:
    void SetUp() override
    {
        MowerCourse::SetUp();
        // The wave output has to be chosen before the sound system starts and opens its device.
        wave::Use();
        ASSERT_EQ(SndStartup("SoundFilters\\", 32), 0);
        // The process id keeps test runs that go on at the same time out of each other's files.
        mFolder = "mower-sound-" + std::to_string(getpid()) + "/";
        mkdir(mFolder.c_str(), 0755);
        mkdir((mFolder + "Sound").c_str(), 0755);
        for (int i = 0; i < MOWER_SOUND_COUNT; ++i)
        {
            std::string name = kMowerSoundFiles[i];
            // The sound names hold a backslash as folder separator, which is turned into a slash
            // for the file system. A name without one would make replace throw, since find would
            // give no position.
            name.replace(name.find('\\'), 1, "/");
            // Each sound gets a tone of its own: 200, 300, 400 and so on.
            std::vector<uint8_t> w = wave::SineWav(200 + 100 * i, 0.3, 0.3);
            testfiles::WriteFile(mFolder + name, std::string(w.begin(), w.end()));
        }
        MowerSoundsLoad(mFolder.c_str());
        for (int i = 0; i < MOWER_SOUND_COUNT; ++i)
            ASSERT_NE(MowerSoundGet(i), nullptr) << kMowerSoundFiles[i];
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the mowers go first and take their voices with them,
        // then the samples those voices played, then the sound system, and the files last.
        MowerCourse::TearDown();
        MowerSoundsRelease();
        SndShutdown();
        testfiles::RemoveAll(mFolder);
    }
    void Go(Buggy1* m)
    {
        EntSend(m->mNode, EntMsg::GameEvent, 0, EntArgFromInt(GE_COUNTDOWN_GO), EntArgFromInt(0));
    }
    // Voices now playing sample.
    static int Playing(const SoundSample* sample)
    {
        // Walks every voice of the system and counts those that are both on this sample and
        // playing; a voice that has stopped but still names the sample is left out.
        int n = 0;
        for (int i = 0; i < SndGetVoiceCount(); ++i)
        {
            SoundSample* s = nullptr;
            int status = 0;
            SndGetVoiceInfo(i, &status, nullptr, nullptr, &s);
            n += s == sample && status == SMP_PLAYING;
        }
        return n;
    }
    std::string mFolder;
};

TEST_F(MowerSoundTest, TheStarterRunsUntilTheEngineStartsThenTheEngineLoops)
{
    BuildGround();
    AddStart(0, kCourseX, 300, 0);
    // Both kinds of racer go through the same steps. The mower is destroyed at the end of each
    // pass, so the second one starts with the gate free and no voices left from the first.
    for (int local : {0, 1})
    {
        SCOPED_TRACE(local ? "local player" : "computer racer");
        Buggy1* m = AddMower(0);
        ASSERT_NE(m, nullptr);
        // Set before Start is sent, which is why AddMower is used here and not StartMower.
        m->mLocal = (uint8_t)local;
        EntSend(m->mNode, EntMsg::Start);
        Go(m);
        SoundVoice* crank = m->mCrankVoice.Get();
        ASSERT_NE(crank, nullptr);
        EXPECT_EQ(crank->sample, MowerSoundGet(MOWER_SOUND_CRANK));
        EXPECT_EQ(crank->group, SND_GROUP_ENGINE);
        EXPECT_FLOAT_EQ(crank->volume, kMowerCrankVolume);
        EXPECT_EQ(crank->Status(), SMP_PLAYING);
        EXPECT_EQ(m->mEngineVoice.Get(), nullptr);
        // Runs 0.1 s, or six frames, past the mower's own start delay, so the change from starter
        // to engine has happened whatever the delay is.
        Frames(m, m->mStartDelay + 0.1f);
        ASSERT_TRUE(m->mDrive.mEngineRunning);
        EXPECT_EQ(Playing(MowerSoundGet(MOWER_SOUND_CRANK)), 0) << "the starter ends";
        SoundVoice* engine = m->mEngineVoice.Get();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->sample, MowerSoundGet(MOWER_SOUND_ENGINE));
        EXPECT_EQ(engine->group, SND_GROUP_ENGINE);
        EXPECT_FLOAT_EQ(engine->volume, kMowerEngineVolume);
        // A looping sound outlasts its sample.
        Frames(m, 0.5f);
        EXPECT_EQ(engine->Status(), SMP_PLAYING);
        EntSend(m->mNode, EntMsg::Destroy);
        // The purge from the root makes sure the destroyed mower is really gone before its voices
        // are counted.
        EntPurge(mRoot);
        EXPECT_EQ(Playing(MowerSoundGet(MOWER_SOUND_ENGINE)), 0) << "the mower's voices end with it";
    }
}

TEST_F(MowerSoundTest, GearChangesPlayOnceAtTheirVolume)
{
    BuildGround();
    // No start waypoint is made in this test, and the go signal is never sent, so no starter or
    // engine loop mixes with the gear sounds.
    Buggy1* m = StartMower(-1);
    ASSERT_NE(m, nullptr);
    struct Case
    {
        int local;
        int sound;
        int sample;
    };
    const Case cases[] = {{0, DRIVE_SOUND_SHIFT_UP, MOWER_SOUND_SHIFT_UP},
                          {1, DRIVE_SOUND_SHIFT_DOWN, MOWER_SOUND_SHIFT_DOWN}};
    for (const Case& c : cases)
    {
        m->mLocal = (uint8_t)c.local;
        m->PlayDriveSound(c.sound, kDriveShiftVolume);
        int found = 0;
        for (int i = 0; i < SndGetVoiceCount(); ++i)
        {
            SoundSample* sample = nullptr;
            int status = 0;
            float volume = 0;
            SndGetVoiceInfo(i, &status, nullptr, &volume, &sample);
            // The volume is compared exactly, as the value passed in should reach the voice
            // unchanged. Exactly one voice has to match on sample, status and volume together.
            found +=
                sample == MowerSoundGet(c.sample) && status == SMP_PLAYING && volume == kDriveShiftVolume;
        }
        EXPECT_EQ(found, 1) << c.sound;
    }
    int playing = 0;
    // Polls until no voice at all is playing. A gear sound that looped would never get there and
    // would run into the time limit. The count is declared outside the lambda so that the failure
    // text can show its last value.
    ASSERT_TRUE(wave::WaitFor(
        [&]
        {
            playing = 0;
            for (int i = 0; i < SndGetVoiceCount(); ++i)
            {
                int status = 0;
                SndGetVoiceInfo(i, &status, nullptr, nullptr, nullptr);
                playing += status == SMP_PLAYING;
            }
            return playing == 0;
        },
        2.0))
        << "played once: " << playing << " still playing";
}
TEST_F(MowerSoundTest, TheEnginesPitchAndVolumeFollowTheThrottle)
{
    BuildGround();
    AddStart(0, kCourseX, 300, 0);
    Buggy1* m = AddMower(0);
    ASSERT_NE(m, nullptr);
    m->mLocal = 1;
    EntSend(m->mNode, EntMsg::Start);
    Go(m);
    Frames(m, m->mStartDelay + 0.1f);
    SoundVoice* engine = m->mEngineVoice.Get();
    ASSERT_NE(engine, nullptr);
    // Pitch is checked as a multiple of the sample's own rate, so the factors in the table hold
    // for any sample.
    const int own = engine->sample->rate;
    struct Case
    {
        float throttle, rate, volume;
    };
    // Volume fits 0.5 + 0.4 x throttle and rate 0.6 + 1.2 x throttle: half throttle gives 0.7 and
    // 1.2. Full reverse gives the same as full throttle.
    const Case cases[] = {{0, 0.6f, 0.5f}, {0.5f, 1.2f, 0.7f}, {1, 1.8f, 0.9f}, {-1, 1.8f, 0.9f}};
    for (const Case& c : cases)
    {
        // Reset puts the control at the value at once, so the update on the next line already sees
        // it.
        m->mDrive.mControls.mThrottle.Reset(c.throttle);
        m->UpdateEngineSound();
        EXPECT_NEAR(engine->GetRate(), own * c.rate, 2) << c.throttle;
        EXPECT_FLOAT_EQ(engine->volume, c.volume) << c.throttle;
    }
}

TEST_F(MowerSoundTest, LandingsAndKnocksPlayOnce)
{
    BuildGround();
    Buggy1* m = StartMower(-1);
    ASSERT_NE(m, nullptr);
    m->mLocal = 1;
    // A landing is a wheel that touches now and did not in the frame before. Clearing all four
    // previous flags puts every wheel in the air first.
    for (int i = 0; i < kMowerWheelCount; ++i)
        m->mTouchedPrev[i] = 0;
    m->mWheels[MOWER_WHEEL_FL]->mTouched = 1;
    m->mWheels[MOWER_WHEEL_RR]->mTouched = 1;
    m->UpdateLanding();
    EXPECT_EQ(Playing(MowerSoundGet(MOWER_SOUND_LANDING)), 1) << "two wheels in one frame, one sound";
    m->mTouchedPrev[MOWER_WHEEL_FL] = m->mTouchedPrev[MOWER_WHEEL_RR] = 1;
    m->UpdateLanding();
    EXPECT_EQ(Playing(MowerSoundGet(MOWER_SOUND_LANDING)), 1) << "still down: no new sound";
    const Vec3 stop = {0, 0, 0};
    m->mChassis->SetLinearVel(&stop);
    // The mower went at 10 along z and now stands still. Over a sixtieth of a second that is a
    // change of 600 m/s^2, far above what an impact needs.
    m->mPrevLocalVel = {0, 0, 10};
    // The call without time must also leave the stored velocity alone: the next call finds the
    // same drop from 10 to 0 and plays the sound.
    m->UpdateImpacts(0.0f);
    EXPECT_EQ(Playing(MowerSoundGet(MOWER_SOUND_IMPACT)), 0) << "a frame without time measures nothing";
    m->UpdateImpacts(1.0f / 60);
    EXPECT_EQ(Playing(MowerSoundGet(MOWER_SOUND_IMPACT)), 1);
    EXPECT_FLOAT_EQ(m->mImpactCooldown, 0.75f);
    // The same drop is set up again, so the running cooldown of 0.75 is the only thing that can
    // keep a second sound from playing.
    m->mPrevLocalVel = {0, 0, 10};
    m->UpdateImpacts(1.0f / 60);
    EXPECT_EQ(Playing(MowerSoundGet(MOWER_SOUND_IMPACT)), 1) << "the cooldown holds the next knock";
}
} // namespace
