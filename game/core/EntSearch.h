// Searches of a subtree in pre-order, and the tree listing. The searches skip dead nodes but look at
// their children.
#pragma once

#include "Ent.h"

// Class names compare without regard to case.
Ent* EntFindClass(Ent* from, const char* className);
int EntFindAllOfClass(Ent* from, Ent** out, int max, const char* className);
// Entity names compare exactly (case-sensitive).
Ent* EntFindName(Ent* from, const char* name);
// Nodes whose GetSearchMasks words w1, w2 give (w1 & maskA) and (w2 & maskB) both non-zero.
int EntFindByFlags(Ent* from, Ent** out, int max, uint32_t maskA, uint32_t maskB);

// Logs class and entity name of every node, indented by depth.
void EntDumpTree(Ent* e);
