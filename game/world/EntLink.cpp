#include "EntLink.h"

#include "Obj3Base.h"

namespace
{
int InTree(const Ent* root, const Ent* e)
{
    for (const Ent* n = root; n; n = n->next)
    {
        if (n == e || InTree(n->firstChild, e))
            return 1;
    }
    return 0;
}
} // namespace

void EntLink::Set(Ent* e)
{
    node = e;
    freedCount = EntFreedCount();
}

Ent* EntLink::Get(Ent* from)
{
    if (!node)
        return nullptr;
    if (freedCount != EntFreedCount())
    {
        Ent* root = from ? EntRoot(from) : nullptr;
        if (!root || !(root == node || InTree(root->firstChild, node)))
            node = nullptr;
        freedCount = EntFreedCount();
    }
    if (node && (node->dead || !node->object))
        return nullptr;
    return node;
}

Obj3Base* EntLink::Object(Ent* from)
{
    Ent* e = Get(from);
    return e ? static_cast<Obj3Base*>(e->object) : nullptr;
}
