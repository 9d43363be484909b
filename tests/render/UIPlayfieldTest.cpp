// The interface playfields: the graph of their light caches, the interface lights bound
// before the scene draw (which records are used, the transposed layout, the ambient sum,
// indices and attenuations at the edges), the group a model hangs in, and showing frames.
#include <gtest/gtest.h>

#include "gap/SceneInfo.h"
#include "render/IGBInfoCache.h"
#include "render/Model.h"
#include "render/ModelProcGeometry.h"
#include "render/UIFrame.h"
#include "render/UIPlayfield.h"
#include "render/scenelib/SorterSwitcher.h"

using namespace Gap;

namespace
{
// A null vector ends this helper but not the calling test. The constant's name in each message
// tells which one of several checks failed.
void ExpectVector(const Sg::igShaderConstantVector* vector, float x, float y, float z, float w)
{
    ASSERT_NE(vector, nullptr);
    EXPECT_FLOAT_EQ(vector->getValue()[0], x) << vector->getName();
    EXPECT_FLOAT_EQ(vector->getValue()[1], y) << vector->getName();
    EXPECT_FLOAT_EQ(vector->getValue()[2], z) << vector->getName();
    EXPECT_FLOAT_EQ(vector->getValue()[3], w) << vector->getName();
}

} // namespace

TEST(UIPlayfield, TheCachesHangBetweenDrawGroupOneAndTheMaterialGroup)
{
    CUIPlayfield playfield(256, 1);
    // Each entry must be the parent of the next. The general cache is nested inside the omni
    // cache: both outer nodes come first, then both inner groups in reverse order, and whatever
    // hangs in the material group lies below both.
    const Sg::igNode* chain[] = {playfield.GetDrawGroup(1),
                                 playfield.GetOmniCache().GetOuter(),
                                 playfield.GetGeneralCache().GetOuter(),
                                 playfield.GetGeneralCache().GetGroup(),
                                 playfield.GetOmniCache().GetGroup(),
                                 playfield.GetMaterialGroup()};
    for (size_t i = 1; i < sizeof(chain) / sizeof(chain[0]); ++i)
    {
        ASSERT_NE(chain[i], nullptr) << i;
        EXPECT_EQ(chain[i]->getParent(), chain[i - 1]) << i;
    }
    ASSERT_EQ(playfield.GetMaterialGroup()->getAttrCount(), 1);
    const Sg::igAttr* mode = playfield.GetMaterialGroup()->getAttr(0);
    ASSERT_TRUE(mode->isOfType(&Sg::igMaterialModeAttr::s_meta));
    EXPECT_EQ(static_cast<const Sg::igMaterialModeAttr*>(mode)->getMode(), 3);
    EXPECT_EQ(playfield.GetOmniCache().GetLightCount(), 4);
    // The names carry the light's index, so omni light 3 has "light.omni3.bounds".
    EXPECT_STREQ(playfield.GetOmniCache().GetLight(3)->bounds->getName(), "light.omni3.bounds");
    EXPECT_STREQ(playfield.GetGeneralCache().GetLight(1)->enabled->getName(), "light.general1.enabled");
    EXPECT_EQ(playfield.GetUIExtension(), static_cast<IUIExtension*>(&playfield));
    EXPECT_EQ(CreateMaterialModeAttrInPool(uint32_t(999)).get(), nullptr) << "an unknown pool";
}

// The HUD and the automap draw their roots unclipped; the other interface playfields clip.
TEST(UIPlayfield, TheHudAndTheAutomapTurnTheRootStateOff)
{
    EXPECT_TRUE(CUIPlayfield(256, 1).GetRootState());
    EXPECT_TRUE(CUIPlayfieldBackground(256).GetRootState());
    EXPECT_FALSE(CHUDPlayfield(256).GetRootState());
    EXPECT_FALSE(CAutomapPlayfield(256, 0).GetRootState());
}

