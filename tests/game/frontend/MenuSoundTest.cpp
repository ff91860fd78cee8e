// The menu's sounds reach the sound system's voices at full volume.
#include "MenuSound.h"
#include "SoundSample.h"
#include "SoundSystem.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Loads two samples, gives them to two of the menu's five sound slots and, after each request,
// scans the sound system's voices to see which sample is playing. Start-up and scan share this
// voice count, so every voice asked for is looked at.
constexpr int kSndVoices = 32;

// The voice's volume when one of the sound system's voices plays the sample, else -1.
float VolumePlaying(SoundSample* sample)
{
    for (int i = 0; i < kSndVoices; ++i)
    {
        int status = 0, rate = 0;
        float volume = 0;
        SoundSample* playing = nullptr;
        SndGetVoiceInfo(i, &status, &rate, &volume, &playing);
        if (playing == sample)
            return volume;
    }
    // Reached only when no voice holds the sample; one playing at volume 0 returns 0 instead.
    return -1.0f;
}
} // namespace

TEST(MenuSoundTest, EachKindPlaysItsLoadedSampleOnTheMenuGroup)
{
    wave::Use();
    ASSERT_EQ(SndStartup("SoundFilters\\", kSndVoices), 0);
    std::string data = TB_PROGRAM_DATA;
    SoundSample* press = SndLoadSample((data + "Sound/MenuPress.wav").c_str());
    SoundSample* locked = SndLoadSample((data + "Sound/MenuLocked.wav").c_str());
    ASSERT_NE(press, nullptr);
    ASSERT_NE(locked, nullptr);
    MenuSetSounds(press, nullptr, nullptr, nullptr, locked);

    MenuPlaySound(MENU_SOUND_LOCKED);
    EXPECT_FLOAT_EQ(VolumePlaying(locked), 1.0f);
    EXPECT_EQ(VolumePlaying(press), -1.0f);
    MenuPlaySound(99);
    EXPECT_FLOAT_EQ(VolumePlaying(press), 1.0f) << "any other kind is the press";
    MenuPlaySound(MENU_SOUND_RELEASE);
    EXPECT_EQ(MenuSoundFor(MENU_SOUND_RELEASE), nullptr) << "a sound not loaded stays silent";

    // The menu drops its sample pointers before the samples are released below.
    MenuSetSounds(nullptr, nullptr, nullptr, nullptr, nullptr);
    SndShutdown();
    press->Release();
    locked->Release();
}
