// Showing and hiding actors with their ground decals, the decal's place and shadow flag,
// the target ring's flags, and skins applied to the actor's model.
#include <string>

#include "ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "core/data/XmlbDocument.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "render/Model.h"
#include "render/ShadowMgr.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Checks that an actor's visibility, flying state, target and skin reach the things drawn for it:
// its model, its ground decal and the decal's ring. The helper looks the decal up by the handle
// the actor holds and falls back to an empty record. The tests change the actor, then fetch the
// decal again to see what arrived. Some changes arrive only through a further call, such as
// PushModelTransform for the decal's place or UpdateTargetFocus for the ring.
const CShadowMgr::SShadowDecal& DecalOf(const CActor* actor)
{
    // Static because the function returns a reference, which must outlive the call. The empty
    // record reads as hidden with no flags, so a missing decal looks like a hidden one; the hiding
    // test therefore asserts first that the decal exists.
    static const CShadowMgr::SShadowDecal s_none{};
    const CShadowMgr::SShadowDecal* decal = GetShadowMgr().GetDecal(actor->GetDecal());
    return decal ? *decal : s_none;
}
} // namespace

TEST_F(ActorTest, HidingAndShowingTakeTheModelAndDecalAlong)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->GetModel(), nullptr);
    ASSERT_NE(GetShadowMgr().GetDecal(actor->GetDecal()), nullptr);
    // Puts the model in the playfield, so that hiding the actor has something to take out.
    AddModelToMainPlayfield(actor->GetModel());

    actor->SetActorVisible(false);
    EXPECT_TRUE(actor->TestState(CActor::kSInvisible));
    // Distance culling follows visibility: the flag is off while the actor is hidden and returns
    // with the show.
    EXPECT_FALSE(actor->TestFlag(kFlagDistanceCull));
    EXPECT_FALSE(actor->GetModel()->IsPlaced());
    EXPECT_FALSE(DecalOf(actor).m_uVisible);

    actor->SetActorVisible(true);
    EXPECT_FALSE(actor->TestState(CActor::kSInvisible));
    EXPECT_TRUE(actor->TestFlag(kFlagDistanceCull));
    EXPECT_TRUE(actor->GetModel()->IsPlaced());
    EXPECT_TRUE(DecalOf(actor).m_uVisible);

    // A decal hidden on its own stays hidden through a show.
    actor->SetDecalHidden(true);
    // A full hide and show, to prove that the decal's own hidden setting is kept apart from the
    // actor's.
    actor->SetActorVisible(false);
    actor->SetActorVisible(true);
    EXPECT_FALSE(DecalOf(actor).m_uVisible);
    actor->SetDecalHidden(false);
    // Clearing the setting brings the decal back at once, without another show, because the actor
    // is visible by now.
    EXPECT_TRUE(DecalOf(actor).m_uVisible);

    // Hiding the model hides the decal with it and sets model display bit 14.
    actor->SetModelHidden(true);
    EXPECT_TRUE(actor->TestState(CActor::kSModelHidden));
    EXPECT_FALSE(DecalOf(actor).m_uVisible);
    actor->SetModelHidden(false);
    EXPECT_FALSE(actor->TestState(CActor::kSModelHidden));
    EXPECT_TRUE(DecalOf(actor).m_uVisible);

    // The decal goes with the actor.
    const uint32_t decal = actor->GetDecal();
    // The decal's handle was copied beforehand, since the actor can't be asked for it once it is
    // removed.
    GetWorld()->RemoveEntity(actor->GetHandle());
    EXPECT_EQ(GetShadowMgr().GetDecal(decal), nullptr);
}

// Hiding leaves an activation pending only for an actor that is dead and not undying. The living
// actor and the dead but undying one are hidden without it.
TEST_F(ActorTest, HidingADeadActorThatRemovesOnDeathActivatesIt)
{
    const struct
    {
        bool m_bDead, m_bUndying;
        bool m_bActivated;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : cases)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(actor, nullptr);
        // The rows depend on this flag coming with the spawned character, so it is checked before
        // anything is hidden.
        ASSERT_NE(actor->GetStateA() & CPhysicalEntity::kARemoveOnDeath, 0);
        actor->SetUndyingFlag(c.m_bUndying);
        if (c.m_bDead) actor->Kill();
        actor->SetActorVisible(false);
        EXPECT_EQ(actor->TestOption(CActionEntity::kOptActPending), c.m_bActivated) << c.m_bDead << c.m_bUndying;
        // The actor stays in the world after its row, so it is left with health and without the
        // undying flag.
        actor->SetUndyingFlag(false);
        actor->SetHealth(10.0f);
    }
}

