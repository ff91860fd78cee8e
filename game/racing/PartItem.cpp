/*
 * Defines the part items with the values they hold before loading, and the key tables that map
 * names in the data file to offsets within an item. The items of one type share one table: the
 * first constructor creates and fills it, and the last destructor frees it. The tables write names
 * and descriptions as 8-bit text into UTF-16 fields, so FinishLoad has to run once after loading
 * to widen them. For an engine it also loads the torque curve.
 */
#include "PartItem.h"

#include "SlLog.h"
#include "Utf16Text.h"
#include "VarDb.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

PartTable ChassisItem::sTable;
PartTable EngineItem::sTable;
PartTable TireItem::sTable;
PartTable BrakeItem::sTable;
PartTable SprocketItem::sTable;
PartTable StarterItem::sTable;

namespace
{
// The keys of AddHead: name, description, mass, modelFile and price.
constexpr int kHeadKeys = 5;
constexpr int kKeyNameSize = 32;
constexpr const char* kUnset = "!";
constexpr float kConstructedMass = 10.0f;
constexpr int kConstructedPrice = 1;
// The editor range of angles, and the one the data gives "maxTorque".
constexpr float kRightAngle = 1.5708f;
// The order has to match the index order of the wheel arrays, since AddWheels turns the index into
// an offset.
constexpr const char* kWheelSuffix[kPartWheelCount] = {"fl", "fr", "rl", "rr"};

// count is the size the table is created with and equals the number of keys declare adds. A failed
// creation still counts the user, so that Release stays balanced, and it is not tried again until
// all users are gone.
void Acquire(PartTable* table, int count, void (*declare)(VarDb*))
{
    if (table->users++ > 0)
        return;
    table->db = VarDbCreate(count);
    if (!table->db)
    {
        SlLog(SL_LOG_GENERAL, "PartItem: no memory for a key table\n");
        return;
    }
    declare(table->db);
}

void Release(PartTable* table)
{
    if (--table->users > 0)
        return;
    VarDbFree(table->db);
    table->db = nullptr;
    table->users = 0;
}

// Tyres have no "mass" key: massMax 0.
void AddHead(VarDb* db, intptr_t head, float massMin, float massMax)
{
    // The size counts 8-bit characters here, so even the longest name fills only the first half of
    // its UTF-16 field.
    VarDbAddString(db, "name", head + offsetof(PartItemHead, mName), kPartNameSize, kUnset, 0);
    VarDbAddString(db, "description", head + offsetof(PartItemHead, mDescription), kPartDescriptionSize,
                   kUnset, 0);
    // Without the key, a tyre's mMass keeps the constructed 10.
    if (massMax > 0)
        VarDbAddFloat(db, "mass", head + offsetof(PartItemHead, mMass), 0, massMin, massMax, 0);
    VarDbAddString(db, "modelFile", head + offsetof(PartItemHead, mModelFile), SL_PATH_SIZE, kUnset, 0);
    VarDbAddInt(db, "price", head + offsetof(PartItemHead, mPrice), 0, 0, 1000, 0);
}

void AddFloat(VarDb* db, const char* base, const char* suffix, intptr_t at, float min, float max)
{
    // Base "frontAxle" and suffix "x" make the key "frontAxle.x".
    char key[kKeyNameSize];
    snprintf(key, sizeof(key), "%s.%s", base, suffix);
    VarDbAddFloat(db, key, at, 0, min, max, 0);
}

void AddVec3(VarDb* db, const char* base, intptr_t at, int withX, float min, float max)
{
    // Where x has no key the file cannot set it, and it stays as constructed: 0 for the three
    // offsets declared this way.
    if (withX)
        AddFloat(db, base, "x", at + offsetof(Vec3, x), min, max);
    AddFloat(db, base, "y", at + offsetof(Vec3, y), min, max);
    AddFloat(db, base, "z", at + offsetof(Vec3, z), min, max);
}

void AddWheels(VarDb* db, const char* base, intptr_t at, float max)
{
    // For example "torqueMul.rl" is index 2 and lies 8 bytes past the start of its array.
    for (int i = 0; i < kPartWheelCount; ++i)
        AddFloat(db, base, kWheelSuffix[i], at + i * sizeof(float), 0, max);
}

void DeclareChassis(VarDb* db)
{
    AddHead(db, offsetof(ChassisItem, mHead), 1, 200);
    AddVec3(db, "chassisBox", offsetof(ChassisItem, mChassisBox), 1, 0, 10);
    AddVec3(db, "frontAxle", offsetof(ChassisItem, mFrontAxle), 1, 0, 10);
    AddVec3(db, "rearAxle", offsetof(ChassisItem, mRearAxle), 1, 0, 10);
    AddVec3(db, "modelOffset", offsetof(ChassisItem, mModelOffset), 0, 0, 10);
    AddVec3(db, "cameraOffset", offsetof(ChassisItem, mCameraOffset), 0, 0, 10);
    AddVec3(db, "riderOffset", offsetof(ChassisItem, mRiderOffset), 0, 0, 10);
    AddWheels(db, "steerAngle", offsetof(ChassisItem, mSteerAngle), kRightAngle);
    AddWheels(db, "torqueMul", offsetof(ChassisItem, mTorqueMul), 1);
}

void DeclareEngine(VarDb* db)
{
    AddHead(db, offsetof(EngineItem, mHead), 1, 200);
    VarDbAddFloat(db, "maxTorque", offsetof(EngineItem, mMaxTorque), 0, 0, kRightAngle, 0);
}

void DeclareTire(VarDb* db)
{
    AddHead(db, offsetof(TireItem, mHead), 0, 0);
    VarDbAddFloat(db, "frontMass", offsetof(TireItem, mFrontMass), 0, 0, 100, 0);
    VarDbAddFloat(db, "frontRadius", offsetof(TireItem, mFrontRadius), 0, 0, 4000, 0);
    VarDbAddFloat(db, "frontMu1", offsetof(TireItem, mFrontMu1), 0, 0, 4000, 0);
    VarDbAddFloat(db, "frontMu2", offsetof(TireItem, mFrontMu2), 0, 0, 4000, 0);
    VarDbAddFloat(db, "frontMuRolling", offsetof(TireItem, mFrontMuRolling), 0, 0, 4000, 0);
    VarDbAddFloat(db, "rearMass", offsetof(TireItem, mRearMass), 0, 0, 100, 0);
    VarDbAddFloat(db, "rearRadius", offsetof(TireItem, mRearRadius), 0, 0, 4000, 0);
    VarDbAddFloat(db, "rearMu1", offsetof(TireItem, mRearMu1), 0, 0, 4000, 0);
    VarDbAddFloat(db, "rearMu2", offsetof(TireItem, mRearMu2), 0, 0, 4000, 0);
    VarDbAddFloat(db, "rearMuRolling", offsetof(TireItem, mRearMuRolling), 0, 0, 4000, 0);
}

void DeclareBrake(VarDb* db)
{
    AddHead(db, offsetof(BrakeItem, mHead), 0, 100);
    VarDbAddFloat(db, "torque", offsetof(BrakeItem, mTorque), 0, 0, 4000, 0);
    VarDbAddBool(db, "fourWheel", offsetof(BrakeItem, mFourWheel), 0, 0);
}

void DeclareSprocket(VarDb* db)
{
    AddHead(db, offsetof(SprocketItem, mHead), 1, 200);
    VarDbAddFloat(db, "ratio", offsetof(SprocketItem, mRatio), 0, 0.1f, 20, 0);
}

void DeclareStarter(VarDb* db)
{
    AddHead(db, offsetof(StarterItem, mHead), 1, 200);
    VarDbAddFloat(db, "minDelay", offsetof(StarterItem, mMinDelay), 0, 0.1f, 20, 0);
    VarDbAddFloat(db, "maxDelay", offsetof(StarterItem, mMaxDelay), 0, 0.1f, 20, 0);
}

// 8-bit text that the key table wrote over the start of a UTF-16 field, widened into that field.
void WidenField(char16_t* field, int units)
{
    // The text is copied out first, because widening it in place would overwrite bytes not yet
    // read. units must not exceed kPartDescriptionSize, the size of this buffer.
    char text[kPartDescriptionSize];
    memcpy(text, field, units);
    text[units - 1] = 0;
    Utf16FromData(field, units, text);
}
} // namespace

