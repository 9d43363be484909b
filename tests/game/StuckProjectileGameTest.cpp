// A demo arrow that sticks in a demo actor: it takes the nearest of the actor's six
// sticking bones, keeps its place and turn relative to that bone while the actor turns, and
// its loop effect plays at that bone.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "actors/Actor.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "fx/FxManager.h"
#include "FxPlayRecorder.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "entities/GameEntity.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/scenelib/BoneQueries.h"

TEST_F(GameTest, AStuckArrowKeepsItsPlaceAtTheNearestBoneOfItsVictim)
{
    CFxPlayRecorder recorder;
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    CActor* victim = nullptr;
    for (int32_t i = 0; i < SEntitySet::kBits && !victim; ++i)
        if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i)))
            if (actor->IsAlive()) victim = actor;
    ASSERT_NE(victim, nullptr);
    const SVec3 centre = victim->GetOrigin();
    const SVec3 from = {centre.x - 60.0f, centre.y, centre.z + 30.0f};
    auto* arrow = AsProjectileEntity(SpawnEntity("demo_arrow", "test_arrow", from, {0, 0, 0}, -1));
    ASSERT_NE(arrow, nullptr);
    arrow->SetVelocity({400.0f, 0.0f, 0.0f});
    arrow->TimedUpdate(-1.0f, false); // its flight starts, as a launched shot's does
    SProjectileData* d = arrow->GetData();
    ASSERT_NE(d, nullptr);
    for (int32_t frame = 0; frame < 60 && !d->Test(2, SProjectileData::kStuck); ++frame)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(d->Test(2, SProjectileData::kStuck))
        << arrow->GetOrigin().x << " " << arrow->GetOrigin().y << " " << arrow->GetOrigin().z << " victim "
        << centre.x << " " << centre.y << " " << centre.z << " " << GetEntity(arrow->GetHandle());
    ASSERT_EQ(d->m_uStuckVictim, victim->GetHandle());
    const int32_t bones[] = {2, 3, 4, 5, 9, 10};
    ASSERT_NE(std::find(std::begin(bones), std::end(bones), d->m_iStuckBone), std::end(bones))
        << "bone " << d->m_iStuckBone;
    // Where the arrow stands in its bone's frame (the bone of the victim's posed skeleton).
    const auto inBone = [&](Gap::Math::igMatrix44f& bone)
    {
        EXPECT_TRUE(GetBoneMatrixById(*GetEntityModelRef(victim->GetHandle()), uint32_t(d->m_iStuckBone),
                                      bone, 0, 0));
        Gap::Math::igMatrix44f inverse;
        EXPECT_TRUE(bone.invert(inverse));
        const SVec3& o = arrow->GetOrigin();
        return inverse.transformPoint({o.x, o.y, o.z});
    };
    ASSERT_TRUE(Frame());
    Gap::Math::igMatrix44f before, after;
    const Gap::Math::igVec3f held = inBone(before);

    // The victim's model turns a quarter turn about its origin: the arrow's next step keeps
    // its place in the bone's frame.
    IModel* model = GetEntityModelRef(victim->GetHandle())->Get();
    ASSERT_NE(model, nullptr);
    Gap::Math::igMatrix44f quarter, turned;
    quarter.makeEulerRotation(0.0f, 0.0f, 1.5707964f);
    IModelTransform* transform = model->GetTransform();
    ASSERT_NE(transform, nullptr);
    Gap::Math::igMatrix44f::multiply(turned, quarter, ModelMatrixOf(model));
    transform->SetMatrix(turned);
    arrow->MoveWithGravity({0, 0, 0}, {0, 0, 0}, 0.0167f);
    ASSERT_TRUE(d->Test(2, SProjectileData::kStuck));
    const Gap::Math::igVec3f now = inBone(after);
    const Gap::Math::igVec3f x0 = before.getRow(0), x1 = after.getRow(0);
    EXPECT_LT(x0.x * x1.x + x0.y * x1.y + x0.z * x1.z, 0.5f) << "the bone turned";
    EXPECT_NEAR(now.x, held.x, 0.05f);
    EXPECT_NEAR(now.y, held.y, 0.05f);
    EXPECT_NEAR(now.z, held.z, 0.05f);
    const SVec3 offset = {arrow->GetOrigin().x - victim->GetOrigin().x,
                          arrow->GetOrigin().y - victim->GetOrigin().y, 0.0f};
    EXPECT_GT(offset.x * offset.x + offset.y * offset.y, 1.0f) << "not pulled to the centre";

    // The arrow's loop effect plays on the victim at the stuck bone.
    ASSERT_NE(arrow->GetLoopFxTemplate(), 0u);
    for (int32_t frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(Frame());
    bool played = false;
    for (const SFxPlayParams& play : recorder.m_plays)
        if (play.m_uFirstEntity == victim->GetHandle() && play.m_uTemplateId == arrow->GetLoopFxTemplate())
            played =
                played || (play.m_uSecondEntity == victim->GetHandle() && play.m_iSecondBone == d->m_iStuckBone);
    EXPECT_TRUE(played) << victim->TestFlag(kFlagInView);
}
