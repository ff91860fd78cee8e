/*
 * Turns the flat node array of a model into a linked tree and walks it. The array is in pre-order,
 * so numChildren alone is enough for I3dModelLinkNodes to rebuild the links; I3dModelCountChildren
 * goes the other way. I3dNodeNext relies on those links, so linking has to come before any walk.
 */
#include "I3dModelTree.h"

#include "SlLog.h"

namespace
{

struct LinkWalk
{
    MDL3* model;
    int next; // array index of the next node to link
    const char* what;
};

int LinkFail(const LinkWalk* w, const char* why)
{
    SlLog(SL_LOG_GRAPHICS, "(WARN) MDL3 %.200s: %s\n", w->what, why);
    return -1;
}

// Links the subtree whose root is the next node of the array, moving next past it.
int LinkSubtree(LinkWalk* w, MDL3NODE* parent, int depth)
{
    // The root has depth 0, so MDL3_MAX_DEPTH levels are accepted; the limit also bounds the
    // recursion.
    if (depth >= MDL3_MAX_DEPTH)
        return LinkFail(w, "node tree too deep");
    if (w->next >= w->model->numNodes)
        return LinkFail(w, "numChildren runs past numNodes");
    MDL3NODE* node = &w->model->nodes[w->next++];
    node->parent = parent;
    node->firstChild = nullptr;
    node->nextSibling = nullptr;
    node->prevSibling = nullptr;
    if (node->numChildren < 0)
        return LinkFail(w, "negative numChildren");
    MDL3NODE* prev = nullptr;
    // Counts 2, 1, 0, 0 make nodes 1 and 3 the children of node 0, and node 2 the child of node 1.
    for (int c = 0; c < node->numChildren; c++)
    {
        if (w->next >= w->model->numNodes)
            return LinkFail(w, "numChildren runs past numNodes");
        MDL3NODE* child = &w->model->nodes[w->next];
        if (LinkSubtree(w, node, depth + 1) != 0)
            return -1;
        // Set after the recursive call, which clears the child's sibling links.
        child->prevSibling = prev;
        if (prev)
            prev->nextSibling = child;
        else
            node->firstChild = child;
        prev = child;
    }
    return 0;
}

} // namespace

int I3dModelLinkNodes(MDL3* model, const char* what)
{
    LinkWalk w = {model, 0, what ? what : model->name};
    if (model->numNodes < 1 || !model->nodes)
        return LinkFail(&w, "no nodes");
    if (LinkSubtree(&w, nullptr, 0) != 0)
        return -1;
    if (w.next != model->numNodes)
        return LinkFail(&w, "numNodes is more than the node tree holds");
    return 0;
}

int I3dModelCountChildren(MDL3* model)
{
    if (model->numNodes < 1 || !model->nodes)
        return 0;
    MDL3NODE* root = &model->nodes[0];
    int count = 0;
    for (MDL3NODE* n = root; n; n = I3dNodeNext(n, root))
    {
        // Resetting the count here does not disturb the walk, which follows links only.
        n->numChildren = 0;
        for (MDL3NODE* c = n->firstChild; c; c = c->nextSibling)
            n->numChildren++;
        count++;
    }
    return count;
}

MDL3NODE* I3dNodeNext(const MDL3NODE* node, const MDL3NODE* root)
{
    if (node->firstChild)
        return node->firstChild;
    // From a leaf, climb until an ancestor has a next sibling. Stopping at root keeps the walk
    // from leaving the subtree through root's own siblings.
    while (node && node != root)
    {
        if (node->nextSibling)
            return node->nextSibling;
        node = node->parent;
    }
    return nullptr;
}

Mat4* I3dNodeAccumulate(const MDL3NODE* node, const Mat4* parent, Mat4* out)
{
    Mat4 local = node->matrix;
    // The flag alone is not enough: with a null extraMatrix the node's own matrix is used
    // unchanged.
    if ((node->flags & MDL3NODE::EXTRAMATRIX) && node->extraMatrix)
        Mat4Multiply(node->extraMatrix, &node->matrix, &local);
    return Mat4Multiply(&local, parent, out);
}
