// Construction: the random pickup count, the record pools, the model-room gate, the
// spread of first thinks and the casts.
#include <cmath>
#include <deque>
#include <vector>

#include "ActorTestSupport.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "powerups/StatCache.h"
#include "render/Model.h"

TEST_F(ActorTest, RandomPickupsAreClampedToZeroToFiveAndDefaultToThree)
{
    const struct
    {
        const char* m_pValue;
        int32_t m_iCount;
    } cases[] = {{"-4", 0}, {"9", 5}, {"2", 2}, {nullptr, 3}};
    for (const auto& c : cases)
    {
        std::map<std::string, std::string> keys = {{"character", "ash_grunt"}};
        if (c.m_pValue) keys["randompickups"] = c.m_pValue;
        CActor* actor = Spawn(keys);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->GetRandomPickups(), c.m_iCount) << (c.m_pValue ? c.m_pValue : "absent");
        GetWorld()->RemoveEntity(actor->GetHandle());
    }
}

// The world holds 32 actors, each with one of the 32 combat states and stat caches: the
// 33rd actor is refused (with its line) before it takes any record, and a stat cache slot
// that frees goes to the actor that asks next.
TEST_F(ActorTest, ThePoolsOf32HoldThirtyTwoActorsAndTheThirtyThirdIsRefused)
{
    std::vector<CActor*> actors;
    while (GetCombatStatesInUse() < 32)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(actor, nullptr);
        ASSERT_NE(actor->GetCombatState(), nullptr);
        actors.push_back(actor);
    }
    ASSERT_EQ(GetStatCachesInUse(), 32);
    std::vector<SCombatState*> states;
    for (CActor* actor : actors)
        states.push_back(actor->GetCombatState());

    EXPECT_EQ(Spawn({{"character", "ash_grunt"}}), nullptr);
    EXPECT_EQ(GetCombatStatesInUse(), 32);
    EXPECT_EQ(GetStatCachesInUse(), 32);
    EXPECT_EQ(GetNeutralStatCache()->owner, nullptr);

    // A slot that frees goes to the actor that asks next.
    CActor* first = actors.front();
    first->ReleaseStatCache();
    first->ReleaseStatCache(); // a second release does nothing
    EXPECT_EQ(GetStatCachesInUse(), 31);
    EXPECT_FALSE(first->HasStatCacheSlot());
    EXPECT_NE(first->GetStatCache(), GetNeutralStatCache());
    EXPECT_TRUE(first->HasStatCacheSlot());
    EXPECT_EQ(GetStatCachesInUse(), 32);

    // An actor that goes frees its block and its records for the next one.
    const uint32_t lastHandle = actors.back()->GetHandle();
    GetWorld()->RemoveEntity(lastHandle);
    EXPECT_EQ(GetActor(lastHandle), nullptr);
    EXPECT_EQ(GetCombatStatesInUse(), 31);
    CActor* next = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->GetCombatState(), nullptr);
    EXPECT_EQ(GetCombatStatesInUse(), 32);
    for (size_t i = 0; i + 1 < actors.size(); ++i)
        EXPECT_EQ(actors[i]->GetCombatState(), states[i]);
}

namespace
{
// Gives a model a colour its entity did not ask for, as a model that missed updates has.
void MoveModelAway(CActor* actor)
{
    actor->GetModel()->SetColor(0.1f, 0.2f, 0.3f);
}
// The model shows what its entity asks: no effect and no tint, so plain white.
bool ModelFollowsEntity(const CActor* actor)
{
    SNullModelState state;
    if (!GetNullModelState(actor->GetModel(), state)) return false;
    for (int c = 0; c < 3; ++c)
        if (state.m_afRGBA[c] != 1.0f) return false;
    return true;
}
} // namespace

