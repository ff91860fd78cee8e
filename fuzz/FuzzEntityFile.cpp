// Track entity files over untrusted text: the "Entities" lines create the generic classes under a world
// node and each entity reads its section through its property table; the tree is then destroyed.
#include "Ent.h"
#include "EntClass.h"
#include "EntGame.h"
#include "EntMsg.h"
#include "EntNull.h"
#include "EntWalk.h"
#include "FuzzIniFile.h"
#include "SlLog.h"
#include "SwitchNode.h"
#include "WorldManager.h"

namespace
{
int RegisterClasses()
{
    if (EntClassListCreate() != 0 || EntNull::Register(nullptr) != 0 || SwitchNode::Register(nullptr) != 0 ||
        EntGame::Register(nullptr) != 0)
        __builtin_trap();
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    static int registered = RegisterClasses();
    (void)registered;
    if (FuzzCacheIni(data, size) != 0)
        return 0;
    Ent* world = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
    if (!world)
        __builtin_trap();
    {
        WorldManager manager;
        manager.LoadEntityFile(kFuzzIniName, world);
    }
    EntSendTreePost(world, EntMsg::Destroy, 0, nullptr, nullptr);
    EntPurge(world);
    SlTextUnload();
    return 0;
}