TEST(UIPlayfield, InterfaceLightsAreBoundBeforeTheSceneDraw)
{
    CUIPlayfield playfield(256, 1);
    // The records are set through the interface, while the effect is read from the playfield's
    // caches; RenderOverlay is the step that carries one to the other.
    IUIExtension& lights = playfield;
    COmniLightCache& omni = playfield.GetOmniCache();
    CGeneralLightCache& general = playfield.GetGeneralCache();

    // No record used: every light off and no ambient.
    playfield.RenderOverlay();
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(omni.IsLightEnabled(i));
        EXPECT_FALSE(general.GetLight(i)->enabled->getValue());
    }
    ExpectVector(playfield.GetAmbientColorConstant(), 0, 0, 0, 0);

    // Only omni record 2: bound as omni light 0, not transposed; w = 1/a.
    const float omni2[10] = {1, 0.5f, 0.25f, 1, 10, 20, 30, 1, 0, 0.5f};
    // Setting a record does not use it; it also has to be enabled, and the caches change at the
    // next RenderOverlay.
    lights.SetUIOmni(2, omni2);
    lights.EnableUIOmni(2);
    playfield.RenderOverlay();
    EXPECT_TRUE(omni.IsLightEnabled(0));
    EXPECT_FALSE(omni.IsLightEnabled(1));
    ExpectVector(omni.GetLight(0)->color.get(), 1, 0.5f, 0.25f, 1);
    // Used records are packed from light 0 upwards, so record 2 arrives as light 0. Its colour is
    // values 0 to 3 and its position values 4 to 6; w comes from value 9, 1 / 0.5 = 2.
    ExpectVector(omni.GetLight(0)->position.get(), 10, 20, 30, 2);

    // Two directional records: ambients summed, positions in rows of x, y, z and w.
    const float first[12] = {0.1f, 0.2f, 0.3f, 0.4f, 1, 1, 1, 1, 1, 2, 3, 0};
    const float second[12] = {0.2f, 0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f, 1, 4, 5, 6, 0};
    lights.SetUIDirectional(0, first);
    lights.SetUIDirectional(3, second);
    lights.EnableUIDirectional(0);
    lights.EnableUIDirectional(3);
    playfield.RenderOverlay();
    // The sum is taken component by component over the used records: 0.1 + 0.2, 0.2 + 0.2, 0.3 +
    // 0.2 and 0.4 + 0.2.
    ExpectVector(playfield.GetAmbientColorConstant(), 0.3f, 0.4f, 0.5f, 0.6f);
    // Directions are bound with their sign reversed, and with two lights the position constants
    // are transposed: constant 0 holds the x of each light, constant 1 the y, constant 2 the z.
    // Directions (1, 2, 3) and (4, 5, 6) give (-1, -4), (-2, -5) and (-3, -6), with zeros for the
    // two unused lights.
    ExpectVector(general.GetLight(0)->position.get(), -1, -4, 0, 0);
    ExpectVector(general.GetLight(1)->position.get(), -2, -5, 0, 0);
    ExpectVector(general.GetLight(2)->position.get(), -3, -6, 0, 0);
    ExpectVector(general.GetLight(3)->position.get(), 0, 0, 0, 0);
    // Colours are not transposed: light 1 has its own whole colour, taken from record 3, which was
    // packed into the second place.
    ExpectVector(general.GetLight(1)->color.get(), 0.5f, 0.5f, 0.5f, 1);
    EXPECT_TRUE(general.GetLight(1)->enabled->getValue());
    EXPECT_FALSE(general.GetLight(2)->enabled->getValue());

    // Back to no lights.
    lights.DisableAllUIOmni();
    lights.DisableAllUIDirectional();
    // Disabling the records leaves the caches as they were; the lights go off when the overlay is
    // rendered again.
    playfield.RenderOverlay();
    EXPECT_FALSE(omni.IsLightEnabled(0));
    EXPECT_FALSE(general.GetLight(0)->enabled->getValue());
    ExpectVector(playfield.GetAmbientColorConstant(), 0, 0, 0, 0);
}

