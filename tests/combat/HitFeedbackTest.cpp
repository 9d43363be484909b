// Hit feedback: the tables loaded by name, a sound once per entry per frame, silent
// records, zones without combat, beam hits and the effects and sounds by damage type.
#include <algorithm>

#include "CombatTestSupport.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "game/map/Map.h"
#include "render/TextureCache.h"
#include "render/ResourceCaches.h"
#include "support/TextureFiles.h"

namespace
{
// Hits are turned into sounds and effects here, and the names noted by the fakes are compared with
// the expected ones in playing order. Most checks call PlayHitReaction directly; one runs a whole
// area attack. Because a sound plays once per frame, a check that expects the same sound again has
// to call BeginFrame first, and clearing the noted lists separates one hit from the next. Two
// tests build a combat system of their own, since they need Init to run with other effects or in a
// locked zone.
class HitFeedback : public CombatFixture
{
  protected:
    // The feedback of one hit of the type on a non-actor prop without surface.
    void React(uint32_t type, uint32_t attackType = 1, bool silent = false)
    {
        m_sounds.m_played.clear();
        m_effects.m_played.clear();
        // Forgets which sounds have played. Without it a second case that expects hit_normal would
        // stay mute after the first.
        m_combat.BeginFrame();
        CPhysicalEntity* prop = Prop({0.0f, 0.0f, 0.0f});
        SAttackInfo attack = Punch(nullptr, 5.0f, 0);
        attack.uDamageType = type;
        attack.iAttackType = attackType;
        attack.bSilent = silent;
        // Far above the ids the effects fake gives out, so it is listed as "777" and cannot be
        // mistaken for a table entry.
        attack.iHitEffect = 777;
        m_combat.PlayHitReaction(attack, prop->GetHandle(), false, true, false);
    }
    static bool Has(const std::vector<std::string>& names, const char* name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};
} // namespace

TEST_F(HitFeedback, InitLooksUpEveryEntryAndTheTrailTextures)
{
    // SetUp has already run Init, so the ids in the tables can be turned back into the names that
    // were asked for.
    EXPECT_EQ(m_effects.Name(m_combat.GetEffectId(5)), "base/hit/hit_critical");
    EXPECT_EQ(m_effects.Name(m_combat.GetEffectId(16)), "base/misc/weapon_sparkle");
    EXPECT_EQ(m_effects.m_uFlags, 12u);
    EXPECT_EQ(m_sounds.Name(m_combat.GetSoundId(1)), "common/melee/hit_normal");
    EXPECT_EQ(m_sounds.Name(m_combat.GetSoundId(28)), "common/game/pickup_power_double");
    // One index past the last name answered above gives the value for none, which differs by kind:
    // -1 for a sound, 0 for an effect.
    EXPECT_EQ(m_combat.GetSoundId(29), -1);
    EXPECT_EQ(m_combat.GetEffectId(17), 0u);
    // The trail textures are loaded by the first Init that finds their files.
    ASSERT_TRUE(WriteTextureFile("textures/trail2.igb", 4, 4));
    ASSERT_TRUE(WriteTextureFile("textures/trail_elem.igb", 4, 4));
    // Reset comes first so that Init runs afresh now that the files exist. They are written as
    // .igb, yet the cache lists them under .png.
    m_combat.Reset();
    m_combat.Init(false);
    EXPECT_TRUE(GetTextureCache().IsLoaded("3:textures/trail2.png"));
    EXPECT_TRUE(GetTextureCache().IsLoaded("3:textures/trail_elem.png"));
    EXPECT_NE(m_combat.GetTrailTexture(false), 0u);
    EXPECT_NE(m_combat.GetTrailTexture(true), m_combat.GetTrailTexture(false));
    m_combat.Reset();
    EXPECT_EQ(m_combat.GetTrailTexture(false), 0u);
    EXPECT_EQ(m_combat.GetTrailTexture(true), 0u);
}

TEST_F(HitFeedback, ANameTheEntryBeforeLoadedIsAskedOnceAndOneThatLoadedNothingAgain)
{
    // Gives each ask a new id, and none for the collision effect.
    class CAskedEffects final : public IFxManager
    {
      public:
        void PlayEffect(const SFxPlayParams&) override {}
        uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
        uint32_t GetEffectId(const char* name, uint32_t) override
        {
            m_asked.push_back(name);
            // The id is the running number of the ask, so two lookups of one name would give two
            // different ids. Equal ids in two entries therefore prove that the first result was
            // reused.
            return m_asked.back() == "base/hit/hit_collide" ? 0u : uint32_t(m_asked.size());
        }
        std::vector<std::string> m_asked;
    } asked;
    SetFxManager(&asked);
    CCombatSystem fresh;
    fresh.Init(false);
    // The lookups are over once Init returns, so the fixture's fake can go back in before the
    // checks.
    SetFxManager(&m_effects);
    const auto count = [&](const char* name) {
        return std::count(asked.m_asked.begin(), asked.m_asked.end(), name);
    };
    // Entries 0 and 1 share this name. The first ask returned an id, so the second entry copies
    // it.
    EXPECT_EQ(count("base/hit/hit_blocked"), 1);
    EXPECT_NE(fresh.GetEffectId(0), 0u);
    EXPECT_EQ(fresh.GetEffectId(1), fresh.GetEffectId(0));
    // Entries 8 and 9 share this one, but the first ask returned 0, so the second entry tries
    // again and also ends with 0.
    EXPECT_EQ(count("base/hit/hit_collide"), 2);
    EXPECT_EQ(fresh.GetEffectId(8), 0u);
    EXPECT_EQ(fresh.GetEffectId(9), 0u);
    // 17 entries less the one that was reused; the repeated collision name counts twice.
    EXPECT_EQ(asked.m_asked.size(), 16u);
    EXPECT_NE(fresh.GetEffectId(2), fresh.GetEffectId(0));
}

TEST_F(HitFeedback, AZoneWithoutCombatLoadsOnlyTheLevelUpEntries)
{
    CCombatSystem fresh;
    GetMap().SetZoneCombatLocked(true);
    fresh.Init(true);
    // The lock matters while Init runs. Lifting it before the hits shows that their silence comes
    // from what Init left unloaded, not from the flag at the time of the hit.
    GetMap().SetZoneCombatLocked(false);
    // Both sides are booleans: entry 15 must have an id and each other entry must have none. The
    // sounds below work alike, with 18 and 19 as the loaded pair and a negative id for none.
    for (int32_t i = 0; i < ICombatSystem::kEffects; ++i)
        EXPECT_EQ(fresh.GetEffectId(i) != 0, i == 15) << i;
    for (int32_t i = 0; i < ICombatSystem::kSounds; ++i)
        EXPECT_EQ(fresh.GetSoundId(i) >= 0, i == 18 || i == 19) << i;
    // Everything else is silent and invisible there.
    CPhysicalEntity* prop = Prop({0.0f, 0.0f, 0.0f});
    SAttackInfo attack = Punch(nullptr, 5.0f, 0);
    m_sounds.m_played.clear();
    m_effects.m_played.clear();
    fresh.PlayHitReaction(attack, prop->GetHandle(), false, true, false);
    // The same hit again, this time blocked, since blocked hits take their sound and effect from
    // other entries.
    fresh.PlayHitReaction(attack, prop->GetHandle(), true, true, false);
    EXPECT_TRUE(m_sounds.m_played.empty());
    EXPECT_TRUE(m_effects.m_played.empty());
}

TEST_F(HitFeedback, TenVictimsOfOneAreaAttackSoundOnce)
{
    CPhysicalEntity* attacker = Fighter("hero", {0.0f, 0.0f, 0.0f});
    // Two rows of five at x 60 to 300 and y 60 or -60. The farthest stands about 306 units away
    // (300 and 60 combined), inside the reach of 400, so all ten can be hit.
    for (int i = 0; i < 10; ++i)
        Fighter("enemy", {60.0f * (i % 5 + 1), i < 5 ? 60.0f : -60.0f, 0.0f});
    m_combat.BeginFrame();
    SAttackInfo punch = Punch(attacker, 5.0f, m_combat.NextAttackId());
    m_combat.AttackArea(attacker, punch, -1.0f, 400.0f, false, false, 0.0f, 0, 0.0f, 30.0f, 0.0f);
    // Ten victims share sound entry 1, and the first of them marks it as played for this frame.
    EXPECT_EQ(m_sounds.Count("common/melee/hit_normal"), 1);
    EXPECT_TRUE(m_combat.HasSoundPlayed(1));
    // The next frame may play it again.
    m_combat.BeginFrame();
    EXPECT_FALSE(m_combat.HasSoundPlayed(1));
    // Called directly, without a hit, to reach the parameters of the play: the far and near
    // distances are fixed, while the pitch is only held to a range of 800 either way.
    m_combat.PlayHitSound(1, nullptr, {0.0f, 0.0f, 0.0f}, 2.0f, 1.0f);
    EXPECT_EQ(m_sounds.Count("common/melee/hit_normal"), 2);
    const CNamedSounds::SPlay& last = m_sounds.m_played.back();
    EXPECT_FLOAT_EQ(last.m_fFar, 1300.0f);
    EXPECT_FLOAT_EQ(last.m_fNear, 150.0f);
    EXPECT_LE(std::abs(last.m_fPitch), 800.0f);
}

TEST_F(HitFeedback, FeedbackByDamageType)
{
    struct SCase
    {
        const char* m_label;
        uint32_t m_uType;
        uint32_t m_uAttackType;
        bool m_bSilent;
        std::vector<std::string> m_effects;
        std::vector<std::string> m_sounds;
    };
    // Names stand in playing order, so the attack's own effect 777 precedes the one chosen by
    // damage type. Attack type 2, the kick, adds hit_normal after the cold sound, and type 6, the
    // beam, drops 777. A silent attack loses its sounds but keeps both effects.
    const SCase cases[] = {
        {"physical", kDmgPhysical, 1, false, {"777", "base/hit/hit_default"}, {"common/melee/hit_normal"}},
        {"blade", kDmgBlade, 1, false, {"777", "base/hit/hit_default"}, {"common/melee/hit_blade"}},
        {"metal", 0x10u, 1, false, {"777", "base/hit/hit_default"}, {"common/melee/hit_metal"}},
        {"fire", 0x10000u, 1, false, {"777", "base/hit/hit_fire"}, {"common/melee/hit_fire"}},
        {"mental", kDmgMental, 1, false, {"777"}, {"common/melee/hit_mental"}},
        {"telekinesis is quiet", kDmgTelekinesis, 1, false, {"777"}, {}},
        {"cold kick", 0x40000u, 2, false, {"777"}, {"common/melee/hit_cold", "common/melee/hit_normal"}},
        {"a beam plays no custom effect",
         kDmgPhysical,
         6,
         false,
         {"base/hit/hit_default"},
         {"common/melee/hit_normal"}},
        {"silent", kDmgBlade, 1, true, {"777", "base/hit/hit_default"}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        React(c.m_uType, c.m_uAttackType, c.m_bSilent);
        // m_effects is the fixture's fake, c.m_effects the list expected by the row; the sounds
        // share their name in the same way.
        EXPECT_EQ(m_effects.Names(), c.m_effects);
        EXPECT_EQ(m_sounds.Names(), c.m_sounds);
    }
}

TEST_F(HitFeedback, ModifiersAndBlockedHits)
{
    CPhysicalEntity* victim = Fighter("enemy", {0.0f, 0.0f, 0.0f});
    SAttackInfo attack = Punch(nullptr, 5.0f, 0);
    attack.uDamageType = 0x1u; // crushing: no damage-type feedback
    // Each of the four modifiers has a sound of its own, but only the knockback brings an effect.
    // No 777 appears, because this attack is not built by React.
    attack.uDamageMods = kModAutoKnockback | kModTrip | kModPopup | kModStun;
    m_combat.PlayHitReaction(attack, victim->GetHandle(), false, true, false);
    EXPECT_EQ(m_sounds.Names(),
              (std::vector<std::string>{"common/melee/dmg_knockback", "common/melee/dmg_trip",
                                        "common/melee/dmg_popup", "common/melee/dmg_stun"}));
    EXPECT_EQ(m_effects.Names(), std::vector<std::string>{"base/hit/hit_knockback"});

    // Without react no modifier feedback; a blocked hit on an actor plays the blocked sound.
    m_combat.BeginFrame();
    m_sounds.m_played.clear();
    m_effects.m_played.clear();
    // The third argument says blocked, the fourth react. Here both are false, so the four
    // modifiers still set in the attack must stay unheard.
    m_combat.PlayHitReaction(attack, victim->GetHandle(), false, false, false);
    EXPECT_TRUE(m_sounds.m_played.empty());
    m_combat.PlayHitReaction(attack, victim->GetHandle(), true, true, false);
    // The modifiers are still set and react is true, yet the block replaces their four sounds with
    // one.
    EXPECT_EQ(m_sounds.Names(), std::vector<std::string>{"common/melee/blocked"});
    // The list was not cleared after the hit without react, so a single name also proves that hit
    // showed no effect.
    EXPECT_EQ(m_effects.Names(), std::vector<std::string>{"base/hit/hit_blocked"});

    // A blocked hit on a prop with a surface plays the surface's own sound.
    CPhysicalEntity* crate = Prop({100.0f, 0.0f, 0.0f});
    static const uint8_t wood = 3;
    // The attack keeps a pointer to the surface byte, so the byte has to outlive the calls that
    // use the attack.
    attack.pSurface = &wood;
    LoadMaterialSounds(nullptr);
    m_sounds.m_played.clear();
    m_combat.PlayHitReaction(attack, crate->GetHandle(), true, false, false);
    EXPECT_EQ(m_sounds.Names(), std::vector<std::string>{"material/hit/hit_wood"});
    // Nothing for a victim that is not a physical entity.
    m_sounds.m_played.clear();
    // Handle 0 stands for no entity, so the reaction has to end before it looks at the victim,
    // even with blocked and react both set.
    m_combat.PlayHitReaction(attack, 0, true, true, false);
    EXPECT_TRUE(m_sounds.m_played.empty());
}
