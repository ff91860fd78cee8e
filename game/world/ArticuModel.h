// "ArticuModel": a static prop with up to two spinning model nodes and a scrolling texture (windmills,
// flags).
#pragma once

#include "StaticObject.h"

struct MDL3NODE;
struct MDL3MTRL;

constexpr int kArticuNodeSlots = 4;
constexpr int kArticuMaterialSlots = 2;

struct ArticuNode
{
    MDL3NODE* node;
    char name[kEntNameSize];
    int32_t axis; // 0 x, 1 y, 2 z
    float rate;
    float angle;
};

struct ArticuMaterial
{
    MDL3MTRL* material;
    char name[kEntNameSize];
    float rateX, rateY;
    float offsetX, offsetY;
};

class ArticuModel : public EntClassOf<ArticuModel, StaticBase>
{
  public:
    static constexpr char kClassName[] = "ArticuModel";
    static constexpr int kPropertyCount = 24;

    static void DeclareProperties(VarDb* db);
    static int ClsInit(const char* dataFolder, int count);
    // The turn of a node slot about its axis by its angle.
    static void NodeMatrix(const ArticuNode& slot, Mat4* out);

    int Start() override;
    int Update(float dt, int timeMs) override;
    int Render() override;

    ArticuNode mNodes[kArticuNodeSlots] = {};
    ArticuMaterial mMaterials[kArticuMaterialSlots] = {};
    int32_t mSlotCount = kArticuNodeSlots;

  protected:
    const DataPath& ModelFolder() override { return DataFolder(); }
};
