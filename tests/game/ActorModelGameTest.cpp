// Heroes as actor models in the headless game: their motion sets come from the compiled
// motion files, whose root motion the component answers from the motions' records.
#include "GameFixture.h"
#include "actors/Actor.h"
#include "entities/World.h"
#include "render/ActorMotion.h"

namespace
{
CActor* Named(const char* name)
{
    CEntity* entity = GetWorld() ? GetWorld()->FindEntityByName(name) : nullptr;
    return entity ? AsActor(entity) : nullptr;
}
} // namespace

TEST_F(GameTest, AHerosBlowCarriesTheRootMotionOfItsMotionFile)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* hero = Named("Hero_tavi");
    ASSERT_NE(hero, nullptr);
    CModelActor* model = hero->GetModelActor();
    ASSERT_NE(model, nullptr);
    // The light heroes' second blow travels 40 units along x over its 1.2 s; the first
    // blow keeps its root still.
    int16_t blow = 0, still = 0;
    ASSERT_TRUE(model->FindAnim("attack2", &blow));
    ASSERT_TRUE(model->FindAnim("attack1", &still));
    EXPECT_TRUE(model->HasRootMotion(blow));
    EXPECT_FALSE(model->HasRootMotion(still));
    SVec3 v;
    model->GetRootMotionVector(v, blow);
    EXPECT_FLOAT_EQ(v.x, 40.0f);
    EXPECT_FLOAT_EQ(model->GetRootMotionLength(blow), 40.0f);
    SVec3 at;
    ASSERT_TRUE(model->SampleRootMotion(blow, 0.6f, at));
    EXPECT_NEAR(at.x, 20.0f, 1e-3f);
    EXPECT_FALSE(model->SampleRootMotion(still, 0.6f, at));
    // Started on the hero's model, the blow's root is animated, the first blow's is not.
    model->PlayAnim(GameSeconds(), blow, 1.0f, 0.0f);
    EXPECT_TRUE(model->IsRootAnimated(-1));
    model->PlayAnim(GameSeconds(), still, 1.0f, 0.0f);
    EXPECT_FALSE(model->IsRootAnimated(-1));
}
