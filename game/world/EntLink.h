// A reference to another entity that never dangles: while no node has been freed since it was taken it is
// used as it is, and after a free it is kept only when the node is still found in the tree.
#pragma once

#include "Ent.h"

#include <cstdint>

class Obj3Base;

struct EntLink
{
    Ent* node = nullptr;
    uint64_t freedCount = 0;

    void Set(Ent* e);
    // The node while it is alive and in root's tree (root: the tree of from), else NULL (and forgotten).
    Ent* Get(Ent* from);
    Obj3Base* Object(Ent* from);
};
