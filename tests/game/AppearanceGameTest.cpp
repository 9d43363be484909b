// The demo hero's looks and sounds in the headless game on the demo zone: its claws, blade
// and cape hang on their bones and its multi-part segments are dressed; running makes the
// cape follow and steps sound on the floor's material; the blade attack plays its trail and
// spark, shakes the camera, hums while it swings and sheathes and draws the blade's parts.
#include <string>
#include <vector>

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "GameFixture.h"
#include "actors/Actor.h"
#include "app/engine/InputContext.h"
#include "combat/nodes/CombatNode.h"
#include "fx/FxManager.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "render/Scene.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kSignalA = 5;

Gap::Display::igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

// Whether the model's top node hangs under the owner's attachment node of the bone, as the
// scene graph records it.
bool HangsOn(const IModel* model, CActor* owner, int32_t bone)
{
    const Gap::Sg::igTransform* node = GetModelNode(model);
    CModelActor* component = owner->GetModelActor();
    return node && component && node->getParent() &&
           node->getParent() == component->GetNodes().FindAttachmentNode(bone);
}

// Whether the appearance of the actor's node holds an override (a hidden segment) of the name.
bool Hidden(CActor* actor, const char* segment)
{
    const Gap::Sg::igAppearance* appearance =
        actor->GetModelActor() ? actor->GetModelActor()->GetNodes().GetAppearance() : nullptr;
    return appearance && appearance->findSegmentOverride(segment);
}

// Knows every effect by the order of asking and keeps the names of those that play.
class CEffects final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        if (request.m_uTemplateId >= 1 && request.m_uTemplateId <= m_names.size())
            m_played.push_back(m_names[request.m_uTemplateId - 1]);
        m_requests.push_back(request);
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return 1;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return uint32_t(i + 1);
        m_names.emplace_back(name);
        return uint32_t(m_names.size());
    }
    int32_t Count(const char* name) const
    {
        int32_t n = 0;
        for (const std::string& played : m_played)
            n += played == name;
        return n;
    }
    std::vector<std::string> m_names, m_played;
    std::vector<SFxPlayParams> m_requests;
};

// Knows every sound by the order of asking but the demo zone's own entity sounds; keeps
// one-shots, loops and footsteps.
class CSounds final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        if (std::string(name).rfind("demo/", 0) == 0) return -1;
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return int32_t(100 + i);
        m_names.emplace_back(name);
        return int32_t(100 + m_names.size() - 1);
    }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override
    {
        m_oneShots.push_back(Name(id));
        // Footsteps play the ground material's sound, each first under the zone's name.
        const std::string step = "material/footstep/fs_";
        const size_t at = m_oneShots.back().find(step);
        if (at != std::string::npos) m_steps.push_back(m_oneShots.back().substr(at + step.size()));
    }
    int32_t PlayAtLimited(int32_t id, const SVec3&, float, float, float, float, bool) override
    {
        m_loops.push_back(Name(id));
        return int32_t(m_loops.size());
    }
    void StopInstance(int32_t) override { ++m_iStops; }
    std::string Name(int32_t id) const
    {
        return id >= 100 && size_t(id - 100) < m_names.size() ? m_names[size_t(id - 100)] : "";
    }
    std::vector<std::string> m_names, m_oneShots, m_loops;
    std::vector<std::string> m_steps;
    int32_t m_iStops = 0;
};
} // namespace

class AppearanceGameTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SetFxManager(&m_effects);
        SetSoundSystem(&m_sounds);
    }
    void TearDown() override
    {
        GameTest::TearDown();
        SetFxManager(nullptr);
        SetSoundSystem(nullptr);
    }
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
        // Created heroes wait under the floor for their start: stand this one on the floor.
        if (hero) hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return hero;
    }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    CEffects m_effects;
    CSounds m_sounds;
};

