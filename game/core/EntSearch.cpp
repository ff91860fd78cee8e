/*
 * Finds entities in a subtree by class, name or mask words, and logs the tree. The searches share
 * one recursive walk and differ in the visitor they hand it, which ends the walk by answering 1.
 * The listing recurses by itself over the sibling links.
 */
#include "EntSearch.h"

#include "EntClass.h"
#include "EntMsg.h"
#include "SlLog.h"

#include <cstring>

namespace
{
constexpr int kDumpMaxIndent = 32;

// Calls visit on the live nodes in pre-order until it answers 1; answers 1 then.
template <class Visit> int VisitLive(Ent* e, Visit& visit)
{
    // The frame is made before the visit because a visitor may send messages, and their handlers
    // may change the tree.
    EntWalkFrame frame(e);
    if (!e->dead && visit(e))
        return 1;
    frame.BeginChildren();
    while (Ent* child = frame.NextChild())
    {
        if (VisitLive(child, visit))
            return 1;
    }
    return 0;
}

void AskName(Ent* e, char (&name)[kEntNameSize])
{
    // Clearing first leaves an empty name for a dead entity, or for one whose class writes
    // nothing.
    memset(name, 0, sizeof name);
    if (!e->dead)
        EntSend(e, EntMsg::GetName, 0, name, nullptr);
    name[kEntNameSize - 1] = '\0';
}

void DumpSubtree(Ent* e, int depth)
{
    char name[kEntNameSize];
    AskName(e, name);
    char indent[kDumpMaxIndent + 1];
    // Two spaces per level, capped at the buffer's 32, so depth 16 and everything below it line
    // up.
    int width = depth * 2 < kDumpMaxIndent ? depth * 2 : kDumpMaxIndent;
    memset(indent, ' ', width);
    indent[width] = '\0';
    SlLog(SL_LOG_GENERAL, "%s%s:(%s)\n", indent, e->cls ? e->cls->name : "", name);
    for (Ent* child = e->firstChild; child; child = child->next)
        DumpSubtree(child, depth + 1);
}
} // namespace

Ent* EntFindClass(Ent* from, const char* className)
{
    EntClass* cls = EntFindClassRecord(className);
    if (!from || !cls)
        return nullptr;
    Ent* found = nullptr;
    auto visit = [&](Ent* e)
    {
        // Overwritten at each visited node, so it holds the match only when VisitLive answers 1;
        // the return below depends on that.
        found = e;
        return e->cls == cls;
    };
    return VisitLive(from, visit) ? found : nullptr;
}

int EntFindAllOfClass(Ent* from, Ent** out, int max, const char* className)
{
    EntClass* cls = EntFindClassRecord(className);
    if (!from || !out || max <= 0 || !cls)
        return 0;
    int count = 0;
    auto visit = [&](Ent* e)
    {
        if (e->cls == cls)
            out[count++] = e;
        // Stops as soon as out is full. The check for max <= 0 above is needed, since a count
        // starting at 0 would otherwise pass it.
        return count == max;
    };
    VisitLive(from, visit);
    return count;
}

Ent* EntFindName(Ent* from, const char* name)
{
    if (!from || !name)
        return nullptr;
    Ent* found = nullptr;
    auto visit = [&](Ent* e)
    {
        char entName[kEntNameSize];
        AskName(e, entName);
        found = e;
        return strcmp(entName, name) == 0;
    };
    return VisitLive(from, visit) ? found : nullptr;
}

int EntFindByFlags(Ent* from, Ent** out, int max, uint32_t maskA, uint32_t maskB)
{
    if (!from || !out || max <= 0)
        return 0;
    int count = 0;
    auto visit = [&](Ent* e)
    {
        // Starting at zero means an entity that fills in neither word cannot match.
        uint32_t w1 = 0;
        uint32_t w2 = 0;
        EntSend(e, EntMsg::GetSearchMasks, 0, &w1, &w2);
        if ((w1 & maskA) && (w2 & maskB))
            out[count++] = e;
        return count == max;
    };
    VisitLive(from, visit);
    return count;
}

void EntDumpTree(Ent* e)
{
    if (e)
        DumpSubtree(e, 0);
}
