// The three operations on camera blend records. The weight is neither clamped nor
// normalised here: the camera keeps it within 0 to 1.
#include "game/camera/CameraBlend.h"

#include "game/camera/Camera.h"

void StartCameraBlend(CameraBlend& record, float cameraDistance, const float eye[3], float lower, float upper)
{
    record.lower = lower;
    record.upper = upper;
    record.distance = cameraDistance;
    for (int i = 0; i < 3; ++i)
        record.position[i] = eye[i];
    record.weight = 0.0f;
}

void StartCameraBlend(CameraBlend& record, ICamera& camera, float lower, float upper)
{
    const SVec3* eye = camera.GetEye();
    const float position[3] = {eye->x, eye->y, eye->z};
    StartCameraBlend(record, camera.GetCurrentDistance(), position, lower, upper);
}

void BlendCameraDistance(const CameraBlend& record, float& distance, float& lower, float& upper)
{
    if (!(record.weight > 0.0f)) return;
    // The limits take the record's values in full once it has any weight.
    if (record.lower > lower) lower = record.lower;
    if (record.upper > upper) upper = record.upper;
    distance += (record.distance - distance) * record.weight;
}

void BlendCameraPosition(const CameraBlend& record, float position[3])
{
    if (!(record.weight > 0.0f)) return;
    for (int i = 0; i < 3; ++i)
        position[i] += (record.position[i] - position[i]) * record.weight;
}
