// The axis-aligned bounds of a box after a transform.
#pragma once

#include "gap/Math.h"

// box: minimum x, y, z then maximum x, y, z; replaced by the smallest axis-aligned box
// holding its eight corners transformed as positions. The two values of an axis may come
// in either order; on return the minimum is never above the maximum.
void TransformBox(float* box, const Gap::Math::igMatrix44f& matrix);
