/*
 * Collects face button letters while Start is held and applies the matching table entry to a
 * profile. Each poll compares the held bits with those of the poll before, takes at most one
 * letter, and at four letters looks up the buffer, applies the entry by its index and clears the
 * buffer. The buffer and the last held bits are globals of this file, so there is one code in
 * progress at a time.
 */
#include "ButtonCode.h"

#include "PartKind.h"
#include "Profile.h"
#include "SlController.h"

#include <cstring>

// The index of a code decides its effect, so the order must agree with kPartGroups and the entry
// constants: entry 0 opens track 1, entry 17 track 18.
const char ButtonCodeTable[kButtonCodeCount][kButtonCodeSize] = {
    // Tracks 1 to 18.
    "AAXY", "AYAA", "BBBB", "BYXX", "XBYY", "YABA", "YXXB", "AAYX", "AYAY", "BBXA", "BYYB", "XXAX", "YABY",
    "YXYA", "ABAB", "AYBX", "BBXY", "XAAA",
    // Chassis 0 to 5.
    "XXBB", "YAXX", "YXYY", "ABBA", "AYXB", "BBYX",
    // Engines 0 to 3.
    "XAAY", "XXXA", "YAYB", "YYAX",
    // Tyres, brakes, sprockets, starters: three each.
    "ABBY", "AYYA", "BXAB", "XABX", "XXXY", "YBAA", "YYBB", "ABXX", "AYYY", "BXBA", "XAXB", "XXYX",
    // Jerseys 0 to 13.
    "YBAY", "YYXA", "ABYB", "BAAX", "BXBY", "XAYA", "XYAB", "YBBX", "YYXY", "AXAA", "BABB", "BXXX", "XAYY",
    "XYBA",
    // Brags, nothing, everything.
    "YBXB", "YYYX", "AXAY"};

namespace
{
struct PartGroup
{
    int first;
    int count;
    PartKind kind;
};

// The ranges start at 18, right after the tracks, and end at 53, right before kButtonCodeBrags.
// Entry 25 falls in {24, 4} and so unlocks engine item 1.
const PartGroup kPartGroups[] = {
    {18, 6, PART_CHASSIS},  {24, 4, PART_ENGINE},  {28, 3, PART_TIRES},   {31, 3, PART_BRAKE},
    {34, 3, PART_SPROCKET}, {37, 3, PART_STARTER}, {40, 14, PART_JERSEY},
};

struct FaceButton
{
    uint32_t bit;
    char letter;
};

const FaceButton kFaceButtons[] = {{kPadA, 'A'}, {kPadB, 'B'}, {kPadX, 'X'}, {kPadY, 'Y'}};

char gBuffer[kButtonCodeSize] = {};
int gLength = 0;
uint32_t gLastHeld = 0;

void OpenTrack(Profile* p, int track)
{
    if (track >= 0 && track < kProfileTrackCount)
        p->mTrackOpen[track] = 1;
}

int UnlockPart(Profile* p, int entry)
{
    for (const PartGroup& g : kPartGroups)
        if (entry >= g.first && entry < g.first + g.count)
        {
            int item = entry - g.first;
            if (item < kPartKindItemMax)
                p->mUnlocked[g.kind][item] = 1;
            // An entry inside a group counts as handled even when its item is past the limit, so
            // the caller tries no later effect.
            return 1;
        }
    return 0;
}

void ApplyEntry(Profile* p, int entry)
{
    if (entry < kButtonCodeFirstTrack + kButtonCodeTracks)
        OpenTrack(p, entry + 1);
    else if (UnlockPart(p, entry))
        ;
    else if (entry == kButtonCodeBrags)
    {
        p->mBragsTotal += kButtonCodeBragsGain;
        p->mBragsLeft += kButtonCodeBragsGain;
    }
    else if (entry == kButtonCodeEverything)
        p->UnlockEverything();
}

// Two buttons that go down in one poll give one letter, the first in kFaceButtons order: B with Y
// yields 'B'.
char NewFaceLetter(uint32_t pressed)
{
    for (const FaceButton& b : kFaceButtons)
        if (pressed & b.bit)
            return b.letter;
    return '\0';
}
} // namespace

void ButtonCodeClear()
{
    memset(gBuffer, 0, sizeof(gBuffer));
    gLength = 0;
}

int ButtonCodeAppend(char letter)
{
    if (gLength >= kButtonCodeLength)
        return gLength;
    gBuffer[gLength++] = letter;
    return gLength;
}

const char* ButtonCodeBuffer()
{
    return gBuffer;
}

int ButtonCodeFind()
{
    // ButtonCodeAppend stops at four letters, so the last byte stays zero and ends the string. A
    // shorter buffer matches nothing, as each code has four letters.
    for (int i = 0; i < kButtonCodeCount; ++i)
        if (strcmp(ButtonCodeTable[i], gBuffer) == 0)
            return i;
    return -1;
}

// With a null p a known code still answers 1, but changes nothing.
int ButtonCodeApply(Profile* p)
{
    int entry = ButtonCodeFind();
    if (entry < 0 || entry >= kButtonCodeCount)
        return 0;
    if (p)
    {
        ApplyEntry(p, entry);
        // An unlock must survive until the profile's next save.
        if (entry != kButtonCodeNothing)
            p->MarkDirty();
    }
    return 1;
}

int ButtonCodePoll(Profile* p)
{
    const SlController* pad = SlControllerGet(0);
    uint32_t held = pad->bits;
    // Without this test, polling again before the pad state changes could add the same press
    // twice.
    if (held == gLastHeld)
        return (held & kPadStart) ? BUTTON_CODE_COLLECTING : BUTTON_CODE_IDLE;
    gLastHeld = held;
    uint32_t pressed = pad->pressed;
    if (pressed & kPadStart)
    {
        // A fresh press of Start drops letters left over from an earlier, unfinished hold.
        ButtonCodeClear();
        return BUTTON_CODE_COLLECTING;
    }
    if (!(held & kPadStart))
        return BUTTON_CODE_IDLE;
    if (char letter = NewFaceLetter(pressed))
        ButtonCodeAppend(letter);
    if (gLength != kButtonCodeLength)
        return BUTTON_CODE_COLLECTING;
    int applied = ButtonCodeApply(p);
    // Cleared after a hit or a miss, so another code can follow while Start stays down.
    ButtonCodeClear();
    return applied ? BUTTON_CODE_APPLIED : BUTTON_CODE_UNKNOWN;
}

void ButtonCodeReset()
{
    ButtonCodeClear();
    gLastHeld = 0;
}
