// "BannerModel": a static prop whose materials named "banner..." show sponsor textures chosen per placement.
#pragma once

#include "StaticObject.h"

struct MDL3MTRL;

constexpr int kBannerSlots = 4;
constexpr int kBannerKeyedSlots = 2;

struct BannerSlot
{
    char file[SL_PATH_SIZE];
    MDL3MTRL* material;
    int32_t texture;
    int32_t own;
};

class BannerModel : public EntClassOf<BannerModel, StaticBase>
{
  public:
    static constexpr char kClassName[] = "BannerModel";
    static constexpr int kPropertyCount = 20;

    static void DeclareProperties(VarDb* db);
    // 1 when the material name begins with "banner", case ignored.
    static int IsBannerMaterial(const char* name);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Render() override;

    // The next slot shows texture on material: 1, or 0 for a texture that did not load or no slot left.
    int BindSlot(MDL3MTRL* material, int texture);
    // Before and after each draw: the banners into their materials, then the materials' own back.
    void PutBanners();
    void RestoreBanners();

    BannerSlot mSlots[kBannerSlots] = {};
    int32_t mUsed = 0;

  protected:
    const DataPath& ModelFolder() override { return DataFolder(); }

  private:
    void ReleaseBanners();
};
