// The part of the video codec the engine calls, on FFmpeg: a file opened by its content (any container
// and codec FFmpeg decodes), frames decoded when they are due at the video's frame rate and copied as 32-bit
// BGRA with alpha, and the sound played through the sound library's driver. File names are host paths.
#pragma once

#include <cstdint>

struct BinkState;

struct BINK
{
    uint32_t Width;
    uint32_t Height;
    // Frames in the file; frames are numbered from 1.
    uint32_t Frames;
    uint32_t FrameNum;
    uint32_t FrameRate;
    uint32_t FrameRateDiv;
    // Sound tracks: 1 when the file has sound, else 0.
    uint32_t NumTracks;
    BinkState* state;
};
typedef BINK* HBINK;

struct BINKSUMMARY
{
    uint32_t Width;
    uint32_t Height;
    uint32_t TotalFrames;
    uint32_t FrameRate;
    uint32_t FrameRateDiv;
};

// The sound system the videos' sound goes to: BinkOpenMiles with the sound library's driver.
typedef void* (*BINKSNDSYSOPEN)(uintptr_t param);
void* BinkOpenMiles(uintptr_t driver);
int BinkSetSoundSystem(BINKSNDSYSOPEN open, uintptr_t param);

// Copy formats and flags.
#define BINKSURFACE32A 5
#define BINKCOPYNOSCALING 0x00000000u
#define BINKNOSKIP 0x00080000u
#define BINKGOTOQUICK 1

// NULL when the file is missing or nothing in it can be decoded (BinkGetError says why).
HBINK BinkOpen(const char* file, uint32_t flags);
void BinkClose(HBINK bink);
const char* BinkGetError();
void BinkGetSummary(HBINK bink, BINKSUMMARY* summary);
// Non-zero while the current frame is not yet due.
int BinkWait(HBINK bink);
// Decodes the current frame; 0, or -1 when no frame could be decoded (damaged or cut-off file).
int BinkDoFrame(HBINK bink);
// Copies the decoded frame to dest (pitch bytes a row, at most height rows and pitch / 4 columns).
int BinkCopyToBuffer(HBINK bink, void* dest, int pitch, uint32_t height, uint32_t x, uint32_t y,
                     uint32_t flags);
// The next frame; after the last, frame 1 again.
void BinkNextFrame(HBINK bink);
void BinkGoto(HBINK bink, uint32_t frame, int flags);
int BinkPause(HBINK bink, int pause);
// volume 0 .. 32768 (32768 full).
void BinkSetVolume(HBINK bink, uint32_t track, int volume);
int BinkSetSoundOnOff(HBINK bink, int on);

// Tests: the clock in seconds that frames are timed by; NULL goes back to the real one.
void BinkTestSetClock(double (*now)());
