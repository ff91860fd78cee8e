// Track sounds through the sound stand-in's wave back end: a "Sound" is started by the listener inside its
// range and stopped beyond it, with its table's values handed to the emitter; a sound whose file does not
// load stays silent; an "ISound" only keeps its timer.
#include "SoundEntity.h"

#include "EntClass.h"
#include "EntNull.h"
#include "SlLog.h"
#include "SlRand.h"
#include "SlText.h"
#include "SoundEmitter.h"
#include "SoundSystem.h"
#include "TestFiles.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class SoundEntityTest : public ::testing::Test
{
  protected:
    // The wave back end is chosen before the sound system starts. The process id in the folder
    // name keeps test programs running side by side out of each other's files, and the same folder
    // is given to both classes so that a bare "Birds.wav" is found there.
    void SetUp() override
    {
        SlLogSetMask(0);
        wave::Use();
        ASSERT_EQ(SndStartup("SoundFilters\\", 32), 0);
        mFolder = "sound-entity-" + std::to_string(getpid()) + "/";
        mkdir(mFolder.c_str(), 0755);
        std::vector<uint8_t> w = wave::SineWav(400, 0.3, 0.3);
        testfiles::WriteFile(mFolder + "Birds.wav", std::string(w.begin(), w.end()));
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(EntNull::Register(nullptr), 0);
        ASSERT_EQ(SoundEntity::Register(mFolder.c_str()), 0);
        ASSERT_EQ(IntervalSound::Register(mFolder.c_str()), 0);
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
    }
    // Entities are freed while their classes and the sound system still exist, since a sound
    // entity may hold an emitter.
    void TearDown() override
    {
        EntFreeNode(mRoot);
        EntClassListDestroy();
        SndShutdown();
        testfiles::RemoveAll(mFolder);
    }
    // An entity of className loaded from the text of its section [Ambience].
    template <class T> T* Load(const char* className, const std::string& keys)
    {
        std::string text = "[Ambience]\n" + keys;
        SlTextLoadBuffer("ambience.ini", text.data(), (int)text.size());
        Ent* e = EntCreate(className, mRoot, 0, nullptr, nullptr);
        if (!e)
            return nullptr;
        T* t = static_cast<T*>(e->object);
        // The name has to match the section header, because LoadProperties is given no section and
        // finds its keys by the entity's name.
        t->SetName("Ambience");
        t->LoadProperties(nullptr, nullptr);
        SlTextUnload();
        // Start follows the load so that it sees the values from the table; the text is already
        // unloaded by then.
        t->Start();
        return t;
    }
    std::string mFolder;
    Ent* mRoot = nullptr;
};

TEST_F(SoundEntityTest, TheTableReachesTheEmitterAndMissingKeysTakeTheirDefaults)
{
    SoundEntity* s =
        Load<SoundEntity>("Sound", "soundFile=Birds.wav\nx=100\ny=2\nz=50\nvolume=0.5\nmaxDist=60\n");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->Emitter(), nullptr);
    EXPECT_EQ(s->Emitter()->volume, 0.5f);
    EXPECT_EQ(s->Emitter()->maxDist, 60.0f);
    EXPECT_EQ(s->Emitter()->minDist, 0.0f) << "a key missing from the file takes the declared default";
    EXPECT_EQ(s->Emitter()->position.x, 100.0f);
    EXPECT_EQ(s->Emitter()->position.z, 50.0f);
    EXPECT_EQ(s->Emitter()->loops, 0) << "ambient sounds loop for ever";
    EXPECT_EQ(s->Emitter()->group, SND_GROUP_AMBIENT);
    EXPECT_EQ(s->mEnable, 0);
}

// Listener and sound share y 0 and z 100, so the distance is the gap in x: 200, 40 and 60 against
// a maxDist of 50.
TEST_F(SoundEntityTest, TheListenerStartsTheSoundInsideItsRangeAndStopsItBeyond)
{
    SoundEntity* s = Load<SoundEntity>("Sound", "soundFile=Birds.wav\nx=100\nz=100\nmaxDist=50\nminDist=4\n");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->Emitter(), nullptr);
    struct Step
    {
        float x;
        int state;
    };
    const Step steps[] = {{300, SND_EMITTER_IDLE}, {140, SND_EMITTER_PLAYING}, {160, SND_EMITTER_IDLE}};
    for (const Step& step : steps)
    {
        // Moving the listener changes no state by itself; SndUpdate compares the distances and
        // starts or stops the emitter.
        SndSetListenerPositionXYZ(step.x, 0, 100);
        SndUpdate();
        EXPECT_EQ(s->Emitter()->state, step.state) << "listener at x " << step.x;
    }
    // Moved out of the listener's reach, the sound stops there.
    SndSetListenerPositionXYZ(140, 0, 100);
    SndUpdate();
    // The sound must be playing first, or finding it idle at the end would prove nothing.
    ASSERT_EQ(s->Emitter()->state, SND_EMITTER_PLAYING);
    Vec3 away = {400, 0, 100};
    // The new place is 260 from the listener. UpdateTransform follows SetPos to hand the position
    // on to the emitter, and the next SndUpdate acts on it.
    s->SetPos(&away);
    s->UpdateTransform();
    SndUpdate();
    EXPECT_EQ(s->Emitter()->state, SND_EMITTER_IDLE);
}

TEST_F(SoundEntityTest, ASoundWhoseFileDoesNotLoadHasNoEmitterAndIsDestroyedCleanly)
{
    SoundEntity* s = Load<SoundEntity>("Sound", "soundFile=Missing.wav\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Emitter(), nullptr);
    // Without an emitter there is nothing to move, and the call must still return 1.
    EXPECT_EQ(s->UpdateTransform(), 1);
    SoundEntity* none = Load<SoundEntity>("Sound", "x=3\n");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Emitter(), nullptr) << "the default file name \"!\" loads nothing";
    // This entity is destroyed by message and the other one when TearDown frees the tree, both
    // without an emitter.
    EXPECT_EQ(EntSend(s->mNode, EntMsg::Destroy), 0);
}

TEST_F(SoundEntityTest, AnIntervalSoundRestartsItsTimerAtItsDelayAndPlaysNothing)
{
    // Equal delay limits leave the random draw no room, so each delay is 2 s whatever the seed
    // gives.
    SlRandSetSeed(7);
    IntervalSound* s =
        Load<IntervalSound>("ISound", "soundFile=Birds.wav\ndelayMin=2\ndelayMax=2\nloopMin=1\nloopMax=3\n");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->mTimer, 2.0f);
    EXPECT_EQ(s->mCutoff, 0.0f);
    // Twelve frames of 0.25 s make 3 s: the timer runs out at frame 8, restarts at 2 and has 1 s
    // left. A quarter is exact in binary, so no rounding shifts the restart to another frame.
    for (int frame = 0; frame < 12; ++frame)
        s->Update(0.25f, 0);
    EXPECT_NEAR(s->mTimer, 1.0f, 1e-3f) << "three seconds in: one restart at 2 s";
    for (int frame = 0; frame < 4; ++frame)
        s->Update(0.25f, 0);
    EXPECT_NEAR(s->mTimer, 2.0f, 1e-3f) << "the second restart falls on 4 s";
    SndUpdate();
    // The file does exist and would load, so a voice found playing here would have been started by
    // the entity.
    for (int i = 0; i < SndGetVoiceCount(); ++i)
    {
        int status = 0;
        SndGetVoiceInfo(i, &status, nullptr, nullptr, nullptr);
        EXPECT_NE(status, SMP_PLAYING) << "voice " << i;
    }
}
} // namespace
