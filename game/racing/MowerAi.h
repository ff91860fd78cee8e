// The computer driver's states and numbers. The driver itself is a set of methods of the mower (Buggy1),
// in MowerAi.cpp: it follows the waypoint lanes "Line0" and "Line1" from the racer's start waypoint, picks a
// speed for the coming corners by its skill, reacts to the mowers around it and writes the mower's
// steering, throttle and brake targets.
#pragma once

enum AiState
{
    AI_WAIT = 0,
    AI_FOLLOW = 1,
    AI_TURN_LEFT = 2,
    AI_TURN_RIGHT = 3,
    AI_FLAG = 4,
    AI_OFF = 12,
    AI_REACQUIRE = 13,
};

constexpr const char* kAiLaneNames[2] = {"Line0", "Line1"};

// Flag state of the developer's stop flag.
constexpr int kAiStopFlag = 2;

// Output shaping: steering requests nearer straight than this give no steering.
constexpr float kAiSteerDeadZone = 0.034f;
constexpr float kAiBrakeFull = 0.95f;
constexpr float kAiThrottleFull = -1.0f;
constexpr float kAiThrottleFlag = -0.5f;

// Output smoothers.
constexpr float kAiSteerSmoothTime = 0.05f;
constexpr float kAiPedalSmoothTime = 0.01f;

// Start: lane timers 10, 10.1 .. 10.8 by gate, and a spread over the lanes lasting aggro x 12 + 10 s.
constexpr float kAiLaneTimerStart = 10.0f;
constexpr float kAiLaneTimerGateStep = 0.1f;
constexpr float kAiSpreadTimeSkill = 12.0f;
constexpr float kAiSpreadTimeBase = 10.0f;
constexpr float kAiSpreadBlendMax = 0.4f;

// A segment no longer than this is part of a corner.
constexpr float kAiCornerSegment = 22.0f;
constexpr float kAiCornerSegment2 = kAiCornerSegment * kAiCornerSegment;
// The corner severity follows at most this many links.
constexpr int kAiCornerMaxDepth = 16;

// Target speed: (skill x 3.285) plus 26.255 on the straight and 19.685 in a full corner, blended by
// the corner severity x 0.603.
constexpr float kAiSpeedSkill = 3.285f;
constexpr float kAiSpeedStraight = 26.255f;
constexpr float kAiSpeedTight = 19.685f;
constexpr float kAiCornerWeight = 0.603f;

// Reach radius: max(8, 0.76 x speed).
constexpr float kAiReachMin = 8.0f;
constexpr float kAiReachSpeed = 0.76f;

// Above this speed a waypoint before a corner turns into a hard turn.
constexpr float kAiTurnSpeed = 16.4f;
// A hard turn keeps going while the target bearing stays within this.
constexpr float kAiTurnBearing = 1.05f;
constexpr float kAiFirstGearUpSpeed = 13.6f;
constexpr float kAiSecondGearDownSpeed = 11.4f;
constexpr float kAiFlagSpeed = 11.0f;
// Second-gear throttle: 0.25 x skill - 0.75.
constexpr float kAiSecondThrottleSkill = 0.25f;
constexpr float kAiSecondThrottleBase = -0.75f;

// Spin check: from this speed, angular speed / speed above the ratio for more than the frames.
constexpr float kAiSpinSpeed = 3.41f;
constexpr float kAiSpinRatio = 0.25f;
constexpr int kAiSpinFrames = 2;

// Traffic scan: range max(8, 1.52 x speed); mowers more than 2 m below are ignored; the cone ahead has
// the half-angle atan(min(0.85 / d, tan 22.5 degrees)), and beside-ahead lies within 22.5 .. 90 degrees.
constexpr float kAiScanMin = 8.0f;
constexpr float kAiScanSpeed = 1.52f;
constexpr float kAiScanBelow = 2.0f;
constexpr float kAiConeWidth = 0.85f;
constexpr float kAiConeMaxTan = 0.4142f;
constexpr float kAiSideCos = 0.9239f;

// Reactions to the mower ahead: within 3.5 s of closing or 3 m; a lane change below 2.5 m lasting
// skill x 15 + 30 s.
constexpr float kAiAheadTime = 3.5f;
constexpr float kAiAheadNear = 3.0f;
constexpr float kAiLaneChangeNear = 2.5f;
constexpr float kAiLaneChangeBlend = 0.5f;
constexpr float kAiLaneChangeSkill = 15.0f;
constexpr float kAiLaneChangeBase = 30.0f;
// Reactions to the mower beside: within 8 m, 4.5 m to the side, steer 0.1 x closing / offset, at most 0.3.
constexpr float kAiSideNear = 8.0f;
constexpr float kAiSideOffset = 4.5f;
constexpr float kAiSideGain = 0.1f;
constexpr float kAiSideMaxSteer = 0.3f;

// Skill adjustment: speed cap (aggro + 1) x 0.5 x 3.64 + 16.4; bumps; every 4 s by the race position.
constexpr float kAiCapSkill = 0.5f * 3.64f;
constexpr float kAiCapBase = 16.4f;
constexpr float kAiBumpTime = 0.75f;
constexpr float kAiBumpLaneTimer = 4.0f;
constexpr float kAiBumpSkill = 0.2f;
constexpr float kAiBumpLaneDelay = 8.0f;
constexpr float kAiAdjustPeriod = 4.0f;
constexpr float kAiAdjustSkill = 0.1f;
constexpr float kAiAdjustPull = 0.1f;

// 2^-126 and 2^126: the smallest distance and the stand-in for a division by nearly nothing.
constexpr float kAiTiny = 1.17549435e-38f;
constexpr float kAiHuge = 8.50705917e37f;
