// The combat system in the headless game on the demo zone: the zone load sets up its
// effect and sound tables and trail textures, and a blast hurts the props around it with
// one hit sound in the frame they are hit.
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "combat/CombatSystem.h"
#include "core/data/Strings.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/GameFixture.h"
#include "render/TextureCache.h"
#include "render/ResourceCaches.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// The menus' sixteen interface sounds, which every zone load asks for.
bool IsUISound(const std::string& name)
{
    for (int32_t row = 0; row < CMenuMgr::kUISounds; ++row)
        if (name == CMenuMgr::GetUISoundName(row)) return true;
    return false;
}
// Knows every name as 100 + the order of first asking and notes what plays.
class CSoundNames final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return static_cast<int32_t>(100 + i);
        m_names.push_back(name);
        return static_cast<int32_t>(100 + m_names.size() - 1);
    }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override
    {
        m_played.push_back(m_names.at(static_cast<size_t>(id - 100)));
    }
    int Count(const char* name) const
    {
        int n = 0;
        for (const std::string& played : m_played)
            n += played == name;
        return n;
    }
    std::vector<std::string> m_names;
    std::vector<std::string> m_played;
};

class CEffectNames final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams&) override {}
    uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        m_names.push_back(name);
        return static_cast<uint32_t>(m_names.size());
    }
    std::vector<std::string> m_names;
};

class CombatGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SetSoundSystem(&m_sounds);
        SetFxManager(&m_effects);
    }
    void TearDown() override
    {
        GameTest::TearDown();
        SetSoundSystem(nullptr);
        SetFxManager(nullptr);
    }
    CSoundNames m_sounds;
    CEffectNames m_effects;
};
} // namespace

TEST_F(CombatGame, TheDemoZoneSetsUpHitFeedbackAndABlastHurtsItsProps)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    // The tables' names, without those of the weapons the zone's actors hold, of their
    // voice folders, and of the game sound's music, cues, combo voices and surface sounds.
    const auto tableNames = [](const std::vector<std::string>& names)
    {
        std::vector<std::string> kept;
        for (const std::string& name : names)
            if (name.rfind("weapons/", 0) != 0 && name.rfind("char/", 0) != 0 && !IsUISound(name) &&
                name.find("material/") == std::string::npos && name.rfind("music/", 0) != 0 &&
                name.find("combo_vo1") == std::string::npos)
                kept.push_back(name);
        return kept;
    };
    // The combat system's 15 effects (two of its 17 entries repeat the name before them),
    // then the laser's beam and the pond's three, the effect of each of the three demo glow
    // powerups, the cinder brand, the ember trail and the demo beam power's, the brand move's
    // own copy of the brand and the brawler boons' copies of the brand and the ember trail,
    // and the blade's trail and spark, precached with each of the three styles that take the
    // blade's attack; the bolts of the two chain-lightning powers; and the ember pit's loop.
    EXPECT_EQ(tableNames(m_effects.m_names).size(), 37u);
    // The zone's sounds (its bell's and brazier's among them), the inventory's seven item
    // sounds, the humming aura's and the blade's hum.
    ASSERT_EQ(tableNames(m_sounds.m_names).size(), 40u);
    // The humming aura's sound is asked for first, when the powerups are read.
    EXPECT_EQ(tableNames(m_sounds.m_names)[0], "demo_hum");
    EXPECT_EQ(tableNames(m_sounds.m_names)[2], "common/melee/hit_normal");
    EXPECT_TRUE(GetTextureCache().IsLoaded("3:textures/trail2.png"));
    EXPECT_TRUE(GetTextureCache().IsLoaded("3:textures/trail_elem.png"));
    EXPECT_STREQ(GetStrings().Get(169), "Evaded!");

    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_crate"));
    CPhysicalEntity* barrel = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_barrel"));
    ASSERT_TRUE(crate && barrel);
    const float crateHealth = crate->GetHealth(), barrelHealth = barrel->GetHealth();
    SAttackInfo blast;
    blast.fDamage = 5.0f;
    // A radius above 480 hits everything after the shortest delay.
    EXPECT_GE(GetCombatSystem().AttackAreaAt({0.0f, 0.0f, 16.0f}, 500.0f, blast, nullptr), 2);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(crate->GetHealth(), crateHealth - 5.0f);
    EXPECT_FLOAT_EQ(barrel->GetHealth(), barrelHealth - 5.0f);
    EXPECT_EQ(m_sounds.Count("common/melee/hit_normal"), 1);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetDefaultCombatSystem().HasSoundPlayed(1)) << "every game frame clears the flags";
}