TEST_F(AppearanceGameTest, TheHeroWearsItsBoltOnsWalksOnStoneAndItsBladeAttackShowsAndSounds)
{
    CActor* hero = StartHero();
    ASSERT_NE(hero, nullptr);
    Wait(0.6f);

    // Claws on both hands, the blade (the first of its group) in the right, the cape on
    // the spine; the banner is for the menu model only.
    struct SBolt
    {
        int32_t m_iSlot;
        int32_t m_iBone;
    };
    EXPECT_EQ(GetModelNode(hero->GetModel())->getParent(),
              GetScene().GetZonePlayfield()->GetRenderGroup(hero->GetModel(), false));
    for (const SBolt& c : {SBolt{0, 8}, SBolt{1, 8}, SBolt{2, 7}, SBolt{4, 4}})
        EXPECT_TRUE(HangsOn(hero->GetBoltOnModel(c.m_iSlot), hero, c.m_iBone)) << "slot " << c.m_iSlot;
    SNullModelState blade;
    ASSERT_TRUE(GetNullModelState(hero->GetBoltOnModel(1), blade));
    EXPECT_STREQ(blade.m_szAttachNode, "blade_grip");
    EXPECT_EQ(hero->GetBoltOnModel(5), nullptr);
    ASSERT_NE(hero->GetModelActor(), nullptr);
    EXPECT_TRUE(Hidden(hero, "coat_torn"));
    EXPECT_TRUE(Hidden(hero, "coat_torn_outline"));
    EXPECT_FALSE(Hidden(hero, "coat"));
    EXPECT_FALSE(Hidden(hero, "hood")) << "a menu-only part";
    EXPECT_FALSE(Hidden(hero, "sheath_full")) << "the weapon part waits for the weapon";

    // Running: the cape plays its own run, and the steps sound on the floor's stone.
    CModelActor* cape = hero->GetBoltOn(4)->HasAnim();
    ASSERT_NE(cape, nullptr);
    EXPECT_EQ(cape->GetCurrentAnimId(), cape->GetAnimId("cape_idle"));
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.35f);
    Wait(0.6f);
    EXPECT_EQ(NodeName(hero), "walk");
    EXPECT_EQ(cape->GetCurrentAnimId(), cape->GetAnimId("cape_walk"));
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 1.0f);
    Wait(1.2f);
    EXPECT_EQ(NodeName(hero), "run");
    EXPECT_EQ(cape->GetCurrentAnimId(), cape->GetAnimId("cape_run"));
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
    ASSERT_FALSE(m_sounds.m_steps.empty()) << "the run's footsteps";
    EXPECT_EQ(m_sounds.m_steps.back(), "solid_metal") << "the floor is stone";
    Wait(0.5f);

    // The blade attack.
    const size_t oneShots = m_sounds.m_oneShots.size();
    Pad()->setSignal(kSignalA, 1.0f);
    Wait(0.12f);
    Pad()->setSignal(kSignalA, 0.0f);
    ASSERT_EQ(NodeName(hero), "attack1");
    EXPECT_TRUE(Hidden(hero, "sheath_empty")) << "sheathed at the start of the swing";
    EXPECT_FALSE(Hidden(hero, "sheath_full"));
    Wait(0.3f);
    EXPECT_EQ(m_effects.Count("effects/ash_trail"), 1);
    EXPECT_EQ(m_effects.Count("effects/ash_spark"), 1);
    EXPECT_EQ(GetCamera().GetShakeAmplitude(), 1.2f);
    ASSERT_EQ(m_sounds.m_loops.size(), 1u);
    EXPECT_EQ(m_sounds.m_loops[0], "ashblade_hum");
    EXPECT_GT(m_sounds.m_oneShots.size(), oneShots) << "the swing and the shout";
    Wait(0.4f);
    EXPECT_TRUE(Hidden(hero, "sheath_full")) << "drawn again";
    EXPECT_FALSE(Hidden(hero, "sheath_empty"));
    Wait(0.4f);
    EXPECT_EQ(m_sounds.m_iStops, 1) << "the hum stops at the end of the swing";
    EXPECT_EQ(GetGameSound().CountEntitySounds(), 0);
}
