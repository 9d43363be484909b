// Small matrix helpers of the game camera.
#include "game/camera/CameraMath.h"

using Gap::Math::igMatrix44f;

// Builds the camera's projection and world matrices and carries points through them. Points are
// row vectors multiplied from the left, so the eye sits in row 3. TransformProjective sets w to 1,
// goes through TransformHomogeneous and then divides.
void MakeFixedProjection(igMatrix44f& out)
{
    for (auto& row : out.m)
        for (float& value : row)
            value = 0.0f;
    out.m[0][0] = std::sqrt(3.0f);
    out.m[1][1] = 4.0f / std::sqrt(3.0f);
    // With the term in row 3, z = -64 gives depth -64 over w 64, which is -1, and z = -4096 gives
    // +1.
    out.m[2][2] = -65.0f / 63.0f;
    out.m[2][3] = -1.0f;
    out.m[3][2] = -8192.0f / 63.0f;
}

void MakeCameraTransform(igMatrix44f& out, const SVec3& eye, const SVec3& direction, const SVec3& up)
{
    const SVec3 f = Normalised(direction);
    SVec3 right = Cross(f, up);
    // A direction parallel to up leaves no cross product, so the y axis takes its place.
    if (Length(right) < 1e-6f) right = Cross(f, {0.0f, 1.0f, 0.0f});
    right = Normalised(right);
    const SVec3 trueUp = Cross(right, f);
    const SVec3 rows[4] = {right, trueUp, Scale(f, -1.0f), eye};
    for (int r = 0; r < 4; ++r)
    {
        out.m[r][0] = rows[r].x;
        out.m[r][1] = rows[r].y;
        out.m[r][2] = rows[r].z;
        out.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
}

void TransformHomogeneous(const igMatrix44f& m, const float in[4], float out[4])
{
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
}

SVec3 TransformProjective(const igMatrix44f& m, const SVec3& p, float& w)
{
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float out[4];
    TransformHomogeneous(m, in, out);
    w = out[3];
    if (w == 0.0f) return {out[0], out[1], out[2]};
    return {out[0] / w, out[1] / w, out[2] / w};
}
