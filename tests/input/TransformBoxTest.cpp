// The bounds of a transformed box.
#include "input/TransformBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
Gap::Math::igMatrix44f Identity()
{
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    return m;
}

// Rows hold the images of the axes, so with row vectors 90 degrees takes (x, y) to (-y, x). A box
// of x -1..1 and y -3..3 becomes x -3..3 and y -1..1.
Gap::Math::igMatrix44f RotationZ(float degrees)
{
    Gap::Math::igMatrix44f m = Identity();
    const float a = degrees * 3.14159265358979f / 180.0f;
    m.m[0][0] = std::cos(a);
    m.m[0][1] = std::sin(a);
    m.m[1][0] = -std::sin(a);
    m.m[1][1] = std::cos(a);
    return m;
}

TEST(TransformBox, BoundsOfTheTransformedCorners)
{
    // At 45 degrees the corner (1, -1) lands on (r2, 0) and (1, 1) on (0, r2), so the bounds grow
    // from 1 to r2.
    const float r2 = std::sqrt(2.0f);
    Gap::Math::igMatrix44f translate = Identity();
    translate.setTranslation({10.0f, -5.0f, 2.0f});
    Gap::Math::igMatrix44f mirror = Identity();
    // Turns x 1..3 into -1..-3, so the smaller and larger ends change places and must be put back
    // in order.
    mirror.m[0][0] = -1.0f;
    const struct
    {
        const char* m_pszName;
        Gap::Math::igMatrix44f m_matrix;
        float m_afIn[6];
        float m_afOut[6];
    } kCases[] = {
        {"identity", Identity(), {-1, -2, -3, 4, 5, 6}, {-1, -2, -3, 4, 5, 6}},
        {"translation", translate, {0, 0, 0, 1, 1, 1}, {10, -5, 2, 11, -4, 3}},
        {"90 degrees about z", RotationZ(90.0f), {-1, -3, 0, 1, 3, 2}, {-3, -1, 0, 3, 1, 2}},
        {"45 degrees about z", RotationZ(45.0f), {-1, -1, 0, 1, 1, 2}, {-r2, -r2, 0, r2, r2, 2}},
        {"inverted box", Identity(), {5, 0, 0, -5, 1, 1}, {-5, 0, 0, 5, 1, 1}},
        {"point box", translate, {1, 2, 3, 1, 2, 3}, {11, -3, 5, 11, -3, 5}},
        {"mirror", mirror, {1, 0, 0, 3, 1, 1}, {-3, 0, 0, -1, 1, 1}},
    };
    for (const auto& c : kCases)
    {
        float box[6];
        // TransformBox writes its result over its input, so it gets a copy of the constant case.
        for (int i = 0; i < 6; ++i)
            box[i] = c.m_afIn[i];
        TransformBox(box, c.m_matrix);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(box[i], c.m_afOut[i], 1e-5f) << c.m_pszName << " value " << i;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(box[axis], box[axis + 3]) << c.m_pszName;
    }
}
} // namespace
