// Projectile fans and team combos in the headless game on the demo zone: the gunner's
// second mode fires a fan of three shells with consecutive attack ids at the hero, and two
// heroes' power hits on one enemy make a team combo once per second.
#include <algorithm>
#include <vector>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatSystem.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"

namespace
{
std::vector<CProjectileEntity*> ShotsOf(const CEntity* owner)
{
    std::vector<CProjectileEntity*> out;
    for (int32_t i = 0; i < SEntitySet::kBits; ++i)
        if (CProjectileEntity* p = AsProjectileEntity(GetWorld()->GetEntityByIndex(i)))
            if (p->GetOwner() == owner->GetHandle() && p->GetData()) out.push_back(p);
    return out;
}

class CombatAttacksGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = game.CreateHero("tavi", 0);
        ASSERT_NE(m_pHero, nullptr);
    }
    CActor* m_pHero = nullptr;
};
} // namespace

TEST_F(CombatAttacksGame, TheGunnersFanSendsThreeShotsWithConsecutiveIdsAtTheHero)
{
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    ASSERT_NE(gunner, nullptr);
    CWeaponInfo* gun = GetWeapons().GetWeapon(gunner->GetCurrentWeapon());
    ASSERT_NE(gun, nullptr);
    // The gunner faces the hero and takes it as its target.
    const SVec3& from = gunner->GetOrigin();
    m_pHero->TeleportTo({from.x - 300.0f, from.y, from.z}, {0.0f, 0.0f, 0.0f});
    gunner->SetAnglesNow({0.0f, 0.0f, kPi});
    gunner->SetTarget(m_pHero->GetHandle());
    ASSERT_TRUE(ShotsOf(gunner).empty());

    gun->Fire(gunner, 1, CActor::kWeaponSlot, nullptr, nullptr, false);
    const std::vector<CProjectileEntity*> shots = ShotsOf(gunner);
    ASSERT_EQ(shots.size(), 3u);
    std::vector<uint32_t> ids;
    for (CProjectileEntity* shot : shots)
    {
        ids.push_back(shot->GetData()->m_direct.iAttackId);
        EXPECT_EQ(shot->GetTeam(), gunner->GetTeam());
        // Toward the hero, along -x.
        EXPECT_LT(shot->GetVelocity().x, 0.0f);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[0] + 2);
}

TEST_F(CombatAttacksGame, TwoHeroesPowerHitsMakeATeamComboOncePerSecond)
{
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(1, handle_str<0>("sela"));
    CActor* partner = game.CreateHero("sela", 1);
    CActor* enemy = AsActor(GetWorld()->FindEntityByName("grunt_1"));
    ASSERT_TRUE(partner && enemy);
    // Player 1 has no controller of its own: the partner is handed to a player here.
    partner->TakePlayerControl(0);
    enemy->SetMaxHealth(10000.0f);
    enemy->SetHealth(10000.0f);
    CHudCombo& combo = GetHud().GetCombo();
    combo.Reset();
    const int32_t character = m_pHero->GetStatRecord()->m_uTableIndex;
    const float combos = GetMap().GetZoneStats().GetCharacterStat(5, character);

    // A power hit of each hero on the enemy, the partner's right after the hero's.
    auto PowerHit = [&](CActor* attacker, const char* node)
    {
        SAttackInfo hit;
        hit.hAttacker = attacker->GetHandle();
        hit.fDamage = 20.0f;
        hit.bFromPower = 1;
        hit.iAttackId = GetCombatSystem().NextAttackId();
        hit.hNodeName = handle_str<3>(node).value();
        return GetCombatSystem().HitVictim(attacker, enemy, hit, true);
    };
    ASSERT_TRUE(PowerHit(m_pHero, "ember_wave"));
    EXPECT_EQ(m_pHero->GetComboNodeName(), handle_str<3>("ember_wave"));
    ASSERT_TRUE(PowerHit(partner, "ember_guard"));
    EXPECT_TRUE(combo.IsActive()) << "the combo display shows";
    EXPECT_EQ(combo.heroA, m_pHero->GetHandle());
    EXPECT_EQ(combo.heroB, partner->GetHandle());
    EXPECT_GT(combo.points, 0);
    EXPECT_EQ(enemy->GetTeamComboCount(), 1u);
    EXPECT_EQ(GetMap().GetZoneStats().GetCharacterStat(5, character), combos + 1);

    // Half a second later the same pair of hits is refused by the cooldown.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    combo.Reset();
    ASSERT_TRUE(PowerHit(m_pHero, "ember_wave"));
    ASSERT_TRUE(PowerHit(partner, "ember_guard"));
    EXPECT_FALSE(combo.IsActive());
    EXPECT_EQ(enemy->GetTeamComboCount(), 1u);
}
