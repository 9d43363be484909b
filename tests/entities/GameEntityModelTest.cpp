// The game entity's model: its path and loading, the catch-up of the drawn position, the
// model matrix with scale and spin, attaching to another model, and the model animation
// that activations toggle.
#include <cmath>
#include <set>

#include "GameEntityTestSupport.h"
#include "core/Random.h"
#include "render/ModelComponents.h"
#include "render/MotionPathCache.h"
#include "render/RigidAnim.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "render/ModelIGB.h"

class GameEntityModel : public GameEntityFixture
{
  protected:
    IRigidAnimCtrl* Anim(CGameEntity* entity)
    {
        IModelIGB* igb = GetLoadedIGB(entity->GetModel());
        return igb ? igb->GetAnimCtrl() : nullptr;
    }
    // A controller plays while its rate is not 0 (stopped, paused and set ones stand).
    static bool Playing(const IRigidAnimCtrl* anim) { return anim && anim->GetRate() != 0.0f; }
};

TEST_F(GameEntityModel, ModelPaths)
{
    const struct
    {
        const char* m_in;
        const char* m_out;
    } cases[] = {{"crate", "models/crate"},
                 {"Models/Crate", "Models/Crate"},
                 {"MODELS/props/lamp", "MODELS/props/lamp"},
                 {"modelsx/lamp", "models/modelsx/lamp"},
                 {"", "models/"}};
    for (const auto& c : cases)
    {
        char path[256];
        BuildModelPath(c.m_in, path);
        EXPECT_STREQ(path, c.m_out);
    }
    // A name that would pass 255 characters is cut.
    char path[256];
    BuildModelPath(std::string(400, 'a').c_str(), path);
    EXPECT_EQ(std::string(path).size(), 255u);
}

TEST_F(GameEntityModel, LoadingSetsBoxFlagsAndActDistance)
{
    Scene("models/props/barrel", {-10.0f, -20.0f, 0.0f}, {10.0f, 20.0f, 50.0f});
    CGameEntity* barrel = SpawnWith("model=\"props/barrel\" nodistancecull=\"true\"");
    ASSERT_NE(barrel, nullptr);
    ASSERT_TRUE(barrel->HasModel());
    EXPECT_FLOAT_EQ(barrel->GetLocalBounds().m_vMax.y, 20.0f);
    EXPECT_TRUE(barrel->TestFlag(kFlagNoCollide)); // the scene has no hull
    EXPECT_FLOAT_EQ(barrel->GetActDistance(), 30.0f);
    EXPECT_EQ(barrel->GetBodyKind(), 2);
    EXPECT_FLOAT_EQ(barrel->GetBounds()->m_vMax.z, 50.0f);

    // An "invisible" scene without size gets a box of one unit around the origin.
    CGameEntity* ghost = SpawnWith("model=\"invisible_marker\"");
    EXPECT_FLOAT_EQ(ghost->GetLocalBounds().m_vMin.x, -1.0f);
    EXPECT_FLOAT_EQ(ghost->GetLocalBounds().m_vMax.z, 1.0f);
    // A distance-culled entity keeps its model out of the zone until it is shown.
    EXPECT_FALSE(ghost->GetModel()->IsPlaced());
    EXPECT_FALSE(ghost->HasModel());
}

TEST_F(GameEntityModel, AFailedModelRemovesTheEntityAndItsModel)
{
    SNullSceneDesc missing = {};
    missing.m_bMissing = true;
    ASSERT_TRUE(DescribeNullScene("models/gone", missing));
    const uint32_t before = GetModelMgr().GetCount();
    CGameEntity* entity = SpawnWith("model=\"gone\"");
    ASSERT_NE(entity, nullptr);
    const uint32_t handle = entity->GetHandle();
    EXPECT_EQ(entity->GetModel(), nullptr);
    EXPECT_EQ(GetModelMgr().GetCount(), before);
    Run(1.5f);
    EXPECT_EQ(GetEntity(handle), nullptr);
}

TEST_F(GameEntityModel, ReleasingTheEntityGivesTheModelBack)
{
    const uint32_t before = GetModelMgr().GetCount();
    CGameEntity* entity = SpawnWith("model=\"lamp\" nodistancecull=\"true\"");
    EXPECT_EQ(GetModelMgr().GetCount(), before + 1);
    GetWorld()->RemoveEntity(entity->GetHandle());
    EXPECT_EQ(GetModelMgr().GetCount(), before);
}

