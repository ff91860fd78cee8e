/*
 * Sends one message through a subtree, in pre-order, in pre-order with pruning, or children first.
 * Each level holds a walk frame that supplies the next child.
 */
#include "EntWalk.h"

namespace
{
int gWalkDepth = 0;

struct DepthScope
{
    DepthScope() { ++gWalkDepth; }
    ~DepthScope() { --gWalkDepth; }
};
} // namespace

int EntSendTree(Ent* e, unsigned msg, intptr_t a, void* p, void* q)
{
    if (!e)
        return 0;
    EntWalkFrame frame(e);
    if (!e->dead)
        EntSend(e, msg, a, p, q);
    frame.BeginChildren();
    while (Ent* child = frame.NextChild())
        EntSendTree(child, msg, a, p, q);
    return 0;
}

void EntSendChildren(Ent* e, unsigned msg, intptr_t a, void* p, void* q)
{
    if (!e)
        return;
    EntWalkFrame frame(e);
    frame.BeginChildren();
    while (Ent* child = frame.NextChild())
        EntSendTree(child, msg, a, p, q);
}

int EntSendTreeUntil(Ent* e, unsigned msg, intptr_t a, void* p, void* q)
{
    if (!e)
        return 0;
    EntWalkFrame frame(e);
    if (!e->dead)
    {
        int answer = EntSend(e, msg, a, p, q);
        // Only this node's subtree is pruned; the loop below ignores the children's answers, so
        // siblings are still visited.
        if (answer != 1)
            return answer;
    }
    frame.BeginChildren();
    // Counted after e's own visit, so the start node sees depth 0 and its children 1.
    DepthScope depth;
    while (Ent* child = frame.NextChild())
        EntSendTreeUntil(child, msg, a, p, q);
    return 1;
}

int EntSendTreePost(Ent* e, unsigned msg, intptr_t a, void* p, void* q)
{
    if (!e)
        return 0;
    EntWalkFrame frame(e);
    frame.BeginChildren();
    while (Ent* child = frame.NextChild())
        EntSendTreePost(child, msg, a, p, q);
    // An empty frame means e was freed while its children ran, so e must not be read.
    if (!frame.Node())
        return 0;
    if (e->dead)
        return e->dead;
    return EntSend(e, msg, a, p, q);
}

int EntWalkDepth()
{
    return gWalkDepth;
}
