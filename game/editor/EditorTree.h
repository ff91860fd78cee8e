// The entity tree of the side panel's "Entities" page: one item per entity under the root, depth first,
// in a list that grows with the world.
#pragma once

#include "Ent.h"
#include "EntClass.h"

#include <cstddef>
#include <vector>

// "name (Class)".
constexpr int kEditorTreeTextSize = kEntNameSize + kEntClassNameSize + 4;

struct EditorTreeItem
{
    Ent* entity;
    // Index of the parent item, -1 at the top level.
    int parent;
    int depth;
    // The index after the item's subtree (its next sibling's, when it has one).
    int end;
    char text[kEditorTreeTextSize];
};

class EditorTree
{
  public:
    // Every item anew from root (nothing for NULL).
    void Rebuild(Ent* root);
    void Clear();
    int Count() const { return (int)mItems.size(); }
    const EditorTreeItem& Item(int i) const { return mItems[(size_t)i]; }
    // The item index of e, or -1.
    int Find(const Ent* e) const;

  private:
    void Add(Ent* e, int parent, int depth);

    std::vector<EditorTreeItem> mItems;
};

// The text of an entity's item: its name (message GetName), " (", its class name, ")".
void EditorTreeItemText(Ent* e, char* out, int size);
