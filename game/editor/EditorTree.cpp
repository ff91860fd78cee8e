/*
 * Flattens an entity tree into a depth-first list of labelled items, where a parent precedes its
 * children. Rebuild empties the list and lets Add recurse from the root; the items hold plain
 * entity pointers.
 */
#include "EditorTree.h"

#include "EntMsg.h"

#include <cstdio>

void EditorTreeItemText(Ent* e, char* out, int size)
{
    char name[kEntNameSize] = {};
    EntSend(e, EntMsg::GetName, 0, name);
    name[kEntNameSize - 1] = 0;
    snprintf(out, (size_t)size, "%s (%s)", name, e && e->cls ? e->cls->name : "");
}

void EditorTree::Clear()
{
    mItems.clear();
}

void EditorTree::Rebuild(Ent* root)
{
    mItems.clear();
    if (root)
        Add(root, -1, 0);
}

void EditorTree::Add(Ent* e, int parent, int depth)
{
    EditorTreeItem item = {e, parent, depth, 0, {}};
    EditorTreeItemText(e, item.text, sizeof item.text);
    int index = (int)mItems.size();
    mItems.push_back(item);
    for (Ent* c = e->firstChild; c; c = c->next)
        Add(c, index, depth + 1);
    // Known only once the children are in, and indexed afresh because their push_back may move the
    // items. A root with two leaves gets ends 3, 2 and 3.
    mItems[(size_t)index].end = (int)mItems.size();
}

int EditorTree::Find(const Ent* e) const
{
    for (size_t i = 0; e && i < mItems.size(); ++i)
        if (mItems[i].entity == e)
            return (int)i;
    return -1;
}
