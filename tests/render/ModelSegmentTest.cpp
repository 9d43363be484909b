// A model's hidden-segment mask and the shader-effect disable mask that clears its bits.
#include <gtest/gtest.h>

#include "render/Model.h"
#include "render/scenelib/ShaderFx.h"

// Hides and shows segments of a rigid model and checks the stored mask after each step, then sets
// a disable mask that changes what IsSegmentHidden answers without touching the stored bits.
TEST(ModelSegments, HideShowAndTheDisableMask)
{
    CSafePtr<IModel> model;
    ASSERT_TRUE(CreateModel(model, GetRigidModelPolicy()));
    EXPECT_EQ(model->GetSegmentMask(), 0);
    model->HideSegment(0);
    model->HideSegment(2);
    model->HideSegment(9); // past segment 6: bit 7
    // Bits 0, 2 and 7 give 1 + 4 + 128 = 0x85, so -1 adds no further bit.
    model->HideSegment(-1);
    EXPECT_EQ(model->GetSegmentMask(), 0x85);
    EXPECT_TRUE(model->IsSegmentHidden(2));
    EXPECT_FALSE(model->IsSegmentHidden(1));
    model->ShowSegment(2);
    EXPECT_EQ(model->GetSegmentMask(), 0x81);

    Tolan::SceneLib::SetShaderFxDisableMask(0x1);
    EXPECT_FALSE(model->IsSegmentHidden(0)) << "a disabled bit counts as clear";
    EXPECT_EQ(model->GetSegmentMask(), 0x81) << "the mask itself is kept";
    // The disable mask is set through a free function, not on the model, so it is put back to 0
    // here; segment 0 then reads as hidden again from its kept bit.
    Tolan::SceneLib::SetShaderFxDisableMask(0);
    EXPECT_TRUE(model->IsSegmentHidden(0));
    model->ShowAllSegments();
    EXPECT_EQ(model->GetSegmentMask(), 0);
    ReleaseModel(model);
}
