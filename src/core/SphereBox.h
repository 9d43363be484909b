// Sphere against axis-aligned box predicates used when the collision layer keeps the
// entities whose bounding boxes meet a sphere.
#pragma once

// sphere: centre x, y, z and radius; box: minimum x, y, z then maximum x, y, z.
// Overlap is that of the cube around the sphere (touching counts).
bool SphereOverlapsBox(const float sphere[4], const float box[6]);
// True when every corner of the box lies within the sphere (on its surface counts).
bool SphereContainsBox(const float sphere[4], const float box[6]);
