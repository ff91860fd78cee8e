// The entity class "LuaScript": runs the script file of its "scriptFile" property, from the class's data
// folder, when it is started, and frees the script when it is destroyed.
#pragma once

#include "EntClassOf.h"
#include "SlSystem.h"

class LuaScript;

class LuaScriptEntity : public EntClassOf<LuaScriptEntity, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "LuaScript";
    // "name", "scriptFile".
    static constexpr int kPropertyCount = 2;

    ~LuaScriptEntity() override;

    static void DeclareProperties(VarDb* db);

    int OnCreate(Ent* node) override;
    // Creates the script and runs the file in it. Only the first Start does: a later one would run the file
    // a second time beside the first.
    int Start() override;
    int Destroy() override;
    int LoadProperties(const char* path, EntLoadInfo* info) override;

    LuaScript* GetScript() const { return mScript; }

    VarDb* mProperties = nullptr;
    char mScriptFile[SL_PATH_SIZE] = {};
    LuaScript* mScript = nullptr;
    // The entity file the properties came from, so that a script that cannot be used is told with it.
    char mSourcePath[SL_PATH_SIZE] = {};

  private:
    void FreeScript();
};
