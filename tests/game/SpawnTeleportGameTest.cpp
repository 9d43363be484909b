// Spawn and teleport moves in the running game on the demo zone: the demo hero's ember
// bolts fly forward and hurt a grub scout, at most three stay alive; its blink sets it
// down beside the scout, strikes it and brings it back to its mark; its summoning brings
// up hedge knights up to its limit and its potion move drops a potion (an orb).
#include <cmath>
#include <cstring>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/DamageTypes.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
CActor* Named(const char* name)
{
    return AsActor(GetWorld() ? GetWorld()->FindEntityByName(name) : nullptr);
}

// Entities of the definition (or, for actors, of the character) alive in the world.
int32_t CountOf(const char* defName, const char* character)
{
    int32_t n = 0;
    for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
    {
        CEntity* entity = GetWorld()->GetEntityByIndex(slot);
        if (!entity) continue;
        if (defName && std::strcmp(entity->GetDefName().c_str(), defName) == 0) ++n;
        if (CActor* actor = character ? AsActor(entity) : nullptr)
            if (actor->IsAlive() && actor->GetStatRecord() && std::strcmp(actor->GetStatRecord()->m_name.c_str(), character) == 0) ++n;
    }
    return n;
}

float Distance2D(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

class SpawnTeleportGameTest : public GameTest
{
  protected:
    CActor* StartHero()
    {
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(Exec("loadmap demo_zone"));
        EXPECT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        CActor* hero = game.CreateHero("tavi", 0);
        EXPECT_NE(hero, nullptr);
        if (hero) Place(hero, {0.0f, -460.0f, 0.0f}, 0.0f);
        return hero;
    }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    static void Place(CActor* actor, const SVec3& at, float yaw)
    {
        actor->SetVelocity({0.0f, 0.0f, 0.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, yaw});
    }
    static CCombatNode* Power(const char* name)
    {
        CFightStyle* powers = GetCombatStyles().FindStyle("data/powerstyles/ashblade_powers");
        return powers ? powers->FindNode(handle_str<3>(name)) : nullptr;
    }
};

TEST_F(SpawnTeleportGameTest, BoltsBlinkSummonsAndAPotion)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    CActor* scout = Named("grub_scout_1");
    ASSERT_NE(scout, nullptr);
    scout->SetAiControlled(false);
    // The zone's other actors step aside, so that the scout is the one foe in reach (those
    // farther off would walk up).
    for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
        if (CActor* other = AsActor(GetWorld()->GetEntityByIndex(slot)))
            if (other != hero && other != scout)
            {
                other->SetAiControlled(false);
                other->TeleportTo({3000.0f, 3000.0f, 0.0f}, other->GetAngles());
            }
    // Headless actors have no model bounds: both get a body.
    hero->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
    scout->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 50.0f});
    Wait(0.6f);
    Place(hero, {0.0f, -460.0f, 0.0f}, 0.0f);
    Place(scout, {150.0f, -460.0f, 0.0f}, 3.1415927f);
    ASSERT_TRUE(Frame());

    // The bolts fly forward and hurt the scout ahead.
    CCombatNode* bolts = Power("ember_bolts");
    ASSERT_NE(bolts, nullptr);
    const float health = scout->GetHealth();
    ASSERT_EQ(CountOf("ember_bolt", nullptr), 0);
    hero->ChangeNode(bolts, true, -1);
    for (int32_t i = 0; i < 40 && CountOf("ember_bolt", nullptr) == 0; ++i)
        Wait(0.05f);
    ASSERT_EQ(CountOf("ember_bolt", nullptr), 1) << "the power spawned its bolt";
    const auto boltX = []()
    {
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CEntity* e = GetWorld()->GetEntityByIndex(slot))
                if (std::strcmp(e->GetDefName().c_str(), "ember_bolt") == 0) return e->GetOrigin().x;
        return -1.0f;
    };
    const float x0 = boltX();
    Wait(0.1f);
    EXPECT_GT(boltX(), x0 + 10.0f) << "it flies along the hero's facing";
    for (int32_t i = 0; i < 60 && scout->GetHealth() >= health; ++i)
        Wait(0.05f);
    EXPECT_LT(scout->GetHealth(), health) << "the bolt hurts the scout";
    EXPECT_EQ(scout->Extras().m_uLastDamageCategory, uint32_t(GetDamageCategory(ParseDamageType("dmg_fire"))))
        << "the power's ember bolt burns: its damage is fire";
    hero->ChangeNode(hero->FindNode("idle"), true, -1);
    Wait(0.2f);

    // Four firings with the scout out of the way leave three bolts alive.
    Place(scout, {0.0f, -200.0f, 0.0f}, 0.0f);
    scout->SetHealth(scout->GetMaxHealth());
    const auto newest = []()
    {
        float t = 0.0f;
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CEntity* e = GetWorld()->GetEntityByIndex(slot))
                if (std::strcmp(e->GetDefName().c_str(), "ember_bolt") == 0) t = std::max(t, GetEntitySpawnTime(e));
        return t;
    };
    for (int32_t i = 0; i < 4; ++i)
    {
        Place(hero, {0.0f, -460.0f, 0.0f}, 3.1415927f);
        const float last = newest();
        hero->ChangeNode(bolts, true, -1);
        for (int32_t k = 0; k < 40 && newest() <= last; ++k)
            Wait(0.05f);
        ASSERT_GT(newest(), last) << "firing " << i + 1;
        hero->ChangeNode(hero->FindNode("idle"), true, -1);
        Wait(0.1f);
    }
    EXPECT_EQ(CountOf("ember_bolt", nullptr), 3);

    // The blink sets the hero down beside the scout, strikes it, and returns it.
    Wait(4.0f);
    CCombatNode* blink = Power("ember_blink");
    ASSERT_NE(blink, nullptr);
    Place(hero, {0.0f, -460.0f, 0.0f}, 0.0f);
    Place(scout, {170.0f, -460.0f, 0.0f}, 3.1415927f);
    scout->SetHealth(scout->GetMaxHealth());
    hero->SetTarget(scout->GetHandle());
    ASSERT_TRUE(Frame());
    const SVec3 mark = hero->GetOrigin();
    const float struck = scout->GetHealth();
    hero->ChangeNode(blink, true, -1);
    float nearest = 1e9f;
    for (int32_t i = 0; i < 60 && nearest > 60.0f; ++i)
    {
        ASSERT_TRUE(Frame());
        nearest = std::min(nearest, Distance2D(hero->GetOrigin(), scout->GetOrigin()));
    }
    EXPECT_LE(nearest, 60.0f) << "the strike sets the hero beside the scout";
    Wait(1.5f);
    EXPECT_LT(scout->GetHealth(), struck) << "the punch after the teleport hits";
    // Teleports land on the path grid's cells (40 units).
    EXPECT_LE(Distance2D(hero->GetOrigin(), mark), 21.0f) << "the return brings the hero to its mark";

    // Summoning brings up hedge knights, two at most.
    CCombatNode* summon = Power("ember_summon");
    ASSERT_NE(summon, nullptr);
    ASSERT_EQ(CountOf(nullptr, "hedge_knight"), 0);
    for (int32_t i = 0; i < 3; ++i)
    {
        Place(hero, {0.0f, -460.0f, 0.0f}, 0.0f);
        hero->ChangeNode(summon, true, -1);
        // The summoning's event comes about half a second into the move.
        for (int32_t k = 0; k < 30 && CountOf(nullptr, "hedge_knight") < std::min(i + 1, 2); ++k)
            Wait(0.05f);
        if (i == 2) Wait(1.0f);
        EXPECT_EQ(CountOf(nullptr, "hedge_knight"), std::min(i + 1, 2)) << "after summon " << i + 1;
        hero->ChangeNode(hero->FindNode("idle"), true, -1);
        Wait(0.1f);
    }

    // The potion move puts a potion on the ground by the hero: a health or energy orb (the
    // demo data defines no orbs, so that the zone's kills drop none; the test does).
    for (const char* orb : {"instanthealthorb", "instantenergyorb"})
    {
        GetEntityDefinitions()->AddCharacterDef(orb, "orbent", "", 12, "none", false, nullptr);
        ASSERT_NE(GetEntityDefinitions()->FindDef(orb), nullptr);
        ASSERT_TRUE(GetEntityDefinitions()->SetValue(orb, "orbtype", orb[7] == 'h' ? "health" : "energy"));
    }
    CCombatNode* potion = Power("ember_potion");
    ASSERT_NE(potion, nullptr);
    const auto orbs = []() { return CountOf("instanthealthorb", nullptr) + CountOf("instantenergyorb", nullptr); };
    const int32_t before = orbs();
    Place(hero, {0.0f, -460.0f, 0.0f}, 0.0f);
    hero->ChangeNode(potion, true, -1);
    for (int32_t k = 0; k < 30 && orbs() == before; ++k)
        Wait(0.05f);
    EXPECT_EQ(orbs(), before + 1);
}
