/*
 * Turns the non-zero pixels of a bitmap into entities of one class. Start checks the class against
 * a fixed list, makes the remembered property file current, loads the image and passes it to
 * CreateFrom, which calls Place per marked pixel. Place prefers settings saved under the entity's
 * name and otherwise derives position, heading and model from the pixel. The property file must
 * stay current for the whole walk, because Place looks its sections up there.
 */
#include "Creator.h"

#include "EntQuery.h"
#include "EntSearch.h"
#include "I3dImage.h"
#include "SlIni.h"
#include "SlLog.h"
#include "SlRand.h"
#include "SlText.h"
#include "StaticCellTree.h"

#include <cstdio>
#include <cstring>
#include <numbers>
#include <strings.h>

namespace
{
constexpr int kFlags = 3;
constexpr char kCellClass[] = "CullNode2d";

// The props and effects a bitmap may scatter: never a screen, a control, or a creator.
constexpr const char* kPlaceable[] = {"StaticObject", "BannerModel", "ArticuModel",   "PhyTest",
                                      "Tree",         "Chicken",     "Light",         "FlashEffect",
                                      "FlySwarm",     "LightBeam",   "ParticleSpray", "WptFollower"};
} // namespace

void Creator::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&Creator::mName), kEntNameSize, "!", kFlags);
    VarDbAddString(db, "className", EntFieldOffset(&Creator::mClass), kCreatorClassNameSize, "!", kFlags);
    VarDbAddString(db, "bitmapFile", EntFieldOffset(&Creator::mBitmap), SL_PATH_SIZE, "!", kFlags);
    VarDbAddFloat(db, "scale", EntFieldOffset(&Creator::mScale), 0.0f, 1.0f, 20.0f, kFlags);
}

// The comparison ignores case, and a null name is refused.
int Creator::CanCreate(const char* className)
{
    for (const char* name : kPlaceable)
        if (className && strcasecmp(className, name) == 0)
            return 1;
    return 0;
}

// The name depends just on the prefix and the pixel, so the same pixel finds its saved section on
// the next run. Prefix "Wood" with j = 12 and i = 3 gives "Wood-0012-0003".
void Creator::EntityName(const char* prefix, int j, int i, char (&out)[kEntNameSize])
{
    snprintf(out, sizeof out, "%.*s-%04i-%04i", kCreatorPrefixMax, prefix, j, i);
}

// A creator answers only its own messages; everything else passes it by.
int Creator::HandleMsg(unsigned msg, intptr_t a, void* p, void* q)
{
    switch (msg)
    {
    case EntMsg::Start:
    case EntMsg::Shutdown:
    case EntMsg::Destroy:
    case EntMsg::SetName:
    case EntMsg::GetName:
    case EntMsg::GetPropertyTable:
    case EntMsg::LoadProperties:
    case EntMsg::SaveProperties:
        return Obj3Base::HandleMsg(msg, a, p, q);
    default:
        return 1;
    }
}

int Creator::GetPropertyTable(VarDb** table, void** record)
{
    return AnswerPropertyTable(Properties(), table, record);
}

int Creator::LoadProperties(const char* path, EntLoadInfo* info)
{
    // The path is kept for Start, which reads the entities' sections from the same file. A null
    // path leaves the earlier one in place.
    if (path)
        snprintf(mEntityFile, sizeof mEntityFile, "%s", path);
    return LoadPropertySection(Properties(), path, info);
}

int Creator::SaveProperties(const char* path)
{
    char section[kEntNameSize];
    memcpy(section, mName, sizeof section);
    return VarDbSave(Properties(), path, section, this);
}

int Creator::Start()
{
    if (!CanCreate(mClass))
    {
        SlLog(SL_LOG_GENERAL, "Creator %s: class \"%s\" cannot be placed, nothing created\n", mName, mClass);
        return 0;
    }
    if (mEntityFile[0])
        SlIniSetFile(mEntityFile);
    DataPath path = DataFolder();
    path.SetFile(mBitmap);
    I3dImage* img = I3dImageLoadTga(path.Path(), nullptr);
    if (img)
    {
        CreateFrom(img);
        I3dImageFree(img);
    }
    // The current file is cleared even when the image failed to load, so later lookups do not read
    // from it by accident.
    SlIniClearFile();
    return 0;
}

int Creator::CreateFrom(const I3dImage* img)
{
    if (!img || (img->format != I3D_FMT_L8 && img->format != I3D_FMT_R8G8B8))
        return 0;
    Ent* root = EntRoot(mNode);
    Ent* cells = root ? EntFindClass(root, kCellClass) : nullptr;
    int created = 0;
    for (int i = 0; i < img->height; ++i)
    {
        // Rows are read from the end of the pixel data, so that z grows with i. In an image 64
        // high, i = 0 reads row 63.
        const unsigned char* row = img->pixels + (size_t)(img->height - 1 - i) * img->pitch;
        for (int j = 0; j < img->width; ++j)
        {
            // The first byte of the pixel is its value, for the 24-bit format as well as the 8-bit
            // one.
            int value = row[(size_t)j * img->bytesPerPixel];
            if (value == 0)
                continue;
            // The limit counts entities that were really created; pixels for which Place answers 0
            // do not use it up.
            if (created >= kCreatorMaxEntities)
            {
                SlLog(SL_LOG_GENERAL, "Creator %s: stopped at %i entities\n", mName, kCreatorMaxEntities);
                return created;
            }
            created += Place(value, j, i, cells);
        }
    }
    return created;
}

int Creator::Place(int value, int j, int i, Ent* cells)
{
    Ent* root = EntRoot(mNode);
    // A pixel is mScale units wide: at scale 2, j = 10 and i = 4 give x = 20 and z = 8. The height
    // stays 0 unless a terrain answers.
    Vec3 pos = {(float)j * mScale, 0.0f, (float)i * mScale};
    Ent* terrain = root ? EntFindName(root, "Terrain") : nullptr;
    if (terrain)
        EntSend(terrain, EntMsg::GetElevation, 0, &pos, &pos.y);
    char name[kEntNameSize];
    EntityName(mName, j, i, name);
    Ent* e = EntCreate(mClass, nullptr, 0, nullptr, nullptr);
    if (!e)
        return 0;
    EntSend(e, EntMsg::SetName, 0, name);
    if (SlTextSetSection(name) == 0)
    {
        EntSend(e, EntMsg::LoadProperties, 0, nullptr, nullptr);
        // The name is set again because the loaded properties may have replaced it.
        EntSend(e, EntMsg::SetName, 0, name);
    }
    else
    {
        EntSend(e, EntMsg::SetPos, 0, &pos);
        EntSend(e, EntMsg::SetHeading, 0,
                EntArgFromFloat(SlRandFloatRange(0.0f, 2.0f * std::numbers::pi_v<float>)));
        // The pixel's value selects the model, so different shades can place different ones.
        EntSend(e, EntMsg::SetModel, 0, EntArgFromInt(value));
    }
    EntSend(e, EntMsg::BindTerrain, 0, root);
    EntSend(e, EntMsg::UpdateTransform);
    // The position is read back because loaded properties may have put the entity somewhere other
    // than its pixel. The cell is chosen from this real position, with the root as fallback, and
    // Start comes last, once the entity is in the tree.
    EntSend(e, EntMsg::GetPos, 0, &pos);
    Ent* cell = cells ? WorldFindStaticCell(cells, &pos) : nullptr;
    EntInsertChild(e, cell ? cell : root);
    EntSend(e, EntMsg::Start);
    return 1;
}