TEST_F(ActorTest, TheDecalLiesUnderWalkersAndAtTheFeetOfFliers)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    AddModelToMainPlayfield(actor->GetModel());
    ASSERT_NE(actor->GetModelActor(), nullptr);
    // Fixes the ground at 10 units below with a normal pointing straight up, so the expected
    // heights don't depend on the zone's floor.
    actor->SetGroundInfo(10.0f, {0.0f, 0.0f, 1.0f}, nullptr);
    const float z = actor->GetModelPosition().z;
    const struct
    {
        bool m_bFlying;
        bool m_bShadow;
        // A walker's decal drops by the ground distance and is raised by 2: with the model at z 50
        // it lies at 50 - 10 + 2 = 42. A flier's stays at 50.
        float m_fZ;
    } cases[] = {{false, true, z - 10.0f + 2.0f}, {true, false, z}};
    for (const auto& c : cases)
    {
        actor->SetFlying(c.m_bFlying);
        // Carries the new flying state to the decal. Without this call the checks would read the
        // place and flags from before the change.
        actor->PushModelTransform();
        EXPECT_EQ((DecalOf(actor).m_uFlags & CShadowMgr::kFollowGroundNormal) != 0, c.m_bShadow)
            << c.m_bFlying;
        EXPECT_FLOAT_EQ(DecalOf(actor).m_vPosition.z, c.m_fZ) << c.m_bFlying;
        // The height is the ground distance of 10 in both cases, even for the flier, whose decal
        // is not lowered by it.
        EXPECT_FLOAT_EQ(DecalOf(actor).m_fHeight, 10.0f);
    }
}

TEST_F(ActorTest, TheTargetRingMarksHostileAndFriendlyTargets)
{
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    // A strong enemy for the ring, a hidden one for an invisible target.
    CActor* enemy = Spawn({{"character", "marsh_brute"}});
    CActor* hidden = Spawn({{"character", "ash_grunt"}});
    // Guarded because the spawns are asserted together only further down.
    if (hidden) hidden->SetActorVisible(false);
    CActor* mate = Spawn({{"character", "brannoc"}, {"team", "hero"}});
    CActor* neutral = Spawn({{"character", "ash_grunt"}, {"team", "none"}});
    CActor* dead = Spawn({{"character", "marsh_brute"}});
    ASSERT_TRUE(hero && enemy && hidden && mate && neutral && dead);
    ASSERT_TRUE(hidden->TestState(CActor::kSInvisible));
    dead->Kill();
    // An object: the first entity of the zone that is a game entity but no actor.
    CEntity* object = nullptr;
    CEntity* tile = nullptr;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        CEntity* entity = GetWorld()->GetEntityByIndex(i);
        // Skips empty slots, actors and whatever is not both a game entity and a physical one.
        // What remains is either a tile entity or a plain object.
        if (!entity || AsActor(entity) || !ToGameEntity(entity) || AsPhysicalEntity(entity) == nullptr) continue;
        // Only the first of each kind is kept. The object must also be alive, since a dead target
        // gets no ring.
        if (AsTileEntity(entity))
            tile = tile ? tile : entity;
        else if (!AsPhysicalEntity(entity)->IsDead())
            object = object ? object : entity;
    }
    // The object is required, but the tile is not: a zone without one just skips that row.
    ASSERT_NE(object, nullptr);
    // Masking with both bits makes each row check the other ring too: a hostile target must show
    // the hostile ring and not the friendly one.
    const uint32_t rings = CShadowMgr::kRingHostile | CShadowMgr::kRingFriendly;
    const struct
    {
        const char* m_pCase;
        CEntity* m_pTarget;
        // Friendly is not limited to team-mates: the actor spawned with team "none" and the plain
        // object get that ring as well. 0 stands for no ring.
        uint32_t m_uRing;
    } cases[] = {
        {"enemy", enemy, CShadowMgr::kRingHostile},
        {"team-mate", mate, CShadowMgr::kRingFriendly},
        {"team 28", neutral, CShadowMgr::kRingFriendly},
        {"object", object, CShadowMgr::kRingFriendly},
        {"dead target", dead, 0},
        {"invisible target", hidden, 0},
        {"tile entity", tile, 0},
    };
    for (const auto& c : cases)
    {
        if (!c.m_pTarget) continue;
        hero->SetTarget(c.m_pTarget->GetHandle());
        hero->UpdateTargetFocus(true);
        EXPECT_EQ(DecalOf(hero).m_uFlags & rings, c.m_uRing) << c.m_pCase;
        // Dropping the focus must clear either ring, which also lets the next row start without
        // one.
        hero->UpdateTargetFocus(false);
        EXPECT_EQ(DecalOf(hero).m_uFlags & rings, 0u) << c.m_pCase;
    }
}

