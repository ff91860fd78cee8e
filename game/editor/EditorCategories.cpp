/*
 * Backs a grid of check boxes that read and write flag bits kept per entity class. A table row
 * names the class, a depth-first search under the root finds an entity of it, and that entity's
 * object gives access to the class's flag word; the column picks the bit. Reading and writing both
 * answer -1 for a bad cell or a missing instance, which keeps those cases apart from a cleared
 * bit.
 */
#include "EditorCategories.h"

#include "Ent.h"
#include "EntClass.h"
#include "Obj3Base.h"

namespace
{
constexpr uint8_t N = BOX_NONE, A = BOX_ACTIVE, D = BOX_DISPLAY, I = BOX_INERT;

Obj3Base* ObjectOf(Ent* e)
{
    return e ? static_cast<Obj3Base*>(e->object) : nullptr;
}

int ValidCell(int row, int column)
{
    return row >= 0 && row < kEditorCategoryCount && column >= 0 && column < CATEGORY_COLUMNS;
}
} // namespace

const EditorCategory kEditorCategories[kEditorCategoryCount] = {
    {"Terrain", "Terrain2", {A, A, A, N}},           {"Water", nullptr, {I, I, I, N}},
    {"Static Models", "StaticObject", {A, A, A, N}}, {"Track Zones", "TrackZone", {D, A, A, N}},
    {"Waypoints", "Waypoint", {D, A, A, N}},         {"Track Cams", "TrackCamera", {D, A, A, N}},
    {"Camera Wpts", "CameraWaypoint", {D, A, A, N}}, {"GrassMesh", "GrassMesh", {A, A, A, N}},
    {"EntBuggy1", "Buggy1", {A, A, A, A}},           {"ParticleSpray", "ParticleSpray", {A, A, A, A}},
    {"Psx Object", "PhyTest", {A, A, A, A}},
};

const char* const kEditorCategoryHeadings[CATEGORY_COLUMNS] = {"Draw", "Dev", "Select", "Move"};

uint32_t EditorCategoryBit(int column)
{
    static const uint32_t kBits[CATEGORY_COLUMNS] = {ENT_CLASS_RENDER, ENT_CLASS_DEBUG, ENT_CLASS_PICKABLE,
                                                     ENT_CLASS_UPDATE};
    return column >= 0 && column < CATEGORY_COLUMNS ? kBits[column] : 0;
}

Ent* EditorCategoryInstance(Ent* root, const char* className)
{
    if (!root || !className)
        return nullptr;
    // The flag word is reached through the object, so a dead entity or one without an object is
    // passed over; its children are still searched.
    if (!root->dead && root->object && root->cls && EntNameEqualNoCase(root->cls->name, className))
        return root;
    for (Ent* c = root->firstChild; c; c = c->next)
        if (Ent* found = EditorCategoryInstance(c, className))
            return found;
    return nullptr;
}

int EditorCategoryGet(Ent* root, int row, int column)
{
    if (!ValidCell(row, column))
        return -1;
    Obj3Base* o = ObjectOf(EditorCategoryInstance(root, kEditorCategories[row].className));
    if (!o)
        return -1;
    uint32_t flags = o->GetClassFlags();
    // A word equal to ENT_CLASS_FLAGS_NONE reads as 0 in every column, whatever bits that value
    // has.
    return flags != ENT_CLASS_FLAGS_NONE && (flags & EditorCategoryBit(column)) ? 1 : 0;
}

int EditorCategorySet(Ent* root, int row, int column, int on)
{
    if (!ValidCell(row, column) || kEditorCategories[row].boxes[column] != BOX_ACTIVE)
        return -1;
    Obj3Base* o = ObjectOf(EditorCategoryInstance(root, kEditorCategories[row].className));
    if (!o || o->GetClassFlags() == ENT_CLASS_FLAGS_NONE)
        return -1;
    uint32_t flags = o->GetClassFlags();
    uint32_t bit = EditorCategoryBit(column);
    // The other bits are kept: with flags 2 (Draw), turning Dev (4) on stores 6, and turning it
    // off again stores 2.
    o->SetClassFlags(on ? flags | bit : flags & ~bit);
    return 0;
}