// The playfield's own light (the HUD's) lights once switched on and given its record: its
// first colour adds to the interface ambient, its second is one more directional light
// after the used records, shining along its direction.
TEST(UIPlayfield, TheHudsOwnLightLightsAfterTheInterfaceRecords)
{
    CHUDPlayfield playfield(256);
    CGeneralLightCache& general = playfield.GetGeneralCache();
    SPlayfieldLight* own = playfield.GetLight();
    ASSERT_NE(own, nullptr);
    // The layout follows the directional records: the first colour in values 0 to 3 is the ambient
    // part, the second in 4 to 7 is the light's colour, and the direction starts at 8.
    const float record[SPlayfieldLight::kRecordSize] = {0.3f, 0.3f, 0.3f, 1, 1, 1, 1, 1, 0.6f, 0.8f, 0};
    own->SetRecord(0, record);
    playfield.RenderOverlay();
    EXPECT_FALSE(general.GetLight(0)->enabled->getValue()) << "switched off: not bound";
    ExpectVector(playfield.GetAmbientColorConstant(), 0, 0, 0, 0);

    // The record was set before the switch and is kept, so switching on is enough to light it at
    // the next RenderOverlay.
    own->SetSwitch(0, true);
    playfield.RenderOverlay();
    EXPECT_TRUE(general.GetLight(0)->enabled->getValue());
    ExpectVector(general.GetLight(0)->color.get(), 1, 1, 1, 1);
    // A single light is bound as plain x, y and z, not transposed. The sign is still reversed, so
    // (0.6, 0.8, 0) becomes (-0.6, -0.8, 0).
    ExpectVector(general.GetLight(0)->position.get(), -0.6f, -0.8f, 0, 0);
    ExpectVector(playfield.GetAmbientColorConstant(), 0.3f, 0.3f, 0.3f, 1);

    // After a used directional record: the second light, the ambients summed.
    const float first[12] = {0.1f, 0.1f, 0.1f, 0, 0.5f, 0.5f, 0.5f, 1, 0, 0, 1, 0};
    playfield.SetUIDirectional(0, first);
    playfield.EnableUIDirectional(0);
    playfield.RenderOverlay();
    EXPECT_TRUE(general.GetLight(1)->enabled->getValue());
    ExpectVector(general.GetLight(1)->color.get(), 1, 1, 1, 1);
    // The ambients add up to 0.1 + 0.3 = 0.4 in each colour, and the last component is 0 + 1 = 1.
    // The record takes light 0 and pushes the playfield's own light to light 1.
    ExpectVector(playfield.GetAmbientColorConstant(), 0.4f, 0.4f, 0.4f, 1);
}

TEST(UIPlayfield, IndicesOutsideTheRecordsAndAZeroAttenuationAreHarmless)
{
    CUIPlayfield playfield(256, 1);
    IUIExtension& lights = playfield;
    const float light[10] = {1, 1, 1, 1, 5, 6, 7, 0, 0, 0};
    // The records are numbered 0 to 3, so these are one below, one past the end and far outside.
    for (int32_t index : {-1, 4, 1000})
    {
        lights.SetUIOmni(index, light);
        lights.EnableUIOmni(index);
        // The buffer is filled with 9 so that an untouched output can be told from one that was
        // written: a refused index leaves it as it was.
        float out[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        lights.GetUIOmni(index, out);
        EXPECT_FLOAT_EQ(out[0], 9.0f) << index;
        const float directional[12] = {};
        lights.SetUIDirectional(index, directional);
        lights.EnableUIDirectional(index);
    }
    playfield.RenderOverlay();
    EXPECT_FALSE(playfield.GetOmniCache().IsLightEnabled(0)) << "no record was used";
    EXPECT_FALSE(playfield.GetGeneralCache().IsLightEnabled(0));

    // An attenuation of 0 (the menus' default) binds a finite range.
    lights.SetUIOmni(0, light);
    float back[10] = {};
    lights.GetUIOmni(0, back);
    EXPECT_FLOAT_EQ(back[4], 5.0f);
    lights.EnableUIOmni(0);
    playfield.RenderOverlay();
    // With value 9 at 0 the division uses kMinAttenuation instead, so w is large but finite and no
    // division by zero takes place.
    ExpectVector(playfield.GetOmniCache().GetLight(0)->position.get(), 5, 6, 7, 1.0f / CUIPlayfield::kMinAttenuation);
}

TEST(UIPlayfield, TheGroupAModelHangsInAsATable)
{
    CUIPlayfield playfield(256, 1);
    // The wish for the extra group is set before the zone change begins, and the group is checked
    // afterwards. The table below reads the group pointers, so it has to be built after this step.
    playfield.SetWantsExtraGroup(true);
    playfield.BeginZoneChange();
    EXPECT_EQ(playfield.GetRenderView().kind, 1);
    EXPECT_TRUE(playfield.GetRenderView().alphaFlag);
    ASSERT_NE(playfield.GetExtraSortedGroup(), nullptr);
    enum EForm
    {
        kRigid,
        kParticles,
        kProcedural,
        kProceduralLit,
        kProceduralSorted
    };
    // A rigid model goes to the lit group, or to the plain draw group when attached unlit.
    // Particles and plain procedural models go to the draw group. A lit procedural model goes to
    // the material group unless attached unlit, and a placement of 2 leads to the sorted group
    // either way.
    const struct
    {
        EForm form;
        bool unlit;
        const Sg::igGroup* group;
    } cases[] = {
        {kRigid, false, playfield.GetLitGroup()},
        {kRigid, true, playfield.GetDrawGroup()},
        {kParticles, false, playfield.GetDrawGroup()},
        {kProcedural, false, playfield.GetDrawGroup()},
        {kProceduralLit, false, playfield.GetMaterialGroup()},
        {kProceduralLit, true, playfield.GetDrawGroup()},
        {kProceduralSorted, false, playfield.GetExtraSortedGroup()},
        {kProceduralSorted, true, playfield.GetExtraSortedGroup()},
    };
    for (const auto& c : cases)
    {
        // The number names the row: the form times two, plus one if unlit, so the unlit sorted row
        // is 4 * 2 + 1 = 9.
        SCOPED_TRACE(int(c.form) * 2 + int(c.unlit));
        CSafePtr<IModel> model;
        CreateModel(model, c.form == kRigid       ? GetRigidModelPolicy()
                           : c.form == kParticles ? GetParticleCloudPolicy()
                                                  : GetProceduralModelPolicy());
        ASSERT_NE(static_cast<IModel*>(model), nullptr);
        // Models without procedural geometry give null here and skip the block. The lit flag and
        // the placement have to be set before the model is attached, because attaching chooses the
        // group.
        if (auto* procedural = static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry()))
        {
            if (c.form == kProceduralLit) procedural->SetLit();
            if (c.form == kProceduralSorted) procedural->SetPlacement(2);
        }
        // The count is taken just before attaching, so the check holds whatever else already hangs
        // in the group.
        const int32_t before = c.group->getChildCount();
        ASSERT_TRUE(c.unlit ? playfield.AttachModelUnlit(model) : playfield.AttachModel(model));
        EXPECT_EQ(c.group->getChildCount(), before + 1) << "the model's node hangs in the group";
        ReleaseModel(model);
    }
    playfield.EndZoneChange();
    GetModelMgr().ClearAll();
}

