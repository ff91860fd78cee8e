/*
 * Ties a script's life to an entity of the object tree. LoadProperties remembers which file the
 * entity came from and fills the script file name, Start builds a path from that name and runs the
 * file in a new script of the host, and FreeScript gives the script back on destruction.
 */
#include "LuaScriptEntity.h"

#include "EntQuery.h"
#include "LuaScript.h"
#include "ScriptHost.h"
#include "ScriptPath.h"
#include "SlLog.h"
#include "SlPathMap.h"
#include "SlStr.h"
#include "SlText.h"

#include <cstdio>

#include <cstring>

namespace
{
constexpr int kPropertyFlags = 3;
constexpr char kDefaultText[] = "!";
} // namespace

LuaScriptEntity::~LuaScriptEntity()
{
    FreeScript();
}

void LuaScriptEntity::DeclareProperties(VarDb* db)
{
    VarDbAddString(db, "name", EntFieldOffset(&LuaScriptEntity::mName), kEntNameSize, kDefaultText,
                   kPropertyFlags);
    VarDbAddString(db, "scriptFile", EntFieldOffset(&LuaScriptEntity::mScriptFile), SL_PATH_SIZE,
                   kDefaultText, kPropertyFlags);
}

int LuaScriptEntity::OnCreate(Ent*)
{
    mScriptFile[0] = 0;
    mScript = nullptr;
    return 0;
}

int LuaScriptEntity::Start()
{
    if (mScript)
        return 1;
    ScriptHost* host = ScriptHost::Instance();
    if (!host)
    {
        SlLog(SL_LOG_GENERAL, "LuaScript %s: no script host, %s not run\n", mName, mScriptFile);
        return 1;
    }
    DataPath path;
    if (ScriptPathBuild(DataFolder(), mScriptFile, &path, "LuaScript") != 0)
        return 1;
    LuaScript* script = host->CreateScript();
    if (!script)
        return 1;
    // With auto delete on, Tick would delete the finished script and leave mScript pointing at
    // freed memory.
    script->SetAutoDelete(0);
    if (mSourcePath[0])
    {
        char origin[kScriptNameSize + 64];
        char shown[SL_HOST_PATH_SIZE];
        snprintf(origin, sizeof origin, "the script of \"%s\" in %s", mName,
                 SlPathForMessage(mSourcePath, shown, sizeof shown));
        script->SetLoadOrigin(origin);
    }
    // Stored before the load, so that if the script destroys this entity, FreeScript finds it. It
    // also stays set after a failed load, so a later Start does not try again.
    mScript = script;
    // The script may destroy this entity while it runs: nothing of this object is used after the call.
    script->LoadFile(path.Path());
    return 1;
}

void LuaScriptEntity::FreeScript()
{
    LuaScript* script = mScript;
    // Cleared first, so the second call, from the destructor after Destroy, finds nothing to
    // delete.
    mScript = nullptr;
    ScriptHost* host = ScriptHost::Instance();
    if (script && host)
        host->DeleteScript(script);
}

int LuaScriptEntity::Destroy()
{
    FreeScript();
    // The base deletes this object, so only the constant return may follow.
    Obj3Base::Destroy();
    return 1;
}

int LuaScriptEntity::LoadProperties(const char* path, EntLoadInfo* info)
{
    const char* source = path ? path : SlTextGetFileName();
    SlStrCopy(mSourcePath, source ? source : "", sizeof mSourcePath);
    return LoadPropertySection(mProperties, path, info);
}