TEST_F(ActorCrowdTest, AnActorGivesUpWhenEightOrFewerActorModelsFit)
{
    // One actor near the camera and one far from it, both with stale models.
    Gap::Math::igMatrix44f view;
    GetCamera().GetViewMatrix(view);
    const SVec3 eye = {view.m[3][0], view.m[3][1], view.m[3][2]};
    CActor* nearby = Spawn({{"character", "ash_grunt"}});
    CActor* far = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(nearby && far && nearby->GetModel() && far->GetModel());
    nearby->SetOriginNow(eye);
    far->SetOriginNow({eye.x + 5000.0f, eye.y, eye.z});
    MoveModelAway(nearby);
    MoveModelAway(far);

    // Models held here take the actor model pool down to nine free.
    std::vector<CSafePtr<IModel>> fillers;
    while (GetModelRoom(GetActorModelPolicy()) > 9)
    {
        fillers.emplace_back();
        ASSERT_NE(CreateModel(fillers.back(), GetActorModelPolicy()), nullptr);
    }
    CActor* built = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->IsConstructed());
    EXPECT_NE(built->GetModel(), nullptr);
    EXPECT_TRUE(built->IsThinkPending());
    // Building it refreshed the actor near the camera only.
    EXPECT_TRUE(ModelFollowsEntity(nearby));
    EXPECT_FALSE(ModelFollowsEntity(far));

    // One model fewer fits now: the next actor stops after the model-room test.
    ASSERT_EQ(GetModelRoom(GetActorModelPolicy()), 8);
    CActor* gaveUp = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(gaveUp, nullptr);
    EXPECT_FALSE(gaveUp->IsConstructed());
    EXPECT_EQ(gaveUp->GetModel(), nullptr);
    EXPECT_FALSE(gaveUp->IsThinkPending());
    // The definition was never read: the actor keeps the "default" record.
    EXPECT_STREQ(gaveUp->GetCharacter().c_str(), "default");

    // The zone's spawn refuses actors unless more than 9 models fit, or once when forced.
    // A refused spawn refreshes every actor, the far one too.
    EXPECT_EQ(SpawnEntity("ash_grunt_foe", "late_grunt", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1),
              nullptr);
    EXPECT_FALSE(ModelFollowsEntity(far)); // once per instant
    const float before = GetGameTime();
    ASSERT_TRUE(RunFor(0.05f));
    ASSERT_GT(GetGameTime(), before);
    MoveModelAway(nearby);
    MoveModelAway(far);
    EXPECT_EQ(SpawnEntity("ash_grunt_foe", "late_grunt", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1),
              nullptr);
    EXPECT_TRUE(ModelFollowsEntity(nearby));
    EXPECT_TRUE(ModelFollowsEntity(far));
    SetForceActorSpawn(true);
    EXPECT_NE(AsActor(SpawnEntity("ash_grunt_foe", "minion", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1)), nullptr);
    EXPECT_EQ(SpawnEntity("ash_grunt_foe", "late_grunt", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1), nullptr);
    for (CSafePtr<IModel>& filler : fillers)
        ReleaseModel(filler);
    EXPECT_NE(SpawnEntity("ash_grunt_foe", "late_grunt", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1), nullptr);
}

TEST_F(ActorTest, FirstThinksFallOnStepsOfAFiftiethWithinHalfASecond)
{
    const float now = GetGameTime();
    for (int i = 0; i < 6; ++i)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(actor, nullptr);
        const float offset = actor->GetStatsTimeStamp() - now;
        EXPECT_GE(offset, 0.0f);
        EXPECT_LE(offset, 0.5f + 1e-4f);
        EXPECT_NEAR(offset / 0.05f, std::round(offset / 0.05f), 1e-3f) << offset;
    }
}

