/*
 * Checks the codes typed on the pad's face buttons while Start is held. Some tests write frames
 * into controller 0 and compare what ButtonCodePoll answers for each; others skip the pad and go
 * through ButtonCodeClear, ButtonCodeAppend and ButtonCodeApply. Both routes share one letter
 * buffer outside the fixture, so it is reset around each test and cleared before a code is spelled
 * by hand. Effects on a Profile are read from its fields, and the absence of other effects from
 * its encoded bytes.
 */
#include "ButtonCode.h"

#include "PartKind.h"
#include "Profile.h"
#include "SlController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t S = kPadStart, A = kPadA, B = kPadB, X = kPadX, Y = kPadY;

// The buffer starts zeroed, so bytes that Encode might not write still compare equal between two
// images. The dirty mark is checked separately by the tests.
std::vector<uint8_t> Image(const Profile& p)
{
    std::vector<uint8_t> out(kProfileFileSize);
    p.Encode(out.data());
    return out;
}

// held is the level and pressed the edge: a button kept down for two frames is {S | B, B} and then
// {S | B, 0}.
struct PadFrame
{
    uint32_t held;
    uint32_t pressed;
};

class ButtonCodeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ButtonCodeReset();
        mProfile.SetDefaults();
        mPad = SlControllerGet(0);
        // The controller is shared by the whole process, so its state is copied here and put back
        // in TearDown.
        mSaved = *mPad;
    }
    void TearDown() override
    {
        *mPad = mSaved;
        ButtonCodeReset();
    }

    // The poll's answers over the frames; the pad's bits are set as the input poll would set them.
    std::vector<int> Run(const std::vector<PadFrame>& frames)
    {
        std::vector<int> answers;
        for (const PadFrame& f : frames)
        {
            mPad->bits = f.held;
            mPad->pressed = f.pressed;
            answers.push_back(ButtonCodePoll(&mProfile));
        }
        return answers;
    }

    // Holds Start and presses the letters of code one by one.
    std::vector<PadFrame> Enter(const char* code)
    {
        // A code of n letters becomes 1 + 2n frames: Start alone, then a press and a release for
        // each letter. Four letters give nine frames, with the last press at index 7, which is why
        // the tests read answers[size - 2].
        std::vector<PadFrame> frames = {{S, S}};
        for (const char* c = code; *c; ++c)
        {
            // Anything other than A, B or X is taken as Y, so code must hold only those four
            // letters.
            uint32_t bit = *c == 'A' ? A : *c == 'B' ? B : *c == 'X' ? X : Y;
            frames.push_back({S | bit, bit});
            frames.push_back({S, 0});
        }
        return frames;
    }

    Profile mProfile;
    SlController* mPad = nullptr;
    SlController mSaved = {};
};

TEST_F(ButtonCodeTest, TheTableHoldsFiftySevenDistinctFourLetterCodes)
{
    for (int i = 0; i < kButtonCodeCount; ++i)
    {
        // The length is asserted first; a span of 4 then proves that the whole string is made of
        // the four letters.
        ASSERT_EQ(strlen(ButtonCodeTable[i]), 4u) << i;
        EXPECT_EQ(strspn(ButtonCodeTable[i], "ABXY"), 4u) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_STRNE(ButtonCodeTable[i], ButtonCodeTable[j]) << i << " and " << j;
    }
}

TEST_F(ButtonCodeTest, PollOverFrameSequences)
{
    struct Case
    {
        const char* name;
        std::vector<PadFrame> frames;
        std::vector<int> answers;
        std::string buffer;
    };
    // The answer is 1 in frames where Start is held without completing a code, and 0 where it is
    // not. Letting go of Start keeps the letters; only the next press of Start empties the buffer.
    const std::vector<Case> cases = {
        {"nothing held", {{0, 0}, {A, A}, {0, 0}}, {0, 0, 0}, ""},
        {"Start then one letter", {{S, S}, {S | A, A}, {S, 0}, {S, 0}}, {1, 1, 1, 1}, "A"},
        {"two face buttons in one frame: A wins", {{S, S}, {S | A | Y, A | Y}}, {1, 1}, "A"},
        {"Y before X in the same frame is X", {{S, S}, {S | X | Y, X | Y}}, {1, 1}, "X"},
        {"a held letter is not appended twice",
         {{S, S}, {S | B, B}, {S | B, 0}, {S | B, 0}},
         {1, 1, 1, 1},
         "B"},
        {"letters without Start are dropped", {{A, A}, {0, 0}, {B, B}}, {0, 0, 0}, ""},
        {"Start released keeps the letters",
         {{S, S}, {S | A, A}, {S, 0}, {S | B, B}, {B, 0}},
         {1, 1, 1, 1, 0},
         "AB"},
        {"Start pressed again clears them",
         {{S, S}, {S | A, A}, {S, 0}, {S | B, B}, {0, 0}, {S, S}, {S | X, X}},
         {1, 1, 1, 1, 0, 1, 1},
         "X"},
    };
    for (const Case& c : cases)
    {
        // Several cases end with letters still in the buffer, which would otherwise run on into
        // the next case.
        ButtonCodeReset();
        EXPECT_EQ(Run(c.frames), c.answers) << c.name;
        EXPECT_EQ(ButtonCodeBuffer(), c.buffer) << c.name;
    }
}

