/*
 * Joins a fixed array of core classes and an array filled at start-up into one index range, which
 * both lookups and the binding walk through ScriptClassTableAt. Binding hands each procedure's
 * address to Lua as a global, and ScriptClassTableFind later turns such an address back into the
 * procedure. An entry added after a bind can be found but has no global until the table is bound
 * again.
 */
#include "ScriptClassTable.h"

#include "EntClass.h"
#include "EntGame.h"
#include "EntNull.h"
#include "LuaScriptEntity.h"
#include "ScriptHost.h"
#include "SlLog.h"
#include "SlStr.h"
#include "SwitchNode.h"

#include <cstring>

namespace
{
const ScriptClassEntry kCoreClasses[] = {
    {"EntNull", &EntNull::Proc},
    {"SwitchNode", &SwitchNode::Proc},
    {"LuaScript", &LuaScriptEntity::Proc},
    {"EntGame", &EntGame::Proc},
};
constexpr int kCoreCount = sizeof(kCoreClasses) / sizeof(kCoreClasses[0]);

struct AddedClass
{
    char global[kEntClassNameSize];
    EntClassProc proc;
};

AddedClass gAdded[kScriptClassTableSize - kCoreCount];
int gAddedCount = 0;

void* ProcAddress(EntClassProc proc)
{
    return reinterpret_cast<void*>(proc);
}

int CheckEntry(const ScriptClassEntry& entry)
{
    if (!entry.global || !entry.global[0] || !entry.proc)
    {
        SlLog(SL_LOG_GENERAL, "ScriptClassTableAdd: an entry without a name or procedure\n");
        return -1;
    }
    // A length equal to the size is refused too, because the terminator needs the last byte of
    // global.
    if (strlen(entry.global) >= (size_t)kEntClassNameSize)
    {
        SlLog(SL_LOG_GENERAL, "ScriptClassTableAdd: name too long: %s\n", entry.global);
        return -1;
    }
    // Entries added earlier in the same call count as well, so a name given twice in one array
    // fails at its second place.
    if (ScriptClassTableFindGlobal(entry.global))
    {
        SlLog(SL_LOG_GENERAL, "ScriptClassTableAdd: %s is already in the table\n", entry.global);
        return -1;
    }
    if (gAddedCount >= kScriptClassTableSize - kCoreCount)
    {
        SlLog(SL_LOG_GENERAL, "ScriptClassTableAdd: the table is full, %s not added\n", entry.global);
        return -1;
    }
    return 0;
}
} // namespace

int ScriptClassTableAdd(const ScriptClassEntry* entries, int count)
{
    for (int i = 0; entries && i < count; ++i)
    {
        if (CheckEntry(entries[i]) != 0)
            return -1;
        AddedClass& added = gAdded[gAddedCount++];
        SlStrCopy(added.global, entries[i].global, sizeof(added.global));
        added.proc = entries[i].proc;
    }
    return 0;
}

void ScriptClassTableClear()
{
    gAddedCount = 0;
}

int ScriptClassTableCount()
{
    return kCoreCount + gAddedCount;
}

ScriptClassEntry ScriptClassTableAt(int i)
{
    if (i >= 0 && i < kCoreCount)
        return kCoreClasses[i];
    // With the 4 core entries, index 5 reads gAdded[1]. The name returned points into gAdded, so
    // it holds only until a clear and a later add overwrite the slot.
    if (i >= kCoreCount && i < kCoreCount + gAddedCount)
        return {gAdded[i - kCoreCount].global, gAdded[i - kCoreCount].proc};
    return {nullptr, nullptr};
}

EntClassProc ScriptClassTableFind(const void* pointer)
{
    if (!pointer)
        return nullptr;
    for (int i = 0; i < ScriptClassTableCount(); ++i)
    {
        EntClassProc proc = ScriptClassTableAt(i).proc;
        // The script's pointer is only compared, never called or read; what is returned comes from
        // the table.
        if (ProcAddress(proc) == pointer)
            return proc;
    }
    return nullptr;
}

EntClassProc ScriptClassTableFindGlobal(const char* global)
{
    if (!global)
        return nullptr;
    for (int i = 0; i < ScriptClassTableCount(); ++i)
    {
        ScriptClassEntry entry = ScriptClassTableAt(i);
        if (strcmp(entry.global, global) == 0)
            return entry.proc;
    }
    return nullptr;
}

int ScriptClassTableBind(ScriptHost* host)
{
    if (!host)
        return -1;
    int result = 0;
    for (int i = 0; i < ScriptClassTableCount(); ++i)
    {
        ScriptClassEntry entry = ScriptClassTableAt(i);
        if (host->SetGlobalPointer(ProcAddress(entry.proc), entry.global) != 0)
            result = -1;
    }
    return result;
}
