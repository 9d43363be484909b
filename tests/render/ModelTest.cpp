// Models in the scene graph: the node chain a model builds, placement in the zone
// playfield's draw group, models hung under an owner's attachment nodes (by a named grip,
// refused for a bone the skeleton lacks or below themselves), the owner's release letting
// them go, and the skin, segment and effect state kept in the nodes.
#include <gtest/gtest.h>

#include <vector>

#include "ActorFileSupport.h"

#include "gap/Sg.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/Scene.h"
#include "render/scenelib/ShaderFx.h"
#include "render/ModelIGB.h"

using namespace Gap::Sg;

namespace
{
class ModelTest : public CScratchFolderTest
{
  protected:
    void TearDown() override
    {
        for (CSafePtr<IModel>& model : m_apModels)
            ReleaseModel(model);
        ClearNullScenes();
        GetAnimMotionCache().Clear();
        CScratchFolderTest::TearDown();
    }
    IModel* Make(const SModelPolicyBase& policy)
    {
        for (CSafePtr<IModel>& model : m_apModels)
            if (!model) return CreateModel(model, policy);
        return nullptr;
    }
    CSafePtr<IModel> m_apModels[6] = {};
};

igModelViewMatrixBoneSelect* BoneNodeOf(const IModel* model)
{
    igGroup* parent = GetModelNode(model) ? GetModelNode(model)->getParent() : nullptr;
    return parent && parent->isOfType(&igModelViewMatrixBoneSelect::s_meta)
               ? static_cast<igModelViewMatrixBoneSelect*>(parent)
               : nullptr;
}
} // namespace

TEST_F(ModelTest, AModelsChainIsTransformShaderEffectsThenTheActorNodes)
{
    IModel* actor = Make(GetActorModelPolicy());
    IModel* rigid = Make(GetRigidModelPolicy());
    ASSERT_TRUE(actor && rigid);
    for (IModel* model : {actor, rigid})
    {
        igTransform* top = GetModelNode(model);
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(top->getChildCount(), 1);
        ASSERT_TRUE(top->getFirstChild()->isOfType(&Tolan::SceneLib::tolanShaderFx::s_meta));
    }
    auto* fx = static_cast<Tolan::SceneLib::tolanShaderFx*>(GetModelNode(actor)->getFirstChild());
    CModelActor* component = actor->GetActor();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(fx->getFirstChild(), component->GetNodes().GetTop());
    EXPECT_EQ(component->GetNodes().GetTop()->getFirstChild(), component->GetNodes().GetActorNode());

    actor->SetShaderFx(9);
    actor->SetShaderFx(kFxTint);
    actor->SetColor(0.5f, 0.25f, 0.0f);
    actor->SetAlpha(0.75f);
    EXPECT_EQ(fx->m_uShaderFxBits, (1u << kFxInvalid) | (1u << kFxTint));
    EXPECT_EQ(fx->m_afRGBA[1], 0.25f);
    EXPECT_EQ(fx->m_afRGBA[3], 0.75f);

    // The skin is the appearance's.
    EXPECT_TRUE(actor->ApplySkinKey("12:tavi_skin"));
    igAppearance* appearance = component->GetNodes().GetAppearance();
    ASSERT_TRUE(appearance && appearance->getSkin());
    EXPECT_STREQ(appearance->getSkin()->getName(), "tavi_skin");
    EXPECT_STREQ(actor->GetSceneName(), "tavi_skin");
    EXPECT_FALSE(actor->ApplySkinKey("12:"));
    component->HideSegment("Coat_Torn");
    EXPECT_NE(appearance->findSegmentOverride("coat_torn"), nullptr);
    EXPECT_TRUE(component->IsSegmentHidden("coat_torn"));
}

