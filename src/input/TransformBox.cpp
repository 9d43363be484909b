// The bounds of a transformed box: its eight corners transformed in one call.
#include "input/TransformBox.h"

void TransformBox(float* box, const Gap::Math::igMatrix44f& matrix)
{
    if (!box) return;
    // The box is both input and output: read it whole first.
    const float lo[3] = {box[0], box[1], box[2]};
    const float hi[3] = {box[3], box[4], box[5]};
    Gap::Math::igVec3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
    Gap::Math::igVec3f images[8];
    matrix.transformPoints(corners, images, 8);
    float mins[3] = {images[0].x, images[0].y, images[0].z};
    float maxs[3] = {mins[0], mins[1], mins[2]};
    for (int i = 1; i < 8; ++i)
    {
        const float p[3] = {images[i].x, images[i].y, images[i].z};
        for (int axis = 0; axis < 3; ++axis)
        {
            if (p[axis] < mins[axis]) mins[axis] = p[axis];
            if (p[axis] > maxs[axis]) maxs[axis] = p[axis];
        }
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        box[axis] = mins[axis];
        box[axis + 3] = maxs[axis];
    }
}
