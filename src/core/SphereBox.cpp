// Sphere and box predicates.
#include "core/SphereBox.h"

#include <cmath>

// Compares the sphere's bounding cube with the box axis by axis; the containment test uses this as
// a cheap rejection before measuring the box's corners.
bool SphereOverlapsBox(const float sphere[4], const float box[6])
{
    const float r = sphere[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const float c = sphere[axis];
        // The negated comparison makes a NaN centre or radius count as no overlap.
        if (!(c + r >= box[axis]) || c - r > box[axis + 3])
            return false;
    }
    return true;
}

bool SphereContainsBox(const float sphere[4], const float box[6])
{
    if (!SphereOverlapsBox(sphere, box))
        return false;
    const float r = sphere[3];
    for (int corner = 0; corner < 8; ++corner)
    {
        float d[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // Bits 0, 1 and 2 choose the side on x, y and z: corner 5 is maximum x, minimum y,
            // maximum z.
            const float edge = (corner >> axis) & 1 ? box[axis + 3] : box[axis];
            d[axis] = edge - sphere[axis];
            if (std::fabs(d[axis]) > r)
                return false;
        }
        if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > r)
            return false;
    }
    return true;
}
