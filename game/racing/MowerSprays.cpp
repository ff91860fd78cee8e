/*
 * Creates the particle sprays of a mower and changes their settings by key name. The key functions
 * first ask the spray for its property table and record through Table and then find the key there,
 * so nothing here depends on the spray's layout. MowerSprayCreate writes the fixed keys, texture,
 * colours and position and sends Start last; MowerSpraySet and MowerSprayPlace can adjust the
 * spray afterwards. The two functions at the end turn wheel slip and spin into emission settings.
 */
#include "MowerSprays.h"

#include "Ent.h"
#include "EntMsg.h"
#include "SlLog.h"
#include "VarDb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
struct SprayKey
{
    const char* key;
    float value;
};

constexpr SprayKey kSmokeKeys[] = {
    {"maxParticles", 150}, {"theta", 0.05f},   {"lifeSpan", -1},      {"gravity.x", 0},
    {"gravity.y", 0.2f},   {"gravity.z", 0},   {"sizeInitial", 0.2f}, {"sizeFinal", 3.5f},
    {"sizeVar", 0.4f},     {"speedMin", 0},    {"speedMax", 0},       {"rate", 25},
    {"lifeSpanMin", 2},    {"lifeSpanMax", 4},
};

constexpr SprayKey kClodKeys[] = {
    {"maxParticles", 50}, {"theta", 0.05f},      {"lifeSpan", -1},      {"sizeInitial", 0.15f},
    {"sizeFinal", 0.3f},  {"sizeVar", 0.1f},     {"speedMin", 0},       {"speedMax", 0},
    {"rate", 25},         {"lifeSpanMin", 1.5f}, {"lifeSpanMax", 1.5f},
};

constexpr const char* kSmokeTexture = "Smoke Trail 1.dds";
constexpr const char* kClodTexture = "DirtClod.dds";
// Shared by all mowers, so a missing spray class is logged once and not once per spray.
int gMissingLogged = 0;

// Fetches table and record with one message. Both are cleared first and tested afterwards, so a
// spray that fills in neither gives -1, as a null or dead one does.
int Table(Ent* spray, VarDb** db, void** record)
{
    *db = nullptr;
    *record = nullptr;
    if (!spray || spray->dead)
        return -1;
    EntSend(spray, EntMsg::GetPropertyTable, 0, db, record);
    return *db && *record ? 0 : -1;
}

void SetText(Ent* spray, const char* key, const char* text)
{
    VarDb* db;
    void* record;
    if (Table(spray, &db, &record) != 0)
        return;
    if (VarDbEntry* e = VarDbFind(db, key))
        VarDbSetFromText(e, record, text);
}

// A colour is four float keys: "<name>.a", ".r", ".g" and ".b".
void SetColour(Ent* spray, const char* key, uint32_t rgb, float alpha)
{
    // For example 0xFF8000 with alpha 1 gives .a 1, .r 1, .g 128 / 255 = 0.502 and .b 0.
    const struct
    {
        const char* suffix;
        float value;
    } channels[] = {{".a", alpha},
                    {".r", (float)((rgb >> 16) & 0xFF) / 255.0f},
                    {".g", (float)((rgb >> 8) & 0xFF) / 255.0f},
                    {".b", (float)(rgb & 0xFF) / 255.0f}};
    for (const auto& c : channels)
    {
        char name[64];
        snprintf(name, sizeof name, "%s%s", key, c.suffix);
        MowerSpraySet(spray, name, c.value);
    }
}

template <size_t N> void SetKeys(Ent* spray, const SprayKey (&keys)[N])
{
    for (const SprayKey& k : keys)
        MowerSpraySet(spray, k.key, k.value);
}
} // namespace

int MowerSpraySet(Ent* spray, const char* key, float value)
{
    VarDb* db;
    void* record;
    if (Table(spray, &db, &record) != 0)
        return -1;
    VarDbEntry* e = VarDbFind(db, key);
    if (!e)
        return -1;
    // The rates change every frame for every mower: a float key takes the value itself, not its text.
    if (e->type == VAR_FLOAT)
    {
        void* field = VarDbFieldAddress(e, record);
        if (!field)
            return -1;
        memcpy(field, &value, sizeof value);
        return 0;
    }
    // Keys of other types go through text; %.6g writes 150 as "150" and keeps six significant
    // digits.
    char text[32];
    snprintf(text, sizeof text, "%.6g", value);
    return VarDbSetFromText(e, record, text) == 0 ? 0 : -1;
}

// Reads through text whatever the key's type. NAN stands for a null or dead spray or an unknown
// key, so test the result with isnan: NAN compares unequal even to itself.
float MowerSprayGet(Ent* spray, const char* key)
{
    VarDb* db;
    void* record;
    if (Table(spray, &db, &record) != 0)
        return NAN;
    VarDbEntry* e = VarDbFind(db, key);
    if (!e)
        return NAN;
    char text[32];
    VarDbToText(e, record, text, sizeof text);
    return strtof(text, nullptr);
}

void MowerSprayPlace(Ent* spray, const Vec3& pos)
{
    if (spray && !spray->dead)
        EntSend(spray, EntMsg::SetPos, 0, const_cast<Vec3*>(&pos));
}

Ent* MowerSprayCreate(Ent* parent, int kind, const Vec3& pos, uint32_t dustColour)
{
    Ent* spray = EntCreate(kMowerSprayClass, parent, 0, nullptr, nullptr);
    if (!spray)
    {
        if (!gMissingLogged)
            SlLog(SL_LOG_GENERAL, "Buggy1: no \"%s\" class, the mowers raise no dust\n", kMowerSprayClass);
        gMissingLogged = 1;
        return nullptr;
    }
    // Left and right clods share one setup and differ only in the position passed in.
    if (kind == MOWER_SPRAY_SMOKE)
    {
        SetKeys(spray, kSmokeKeys);
        SetText(spray, "textureFile", kSmokeTexture);
        SetColour(spray, "colorInitial", dustColour, 1.0f);
        SetColour(spray, "colorFinal", dustColour, 0.0f);
    }
    else
    {
        SetKeys(spray, kClodKeys);
        SetText(spray, "textureFile", kClodTexture);
        SetColour(spray, "colorInitial", 0xFFFFFF, 1.0f);
        SetColour(spray, "colorFinal", 0xFFFFFF, 1.0f);
    }
    SetColour(spray, "colorVar", 0, 0.0f);
    MowerSprayPlace(spray, pos);
    EntSend(spray, EntMsg::Start);
    return spray;
}

MowerClodSettings MowerClodsForSlip(float slip)
{
    // Slip counts by its square, so its sign does not matter. Slip 0.5 gives s = 0.25: rate 20,
    // speeds 2.625 to 3. From slip 1 up the values stay at 50, 4.5 and 6.
    float s = std::min(slip * slip, 1.0f);
    return {40 * s + 10, 2.5f * s + 2, 4 * s + 2};
}

float MowerSmokeRateForSpin(float spinX)
{
    // Spin 20 gives 15 * 0.5 = 7.5; from 40 up, in either direction, the rate stays at 15.
    return kMowerSmokeRate * std::min(std::fabs(spinX) * kMowerSmokeSpin, 1.0f);
}