TEST(UIPlayfield, AShownFrameHangsBelowTheLitGroupWithItsCameras)
{
    // A scene with one camera below a transform.
    igSmartPointer<Sg::igGroup> root = Sg::igGroup::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igTransform> rig = Sg::igTransform::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igCamera> camera = Sg::igCamera::instantiateFromPool(nullptr);
    rig->appendChild(camera.get());
    root->appendChild(rig.get());
    igSmartPointer<Sg::igSceneInfo> scene = Sg::igSceneInfo::instantiateFromPool(nullptr);
    scene->setSceneGraph(root.get());
    // The camera list is updated after the graph is set, so that the camera below the transform is
    // there to be found.
    scene->updateCameraList();
    ASSERT_NE(GetIGBInfoCache().AddScene("ui/camera", 3, scene.get(), nullptr), nullptr);
    IUIFrame* frame = CreateUIFrame("14:ui/camera");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetObjectList(), nullptr);

    CUIPlayfield shown(256, 1);
    CUIPlayfield other(256, 1);
    shown.ShowFrame(frame);
    EXPECT_EQ(frame->GetRoot()->getParent(), shown.GetLitGroup());
    // The playfield has one view of its own, and the frame's single camera adds the second.
    EXPECT_EQ(shown.GetViewCount(), 2);
    other.ShowFrame(frame);
    EXPECT_EQ(frame->GetRoot()->getParent(), shown.GetLitGroup()) << "a root with a parent stays";
    // The refused frame adds no views either, so the other playfield keeps its one view.
    EXPECT_EQ(other.GetViewCount(), 1);

    shown.SelectView(1);
    EXPECT_EQ(shown.GetCurrentView()->m_pCamera, camera.get());
    // The frame is hidden while its own camera view is the selected one. The selection has to fall
    // back to view 0, or the current view would refer to one that was taken away.
    shown.HideFrame(frame);
    EXPECT_EQ(frame->GetRoot()->getParent(), nullptr);
    EXPECT_EQ(shown.GetViewCount(), 1);
    ASSERT_NE(shown.GetCurrentView(), nullptr);
    EXPECT_EQ(shown.GetCurrentView()->m_iIndex, 0);
    // The frame is released before the cache that holds its scene is cleared.
    ReleaseUIFrame(frame);
    GetIGBInfoCache().Clear();
}
