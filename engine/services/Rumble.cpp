/*
 * Holds one record per pad and turns it into motor levels. The setters only change the record and
 * mark it dirty; RumbleUpdate, given the elapsed seconds, runs down pulses and sends the records
 * that changed. Pause and stop are the exceptions and silence the motors at once. The functions
 * that take a pad number look up its record and pass it to the matching channel function.
 */
#include "Rumble.h"

#include "SlController.h"

namespace
{
RumbleChannel gChannels[kRumbleChannels] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f},
    {2, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f},
    {3, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f},
};

float Clamp01(float v)
{
    // The negated test also turns NaN into 0.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

RumbleChannel* Channel(int pad)
{
    if (pad < 0 || pad >= kRumbleChannels)
        return nullptr;
    return &gChannels[pad];
}

void MotorsOff(const RumbleChannel* ch)
{
    SlControllerSetVibration(ch->pad, 0.0f, 0.0f);
}

void Send(const RumbleChannel* ch)
{
    // With steady 0.8, pulse 0.5 and strength 0.65 the sum 1.3 is cut to 1, and the motor gets
    // 0.65.
    float left = Clamp01(ch->steadyLeft + ch->pulseLeft) * ch->strength;
    float right = Clamp01(ch->steadyRight + ch->pulseRight) * ch->strength;
    SlControllerSetVibration(ch->pad, left, right);
}
} // namespace

// Touches the record alone; nothing is sent to the pad.
void RumbleChannelReset(RumbleChannel* ch, int pad)
{
    *ch = RumbleChannel{};
    ch->pad = pad;
    ch->strength = 1.0f;
}

void RumbleChannelPause(RumbleChannel* ch)
{
    ch->paused = 1;
    MotorsOff(ch);
}

void RumbleChannelResume(RumbleChannel* ch)
{
    ch->paused = 0;
    // The pause silenced the motors but kept the stored levels, so they must be sent again even if
    // nothing else changed.
    ch->dirty = 1;
}

void RumbleChannelStop(RumbleChannel* ch)
{
    ch->steadyLeft = ch->steadyRight = 0.0f;
    ch->pulseLeft = ch->pulseRight = 0.0f;
    ch->pulseMode = 0;
    ch->pulseTimeLeft = 0.0f;
    // Nothing is left to send, as the motors are switched off directly below. The strength and the
    // paused flag stay as they were.
    ch->dirty = 0;
    MotorsOff(ch);
}

// A strength change while paused waits for the resume: the option screens set it from the pause menu.
void RumbleChannelSetStrength(RumbleChannel* ch, float value)
{
    // A setting of 0.5 gives 0.3 + 0.7 * 0.5 = 0.65. The negated test sends NaN to the silent
    // branch as well.
    if (!(value >= kRumbleStrengthOff))
        ch->strength = 0.0f;
    else
        ch->strength = kRumbleStrengthBase + kRumbleStrengthRange * (value < 1.0f ? value : 1.0f);
    ch->dirty = 1;
}

void RumbleChannelSetMotors(RumbleChannel* ch, float left, float right)
{
    ch->steadyLeft = left;
    ch->steadyRight = right;
    // A new level lifts a pause, so callers that want the pad to stay quiet must not set one while
    // paused.
    ch->paused = 0;
    ch->dirty = 1;
}

void RumbleChannelStartPulse(RumbleChannel* ch, float left, float right, float seconds)
{
    ch->pulseLeft = left;
    ch->pulseRight = right;
    // A pulse of zero, negative or NaN length ends in the next update before it is ever sent.
    ch->pulseTimeLeft = seconds > 0.0f ? seconds : 0.0f;
    ch->pulseMode = kRumblePulseRunning;
    ch->paused = 0;
    ch->dirty = 1;
}

// While paused the motors stay off: a change made earlier in the frame of the pause must not restart them.
void RumbleChannelUpdate(RumbleChannel* ch, float dt)
{
    // Pulse time runs on during a pause, so a pulse can end before the resume and is then not felt
    // again.
    if (ch->pulseMode == kRumblePulseRunning)
    {
        if (dt > 0.0f)
            ch->pulseTimeLeft -= dt;
        if (!(ch->pulseTimeLeft > 0.0f))
        {
            ch->pulseLeft = ch->pulseRight = 0.0f;
            ch->pulseMode = 0;
            // The steady level has to be sent once more without the pulse, or the motors would
            // keep the pulse's level.
            ch->dirty = 1;
        }
    }
    // A paused record stays dirty, which is how changes made during the pause reach the pad after
    // the resume.
    if (!ch->dirty || ch->paused)
        return;
    Send(ch);
    ch->dirty = 0;
}

void RumbleInit()
{
    // Only the pad numbers are written; levels and strengths already stored are kept.
    for (int pad = 0; pad < kRumbleChannels; ++pad)
        gChannels[pad].pad = pad;
}

void RumbleShutdown()
{
    RumbleStopAll();
}

void RumbleSetMotors(int pad, float left, float right)
{
    if (RumbleChannel* ch = Channel(pad))
        RumbleChannelSetMotors(ch, left, right);
}

void RumblePulse(int pad, float left, float right, float seconds)
{
    if (RumbleChannel* ch = Channel(pad))
        RumbleChannelStartPulse(ch, left, right, seconds);
}

void RumbleSetStrength(int pad, float value)
{
    if (RumbleChannel* ch = Channel(pad))
        RumbleChannelSetStrength(ch, value);
}

void RumbleStop(int pad)
{
    if (RumbleChannel* ch = Channel(pad))
        RumbleChannelStop(ch);
}

void RumbleStopAll()
{
    for (RumbleChannel& ch : gChannels)
        RumbleChannelStop(&ch);
}

void RumblePause(int pad)
{
    if (RumbleChannel* ch = Channel(pad))
        RumbleChannelPause(ch);
}

void RumblePauseAll()
{
    for (RumbleChannel& ch : gChannels)
        RumbleChannelPause(&ch);
}

void RumbleResume(int pad)
{
    if (RumbleChannel* ch = Channel(pad))
        RumbleChannelResume(ch);
}

void RumbleResumeAll()
{
    for (RumbleChannel& ch : gChannels)
        RumbleChannelResume(&ch);
}

void RumbleUpdate(float dt)
{
    for (RumbleChannel& ch : gChannels)
        RumbleChannelUpdate(&ch, dt);
}

const RumbleChannel* RumbleGetChannel(int pad)
{
    return Channel(pad);
}
