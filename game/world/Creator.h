// "Creator": a placement tool that reads a bitmap and creates one entity of a given class for every
// marked pixel, over the terrain.
#pragma once

#include "EntClassOf.h"
#include "Obj3Base.h"
#include "SlSystem.h"

struct I3dImage;

constexpr int kCreatorClassNameSize = 64;
// The longest name prefix that leaves room for "-%04i-%04i" in an entity name.
constexpr int kCreatorPrefixMax = 21;
constexpr int kCreatorMaxEntities = 4096;

class Creator : public EntClassOf<Creator, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "Creator";
    static constexpr int kPropertyCount = 4;

    static void DeclareProperties(VarDb* db);
    // 1 for the world classes a creator may place.
    static int CanCreate(const char* className);
    // The name of the entity for pixel column j and row i (from the bottom).
    static void EntityName(const char* prefix, int j, int i, char (&out)[kEntNameSize]);

    int HandleMsg(unsigned msg, intptr_t a, void* p, void* q) override;
    int Start() override;
    int GetPropertyTable(VarDb** table, void** record) override;
    int LoadProperties(const char* path, EntLoadInfo* info) override;
    int SaveProperties(const char* path) override;

    // Walks the image bottom-up and places an entity per non-zero pixel; the number created.
    int CreateFrom(const I3dImage* img);

    char mClass[kCreatorClassNameSize] = {};
    char mBitmap[SL_PATH_SIZE] = {};
    char mEntityFile[SL_PATH_SIZE] = {};
    float mScale = 0;

  private:
    int Place(int value, int j, int i, Ent* cells);
};
