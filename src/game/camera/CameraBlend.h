// Camera blend records: a weighted second camera set-up (distance, distance limits,
// position) that the game camera folds, record after record, into what it wants.
#pragma once

class ICamera;

// The leading fields of a blend record; the camera may keep more fields behind them.
struct CameraBlend
{
    float weight;   // 0 or less: the record has no effect
    float distance; // distance from the focus point toward which the record pulls
    float lower;    // least value of the lower distance limit while the record has weight
    float upper;    // least value of the upper distance limit while the record has weight
    float position[3];
};

// Starts a record from the camera's present distance from its focus point and its eye
// position, with the given limits and weight 0, so that it changes nothing yet.
void StartCameraBlend(CameraBlend& record, float cameraDistance, const float eye[3], float lower,
                      float upper);
// The same from the camera's present distance from its focus point and its eye.
void StartCameraBlend(CameraBlend& record, ICamera& camera, float lower, float upper);

// With weight above 0: each limit rises to the record's when the record's is greater, and
// the distance moves toward the record's by the weight. Nothing changes otherwise.
void BlendCameraDistance(const CameraBlend& record, float& distance, float& lower, float& upper);

// With weight above 0 the position moves toward the record's by the weight.
void BlendCameraPosition(const CameraBlend& record, float position[3]);
