// The bulwark's ward (actors3.txt) played in the program from the start screen as `--input`
// plays it: the bulwark raises its ward, whose armour shows over its body; Tavi's blows on
// the ward spend its points and take nothing from its health, and each one tells her that it
// resisted her; once the points are spent the ward and its armour are gone and her blows hurt
// it until it falls. Its own blow stuns her and mends it by a share of what it took. The
// ward's chill freezes her as it rises, her motion standing still until the ice thaws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "render/ActorMotion.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// The resist notice a "def_reflect_pain" ward sends to the player who struck it.
constexpr int32_t kReflectPainNotice = 32;

class Actors3RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t)
        {
            m_watch.Look(GetMenuMgr().GetLiveMenuName());
            if (m_watch.m_course == "bulwark_ward") Watch();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "actors3.txt", look));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!world || !hero) return;
        CActor* bulwark = nullptr;
        for (int32_t i = 0; i < CWorld::kSlots && !bulwark; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (actor && std::string(actor->GetCharacter().c_str()) == "sim_bulwark") bulwark = actor;
        }
        WatchFreeze(hero);
        const float heroHealth = hero->GetHealth();
        const bool heroHurt = m_fHeroHealth > 0.0f && heroHealth < m_fHeroHealth;
        m_fHeroHealth = heroHealth;
        if (!bulwark || !bulwark->IsAlive())
        {
            m_fHealth = -1.0f;
            return;
        }
        const float health = bulwark->GetHealth();
        const bool known = m_fHealth >= 0.0f;
        const bool hurt = known && health < m_fHealth, mended = known && health > m_fHealth;
        m_fHealth = health;

        TAttachedRef ward;
        const bool warded = FindPowerupByName(bulwark, "bulwark_ward", &ward) && ward.IsValid();
        const int32_t armour = AttachedSkins(bulwark, "wardn");
        if (warded)
        {
            if (armour == 1) m_bArmourOn = true;
            const int32_t points = ward.Get()->GetAmount();
            if (m_iWardPoints < 0) m_iWardPoints = points;
            if (points < m_iWardPoints) m_bPointsSpent = true;
            m_iWardPoints = points;
            if (hurt) m_bHurtThroughWard = true;
            if (m_fWardRoseAt < 0.0f) m_fWardRoseAt = GetGameTime();
            // The notice is stamped with the time of the blow it answers.
            if (hero->GetPlayerTimingValue(kReflectPainNotice) >= m_fWardRoseAt) m_bResisted = true;
        }
        else if (m_bArmourOn)
        {
            // The ward spent: its armour came off with it and her blows now tell.
            if (armour == 0) m_bArmourOff = true;
            if (m_bArmourOff && hurt) m_bHurtAfterWard = true;
        }
        if (heroHurt)
        {
            TAttachedRef stun;
            if (FindPowerupByName(hero, "shared_stunned", &stun)) m_bStunned = true;
            if (mended) m_bMendedByBlow = true;
        }
        if (m_bStunned && InNode(hero, "stun")) m_bStunnedStands = true;
    }

    // Frozen, her model's motion stands still where it was; thawed, it goes on from there.
    void WatchFreeze(CActor* hero)
    {
        CModelActor* model = hero->GetModelActor();
        if (!model) return;
        const float at = model->GetAnimTime(GetGameTime());
        if (hero->IsFrozen())
        {
            if (!m_bWasFrozen) m_fFrozenAnimTime = at;
            ++m_iFrozenFrames;
            if (model->IsPaused()) ++m_iPausedFrames;
            m_fFrozenDrift = std::max(m_fFrozenDrift, std::fabs(at - m_fFrozenAnimTime));
        }
        else if (m_bWasFrozen)
            m_fThawGap = std::fabs(at - m_fFrozenAnimTime);
        else if (m_iFrozenFrames > 0 && !m_bThawGoesOn && !model->IsPaused() && at > m_fLastAnimTime)
            m_bThawGoesOn = true;
        m_bWasFrozen = hero->IsFrozen();
        m_fLastAnimTime = at;
    }

    // How many of the actor model's attached skins carry the name.
    static int32_t AttachedSkins(CActor* actor, const char* name)
    {
        CModelActor* model = actor->GetModelActor();
        Gap::Sg::igAppearance* appearance = model ? model->GetNodes().GetAppearance() : nullptr;
        if (!appearance) return -1;
        int32_t n = 0;
        for (int i = 0; i < appearance->getAttachedSkinCount(); ++i)
            if (std::strcmp(appearance->getAttachedSkin(i)->getName(), name) == 0) ++n;
        return n;
    }

    SCourseWatch m_watch;
    bool m_bWasFrozen = false, m_bThawGoesOn = false;
    int32_t m_iFrozenFrames = 0, m_iPausedFrames = 0;
    float m_fFrozenAnimTime = 0.0f, m_fFrozenDrift = 0.0f, m_fThawGap = -1.0f, m_fLastAnimTime = 0.0f;
    float m_fHeroHealth = 0.0f, m_fHealth = -1.0f, m_fWardRoseAt = -1.0f;
    int32_t m_iWardPoints = -1;
    bool m_bArmourOn = false, m_bPointsSpent = false, m_bHurtThroughWard = false, m_bResisted = false;
    bool m_bArmourOff = false, m_bHurtAfterWard = false;
    bool m_bStunned = false, m_bStunnedStands = false, m_bMendedByBlow = false;
};

TEST_F(Actors3RoadGameTest, TheBulwarksChillFreezesTaviItsWardTakesHerBlowsUntilSpentAndItsBlowsStunHerAndMendIt)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // The ward's chill freezes her where she waits: her motion stands still while the ice
    // holds and goes on from where it stood when it thaws.
    EXPECT_GT(m_iFrozenFrames, 60);
    EXPECT_EQ(m_iPausedFrames, m_iFrozenFrames);
    EXPECT_LT(m_fFrozenDrift, 1e-3f);
    EXPECT_GE(m_fThawGap, 0.0f);
    EXPECT_LT(m_fThawGap, 0.05f);
    EXPECT_TRUE(m_bThawGoesOn);
    // The ward rises with its armour drawn over the bulwark's own skin.
    EXPECT_TRUE(m_bArmourOn);
    // Her blows spend its points, not the bulwark's health, and each tells her it resisted.
    EXPECT_TRUE(m_bPointsSpent);
    EXPECT_FALSE(m_bHurtThroughWard);
    EXPECT_TRUE(m_bResisted);
    // Spent, the ward goes and its armour with it; then her blows hurt the bulwark.
    EXPECT_TRUE(m_bArmourOff);
    EXPECT_TRUE(m_bHurtAfterWard);
    // Its blow stuns her where she stands and gives it back health.
    EXPECT_TRUE(m_bStunned);
    EXPECT_TRUE(m_bStunnedStands);
    EXPECT_TRUE(m_bMendedByBlow);
    m_watch.ExpectWonAndLeftFor("bulwark_ward", "demo_zone2");
}
} // namespace
