// What combat and powerup code ask of an actor (hit flash, damage number, node for a
// button, facing, release from a carrier), its short queries and overrides, and revival.
#include <cstring>

#include "actors/ActorTestSupport.h"
#include "actors/ActorSounds.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "combat/AttackInfo.h"
#include "combat/CombatNodeHandler.h"
#include "combat/nodes/CombatNode.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "entities/EntityState.h"
#include "entities/World.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"

namespace
{
constexpr uint32_t kTintPale = 1, kTintRed = 2;

class ActorReactionsTest : public ActorTest
{
  protected:
    CActor* Grunt(const SVec3& at)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->SetLocalBox({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        return actor;
    }
    // A hero of the party standing on the floor.
    CActor* Hero(const char* name, int32_t player, const SVec3& at)
    {
        CActor* hero = GetGameObject().CreateHero(name, player);
        EXPECT_NE(hero, nullptr) << name;
        if (!hero) return nullptr;
        hero->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        return hero;
    }
};

// A handler whose button reaction and chain node are set by the test.
class CTestHandler final : public CCombatNodeHandler
{
  public:
    bool OnButton(int32_t button, CActor*) override
    {
        m_iButton = button;
        return m_bHandles;
    }
    const char* GetChainNodeName(int32_t) override { return m_pNode; }
    bool m_bHandles = false;
    const char* m_pNode = nullptr;
    int32_t m_iButton = -2;
};
} // namespace

TEST_F(ActorReactionsTest, TheHitFlashFollowsDisplayFlashAndLargeCharacters)
{
    CActor* actor = Grunt({100.0f, 700.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    SCharacterRecord* record = actor->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const uint8_t flags = record->m_uFlagsA;
    const struct
    {
        bool m_bDisplayFlash, m_bLarge;
        uint32_t m_uAtOnce, m_uAfterDelay;
    } kCases[] = {
        {false, false, 0, 0},
        {true, false, kTintPale, kTintRed},
        {true, true, 0, kTintRed},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "displayflash " << c.m_bDisplayFlash << " large " << c.m_bLarge);
        GetGameSwitches().bDisplayFlash = c.m_bDisplayFlash;
        record->m_uFlagsA = c.m_bLarge ? uint8_t(flags | kFlagA_Large) : uint8_t(flags & ~kFlagA_Large);
        actor->UpdateModel(0, kTintPale | kTintRed);
        actor->StartHitFlash(0.2f);
        EXPECT_EQ(actor->GetRenderEffects() & (kTintPale | kTintRed), c.m_uAtOnce);
        ASSERT_TRUE(RunFor(0.3f));
        EXPECT_EQ(actor->GetRenderEffects() & (kTintPale | kTintRed), c.m_uAfterDelay);
        ASSERT_TRUE(RunFor(0.2f));
        EXPECT_EQ(actor->GetRenderEffects() & (kTintPale | kTintRed), 0u) << "off after twice the delay";
    }
    record->m_uFlagsA = flags;
    GetGameSwitches().bDisplayFlash = true;
}

TEST_F(ActorReactionsTest, DamageNumbersNodesForButtonsAndFacing)
{
    CActor* actor = Grunt({100.0f, 700.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    CHud& hud = GetHud();
    SAttackInfo attack;
    // The number shows over a player's actor (the HUD leaves AI-only fights out).
    GetOptions().SetSwitch(COptions::kDisplayDamage, true);
    actor->SetPlayerIndex(0);
    const int32_t shown = hud.GetPopupCount();
    actor->ShowDamageNumber(attack, 0.0f, 1);
    EXPECT_EQ(hud.GetPopupCount(), shown) << "a damage number of 0 shows nothing";
    attack.uDamageMods = kModCritical;
    actor->ShowDamageNumber(attack, 12.0f, 1);
    ASSERT_EQ(hud.GetPopupCount(), shown + 1);
    const SHudPopup* popup = hud.GetPopupAt(shown);
    EXPECT_EQ(popup->target, actor->GetHandle());
    EXPECT_STREQ(popup->text, "12");
    EXPECT_FLOAT_EQ(popup->pulse, 0.25f) << "a critical number flashes";
    actor->SetPlayerIndex(-1);

    // A node for a button: nothing without input for button nodes, the handler's answer
    // without a chain action (35), and the chain node when there is one.
    CTestHandler handler;
    CCombatNode* before = actor->GetCurrentNode();
    actor->SetState(CActor::kSButtonInput, true);
    EXPECT_FALSE(actor->TryStartNodeForButton(&handler, -1, 35));
    EXPECT_EQ(handler.m_iButton, -2) << "no button reaction for button -1";
    EXPECT_EQ(actor->GetCurrentNode(), before);
    EXPECT_FALSE(actor->TryStartNodeForButton(nullptr, 2, 35));
    handler.m_bHandles = true;
    EXPECT_TRUE(actor->TryStartNodeForButton(&handler, 2, 35));
    EXPECT_EQ(handler.m_iButton, 2);
    handler.m_bHandles = false;
    handler.m_pNode = "no_such_node";
    EXPECT_FALSE(actor->TryStartNodeForButton(&handler, -1, 1));
    handler.m_pNode = "attack1";
    ASSERT_NE(actor->FindNode("attack1"), nullptr);
    EXPECT_TRUE(actor->TryStartNodeForButton(&handler, -1, 1));
    actor->SetState(CActor::kSButtonInput, false);
    EXPECT_FALSE(actor->TryStartNodeForButton(&handler, -1, 1));

    // Facing: an entity straight overhead changes nothing; one to the north turns the
    // actor to it.
    CActor* other = Grunt({100.0f, 700.0f, 300.0f});
    ASSERT_NE(other, nullptr);
    actor->SetAngles({0.0f, 0.0f, 0.5f});
    actor->TurnToFaceEntity(other->GetHandle());
    EXPECT_FLOAT_EQ(actor->GetAngles().z, 0.5f);
    other->TeleportTo({100.0f, 800.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    actor->TurnToFaceEntity(other->GetHandle());
    EXPECT_NEAR(actor->GetAngles().z, 1.5707963f, 1e-3f);
    SVec3 facing;
    CActor::GetFacingVector(actor, facing);
    EXPECT_NEAR(facing.y, 1.0f, 1e-3f);
}

TEST_F(ActorReactionsTest, AReleaseInsideAWallEndsWhereTheMoveAllowsAndPushesTheCarrierBack)
{
    // The carrier stands in the south wall (its face at y = -980); the carried actor is
    // held 48 units above it, so that the way back to it is level.
    CActor* carried = Grunt({-600.0f, -900.0f, 50.0f});
    CActor* carrier = Grunt({-600.0f, -1000.0f, 2.0f});
    ASSERT_TRUE(carried && carrier);
    carrier->SetHeldEntity(carried->GetHandle());
    // The carrier is not held by the wall it stands in, the carried actor is.
    carrier->SetEntityFlag(kFlagNoClip, true);
    carried->SetEntityFlag(kFlagNoCollide, true);
    carried->SetEntityFlag(kFlagNoCollide, true);
    carried->ReleaseFromCarrier(carrier);
    EXPECT_FALSE(carried->TestFlag(kFlagNoCollide));
    EXPECT_FALSE(carried->TestFlag(kFlagNoClip)) << "noclip keeps its earlier value";
    EXPECT_GT(carried->GetOrigin().y, -980.0f) << "not into the wall";
    EXPECT_LT(carried->GetOrigin().y, -900.0f) << "moved toward the carrier";
    EXPECT_GT(carrier->GetOrigin().y, -1000.0f) << "the carrier is pushed back by the rest";
    EXPECT_EQ(carried->GetOwner(), 0u);
    // Without a carrier nothing happens.
    const SVec3 at = carried->GetOrigin();
    carried->ReleaseFromCarrier(nullptr);
    EXPECT_FLOAT_EQ(carried->GetOrigin().y, at.y);
}

TEST_F(ActorReactionsTest, DescriptionLinesOfLeadersMutantsAndFullLists)
{
    CActor* actor = Grunt({100.0f, 700.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    const char* name = actor->GetName().c_str();
    // A full list takes nothing, and the game entity's part still runs.
    SPowerupDescriptionList full{};
    full.m_iCount = SPowerupDescriptionList::kMax;
    EXPECT_TRUE(actor->DescribePowerups(nullptr, full));
    EXPECT_EQ(full.m_iCount, SPowerupDescriptionList::kMax);

    SPowerupDescriptionList list{};
    actor->DescribePowerups(nullptr, list);
    ASSERT_GE(list.m_iCount, 1);
    EXPECT_STREQ(list.m_aEntries[0].m_szText, name);

    // A leader's line is its name in yellow, and it lists no affects.
    actor->SetState(CActor::kSLeader, true);
    list = {};
    actor->DescribePowerups(nullptr, list);
    ASSERT_EQ(list.m_iCount, 1);
    EXPECT_FLOAT_EQ(list.m_aEntries[0].m_afColor[0], 0.9f);
    EXPECT_FLOAT_EQ(list.m_aEntries[0].m_afColor[2], 0.4f);
    actor->SetState(CActor::kSLeader, false);

    // The mutant form puts text 167 before the name, or after it in a language that
    // begins with f.
    const std::string mutant = GetStrings().Get(167);
    ASSERT_FALSE(mutant.empty());
    actor->SetForm(CActor::kFormMutant, true);
    const std::string language = GetXmlCache().GetLanguageString() ? GetXmlCache().GetLanguageString() : "";
    list = {};
    actor->DescribePowerups(nullptr, list);
    const bool french = !language.empty() && (language[0] == 'f' || language[0] == 'F');
    EXPECT_EQ(std::string(list.m_aEntries[0].m_szText),
              french ? std::string(name) + " " + mutant : mutant + " " + name);
    actor->SetForm(CActor::kFormMutant, false);
}

TEST_F(ActorReactionsTest, SoundIdsVariantsMaterialAndTeamSwitch)
{
    CActor* actor = Grunt({100.0f, 700.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetSoundIdByName("snd_pain"), actor->GetSoundId(0));
    EXPECT_EQ(actor->GetSoundIdByName("snd_no_such_category"), -1);
    EXPECT_EQ(actor->GetSoundIdByName(nullptr), -1);
    for (int32_t category : {-1, 57, 1000})
        EXPECT_EQ(actor->GetSoundId(category), -1) << category;

    // The variant is chosen once and saved with the actor, beside the leader index.
    const uint8_t leader = actor->GetLeaderPowerupIndex();
    const int32_t variant = actor->GetRandomVariant();
    EXPECT_GE(variant, 0);
    EXPECT_LE(variant, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(actor->GetRandomVariant(), variant);
    EXPECT_EQ(actor->GetLeaderPowerupIndex(), leader);
    EntityStateRecord record{};
    ASSERT_TRUE(actor->SaveState(record));
    CActor* copy = Grunt({140.0f, 700.0f, 0.0f});
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->LoadState(record));
    EXPECT_EQ(copy->GetRandomVariant(), variant);

    // Material 16 in the record falls back to the entity's own byte.
    SCharacterRecord* stats = actor->GetStatRecord();
    ASSERT_NE(stats, nullptr);
    const uint8_t material = stats->m_uMaterial;
    stats->m_uMaterial = 16;
    EXPECT_EQ(actor->GetMaterialRef(), actor->CGameEntity::GetMaterialRef());
    stats->m_uMaterial = 3;
    EXPECT_EQ(actor->GetMaterialRef(), &stats->m_uMaterial);
    stats->m_uMaterial = material;
    EXPECT_EQ(actor->GetAttackerRef(), actor->GetAttackerRef());
    EXPECT_EQ(*actor->GetAttackerRef(), actor->GetAttacker());

    // No team switch leaves the brain's target alone.
    const uint32_t brain = actor->GetBrain();
    GetAi().SetBrainTargetHandle(brain, copy->GetHandle());
    EXPECT_FALSE(actor->UpdateTeamSwitch());
    EXPECT_EQ(GetAi().GetBrainTarget(brain), copy->GetHandle());

    EXPECT_TRUE(actor->IsEventReady());
    EXPECT_FALSE(actor->CanUseGunMode());
    EXPECT_FLOAT_EQ(actor->GetSecondaryScale(), 0.0f);
    EXPECT_TRUE(actor->TimedUpdate(1.0f, true));
    EXPECT_TRUE(actor->TestState(CActor::kSTimedUpdate));
    EXPECT_FLOAT_EQ(actor->GetNodeScale(), actor->GetScale());
}

TEST_F(ActorReactionsTest, RevivalStandsBesideTheFirstLivingHero)
{
    CActor* first = Hero("tavi", 0, {0.0f, -460.0f, 0.0f});
    CActor* second = Hero("odo", 1, {200.0f, -400.0f, 0.0f});
    CActor* downed = Hero("sela", 2, {-300.0f, -300.0f, 0.0f});
    ASSERT_TRUE(first && second && downed);
    ASSERT_TRUE(RunFor(0.2f));
    first->Kill();
    downed->Kill();
    downed->SetEnergy(0.0f);
    downed->Resurrect(true);
    EXPECT_FLOAT_EQ(downed->GetHealth(), downed->GetMaxHealth());
    EXPECT_GT(downed->GetHealth(), 0.0f);
    EXPECT_NEAR(downed->GetOrigin().x, second->GetOrigin().x, 40.0f) << "beside the second hero";
    EXPECT_NEAR(downed->GetOrigin().y, second->GetOrigin().y, 40.0f);
    // The demo styles have no "resurrect_v": the get-up from the front.
    ASSERT_EQ(downed->FindNode("resurrect_v"), nullptr);
    ASSERT_NE(downed->GetCurrentNode(), nullptr);
    EXPECT_STREQ(downed->GetCurrentNode()->GetName()->c_str(), "getuponfront");

    // A hero off the path grid: the revived actor stays where it lay, with full health,
    // and still gets up.
    second->TeleportTo({50000.0f, 50000.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    downed->Kill();
    const SVec3 lay = downed->GetOrigin();
    downed->Resurrect(false);
    EXPECT_FLOAT_EQ(downed->GetHealth(), downed->GetMaxHealth());
    EXPECT_FLOAT_EQ(downed->GetOrigin().x, lay.x);
    EXPECT_FLOAT_EQ(downed->GetOrigin().y, lay.y);
    ASSERT_NE(downed->GetCurrentNode(), nullptr);
    EXPECT_STREQ(downed->GetCurrentNode()->GetName()->c_str(), "idle");

    // Without a living hero nothing happens.
    second->Kill();
    downed->Kill();
    downed->Resurrect(true);
    EXPECT_TRUE(downed->IsDead());
}
