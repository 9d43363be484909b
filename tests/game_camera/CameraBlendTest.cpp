// Camera blend records: weighted distance folding with limits that only rise, position
// folding, idle records and the order dependence of several records.
#include <gtest/gtest.h>

#include "game/camera/CameraBlend.h"

namespace
{
// Builds blend records by hand, folds them into a running distance, a pair of limits and a
// position, and checks the outcome after each fold. Record starts from a zeroed record, so
// whatever it does not set stays zero; the last test takes its record from StartCameraBlend
// instead. The folded values are changed in place and carry over from call to call, so the order
// of the calls decides the result.
CameraBlend Record(float weight, float distance, float lower = 0.0f, float upper = 0.0f)
{
    CameraBlend record = {};
    record.weight = weight;
    record.distance = distance;
    record.lower = lower;
    record.upper = upper;
    return record;
}
} // namespace

TEST(CameraBlend, DistanceAndLimitsFold)
{
    struct
    {
        CameraBlend record;
        float distance, lower, upper;
        float wantDistance, wantLower, wantUpper;
    } const cases[] = {
        {Record(0.0f, 300, 900, 900), 100, 350, 800, 100, 350, 800},  // idle, even with greater limits
        {Record(-1.0f, 300, 900, 900), 100, 350, 800, 100, 350, 800}, // negative weight: idle
        {Record(0.5f, 300), 100, 0, 0, 200, 0, 0},
        {Record(1.0f, 300), 100, 0, 0, 300, 0, 0},
        {Record(0.1f, 100, 400, 500), 100, 350, 800, 100, 400, 800}, // limits rise in full, never fall
    };
    // The distance moves towards the record's by its weight: 100 + 0.5 * (300 - 100) = 200. The
    // limits ignore the size of the weight, so 0.1 still lifts the lower one from 350 to 400,
    // while 800 stays above the record's 500.
    for (const auto& c : cases)
    {
        float distance = c.distance, lower = c.lower, upper = c.upper;
        BlendCameraDistance(c.record, distance, lower, upper);
        EXPECT_FLOAT_EQ(distance, c.wantDistance);
        EXPECT_FLOAT_EQ(lower, c.wantLower);
        EXPECT_FLOAT_EQ(upper, c.wantUpper);
    }
}

TEST(CameraBlend, SeveralRecordsFoldInOrder)
{
    // With a first the distance goes 100, 200, 100; with b first it goes 100, 50, 175. Both
    // records have zero limits, so lower and upper need no reset between the runs.
    const CameraBlend a = Record(0.5f, 300), b = Record(0.5f, 0);
    float lower = 0, upper = 0;
    float distance = 100;
    BlendCameraDistance(a, distance, lower, upper);
    BlendCameraDistance(b, distance, lower, upper);
    EXPECT_FLOAT_EQ(distance, 100);
    distance = 100;
    BlendCameraDistance(b, distance, lower, upper);
    BlendCameraDistance(a, distance, lower, upper);
    EXPECT_FLOAT_EQ(distance, 175);
}

TEST(CameraBlend, PositionFoldsByWeightAndAStartedRecordIsIdle)
{
    const float eye[3] = {10, 20, 30};
    CameraBlend record;
    StartCameraBlend(record, 250, eye, 400, 800);
    EXPECT_EQ(record.weight, 0.0f);
    EXPECT_EQ(record.distance, 250.0f);
    EXPECT_EQ(record.lower, 400.0f);
    EXPECT_EQ(record.upper, 800.0f);

    float distance = 100, lower = 0, upper = 0;
    float position[3] = {0, 0, 0};
    BlendCameraDistance(record, distance, lower, upper);
    BlendCameraPosition(record, position);
    EXPECT_EQ(distance, 100.0f);
    EXPECT_EQ(lower, 0.0f);
    EXPECT_EQ(position[0], 0.0f);

    // Only the weight was holding the record back: half of the eye (10, 20, 30) from the origin
    // gives (5, 10, 15), and a weight of 1 then lands on the eye itself.
    record.weight = 0.5f;
    BlendCameraPosition(record, position);
    EXPECT_FLOAT_EQ(position[0], 5);
    EXPECT_FLOAT_EQ(position[2], 15);
    record.weight = 1.0f;
    BlendCameraPosition(record, position);
    EXPECT_FLOAT_EQ(position[1], 20);
}
