// Builds a hull's box tree: orders the triangles so that every node of the implicit tree
// holds a contiguous, spatially close run, and fills each node's box and mask words.
#pragma once
#include <cstdint>

#include "collision/pelox/Pelox.h"

namespace Pelox
{
// The node count of the tree for a triangle count: 2 L - 1 for L leaves of about four
// triangles (1 for up to 7 triangles, 0 for none).
int32_t HullNodeCountFor(int32_t triangleCount);
// Reorders the triangles in place and fills nodeCount nodes; false when the node count
// does not fit the triangle count.
bool BuildHullTree(STriangleRecord* triangles, int32_t triangleCount, SNodeRecord* nodes, int32_t nodeCount);
} // namespace Pelox