TEST_F(GameEntityModel, TheModelCatchesUpOrJumps)
{
    CGameEntity* entity = SpawnWith("model=\"lamp\" nodistancecull=\"true\"");
    entity->SetOrigin({100.0f, 0.0f, 0.0f});
    // Halved at once, then halved again on every scheduler pass.
    EXPECT_FLOAT_EQ(entity->GetModelPosition().x, 50.0f);
    Run(1.1f);
    EXPECT_FLOAT_EQ(entity->GetModelPosition().x, 75.0f);
    Run(1.2f);
    EXPECT_FLOAT_EQ(entity->GetModelPosition().x, 87.5f);
    // The drawn matrix follows the model position.
    EXPECT_FLOAT_EQ(ModelMatrixOf(entity->GetModel()).m[3][0], 87.5f);

    // Beyond 480 units the model jumps; exactly 480 still blends.
    entity->SetOrigin({700.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(entity->GetModelPosition().x, 700.0f);
    entity->SetOrigin({700.0f, 480.0f, 0.0f});
    EXPECT_FLOAT_EQ(entity->GetModelPosition().y, 240.0f);

    // The catch-up ends once the model is within a unit.
    for (int i = 0; i < 20; ++i)
        Run(1.3f + 0.1f * static_cast<float>(i));
    EXPECT_FALSE(entity->GetState1() & CGameEntity::kS1CatchUpScheduled);
    EXPECT_NEAR(entity->GetModelPosition().y, 480.0f, 1.0f);
}

TEST_F(GameEntityModel, TheMatrixScalesRotatesAndMoves)
{
    CGameEntity* entity = SpawnWith("model=\"lamp\" nodistancecull=\"true\" scale=\"2\"");
    entity->Teleport({10.0f, 20.0f, 30.0f}, {0.0f, 0.0f, kPi / 2.0f});
    Gap::Math::igMatrix44f m;
    entity->GetModelMatrix(m);
    const Gap::Math::igVec3f p = m.transformPoint({1.0f, 0.0f, 0.0f});
    // (1, 0, 0) turned a quarter about z, doubled, then moved.
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.y, 22.0f, 1e-4f);
    EXPECT_NEAR(p.z, 30.0f, 1e-4f);
}

TEST_F(GameEntityModel, AttachingFollowsTheOtherModel)
{
    CGameEntity* holder = SpawnWith("model=\"holder\" nodistancecull=\"true\" scale=\"2\"");
    CGameEntity* torch = SpawnWith("model=\"torch\" nodistancecull=\"true\"");
    holder->Teleport({100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(torch->AttachModelToEntity(holder->GetHandle(), 0, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f},
                                           nullptr, false));
    EXPECT_TRUE(torch->GetState3() & CGameEntity::kS3ModelAttached);
    const Gap::Math::igMatrix44f& m = ModelMatrixOf(torch->GetModel());
    EXPECT_FLOAT_EQ(m.m[3][0], 100.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 5.0f);
    // The other's scale 2 is undone: this model keeps its own size.
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    // While attached, moving the entity leaves the attached matrix alone.
    torch->SetOriginNow({-50.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(ModelMatrixOf(torch->GetModel()).m[3][0], 100.0f);
    torch->AttachModelToPlayfield();
    EXPECT_FALSE(torch->GetState3() & CGameEntity::kS3ModelAttached);
    EXPECT_FLOAT_EQ(ModelMatrixOf(torch->GetModel()).m[3][0], -50.0f);

    EXPECT_FALSE(torch->AttachModelToEntity(0, 0, {}, {}, nullptr, false));
    CGameEntity* bare = SpawnWith("");
    EXPECT_FALSE(torch->AttachModelToEntity(bare->GetHandle(), 0, {}, {}, nullptr, false));
}

TEST_F(GameEntityModel, ActivationTogglesTheAnimation)
{
    Scene("models/door", {-50.0f, -5.0f, 0.0f}, {50.0f, 5.0f, 100.0f}, 2.0f);
    CGameEntity* door = SpawnWith("model=\"door\" nodistancecull=\"true\"");
    IRigidAnimCtrl* anim = Anim(door);
    EXPECT_FALSE(Playing(anim));
    ASSERT_TRUE(door->Act(nullptr, false, nullptr));
    EXPECT_TRUE(Playing(anim));
    EXPECT_GT(anim->GetRate(), 0.0f);
    EXPECT_TRUE(door->IsModelAnimPlaying());
    m_hints.m_fTime = 1.5f;
    ASSERT_TRUE(door->Act(nullptr, false, nullptr));
    EXPECT_FALSE(Playing(anim));
    EXPECT_FALSE(door->GetState1() & CGameEntity::kS1AnimStartOn);
    // After its two seconds a played animation no longer counts as playing.
    door->Act(nullptr, false, nullptr);
    m_hints.m_fTime = 4.0f;
    EXPECT_FALSE(door->IsModelAnimPlaying());

    // With "toggleonact" the toggle state after the act picks the direction: the first
    // act turns it off and plays forward; an act while it plays holds it where it stands,
    // and the next one runs it on from there in the direction of its toggle state.
    CGameEntity* gate = SpawnWith("model=\"door\" nodistancecull=\"true\" toggleonact=\"true\"");
    ASSERT_TRUE(gate->Act(nullptr, false, nullptr));
    EXPECT_FALSE(gate->TestFlag(kFlagToggleState));
    EXPECT_GT(Anim(gate)->GetRate(), 0.0f);
    m_hints.m_fTime = 5.0f;
    ASSERT_TRUE(gate->Act(nullptr, false, nullptr));
    EXPECT_TRUE(gate->TestFlag(kFlagToggleState));
    EXPECT_TRUE(Anim(gate)->IsPaused());
    EXPECT_NEAR(Anim(gate)->GetTime(5.5f), 1.0f, 1e-3f);
    m_hints.m_fTime = 5.5f;
    ASSERT_TRUE(gate->Act(nullptr, false, nullptr));
    const float direction = gate->TestFlag(kFlagToggleState) ? -1.0f : 1.0f;
    EXPECT_FALSE(Anim(gate)->IsPaused());
    EXPECT_EQ(Anim(gate)->GetRate(), direction);
    EXPECT_NEAR(Anim(gate)->GetTime(6.0f), 1.0f + 0.5f * direction, 1e-3f);
}

TEST_F(GameEntityModel, NegativeStartTimesAreDrawnFromTheSyncedStream)
{
    Scene("models/fan", {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, 4.0f, true);
    std::set<float> whole;
    for (int i = 0; i < 12; ++i)
    {
        SeedRandom(1u + static_cast<uint32_t>(i) * 179424673u, true);
        CGameEntity* fan = SpawnWith("model=\"fan\" animstarttime=\"-2\" animstarton=\"true\"");
        whole.insert(fan->GetAnimStartTime());
        const float any = SpawnWith("model=\"fan\" animstarttime=\"-0.5\"")->GetAnimStartTime();
        EXPECT_GE(any, 0.0f);
        EXPECT_LE(any, 4.0f);
        GetWorld()->Clear();
    }
    for (float t : whole)
        EXPECT_TRUE(t == 0.5f || t == 1.5f || t == 2.5f || t == 3.5f) << t;
    EXPECT_GT(whole.size(), 1u);
}

TEST_F(GameEntityModel, MotionPathCarriesTheEntityAndSignalsArrival)
{
    SMotionKey keys[2] = {};
    keys[0].m_matrix.makeIdentity();
    keys[1].m_fTime = 2.0f;
    keys[1].m_matrix.makeTranslation({100.0f, 0.0f, 0.0f});
    CMotionPath path;
    ASSERT_TRUE(path.SetKeys(keys, 2));
    ASSERT_NE(GetMotionPathCache().RegisterMotionPath(path, "motionpaths/lift/up", 12), 0u);

    CGameEntity* lift = SpawnWith("motionpath=\"lift/up\"", {10.0f, 0.0f, 0.0f});
    ASSERT_TRUE(lift->HasMotionPath());
    EXPECT_FALSE(SpawnWith("motionpath=\"lift/none\"")->HasMotionPath());

    // Asking a path that never started sends the arrival signal once.
    // A script parked on the signal shows each arrival: the signal resumes and ends it.
    CScriptSystem& scripts = *GetScriptSystem();
    auto park = [&]
    {
        ASSERT_TRUE(GetPythonGameInterface().RunScript("waitsignal('lift_arrived')", true));
        ASSERT_TRUE(scripts.HasSignalWaiter("lift_arrived"));
    };
    const int32_t instances = scripts.GetInstancesInUse();
    ASSERT_TRUE(lift->LoadMotionPath("lift/up", "lift_arrived"));
    park();
    EXPECT_FALSE(lift->IsOnMotionPath());
    EXPECT_FALSE(scripts.HasSignalWaiter("lift_arrived"));
    EXPECT_EQ(scripts.GetInstancesInUse(), instances);
    // Sent once: a script parked again stays parked through the second ask.
    park();
    EXPECT_FALSE(lift->IsOnMotionPath());
    EXPECT_TRUE(scripts.HasSignalWaiter("lift_arrived"));
    EXPECT_TRUE(GetPythonGameInterface().Signal("lift_arrived"));

    ASSERT_TRUE(lift->LoadMotionPath("lift/up", "lift_arrived"));
    ASSERT_TRUE(lift->StartMotionPath(true, false));
    park();
    for (float t = 1.1f; t < 2.05f; t += 0.1f)
        Run(t);
    EXPECT_TRUE(scripts.HasSignalWaiter("lift_arrived"));
    EXPECT_TRUE(lift->IsOnMotionPath());
    EXPECT_NEAR(lift->GetOrigin().x, 10.0f + 50.0f, 3.0f);
    for (float t = 2.1f; t < 3.5f; t += 0.1f)
        Run(t);
    EXPECT_FALSE(lift->IsOnMotionPath());
    EXPECT_NEAR(lift->GetOrigin().x, 110.0f, 1e-3f);
    EXPECT_FALSE(scripts.HasSignalWaiter("lift_arrived"));
    EXPECT_EQ(scripts.GetInstancesInUse(), instances);

    // Backward from the far end it comes home, and ends as well.
    ASSERT_TRUE(lift->StartMotionPath(false, true));
    for (float t = 3.6f; t < 6.5f; t += 0.1f)
        Run(t);
    EXPECT_NEAR(lift->GetOrigin().x, 0.0f, 1e-3f);
    EXPECT_FALSE(lift->IsOnMotionPath());
}
