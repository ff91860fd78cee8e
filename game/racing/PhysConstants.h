// The physics layer's numbers: collision categories, the world's set-up and the contact surfaces.
#pragma once

#include <cstdint>

// Collision category bits, for PhysObject::mCategoryBits and mCollideBits.
enum PhysCats : uint32_t
{
    PHYS_CAT_TERRAIN = 1,
    PHYS_CAT_WHEEL = 2,
    PHYS_CAT_CHASSIS = 4,
    PHYS_CAT_RIDER = 8,
    PHYS_CAT_BUMP = 16,
    PHYS_CAT_ALL = 0xFFFFFFFFu,
};

// PhysWorld::CreateObject flags.
constexpr int kPhysDynamic = 0;
constexpr int kPhysStatic = 1;

constexpr int kPhysMaxGeoms = 10;
constexpr int kPhysMaxContacts = 10;
constexpr const char* kPhysUnnamed = "Unnamed";

constexpr float kPhysGravityY = -9.8f;
// The quadtree space covers the tracks' square around (512, 0, 512).
constexpr double kPhysSpaceCentre[3] = {512.0, 0.0, 512.0};
constexpr double kPhysSpaceExtents[3] = {256.0, 80.0, 256.0};
constexpr int kPhysSpaceDepth = 5;

constexpr double kPhysAutoDisableLinear = 0.01;
constexpr double kPhysAutoDisableAngular = 0.01;
constexpr int kPhysAutoDisableSteps = 10;
constexpr double kPhysAutoDisableTime = 0.0;
// The thresholds are meant for the velocity of each step, not a running average.
constexpr unsigned kPhysAutoDisableSamples = 1;
// The default of a single-precision build; a double build would otherwise use 1e-10.
constexpr double kPhysWorldCfm = 1e-5;

// Above this on either object of a pair, its contacts get a friction direction.
constexpr float kPhysMu2Threshold = 0.0001f;
constexpr double kPhysSoftErp = 0.05;
constexpr double kPhysSoftCfm = 3e-7;
constexpr double kPhysBounce = 0.2;
constexpr double kPhysBounceVel = 0.05;
constexpr double kPhysPlainMu = 0.2;
constexpr double kPhysSlip1 = 0.002;
constexpr double kPhysSlip2 = 0.015;
// A friction direction shorter than this is replaced by a fallback axis.
constexpr double kPhysMinDirLength = 1e-6;

// Hinge-2 axes closer to parallel than this (squared sine of their angle) are not handed to ODE.
constexpr double kPhysMinAxisCross = 1e-6;

// The never-touching custom shape spans this much on every axis.
constexpr double kPhysCustomBounds = 1000000.0;
constexpr int kPhysCustomClassBytes = 8;
