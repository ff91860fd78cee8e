// Message walks over a subtree. Each reads what it needs before a visit and never enters a node freed
// during the visit (see EntWalkFrame), so a visited node may unlink, mark or destroy nodes, itself too.
#pragma once

#include "Ent.h"

// e unless dead, then every descendant in pre-order. Returns 0.
int EntSendTree(Ent* e, unsigned msg, intptr_t a, void* p, void* q);
// EntSendTree on each child of e.
void EntSendChildren(Ent* e, unsigned msg, intptr_t a, void* p, void* q);
// Pre-order with pruning: a live node answering other than 1 keeps the walk out of its subtree and
// that answer is returned; a dead node is not asked, its children are. Returns 1 otherwise.
int EntSendTreeUntil(Ent* e, unsigned msg, intptr_t a, void* p, void* q);
// Children first, then e unless dead. Returns e's answer, or its dead counter when dead (0 when e was
// freed meanwhile).
int EntSendTreePost(Ent* e, unsigned msg, intptr_t a, void* p, void* q);

// Nesting of EntSendTreeUntil below the node being visited.
int EntWalkDepth();