TEST_F(ModelTest, BoltedModelsHangUnderTheOwnersAttachmentNodes)
{
    IModel* owner = Make(GetActorModelPolicy());
    IModel* claw = Make(GetRigidModelPolicy());
    IModel* blade = Make(GetRigidModelPolicy());
    ASSERT_TRUE(owner && claw && blade);
    // The owner's skeleton has the right hand as its bone 4 and no left hand.
    Write("actors/9101.igb", ActorFile({{"Motion", {0, 0, 0}},
                                        {"Bip01", {0, 0, 25}},
                                        {"Bip01 Pelvis", {0, 0, 25}},
                                        {"Bip01 Spine2", {0, 0, 35}},
                                        {"Bip01 R Hand", {0, -15, 35}},
                                        {"fx13", {0, 0, 60}}},
                                       {"idle"}));
    ASSERT_TRUE(owner->ApplySkinKey("12:9101"));
    GetScene().Init();
    igGroup* zone = GetScene().GetZonePlayfield()->GetDrawGroup();
    ASSERT_NE(zone, nullptr);

    // The blade's grip marker is what sits on the bone.
    Gap::Math::igMatrix44f grip;
    grip.makeTranslation({0.0f, 0.0f, 12.0f});
    ASSERT_TRUE(DescribeNullSceneMarker("test_blade", "blade_grip", grip));
    ASSERT_TRUE(blade->GetIGB()->Load("12:test_blade", 0, true));
    ASSERT_TRUE(AddModelToMainPlayfield(claw));
    EXPECT_EQ(GetModelNode(claw)->getParent(), GetScene().GetZonePlayfield()->GetRenderGroup(claw, false));
    EXPECT_FALSE(AddModelToMainPlayfield(claw)) << "placed already";
    EXPECT_FALSE(claw->Detach()) << "not on a bone";
    EXPECT_TRUE(claw->IsPlaced());

    // Hanging moves the model out of the playfield; two on one bone share its node.
    ASSERT_TRUE(owner->AttachToBone(8, claw, nullptr));
    ASSERT_TRUE(owner->AttachToBone(8, blade, "blade_grip"));
    igModelViewMatrixBoneSelect* hand = owner->GetActor()->GetNodes().FindAttachmentNode(8);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getBoneIndex(), 4) << "the skeleton's index of the bone";
    EXPECT_EQ(BoneNodeOf(claw), hand);
    EXPECT_EQ(BoneNodeOf(blade), hand);
    EXPECT_EQ(hand->getChildCount(), 2);
    EXPECT_EQ(owner->GetActor()->GetNodes().GetAppearance()->getAttachedGraphCount(), 1);
    EXPECT_EQ(claw->IsOnBone(), 1);
    SNullModelState state;
    ASSERT_TRUE(GetNullModelState(blade, state));
    EXPECT_EQ(state.m_iBone, 4);
    EXPECT_STREQ(state.m_szAttachNode, "blade_grip");
    EXPECT_EQ(ModelMatrixOf(blade).getTranslation().z, -12.0f);
    EXPECT_TRUE(ModelMatrixOf(claw).isIdentity());

    // A rigid model has no bones; a skeleton without the left hand refuses it, and the
    // child then stays where it was.
    EXPECT_FALSE(claw->AttachToBone(8, blade, nullptr));
    EXPECT_FALSE(owner->HasBone(7));
    EXPECT_FALSE(owner->AttachToBone(7, claw, nullptr));
    EXPECT_EQ(owner->GetActor()->GetAttachmentNode(7, nullptr), nullptr) << "no node for a missing bone";
    EXPECT_TRUE(claw->IsPlaced());
    EXPECT_EQ(claw->IsOnBone(), 1);
    EXPECT_EQ(BoneNodeOf(claw), hand);

    // A bolt-on cannot carry its owner.
    IModel* cape = Make(GetActorModelPolicy());
    ASSERT_NE(cape, nullptr);
    ASSERT_TRUE(cape->ApplySkinKey("12:9101"));
    ASSERT_TRUE(owner->AttachToBone(4, cape, nullptr));
    ASSERT_TRUE(AddModelToMainPlayfield(owner));
    EXPECT_FALSE(cape->AttachToBone(4, owner, nullptr));
    EXPECT_FALSE(owner->AttachToBone(4, owner, nullptr));
    EXPECT_EQ(GetModelNode(owner)->getParent(), GetScene().GetZonePlayfield()->GetRenderGroup(owner, false))
        << "refused before it moves";

    // Taking one off; releasing the owner lets the other go.
    ASSERT_TRUE(owner->AttachToBone(28, claw, nullptr));
    EXPECT_TRUE(claw->Detach());
    EXPECT_FALSE(claw->IsPlaced());
    ReleaseModel(m_apModels[0]);
    EXPECT_FALSE(blade->IsPlaced());
    EXPECT_TRUE(blade->Detach()) << "it still counted as on a bone";
    EXPECT_EQ(blade->IsOnBone(), 0);
    ASSERT_TRUE(GetNullModelState(blade, state));
    EXPECT_EQ(state.m_iBone, -1);
}
