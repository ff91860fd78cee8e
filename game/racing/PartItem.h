// The part items of the catalogues: a common head (name, description, mass, model, price) and the values
// of each kind, loaded from "MowerData.ini" through one class-wide key table per kind.
#pragma once

#include "Curve.h"
#include "PartKind.h"
#include "SlSystem.h"
#include "Vec3.h"

#include <cstdint>

struct VarDb;

constexpr int kPartNameSize = 64;
constexpr int kPartDescriptionSize = 256;

// Wheels of the steering and torque tables: front-left, front-right, rear-left, rear-right.
constexpr int kPartWheelCount = 4;

// The key table of one item kind, made with the first item of the kind and freed with the last.
struct PartTable
{
    VarDb* db;
    int users;
};

struct PartItemHead
{
    PartItemHead();
    // After a load: the 8-bit texts the table wrote into the name and description become UTF-16.
    void WidenTexts();

    char16_t mName[kPartNameSize];
    char16_t mDescription[kPartDescriptionSize];
    float mMass;
    char mModelFile[SL_PATH_SIZE];
    int32_t mPrice;
};

struct ChassisItem
{
    static constexpr PartKind kKind = PART_CHASSIS;
    static constexpr const char* kListSection = "Chassis";
    static constexpr const char* kCountKey = "numChassis";
    static constexpr const char* kItemSection = "Chassis%02i";
    static constexpr const char* kLogName = "ChassisCatalogue";

    ChassisItem();
    ~ChassisItem();
    ChassisItem(const ChassisItem&) = delete;
    ChassisItem& operator=(const ChassisItem&) = delete;
    void FinishLoad(const char* path, const char* section);
    static VarDb* Table() { return sTable.db; }

    PartItemHead mHead;
    Vec3 mChassisBox;
    Vec3 mFrontAxle;
    Vec3 mRearAxle;
    // The x components have no key and stay 0.
    Vec3 mModelOffset;
    Vec3 mCameraOffset;
    Vec3 mRiderOffset;
    float mSteerAngle[kPartWheelCount];
    float mTorqueMul[kPartWheelCount];

    static PartTable sTable;
};

struct EngineItem
{
    static constexpr PartKind kKind = PART_ENGINE;
    static constexpr const char* kListSection = "Engines";
    static constexpr const char* kCountKey = "numEngines";
    static constexpr const char* kItemSection = "Engine%02i";
    static constexpr const char* kLogName = "EngineCatalogue";

    EngineItem();
    ~EngineItem();
    EngineItem(const EngineItem&) = delete;
    EngineItem& operator=(const EngineItem&) = delete;
    // Also reads the torque curve from the item's section.
    void FinishLoad(const char* path, const char* section);
    static VarDb* Table() { return sTable.db; }

    PartItemHead mHead;
    float mMaxTorque;
    // Torque factor over RPM.
    Curve mTorqueCurve;

    static PartTable sTable;
};

struct TireItem
{
    static constexpr PartKind kKind = PART_TIRES;
    static constexpr const char* kListSection = "Tires";
    static constexpr const char* kCountKey = "numTires";
    static constexpr const char* kItemSection = "Tire%02i";
    static constexpr const char* kLogName = "TireCatalogue";

    TireItem();
    ~TireItem();
    TireItem(const TireItem&) = delete;
    TireItem& operator=(const TireItem&) = delete;
    void FinishLoad(const char* path, const char* section);
    static VarDb* Table() { return sTable.db; }

    // The head's mass has no key for tyres.
    PartItemHead mHead;
    float mFrontMass;
    float mFrontRadius;
    float mFrontMu1;
    float mFrontMu2;
    float mFrontMuRolling;
    float mRearMass;
    float mRearRadius;
    float mRearMu1;
    float mRearMu2;
    float mRearMuRolling;

    static PartTable sTable;
};

struct BrakeItem
{
    static constexpr PartKind kKind = PART_BRAKE;
    static constexpr const char* kListSection = "Brakes";
    static constexpr const char* kCountKey = "numBrakes";
    static constexpr const char* kItemSection = "Brake%02i";
    static constexpr const char* kLogName = "BrakeCatalogue";

    BrakeItem();
    ~BrakeItem();
    BrakeItem(const BrakeItem&) = delete;
    BrakeItem& operator=(const BrakeItem&) = delete;
    void FinishLoad(const char* path, const char* section);
    static VarDb* Table() { return sTable.db; }

    PartItemHead mHead;
    float mTorque;
    // Only the value 1 brakes the front wheels too.
    int32_t mFourWheel;

    static PartTable sTable;
};

struct SprocketItem
{
    static constexpr PartKind kKind = PART_SPROCKET;
    static constexpr const char* kListSection = "Sprockets";
    static constexpr const char* kCountKey = "numSprockets";
    static constexpr const char* kItemSection = "Sprocket%02i";
    static constexpr const char* kLogName = "SprocketCatalogue";

    SprocketItem();
    ~SprocketItem();
    SprocketItem(const SprocketItem&) = delete;
    SprocketItem& operator=(const SprocketItem&) = delete;
    void FinishLoad(const char* path, const char* section);
    static VarDb* Table() { return sTable.db; }

    PartItemHead mHead;
    float mRatio;

    static PartTable sTable;
};

struct StarterItem
{
    static constexpr PartKind kKind = PART_STARTER;
    static constexpr const char* kListSection = "Starters";
    static constexpr const char* kCountKey = "numStarters";
    static constexpr const char* kItemSection = "Starter%02i";
    static constexpr const char* kLogName = "StarterCatalogue";

    StarterItem();
    ~StarterItem();
    StarterItem(const StarterItem&) = delete;
    StarterItem& operator=(const StarterItem&) = delete;
    void FinishLoad(const char* path, const char* section);
    static VarDb* Table() { return sTable.db; }

    PartItemHead mHead;
    float mMinDelay;
    float mMaxDelay;

    static PartTable sTable;
};