// An item that PartCatalogue::Load builds without file data keeps these values and gets no
// FinishLoad, so the texts are written as UTF-16 from the start.
PartItemHead::PartItemHead() : mMass(kConstructedMass), mPrice(kConstructedPrice)
{
    Utf16Copy(mName, u"!", kPartNameSize);
    Utf16Copy(mDescription, u"!", kPartDescriptionSize);
    mModelFile[0] = 0;
}

// Must run only once per load. On a little-endian machine a second pass would take the zero high
// byte of the first letter for the end, and "Abc" would become "A". The constructed "!" passes
// through unchanged for the same reason.
void PartItemHead::WidenTexts()
{
    WidenField(mName, kPartNameSize);
    WidenField(mDescription, kPartDescriptionSize);
}

ChassisItem::ChassisItem()
    : mChassisBox{1, 1, 1}, mFrontAxle{1, 1, 1}, mRearAxle{1, 1, -1}, mModelOffset{0, 0, 0},
      mCameraOffset{0, 0, 0}, mRiderOffset{0, 0, 0}, mSteerAngle{}, mTorqueMul{}
{
    // The 23 are 3 keys each for the box and the two axles, 2 each for the three offsets and 4
    // each for the two wheel arrays: 9 + 6 + 8. A key added to DeclareChassis has to be counted
    // here.
    Acquire(&sTable, kHeadKeys + 23, DeclareChassis);
}