TEST_F(ActorTest, SkinsGoToTheModelUnderTheCharactersPool)
{
    CActor* actor = Spawn({{"character", "ash_warden"}});
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(actor->ApplySkin("DEFAULT", 12));
    char skin[64];
    // "DEFAULT" is not itself the scene name, so the expected one is formatted from the stat
    // record. "0503" below reaches the model unchanged.
    actor->GetStatRecord()->FormatSkinName(skin, int32_t(sizeof(skin)), -1, true);
    EXPECT_STREQ(actor->GetModel()->GetSceneName(), skin);
    ASSERT_TRUE(actor->ApplySkin("0503", 12));
    EXPECT_STREQ(actor->GetModel()->GetSceneName(), "0503");

    // Without a model the skin is refused and nothing changes.
    actor->ReleaseModelInstance();
    EXPECT_FALSE(actor->ApplySkin("DEFAULT", 12));
    // With the model released, the animation query answers false too.
    EXPECT_FALSE(actor->HasModelAnim("idle"));
}

TEST_F(ActorTest, ASkinSwappingPowerupWearsItsSkinAndGivesTheOldOneBack)
{
    CActor* actor = Spawn({{"character", "ash_warden"}});
    ASSERT_NE(actor, nullptr);
    // Starts from a named skin, so that its return at the end can be told from a reset to the
    // default.
    ASSERT_TRUE(actor->ApplySkin("0503", 12));
    CPowerupAllocation& powerups = GetPowerupAllocation();
    // Registers the classes only if none are there yet, so an earlier registration in the same
    // process is not repeated.
    if (powerups.GetPowerupClassCount() == 0) powerups.RegisterPowerupClasses();
    const std::string xml =
        R"(<powerup tag_name="test_swap" life="-1" skin="0502" skin_swap="true" remove_skin_on_exit="true"/>)";
    std::vector<char> bytes;
    std::string error;
    // The XML is compiled in memory because XmlbDocument loads the compiled form. The bytes go
    // straight into the document, with no file involved.
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("powerup", bytes.data(), int32_t(bytes.size())));
    TPowerupRef swap = powerups.CreatePowerupDef(handle_str<0>("default"));
    ASSERT_TRUE(swap.IsValid());
    // Fills the new definition from the XML. It has to happen before AddPowerup, which otherwise
    // would have no skin to swap in.
    swap.Get()->ParseBlock(document.GetRootNode(), "sharedPowerups", 0);

    // Worn, the powerup's skin replaces the actor's, which it keeps.
    uint32_t source = 0;
    TAttachedRef attached;
    // Besides applying the powerup, this fills in the attached reference. That reference holds the
    // saved skin and is what RemovePowerup needs later.
    ASSERT_TRUE(AddPowerup(actor, swap, &attached, source, 0, false, false, 0.0f));
    // The swap shows in three places: the model and the actor's own skin name change to "0502",
    // while the attached powerup remembers "0503".
    EXPECT_STREQ(actor->GetModel()->GetSceneName(), "0502");
    EXPECT_STREQ(actor->GetSkinName(), "0502");
    EXPECT_STREQ(attached.Get()->GetSavedSkin().c_str(), "0503");
    // Taken off, the skin it replaced comes back.
    ASSERT_TRUE(RemovePowerup(actor, attached));
    EXPECT_STREQ(actor->GetModel()->GetSceneName(), "0503");
}
