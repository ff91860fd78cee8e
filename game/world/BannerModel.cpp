/*
 * Shows chosen textures on a prop's banner materials without changing the model for good. Start
 * walks the materials and fills slots from index 0, with mUsed counting the filled ones. Each
 * visible Render swaps those textures in, draws and swaps back, and Destroy or the next Start
 * releases them.
 */
#include "BannerModel.h"

#include "I3dModel.h"
#include "I3dTexFile.h"
#include "I3dTexTable.h"

#include <strings.h>

namespace
{
constexpr int kFlags = 3;
constexpr char kBannerPrefix[] = "banner";
constexpr char kNoTexture[] = "!";
} // namespace

void BannerModel::DeclareProperties(VarDb* db)
{
    StaticDeclareProperties(db, 0);
    VarDbAddString(db, "banner0", EntFieldOffset(&BannerModel::mSlots) + 0 * sizeof(BannerSlot), SL_PATH_SIZE,
                   kNoTexture, kFlags);
    VarDbAddString(db, "banner1", EntFieldOffset(&BannerModel::mSlots) + 1 * sizeof(BannerSlot), SL_PATH_SIZE,
                   kNoTexture, kFlags);
}

int BannerModel::IsBannerMaterial(const char* name)
{
    // The size less its terminator compares 6 characters, so "Banner_left" matches and "ban" does
    // not; a null name gives 0.
    return name && strncasecmp(name, kBannerPrefix, sizeof(kBannerPrefix) - 1) == 0 ? 1 : 0;
}

int BannerModel::OnCreate(Ent* node)
{
    // Texture numbers from 0 up count as loaded, so an empty slot has to hold -1 and not zero.
    for (BannerSlot& slot : mSlots)
        slot.texture = slot.own = -1;
    return StaticBase::OnCreate(node);
}

int BannerModel::Start()
{
    // A restart would otherwise add to the slots of the last run and never release their textures.
    ReleaseBanners();
    StaticBase::Start();
    for (int m = 0; mModel && m < mModel->numMaterials && mUsed < kBannerKeyedSlots; ++m)
    {
        MDL3MTRL* material = &mModel->materials[m];
        if (!IsBannerMaterial(material->name))
            continue;
        BannerSlot& slot = mSlots[mUsed];
        if (!slot.file[0] || slot.file[0] == kNoTexture[0])
            continue;
        DataPath path = DataFolder();
        path.SetFile(slot.file);
        BindSlot(material, I3dTexLoad(path.Path(), nullptr, 1));
    }
    return UpdateTransform();
}

// The materials are the shared model's: each draw puts the banners in and the model's own textures back,
// so other placements of the model and later starts never see this one's banners.
int BannerModel::Render()
{
    if (mHidden || !mModel || !(GetClassFlags() & ENT_CLASS_RENDER))
        return 1;
    PutBanners();
    DrawModel();
    RestoreBanners();
    return 1;
}

void BannerModel::PutBanners()
{
    for (int i = 0; i < mUsed; ++i)
    {
        mSlots[i].own = mSlots[i].material->diffuseTex;
        mSlots[i].material->diffuseTex = mSlots[i].texture;
    }
}

void BannerModel::RestoreBanners()
{
    // Runs backwards so that a material bound to two slots ends with its own texture: the second
    // slot saved the first one's banner, the first slot the original.
    for (int i = mUsed - 1; i >= 0; --i)
        mSlots[i].material->diffuseTex = mSlots[i].own;
}

int BannerModel::BindSlot(MDL3MTRL* material, int texture)
{
    if (texture < 0 || mUsed >= kBannerKeyedSlots)
        return 0;
    mSlots[mUsed].material = material;
    mSlots[mUsed].texture = texture;
    ++mUsed;
    return 1;
}

void BannerModel::ReleaseBanners()
{
    for (int i = 0; i < mUsed; ++i)
    {
        if (mSlots[i].texture >= 0)
            I3dTexRelease(mSlots[i].texture);
        mSlots[i].texture = -1;
        mSlots[i].material = nullptr;
    }
    mUsed = 0;
}

int BannerModel::Destroy()
{
    ReleaseBanners();
    return StaticBase::Destroy();
}
