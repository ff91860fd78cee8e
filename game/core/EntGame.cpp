#include "EntGame.h"

#include "SlLog.h"
#include "VarDb.h"

#include <cstddef>

namespace
{
constexpr int kPropertyCount = 1;
// Passed by every property declaration; nothing interprets it.
constexpr int kPropertyFlags = 3;
constexpr char kDefaultName[] = "!";

VarDb* gProperties = nullptr;

intptr_t NameOffset()
{
    const EntGame probe;
    return reinterpret_cast<const char*>(probe.mName) - reinterpret_cast<const char*>(&probe);
}
} // namespace

EntGame::~EntGame() = default;

int EntGame::ClsInit(const char* dataFolder, int count)
{
    VarDbFree(gProperties);
    gProperties = VarDbCreate(kPropertyCount);
    if (!gProperties)
    {
        SlLog(SL_LOG_GENERAL, "EntGame: no memory for the property table.\n");
        return -1;
    }
    VarDbAddString(gProperties, "name", NameOffset(), kEntNameSize, kDefaultName, kPropertyFlags);
    return EntClassOf::ClsInit(dataFolder, count);
}

void EntGame::ClsShutdown()
{
    VarDbFree(gProperties);
    gProperties = nullptr;
    EntClassOf::ClsShutdown();
}

VarDb* EntGame::Properties()
{
    return gProperties;
}

int EntGame::GameEvent(int, int)
{
    return 0;
}

int EntGame::Reserved82(int)
{
    return 1;
}
