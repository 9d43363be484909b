// Heroes as actor models in the headless game: their motion sets come from the compiled
// motion files, whose root motion the component answers from the motions' records; a
// powerup's skin is drawn with the bearer's own while the powerup lasts; a motion whose
// root keys are stored compressed moves its actor's root as the plain keys would.
#include <memory>
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "entities/World.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "gap/SceneFile.h"
#include "gap/SceneInfo.h"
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

// Each hero's model is loaded from its skin's actor file: a skeleton with the attachment
// bones, posed as the game time runs; the motion sets stay bound, and the idle's time runs
// with the game time.
TEST_F(GameTest, HeroesAreActorModelsWithTheSkeletonsOfTheirActorFiles)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    for (const char* name : {"Hero_tavi", "Hero_brannoc", "Hero_sela", "Hero_odo"})
    {
        SCOPED_TRACE(name);
        CActor* hero = Named(name);
        ASSERT_NE(hero, nullptr);
        CModelActor* model = hero->GetModelActor();
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->HasSkeleton());
        EXPECT_TRUE(model->HasBone(8)) << "the right hand";
        EXPECT_FALSE(model->HasBone(17)) << "no fx02 bone";
        Gap::Math::igMatrix44f hand;
        ASSERT_TRUE(model->GetBoneMatrix(8, hand));
        EXPECT_FLOAT_EQ(hand.m[3][2], 35.0f);
        EXPECT_NE(model->GetMotionSet(3), nullptr) << "the hero's own motion set";
    }
    CModelActor* tavi = Named("Hero_tavi")->GetModelActor();
    EXPECT_STREQ(tavi->GetSkinName(), "0101");
    // The foes' skeleton names the left hand with underscores: still attachment bone 7.
    CActor* grunt = Named("grunt_1");
    ASSERT_NE(grunt, nullptr);
    ASSERT_NE(grunt->GetModelActor(), nullptr);
    EXPECT_TRUE(grunt->GetModelActor()->HasBone(7));

    // The hero's current animation runs with the game time.
    const float start = GameSeconds();
    const float at = tavi->GetAnimTime(start);
    ASSERT_TRUE(RunUntil(start + 0.5f));
    EXPECT_GT(tavi->GetCurrentAnimDuration(), 0.0f);
    EXPECT_GT(tavi->GetAnimTime(GameSeconds()), at);
}

// A script's change of skin keeps the animation that plays and its time.
TEST_F(GameTest, SetSkinKeepsTheAnimationAndItsTime)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* hero = Named("Hero_tavi");
    ASSERT_NE(hero, nullptr);
    CModelActor* model = hero->GetModelActor();
    ASSERT_NE(model, nullptr);
    int16_t walk = 0;
    ASSERT_TRUE(model->FindAnim("walk", &walk));
    model->PlayAnim(GameSeconds() - 0.4f, walk, 1.0f, 0.0f);
    const float before = model->GetAnimTime(GameSeconds());
    ASSERT_TRUE(Exec("runscript setSkin('Hero_tavi','0103')"));
    EXPECT_STREQ(model->GetSkinName(), "0103");
    EXPECT_EQ(model->GetCurrentAnimId(), walk);
    EXPECT_STREQ(model->GetCurrentAnimName(), "walk");
    EXPECT_NEAR(model->GetAnimTime(GameSeconds()), before, 1e-3f);
}

TEST_F(GameTest, APowerupsSkinIsDrawnWithTheBearersOwnWhileItLasts)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* hero = Named("Hero_tavi");
    ASSERT_NE(hero, nullptr);
    CModelActor* model = hero->GetModelActor();
    ASSERT_NE(model, nullptr);
    Gap::Sg::igAppearance* appearance = model->GetNodes().GetAppearance();
    ASSERT_NE(appearance, nullptr);
    const char* own = hero->GetSkinName();
    const std::string before = own ? own : "";
    EXPECT_EQ(appearance->getAttachedSkinCount(), 0);

    // The warden's guard names the armour skin "wardn" (not a swap): it is added.
    const TPowerupRef ward = GetPowerupAllocation().FindPowerupDef("demo_warden_guard");
    ASSERT_TRUE(ward.IsValid());
    uint32_t source = hero->GetHandle();
    TAttachedRef attached;
    ASSERT_TRUE(AddPowerup(hero, ward, &attached, source, 0, false, false, 0.0f));
    ASSERT_TRUE(Frame());
    ASSERT_EQ(appearance->getAttachedSkinCount(), 1);
    EXPECT_STREQ(appearance->getAttachedSkin(0)->getName(), "wardn");
    EXPECT_EQ(before, hero->GetSkinName()) << "the hero keeps its own skin";

    ASSERT_TRUE(RemovePowerup(hero, attached));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(appearance->getAttachedSkinCount(), 0) << "the skin leaves with the powerup";
}

TEST_F(GameTest, AWardensWalkRootComesFromItsCompressedKeys)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    CActor* warden = Named("warden_1");
    ASSERT_NE(warden, nullptr);
    CModelActor* model = warden->GetModelActor();
    ASSERT_NE(model, nullptr);
    // The skin's file stores the walk's root as a compressed source.
    const std::string path = std::string(QZT_DATA_DIR) + "/actors/0501.igb";
    auto file = std::make_unique<Gap::Core::igSceneFile>();
    ASSERT_TRUE(file->readFromFile(path.c_str())) << file->getError();
    int compressed = 0;
    for (int i = 0; i < file->getObjectCount(); ++i)
        compressed += file->getMeta(i) == &Gap::Sg::igEnbayaTransformSource::s_meta;
    EXPECT_EQ(compressed, 1) << "the walk's root only";
    // The warden's skin file as the motion cache holds it: the walk travels 100 along x
    // over its second, half of it at 0.5 s, and a cycle and a half at 1.5 s.
    CAnimMotion* motion = GetAnimMotionCache().Find("2:actors/0501");
    ASSERT_NE(motion, nullptr);
    const int32_t walk = motion->Find("walk");
    ASSERT_GE(walk, 0);
    SVec3 at;
    ASSERT_TRUE(motion->SampleRootMotion(walk, 0.5f, at, nullptr));
    EXPECT_FLOAT_EQ(at.x, 50.0f);
    ASSERT_TRUE(motion->SampleRootMotion(walk, 1.5f, at, nullptr));
    EXPECT_NEAR(at.x, 150.0f, 1e-3f);
}
