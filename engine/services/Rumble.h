// The two vibration motors of each pad: a steady level, a timed pulse on top and a per-player strength,
// sent to the pad at most once a frame and only after a change.
#pragma once

constexpr int kRumbleChannels = 4;
constexpr int kRumblePulseRunning = 2;
// Strength settings below this silence the pad; others map to 0.3..1.
constexpr float kRumbleStrengthOff = 0.02f;
constexpr float kRumbleStrengthBase = 0.3f;
constexpr float kRumbleStrengthRange = 0.7f;

struct RumbleChannel
{
    int pad;
    float steadyLeft, steadyRight;
    float pulseLeft, pulseRight;
    int pulseMode; // kRumblePulseRunning while a pulse runs, else 0
    float pulseTimeLeft;
    unsigned char paused;
    unsigned char dirty;
    float strength;
};

// One channel, on its own record.
void RumbleChannelReset(RumbleChannel* ch, int pad);
// Switches the motors off now and holds them off until a resume or a new level or pulse.
void RumbleChannelPause(RumbleChannel* ch);
void RumbleChannelResume(RumbleChannel* ch);
void RumbleChannelStop(RumbleChannel* ch);
// value 0..1 (above 1 counts as 1).
void RumbleChannelSetStrength(RumbleChannel* ch, float value);
void RumbleChannelSetMotors(RumbleChannel* ch, float left, float right);
void RumbleChannelStartPulse(RumbleChannel* ch, float left, float right, float seconds);
// Steady plus pulse is limited to 1 before the strength scales it.
void RumbleChannelUpdate(RumbleChannel* ch, float dt);

// The four channels, for pads 0 to 3; pads outside that range are ignored.
void RumbleInit();
// Switches every motor off.
void RumbleShutdown();
void RumbleSetMotors(int pad, float left, float right);
void RumblePulse(int pad, float left, float right, float seconds);
void RumbleSetStrength(int pad, float value);
void RumbleStop(int pad);
void RumbleStopAll();
void RumblePause(int pad);
void RumblePauseAll();
void RumbleResume(int pad);
void RumbleResumeAll();
void RumbleUpdate(float dt);
// NULL for a pad outside 0..3.
const RumbleChannel* RumbleGetChannel(int pad);
