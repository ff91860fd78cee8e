/*
 * Builds and searches a quadtree over the x-z plane. WorldBuildStaticTree makes the root, and
 * BuildChildren halves both axes again and again down to level 0, while CreateCell gives each cell
 * its volume and name by message. WorldFindStaticCell walks down by asking the nodes for their
 * volumes; it does not use names or levels, so the volumes must nest for it to reach the right
 * cell.
 */
#include "StaticCellTree.h"

#include "BBox.h"
#include "EntMsg.h"
#include "SlLog.h"

#include <cstdio>

namespace
{
Ent* CreateCell(Ent* parent, int level, float x0, float z0, float x1, float z1)
{
    Ent* cell = EntCreate(kStaticCellClass, parent, 0, nullptr, nullptr);
    if (!cell)
        return nullptr;
    BBox box;
    Vec3Set(&box.min, x0, 0.0f, z0);
    Vec3Set(&box.max, x1, 0.0f, z1);
    EntSend(cell, EntMsg::SetVolume, 0, &box);
    char name[kStaticCellNameSize];
    WorldStaticCellName(name, level, x0, z0, x1, z1);
    EntSend(cell, EntMsg::SetName, 0, name);
    return cell;
}

// Builds the four children of cell and their subtrees. 0, or -1 when a cell could not be created (the
// cells made so far stay).
int BuildChildren(Ent* cell, int level, float x0, float z0, float x1, float z1)
{
    if (level == 0)
        return 0;
    // The root's 0..2304 splits at 1152, and five halvings leave level 0 cells 72 units wide.
    float xm = (x0 + x1) * 0.5f;
    float zm = (z0 + z1) * 0.5f;
    const float quadrants[4][4] = {{x0, z0, xm, zm}, {x0, zm, xm, z1}, {xm, z0, x1, zm}, {xm, zm, x1, z1}};
    for (const auto& q : quadrants)
    {
        // Depth first: a child gets its whole subtree before its next sibling is created. One
        // failure returns -1 through all levels and ends the build.
        Ent* child = CreateCell(cell, level - 1, q[0], q[1], q[2], q[3]);
        if (!child || BuildChildren(child, level - 1, q[0], q[1], q[2], q[3]))
            return -1;
    }
    return 0;
}
} // namespace

void WorldStaticCellName(char (&out)[kStaticCellNameSize], int level, float x0, float z0, float x1, float z1)
{
    snprintf(out, sizeof out, "StaticTree lev%i %i,%i-%i,%i", level, static_cast<int>(x0),
             static_cast<int>(z0), static_cast<int>(x1), static_cast<int>(z1));
}

Ent* WorldBuildStaticTree(Ent* parent)
{
    if (!parent)
        return nullptr;
    const float lo = kStaticTreeMin;
    const float hi = kStaticTreeMax;
    Ent* root = CreateCell(parent, kStaticTreeRootLevel, lo, lo, hi, hi);
    // A failure below the root is only logged, and the root is still returned. Callers can get a
    // partial tree, in which a search ends at a larger cell.
    if (!root || BuildChildren(root, kStaticTreeRootLevel, lo, lo, hi, hi))
        SlLog(SL_LOG_GENERAL, "WorldBuildStaticTree: cannot create %s cells: static cell tree incomplete\n",
              kStaticCellClass);
    return root;
}

Ent* WorldFindStaticCell(Ent* node, const Vec3* point)
{
    if (!node || !point)
        return nullptr;
    BBox volume;
    if (EntSend(node, EntMsg::GetVolume, 0, &volume) != 1 || !BBoxContainsPoint(&volume, point))
        return nullptr;
    for (Ent* child = node->firstChild; child; child = child->next)
    {
        if (Ent* found = WorldFindStaticCell(child, point))
            return found;
    }
    // No child took the point, so this node is the deepest match. A child that answers no volume
    // is passed over together with its subtree.
    return node;
}
