// Hidden button codes on the main menu: while Start is held on pad 0, four presses of A, B, X and Y form a
// code; a code of the table unlocks one thing on the current profile.
#pragma once

#include <cstdint>

class Profile;

constexpr int kButtonCodeCount = 57;
constexpr int kButtonCodeLength = 4;
constexpr int kButtonCodeSize = kButtonCodeLength + 1;

constexpr uint32_t kPadStart = 0x10000;
constexpr uint32_t kPadA = 0x100;
constexpr uint32_t kPadB = 0x200;
constexpr uint32_t kPadX = 0x400;
constexpr uint32_t kPadY = 0x800;

// The effects by table entry: tracks, then one part group after another, brags, nothing, everything.
constexpr int kButtonCodeFirstTrack = 0;
constexpr int kButtonCodeTracks = 18;
constexpr int kButtonCodeBrags = 54;
constexpr int kButtonCodeNothing = 55;
constexpr int kButtonCodeEverything = 56;
constexpr int kButtonCodeBragsGain = 20;

enum ButtonCodeResult
{
    BUTTON_CODE_IDLE = 0,
    BUTTON_CODE_COLLECTING = 1,
    BUTTON_CODE_APPLIED = 2,
    BUTTON_CODE_UNKNOWN = 3,
};

extern const char ButtonCodeTable[kButtonCodeCount][kButtonCodeSize];

void ButtonCodeClear();
// The new length; a full buffer refuses the letter and answers kButtonCodeLength.
int ButtonCodeAppend(char letter);
// The letters collected so far.
const char* ButtonCodeBuffer();
// The first table entry equal to the buffer, or -1.
int ButtonCodeFind();
// 1 when the buffer names an entry, whose effect then marks p changed; 0 otherwise.
int ButtonCodeApply(Profile* p);
// One look at pad 0 (its held and newly pressed bits): a ButtonCodeResult.
int ButtonCodePoll(Profile* p);
// Forgets the held bits seen last and the letters (for a fresh start).
void ButtonCodeReset();
