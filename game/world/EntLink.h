// A reference to another entity that never dangles: it holds the node with its serial, and a node freed
// since, or another made later at the freed node's address, is not taken for it.
#pragma once

#include "Ent.h"

#include <cstdint>

class Obj3Base;

struct EntLink
{
    Ent* node = nullptr;
    uint64_t serial = 0;

    void Set(Ent* e);
    // The node while it lives and is not marked dead, else NULL (a freed node is forgotten).
    Ent* Get();
    Obj3Base* Object();
};
