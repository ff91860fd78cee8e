// The node tree of a model: links built from the pre-order array and numChildren, and walks over it.
#pragma once

#include "I3dModel.h"

// Links parent, sibling and child pointers from numChildren, walking the array in pre-order. 0, or -1
// after a log line when a count is negative, the children run past numNodes, the tree leaves nodes of the
// array out or is deeper than MDL3_MAX_DEPTH.
int I3dModelLinkNodes(MDL3* model, const char* what);

// Sets every node's numChildren from the links; the number of nodes in the tree.
int I3dModelCountChildren(MDL3* model);

// The node after node in the pre-order of root's subtree, or NULL at its end.
MDL3NODE* I3dNodeNext(const MDL3NODE* node, const MDL3NODE* root);

// out = the node's matrix under parent: extraMatrix x matrix x parent with EXTRAMATRIX, else
// matrix x parent. (Drawing also skips the product for nodes without NODETRANSFORM.)
Mat4* I3dNodeAccumulate(const MDL3NODE* node, const Mat4* parent, Mat4* out);
