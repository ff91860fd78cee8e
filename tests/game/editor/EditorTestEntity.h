// A placed entity for the editor's tests: a box round its position for picking, a yaw, and one entry of
// each row type.
#pragma once

#include "Ent3Base.h"
#include "EntClass.h"
#include "EntClassOf.h"

#include <cstddef>

// Gives the editor tests an entity they can pick, edit, turn and save. Its property table exposes
// plain public fields, so a test can compare a panel's edit with the field itself. SetPos goes on
// to UpdateTransform, which refreshes the pick box; mTransforms and mPresses count the updates and
// the button calls.
class EditorProp : public EntClassOf<EditorProp, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "EditorProp";
    static constexpr int kPropertyCount = 12;

    // The order of the calls fixes the slot numbers the tests use: 0 is the name, 1 to 3 the
    // position, 4 the yaw, 6 "shade" and 10 the button.
    static void DeclareProperties(VarDb* db)
    {
        VarDbAddString(db, "name", EntFieldOffset(&EditorProp::mName), kEntNameSize, "!", 0);
        intptr_t pos = EntFieldOffset(&EditorProp::mPos);
        VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0.0f, -1000.0f, 1000.0f, 0);
        VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0.0f, -1000.0f, 1000.0f, 0);
        VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0.0f, -1000.0f, 1000.0f, 0);
        VarDbAddFloat(db, "yaw", EntFieldOffset(&EditorProp::mYaw), 0.0f, 0.0f, 6.28319f, 0);
        VarDbAddLabel(db, "gap");
        VarDbAddByte(db, "shade", EntFieldOffset(&EditorProp::mShade), 0, 0, 255, 0);
        VarDbAddInt(db, "count", EntFieldOffset(&EditorProp::mCount), 0, -5, 5, 0);
        VarDbAddFloat(db, "fixed", EntFieldOffset(&EditorProp::mFixed), 2.0f, 2.0f, 2.0f, 0);
        VarDbAddBool(db, "lit", EntFieldOffset(&EditorProp::mLit), 0, 0);
        VarDbAddButton(db, "Press", &EditorProp::OnPress, 0);
        // Slot 5 becomes free: the rows after it keep their places; slot 11 stays free.
        db->entries[5].type = VAR_FREE;
    }

    static void OnPress(void* record) { static_cast<EditorProp*>(record)->mPresses++; }

    void SetPos(const Vec3* p) override
    {
        Ent3Base::SetPos(p);
        UpdateTransform();
    }
    // The box reaches 1 to each side of the position, so it must be rebuilt after a move.
    int UpdateTransform() override
    {
        ++mTransforms;
        float box[6] = {mPos.x - 1, mPos.y - 1, mPos.z - 1, mPos.x + 1, mPos.y + 1, mPos.z + 1};
        SetWorldBounds(box);
        return 1;
    }
    // p carries the angle itself and is not an address to read.
    void SetYaw(void* p) override { mYaw = EntArgToFloat(p); }
    float GetYaw() override { return mYaw; }

    float mYaw = 0.0f;
    uint8_t mShade = 0;
    int32_t mCount = 0;
    float mFixed = 2.0f;
    int32_t mLit = 0;
    int mPresses = 0;
    int mTransforms = 0;
};
