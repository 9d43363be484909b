// Actor models in the headless game stand where their actors stand, placed by each think,
// and answer bone places from their posed skeletons, in the world and as the actor moves.
#include <cmath>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "entities/World.h"
#include "render/Model.h"
#include "render/ModelComponents.h"

namespace
{
CActor* Named(const char* name)
{
    CEntity* entity = GetWorld() ? GetWorld()->FindEntityByName(name) : nullptr;
    return entity ? AsActor(entity) : nullptr;
}

float Distance(const SVec3& a, const SVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The actor's right hand by its model's placement and the demo skeleton's rest place of
// that bone, and by the actor's bone query.
void ExpectHandWhereTheModelIs(CActor* actor)
{
    IModel* model = actor->GetModel();
    ASSERT_NE(model, nullptr);
    const Gap::Math::igVec3f placed = ModelMatrixOf(model).transformPoint({0.0f, -15.0f, 35.0f});
    SVec3 hand;
    ASSERT_TRUE(actor->GetBonePosition(8, hand, false, false));
    EXPECT_NEAR(hand.x, placed.x, 1e-2f);
    EXPECT_NEAR(hand.y, placed.y, 1e-2f);
    EXPECT_NEAR(hand.z, placed.z, 1e-2f);
    EXPECT_LT(Distance(hand, actor->GetOrigin()), 40.0f) << "at the actor, not at the world's origin";
}
} // namespace

TEST_F(GameTest, ActorModelsStandWithTheirActorsAndAnswerTheirPosedBones)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    for (const char* name : {"Hero_tavi", "Hero_brannoc", "Hero_sela", "Hero_odo", "grunt_1"})
    {
        SCOPED_TRACE(name);
        CActor* actor = Named(name);
        ASSERT_NE(actor, nullptr);
        EXPECT_TRUE(actor->HasModel());
        IModel* model = actor->GetModel();
        ASSERT_NE(model, nullptr);
        const Gap::Math::igVec3f at = ModelMatrixOf(model).getTranslation();
        EXPECT_LT(Distance({at.x, at.y, at.z}, actor->GetModelPosition()), 0.01f);
        EXPECT_TRUE(model->HasBone(8));
        EXPECT_FALSE(model->HasBone(17)) << "the demo skeletons have no fx02";
        Gap::Math::igMatrix44f bone;
        EXPECT_FALSE(model->GetBoneTransform(17, bone));
        ASSERT_TRUE(model->GetBoneTransform(6, bone)) << "the head";
        EXPECT_FLOAT_EQ(bone.m[3][2], 56.0f);
        ExpectHandWhereTheModelIs(actor);
    }

    // Set down elsewhere by a script, the hero's model and bones go with it.
    CActor* tavi = Named("Hero_tavi");
    const SVec3 from = tavi->GetOrigin();
    ASSERT_TRUE(Exec("runscript setOrigin('Hero_tavi','-42 -160 1')"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_GT(Distance(tavi->GetOrigin(), from), 150.0f);
    ExpectHandWhereTheModelIs(tavi);
}