ChassisItem::~ChassisItem()
{
    Release(&sTable);
}

void ChassisItem::FinishLoad(const char*, const char*)
{
    mHead.WidenTexts();
}

EngineItem::EngineItem() : mMaxTorque(100)
{
    Acquire(&sTable, kHeadKeys + 1, DeclareEngine);
}

EngineItem::~EngineItem()
{
    Release(&sTable);
}

void EngineItem::FinishLoad(const char* path, const char* section)
{
    mHead.WidenTexts();
    // A missing curve is only logged, and the engine stays in the catalogue.
    if (mTorqueCurve.Load(path, section) != 0)
        SlLog(SL_LOG_VERBOSE, "EngineCatalogue: [%s] has no torque curve\n", section);
}

TireItem::TireItem()
    : mFrontMass(2.36f), mFrontRadius(0.2032f), mFrontMu1(1.0f), mFrontMu2(1.1f), mFrontMuRolling(104.0f),
      mRearMass(3.38f), mRearRadius(0.254f), mRearMu1(1.74f), mRearMu2(1.09f), mRearMuRolling(104.0f)
{
    // One head key fewer, as tyres have no mass, plus 10 of their own: 14 in all.
    Acquire(&sTable, kHeadKeys - 1 + 10, DeclareTire);
}

TireItem::~TireItem()
{
    Release(&sTable);
}

void TireItem::FinishLoad(const char*, const char*)
{
    mHead.WidenTexts();
}

BrakeItem::BrakeItem() : mTorque(0), mFourWheel(0)
{
    // The 2 are torque and fourWheel.
    Acquire(&sTable, kHeadKeys + 2, DeclareBrake);
}

BrakeItem::~BrakeItem()
{
    Release(&sTable);
}

void BrakeItem::FinishLoad(const char*, const char*)
{
    mHead.WidenTexts();
}

SprocketItem::SprocketItem() : mRatio(1.0f)
{
    Acquire(&sTable, kHeadKeys + 1, DeclareSprocket);
}

SprocketItem::~SprocketItem()
{
    Release(&sTable);
}

void SprocketItem::FinishLoad(const char*, const char*)
{
    mHead.WidenTexts();
}

StarterItem::StarterItem() : mMinDelay(0), mMaxDelay(0.5f)
{
    // The 2 are minDelay and maxDelay; the number has to change along with DeclareStarter.
    Acquire(&sTable, kHeadKeys + 2, DeclareStarter);
}

StarterItem::~StarterItem()
{
    Release(&sTable);
}

void StarterItem::FinishLoad(const char*, const char*)
{
    mHead.WidenTexts();
}