TEST_F(ActorTest, CastsTestTheClassBits)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    CEntity* lever = GetWorld()->FindEntityByName("gate_lever_1");
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(AsActor(lever), nullptr);
    EXPECT_EQ(AsActor(nullptr), nullptr);
    EXPECT_EQ(AsActor(actor), actor);
    EXPECT_EQ(AsPhysicalEntity(actor), actor);
    EXPECT_TRUE(actor->IsActor());
    EXPECT_EQ(GetEntityChecked(lever->GetHandle()), lever);
    EXPECT_EQ(GetEntityChecked(0), nullptr);
    EXPECT_EQ(AsPickupWeaponEntity(actor), nullptr);
    EXPECT_EQ(AsTileEntity(actor), nullptr);
    CTestDef tileDef({});
    CEntity* tile =
        CreateEntityByClassName("tileent", "tile_1", &tileDef, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(AsTileEntity(tile), tile);
    EXPECT_EQ(AsPickupWeaponEntity(tile), nullptr);
    EXPECT_EQ(AsActor(tile), nullptr);

    const uint32_t handle = actor->GetHandle();
    EXPECT_EQ(GetActor(handle), actor);
    GetWorld()->RemoveEntity(handle);
    EXPECT_EQ(GetActor(handle), nullptr);
}

// The walk over the world's actors meets the actors a walk over every slot meets, in slot
// order, while actors come and go and other entities take their slots.
TEST_F(ActorTest, TheActorWalkMeetsWhatAWalkOverEverySlotMeets)
{
    IWorld& world = *GetWorld();
    auto expectSameActors = [&](const char* step)
    {
        std::vector<CEntity*> everySlot, walked;
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CActor* actor = AsActor(world.GetEntityByIndex(slot))) everySlot.push_back(actor);
        int32_t slot = 0;
        for (CActor* actor = NextActorInWorld(world, slot); actor; actor = NextActorInWorld(world, ++slot))
        {
            EXPECT_EQ(world.GetEntityByIndex(slot), actor) << step;
            walked.push_back(actor);
        }
        EXPECT_EQ(slot, CWorld::kSlots) << step;
        EXPECT_EQ(walked, everySlot) << step;
    };
    expectSameActors("the zone's");
    CActor* gone = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(Spawn({{"character", "ash_grunt"}}), nullptr);
    expectSameActors("two more");
    const uint32_t freed = world.IndexOf(gone->GetHandle());
    world.RemoveEntity(gone->GetHandle());
    expectSameActors("one removed");

    // The world hands out its unused slots first, then the given-up ones in turn: player
    // starts take slots (the oldest given up again while the entity store is full) until
    // one takes the removed actor's slot; given up again, the slot goes to an actor.
    std::deque<CEntity*> starts;
    auto make = [&](auto spawn) -> CEntity*
    {
        CEntity* made = spawn();
        for (; !made && !starts.empty(); made = spawn())
        {
            world.RemoveEntity(starts.front()->GetHandle());
            starts.pop_front();
        }
        return made;
    };
    auto start = [] {
        return SpawnEntity("player_start", "filler", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1);
    };
    CEntity* taker = nullptr;
    for (int32_t i = 0; i < 2 * CWorld::kSlots && !taker; ++i)
    {
        CEntity* filler = make(start);
        ASSERT_NE(filler, nullptr);
        if (world.IndexOf(filler->GetHandle()) == freed)
            taker = filler;
        else
            starts.push_back(filler);
    }
    ASSERT_NE(taker, nullptr);
    expectSameActors("its slot taken by a player start");
    world.RemoveEntity(taker->GetHandle());
    CActor* back = nullptr;
    for (int32_t i = 0; i < 2 * CWorld::kSlots && !back; ++i)
    {
        CEntity* actor = make([] { return Spawn({{"character", "ash_grunt"}}); });
        ASSERT_NE(actor, nullptr);
        if (world.IndexOf(actor->GetHandle()) == freed)
            back = AsActor(actor);
        else
            world.RemoveEntity(actor->GetHandle());
    }
    ASSERT_NE(back, nullptr);
    expectSameActors("its slot taken by an actor");
}