TEST_F(ButtonCodeTest, AKnownCodeIsAppliedAndMarksTheProfileChanged)
{
    std::vector<int> answers = Run(Enter(ButtonCodeTable[0]));
    // The code takes effect in the frame of its fourth press, with Start still down, and the
    // buffer is emptied for the next code.
    EXPECT_EQ(answers[answers.size() - 2], BUTTON_CODE_APPLIED);
    EXPECT_EQ(mProfile.mTrackOpen[1], 1) << "entry 0 opens track 1";
    EXPECT_EQ(mProfile.IsDirty(), 1);
    EXPECT_STREQ(ButtonCodeBuffer(), "");
}

TEST_F(ButtonCodeTest, AnUnknownCodeLeavesTheProfileAlone)
{
    // Takes the first candidate that the table does not list, so the test does not depend on the
    // table's exact contents. If all five were listed, the assertion below would stop the test.
    const char* unknown = nullptr;
    static const char* kCandidates[] = {"AAAA", "BBBA", "XXXX", "YYYY", "ABAA"};
    for (const char* c : kCandidates)
    {
        bool listed = false;
        for (const auto& entry : ButtonCodeTable)
            listed = listed || strcmp(entry, c) == 0;
        if (!listed)
        {
            unknown = c;
            break;
        }
    }
    ASSERT_NE(unknown, nullptr);
    Profile before = mProfile;
    std::vector<int> answers = Run(Enter(unknown));
    EXPECT_EQ(answers[answers.size() - 2], BUTTON_CODE_UNKNOWN);
    EXPECT_EQ(Image(before), Image(mProfile));
    EXPECT_EQ(mProfile.IsDirty(), before.IsDirty());
    EXPECT_STREQ(ButtonCodeBuffer(), "");
}

TEST_F(ButtonCodeTest, TheBufferRefusesAFifthLetter)
{
    for (char c : std::string("ABXY"))
        ButtonCodeAppend(c);
    EXPECT_EQ(ButtonCodeAppend('A'), 4);
    EXPECT_STREQ(ButtonCodeBuffer(), "ABXY");
}

TEST_F(ButtonCodeTest, ApplyAtTheGroupEdges)
{
    struct Case
    {
        int entry;
        int kind; // -1: a track or brags
        int item; // item, or track uuid
    };
    // First and last entries of the groups, where an offset off by one would show. Tracks count
    // from 1, so entry 17 opens track 18; parts count from 0 within their group, so entry 53 is
    // jersey 53 - 40 = 13.
    const Case cases[] = {
        {0, -1, 1},           {17, -1, 18},           {18, PART_CHASSIS, 0}, {23, PART_CHASSIS, 5},
        {24, PART_ENGINE, 0}, {27, PART_ENGINE, 3},   {28, PART_TIRES, 0},   {30, PART_TIRES, 2},
        {31, PART_BRAKE, 0},  {34, PART_SPROCKET, 0}, {37, PART_STARTER, 0}, {39, PART_STARTER, 2},
        {40, PART_JERSEY, 0}, {53, PART_JERSEY, 13},
    };
    for (const Case& c : cases)
    {
        Profile fresh;
        fresh.SetDefaults();
        Profile p = fresh;
        // A full buffer refuses more letters, so it must be empty before the next code is spelled.
        ButtonCodeClear();
        for (int i = 0; i < 4; ++i)
            ButtonCodeAppend(ButtonCodeTable[c.entry][i]);
        ASSERT_EQ(ButtonCodeApply(&p), 1) << c.entry;
        if (c.kind < 0)
            EXPECT_EQ(p.mTrackOpen[c.item], 1) << c.entry;
        else
            EXPECT_EQ(p.mUnlocked[c.kind][c.item], 1) << c.entry;
        // Nothing else changed: put the one flag back and compare.
        if (c.kind < 0)
            p.mTrackOpen[c.item] = fresh.mTrackOpen[c.item];
        else
            p.mUnlocked[c.kind][c.item] = fresh.mUnlocked[c.kind][c.item];
        EXPECT_EQ(Image(p), Image(fresh)) << c.entry;
        EXPECT_EQ(p.IsDirty(), 1) << c.entry;
    }
}

TEST_F(ButtonCodeTest, BragsNothingAndEverything)
{
    auto apply = [](int entry, Profile* p)
    {
        ButtonCodeClear();
        for (int i = 0; i < 4; ++i)
            ButtonCodeAppend(ButtonCodeTable[entry][i]);
        return ButtonCodeApply(p);
    };
    Profile p;
    p.SetDefaults();
    // Read before applying, because the code adds 20 to both counts instead of setting them.
    int total = p.mBragsTotal, left = p.mBragsLeft;
    EXPECT_EQ(apply(kButtonCodeBrags, &p), 1);
    EXPECT_EQ(p.mBragsTotal, total + 20);
    EXPECT_EQ(p.mBragsLeft, left + 20);
    EXPECT_EQ(p.IsDirty(), 1);

    Profile same;
    same.SetDefaults();
    Profile before = same;
    EXPECT_EQ(apply(kButtonCodeNothing, &same), 1) << "entry 55 still counts as applied";
    EXPECT_EQ(Image(before), Image(same));

    // p already carries the brags from above; one jersey and one track stand in for the whole set.
    EXPECT_EQ(apply(kButtonCodeEverything, &p), 1);
    EXPECT_EQ(p.mUnlocked[PART_JERSEY][kPartKindItemMax - 1], 1);
    EXPECT_EQ(p.mTrackOpen[150], 1);
}
} // namespace
