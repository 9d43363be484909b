// The bolt-on, camera and effect events, the sound and footstep events and the
// victim-model, skin and weapon events, on actors of the demo zone, each family as one
// table of its edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "actors/ActorTestSupport.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatEventPool.h"
#include "combat/events/StateEventClasses.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/data/XmlbDocument.h"
#include "characters/CharacterRecord.h"
#include "characters/weapons/Weapons.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "fx/FxManager.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "render/ActorMotion.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "ui/menus/MenuMgr.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
CombatEventPool& Pool()
{
    return GetCombatStyles().GetEventPool();
}

// Knows every effect name as 1 + the order of first asking; keeps what plays.
class CEffects final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_played.push_back(request);
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return 1;
    }
    // The surface materials' effects count as loaded.
    bool IsEffectLoaded(const char* name, uint32_t) override
    {
        return std::string(name).rfind("base/material/", 0) == 0;
    }
    // Plays of effects whose name starts with the prefix.
    size_t CountPlayed(const std::string& prefix) const
    {
        size_t n = 0;
        for (const SFxPlayParams& r : m_played)
            n += r.m_uTemplateId >= 1 && r.m_uTemplateId <= m_names.size() &&
                 m_names[r.m_uTemplateId - 1].rfind(prefix, 0) == 0;
        return n;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return uint32_t(i + 1);
        m_names.emplace_back(name);
        return uint32_t(m_names.size());
    }
    std::vector<std::string> m_names;
    std::vector<SFxPlayParams> m_played;
};

// Knows every sound name as 100 + the order of first asking; keeps what plays.
class CSounds final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return int32_t(100 + i);
        m_names.emplace_back(name);
        return int32_t(100 + m_names.size() - 1);
    }
    void Play3D(int32_t id, const SVec3&, float volume, float pitch, float, float) override
    {
        m_oneShots.push_back(id);
        m_pitches.push_back(pitch);
        // Footsteps and splashes play the surface materials' sounds.
        const std::string name = id >= 100 && size_t(id - 100) < m_names.size() ? m_names[size_t(id - 100)] : "";
        const std::string step = "material/footstep/fs_";
        if (name.rfind(step, 0) == 0)
        {
            m_steps.push_back(MaterialFromName(name.c_str() + step.size()));
            m_fStepVolume = volume;
        }
        if (name == "material/hit/hit_liquid") ++m_iSplashes;
    }
    int32_t PlayAtLimited(int32_t id, const SVec3&, float, float, float, float, bool) override
    {
        m_loops.push_back(id);
        return int32_t(m_loops.size());
    }
    void StopInstance(int32_t instance) override { m_stops.push_back(instance); }
    std::vector<std::string> m_names;
    std::vector<int32_t> m_oneShots, m_loops, m_stops;
    std::vector<float> m_pitches;
    std::vector<uint8_t> m_steps;
    float m_fStepVolume = 0.0f;
    int32_t m_iSplashes = 0;
};

class AppearanceEventsTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        SetFxManager(&m_effects);
        SetSoundSystem(&m_sounds);
    }
    void TearDown() override
    {
        for (CCombatNodeEvent* event : m_events)
            FreeCombatEvent(Pool(), Pool().GetSlots().HandleAt(Pool().GetSlots().IndexOf(event)));
        GetMap().SetZoneCombatLocked(false);
        GetMap().SetUnderwater(false);
        ActorTest::TearDown();
        SetFxManager(nullptr);
        SetSoundSystem(nullptr);
    }
    // An event of the keyword parsed from the attributes, belonging to the node when one
    // is given, and precached.
    template <class T>
    T* Make(const char* keyword, const std::string& attributes, CCombatNode* node = nullptr)
    {
        const std::string xml = "<event " + attributes + "/>";
        std::vector<char> bytes;
        std::string error;
        EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        XmlbDocument document;
        EXPECT_TRUE(document.LoadFromMemory("event", bytes.data(), int32_t(bytes.size())));
        CCombatNodeEvent* event = GetCombatEvent(Pool(), CreateCombatEvent(Pool(), keyword));
        if (!event || !event->IsA(T::kKind)) return nullptr;
        m_events.push_back(event);
        event->ParseBlock(document.GetRootNode());
        event->SetOwner(node);
        event->Precache(false);
        return static_cast<T*>(event);
    }
    CActor* Grunt(const SVec3& at = {-800.0f, -600.0f, 0.0f})
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        if (actor) actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        return actor;
    }
    // The handles of the world's weapon pickups.
    std::vector<uint32_t> Pickups() const
    {
        std::vector<uint32_t> found;
        for (int32_t i = 0; GetWorld() && i < CWorld::kSlots; ++i)
            if (CEntity* entity = GetWorld()->GetEntityByIndex(i); entity && AsPickupWeapon(entity))
                found.push_back(entity->GetHandle());
        return found;
    }
    // The lead hero of player 0, standing on the floor.
    CActor* Hero()
    {
        CGame& game = GetGameObject();
        GetMenuMgr().CloseAllMenus();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        CActor* hero = game.CreateHero("tavi", 0);
        if (hero) hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return hero;
    }
    CEffects m_effects;
    CSounds m_sounds;
    std::vector<CCombatNodeEvent*> m_events;
};
} // namespace

TEST_F(AppearanceEventsTest, BoltOnCameraAndEffectEvents)
{
    // Camera life in the percent form.
    struct SLife
    {
        const char* m_pszValue;
        uint16_t m_uWord;
        float m_fSeconds;
    };
    for (const SLife& c : {SLife{"100", 65533, 100.0f}, SLife{"4", 2621, 3.99945f}, SLife{"0", 0, 0.0f}})
    {
        CCECamera* camera = Make<CCECamera>("ce_camera_shake", std::string("life=\"") + c.m_pszValue + "\"");
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetLifeWord(), c.m_uWord) << c.m_pszValue;
        EXPECT_NEAR(camera->GetLife(), c.m_fSeconds, 1e-4f) << c.m_pszValue;
    }
    EXPECT_EQ(Make<CCECamera>("ce_camera_shake", "")->GetLifeWord(), 2621);

    // A shake for an AI actor does nothing; "always" shakes the shared camera.
    CActor* grunt = Grunt();
    ASSERT_NE(grunt, nullptr);
    CCombatNode* node = grunt->GetCurrentNode();
    Make<CCECameraShake>("ce_camera_shake", R"(scale="2.5")")->Execute(grunt, grunt);
    EXPECT_NE(GetCamera().GetShakeAmplitude(), 2.5f);
    Make<CCECameraShake>("ce_camera_shake", R"(scale="2.5" always="true")")->Execute(grunt, grunt);
    EXPECT_EQ(GetCamera().GetShakeAmplitude(), 2.5f);

    // Bolt-ons: no slot does nothing; a full slot keeps its model unless replaced; removal
    // empties it.
    CCEBoltOn* noSlot = Make<CCEBoltOn>("ce_bolton", R"(model="models/props/claw_r" bolt="Bip01 Head")");
    noSlot->Execute(grunt, grunt);
    for (int32_t slot = 0; slot < CBoltOn::kSlots; ++slot)
        EXPECT_EQ(grunt->GetBoltOnModel(slot), nullptr) << slot;
    Make<CCEBoltOn>("ce_bolton", R"(boltslot="ebolton_wings")")->Execute(grunt, grunt);
    EXPECT_EQ(grunt->GetBoltOnModel(4), nullptr) << "no model and no skin";
    Make<CCEBoltOn>("ce_bolton", R"(boltslot="ebolton_wings" model="models/props/wings" bolt="Bip01 Spine2")")
        ->Execute(grunt, grunt);
    IModel* wings = grunt->GetBoltOnModel(4);
    ASSERT_NE(wings, nullptr);
    SNullModelState state;
    ASSERT_TRUE(GetNullModelState(wings, state));
    EXPECT_EQ(state.m_iBone, 4);
    Make<CCEBoltOn>("ce_bolton",
                    R"(boltslot="ebolton_cape" actorskin="models/props/cape" bolt="Bip01 Spine2")")
        ->Execute(grunt, grunt);
    EXPECT_EQ(grunt->GetBoltOnModel(4), wings) << "the slot is full";
    Make<CCEBoltOn>(
        "ce_bolton",
        R"(boltslot="ebolton_cape" actorskin="models/props/cape" bolt="Bip01 Spine2" replacecurrent="true")")
        ->Execute(grunt, grunt);
    ASSERT_NE(grunt->GetBoltOnModel(4), nullptr);
    EXPECT_STREQ(grunt->GetBoltOnModel(4)->GetSceneName(), "models/props/cape") << "replaced";
    Make<CCEBoltOn>("ce_bolton", R"(boltslot="ebolton_tail" removebolton="true")")->Execute(grunt, grunt);
    EXPECT_EQ(grunt->GetBoltOnModel(4), nullptr);

    // Effects: "victim" with nobody held plays nothing; an empty anchor plays on the owner;
    // a trail stretches between its two bones for its life.
    CCEEffectFile* onVictim = Make<CCEEffectFile>("ce_effect", R"(effect="fx/a" boltent="victim")", node);
    onVictim->Execute(grunt, grunt);
    EXPECT_TRUE(m_effects.m_played.empty());
    Make<CCEEffectFile>("ce_effect", R"(effect="fx/a")", node)->Execute(grunt, grunt);
    ASSERT_EQ(m_effects.m_played.size(), 1u);
    EXPECT_EQ(m_effects.m_played[0].m_uFirstEntity, grunt->GetHandle());
    CCEEffectTrail* trail =
        Make<CCEEffectTrail>("ce_trail", R"(effect="fx/trail" bolt2="Bip01 R Forearm" life="0.5")", node);
    EXPECT_EQ(trail->GetBone(), 8) << "the right hand by default";
    trail->Execute(grunt, grunt);
    ASSERT_EQ(m_effects.m_played.size(), 2u);
    const SFxPlayParams& stretched = m_effects.m_played[1];
    EXPECT_EQ(stretched.m_uFirstBone, 8u);
    EXPECT_EQ(stretched.m_uSecondEntity, grunt->GetHandle());
    EXPECT_EQ(stretched.m_iSecondBone, 14);
    EXPECT_FLOAT_EQ(stretched.m_fLifeOverride, 0.5f);

    // An override left by an event that stopped early is not played by the next one.
    trail->OverrideEffect(77);
    onVictim->Execute(grunt, grunt);
    EXPECT_EQ(PeekEffectOverride(), 0u);
    Make<CCEEffectFile>("ce_effect", R"(effect="fx/a")", node)->Execute(grunt, grunt);
    ASSERT_EQ(m_effects.m_played.size(), 3u);
    EXPECT_EQ(m_effects.m_played[2].m_uTemplateId, 1u) << "its own effect, not the override";
}

TEST_F(AppearanceEventsTest, SoundAndFootstepEvents)
{
    CActor* grunt = Grunt();
    ASSERT_NE(grunt, nullptr);
    CCombatNode* node = grunt->GetCurrentNode();
    ASSERT_NE(node, nullptr);

    // Keys: the percent timers, the pitch byte, the volume byte.
    CCESound* plain = Make<CCESound>("ce_sound", R"(sound="s/one")", node);
    EXPECT_EQ(plain->GetSoundData().uLoopTimeout, 655);
    EXPECT_NEAR(DecodePercent16(655), 0.99948f, 1e-5f);
    EXPECT_EQ(Make<CCESound>("ce_sound", R"(loop_timeout="100")", node)->GetSoundData().uLoopTimeout, 65533);
    struct SPitch
    {
        const char* m_pszCents;
        uint8_t m_uByte;
    };
    for (const SPitch& c : {SPitch{"1200", 253}, SPitch{"600", 127}, SPitch{"0", 0}})
        EXPECT_EQ(Make<CCESound>("ce_sound", std::string("pitch_range=\"") + c.m_pszCents + "\"", node)
                      ->GetSoundData()
                      .uPitchRange,
                  c.m_uByte)
            << c.m_pszCents;
    EXPECT_EQ(Make<CCESound>("ce_sound", R"(loop_type="sometimes")", node)->GetSoundData().uLoopType, 0);
    EXPECT_EQ(Make<CCEFootStep>("ce_footstep", R"(volume="0.5")", node)->GetVolume(), 127);
    EXPECT_EQ(Make<CCEFootStep>("ce_footstep", R"(volume="1")", node)->GetVolume(), 255);
    EXPECT_EQ(Make<CCEFootStep>("ce_footstep", R"(foot="middle")", node)->GetFoot(), 0);
    EXPECT_EQ(Make<CCESound>("ce_sound", R"(sound="s/one")")->GetSoundId(), -1)
        << "no node: nothing resolved";

    // Loops: an update without a loop plays nothing; a second start only moves the end.
    CCESound* update = Make<CCESound>("ce_sound", R"(sound="s/hum" loop_type="update")", node);
    CCESound* start = Make<CCESound>("ce_sound", R"(sound="s/hum" loop_type="start")", node);
    CCESound* stop = Make<CCESound>("ce_sound", R"(sound="s/hum" loop_type="stop")", node);
    update->Execute(grunt, grunt);
    EXPECT_FALSE(GetGameSound().IsEntitySoundPlaying(grunt->GetHandle(), update->GetSoundId()));
    start->Execute(grunt, grunt);
    start->Execute(grunt, grunt);
    EXPECT_EQ(m_sounds.m_loops.size(), 1u);
    EXPECT_NEAR(GetGameSound().GetEntitySoundEnd(grunt->GetHandle(), start->GetSoundId()) - GetGameTime(),
                0.99948f, 1e-4f);
    stop->Execute(grunt, grunt);
    EXPECT_FALSE(GetGameSound().IsEntitySoundPlaying(grunt->GetHandle(), start->GetSoundId()));
    EXPECT_EQ(m_sounds.m_stops.size(), 1u);

    // A player's footstep near water splashes, then is silent, then steps: the surface
    // materials' sounds and effects.
    InitMaterials();
    LoadMaterialSounds(nullptr);
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    CCEFootStep* step = Make<CCEFootStep>("ce_footstep", "", node);
    const float now = GetGameTime();
    struct SWater
    {
        float m_fSince;
        int32_t m_iSplashes;
        size_t m_uSteps;
    };
    for (const SWater& c : {SWater{0.0f, 1, 0}, SWater{0.2f, 2, 0}, SWater{0.3f, 2, 0}, SWater{0.6f, 2, 1}})
    {
        hero->SetNextSplashTime(now - c.m_fSince);
        step->Execute(hero, hero);
        EXPECT_EQ(m_sounds.m_iSplashes, c.m_iSplashes) << c.m_fSince;
        EXPECT_EQ(m_sounds.m_steps.size(), c.m_uSteps) << c.m_fSince;
    }
    EXPECT_EQ(m_sounds.m_steps.back(), hero->GetGroundMaterial());
    EXPECT_NEAR(m_sounds.m_fStepVolume, 254.0f / 255.0f, 1e-6f);
    // An effect and no sound: the effect only.
    const size_t effects = m_effects.m_played.size();
    Make<CCEFootStep>("ce_footstep", R"(footstepfx="fx/dust")", node)->Execute(hero, hero);
    EXPECT_EQ(m_effects.m_played.size(), effects + 1);
    EXPECT_EQ(m_sounds.m_steps.size(), 1u);
    EXPECT_EQ(m_effects.CountPlayed("base/material/footstep/"), 1u);
    // An AI actor without an effect takes no step; nobody steps under water.
    step->Execute(grunt, grunt);
    EXPECT_EQ(m_sounds.m_steps.size(), 1u);
    // One whose character names a "footstepfx" steps with that effect alone.
    SCharacterRecord* gruntRecord = grunt->GetStatRecord();
    ASSERT_NE(gruntRecord, nullptr);
    gruntRecord->m_footstepFx.assign("fx/grunt_dust");
    CActor* dusty = Grunt({-760.0f, -600.0f, 0.0f});
    gruntRecord->m_footstepFx.assign("");
    ASSERT_NE(dusty, nullptr);
    ASSERT_NE(dusty->GetFootstepFx(), 0);
    const size_t dust = m_effects.m_played.size();
    step->Execute(dusty, dusty);
    ASSERT_EQ(m_effects.m_played.size(), dust + 1);
    EXPECT_EQ(m_effects.m_played.back().m_uTemplateId, uint32_t(dusty->GetFootstepFx()));
    EXPECT_EQ(m_sounds.m_steps.size(), 1u);
    GetMap().SetUnderwater(true);
    step->Execute(hero, hero);
    EXPECT_EQ(m_sounds.m_steps.size(), 1u);
    GetMap().SetUnderwater(false);

    // A combat-locked zone keeps a combat node's sounds silent; a character sound plays.
    CCombatNode* attack = grunt->FindNode("attack1");
    ASSERT_NE(attack, nullptr);
    ASSERT_FALSE(attack->IsNonCombat());
    GetMap().SetZoneCombatLocked(true);
    CCESound* locked = Make<CCESound>("ce_sound", R"(sound="s/locked")", attack);
    EXPECT_EQ(locked->GetSoundId(), -1);
    const size_t shots = m_sounds.m_oneShots.size();
    locked->Execute(hero, hero);
    Make<CCECharacterSound>("ce_charsound", R"(sound="snd_pain")", attack)->Execute(hero, hero);
    EXPECT_EQ(m_sounds.m_oneShots.size(), shots + 1) << "the hero's own pain sound";
    // On a victim when it holds nobody: nothing.
    Make<CCECharacterSound>("ce_charsound", R"(sound="snd_pain" play_sound_on_victim="true")", attack)
        ->Execute(hero, hero);
    EXPECT_EQ(m_sounds.m_oneShots.size(), shots + 1);
}

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class AppearanceEventsCrowdTest : public AppearanceEventsTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

// The dropped weapon's place and push are relative to where the dropper faces: a quarter
// turn puts "ahead" along +y. Offsets beyond the 16-bit range stand at its end.
TEST_F(AppearanceEventsCrowdTest, ADroppedWeaponLandsWhereItsDropperFaces)
{
    const int32_t club = GetWeapons().LoadWeapon(handle_str<3>("demo_club"), handle_str<3>());
    ASSERT_NE(club, -1);
    const SVec3 at = {-700.0f, -600.0f, 0.0f};
    const struct
    {
        const char* attributes;
        SVec3 offset; // from the dropper, who faces +y
    } cases[] = {
        {R"(relative_pos="40 0 10" no_set_extents="true")", {0.0f, 40.0f, 10.0f}},
        {R"(relative_pos="0 -80 0" no_set_extents="true")", {80.0f, 0.0f, 0.0f}},
        {R"(relative_pos="90000 0 0" no_set_extents="true")", {0.0f, 32767.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        CActor* dropper = Grunt(at);
        ASSERT_NE(dropper, nullptr);
        dropper->SetAngles({0.0f, 0.0f, 1.5707964f});
        dropper->EquipWeapon(club, false, false, false);
        const std::vector<uint32_t> before = Pickups();
        Make<CCEDropPickupWeapon>("ce_drop_pickup_weapon", c.attributes)->Execute(dropper, dropper);
        EXPECT_EQ(dropper->GetCurrentWeapon(), -1) << c.attributes;
        CEntity* dropped = nullptr;
        for (uint32_t handle : Pickups())
            if (std::find(before.begin(), before.end(), handle) == before.end()) dropped = GetEntity(handle);
        ASSERT_NE(dropped, nullptr) << c.attributes;
        const SVec3 o = dropped->GetOrigin();
        EXPECT_NEAR(o.x, at.x + c.offset.x, 0.5f) << c.attributes;
        EXPECT_NEAR(o.y, at.y + c.offset.y, 0.5f) << c.attributes;
        EXPECT_NEAR(o.z, at.z + c.offset.z, 0.5f) << c.attributes;
        dropped->Remove(nullptr, 0.0f, false);
        dropper->Remove(nullptr, 0.0f, false);
        ASSERT_TRUE(RunFor(0.02f));
    }
}

TEST_F(AppearanceEventsCrowdTest, VictimModelSkinAndWeaponEvents)
{
    CActor* grunt = Grunt();
    ASSERT_NE(grunt, nullptr);
    // "offset" is case-sensitive; "Offset" reaches the base and is unknown there.
    CCEBoltVictimModel* bolt = Make<CCEBoltVictimModel>("ce_bolt_victim_model", R"(offset="1 2 3")");
    EXPECT_EQ(bolt->GetOffset()[2], 3);
    CCEBoltVictimModel* capital = Make<CCEBoltVictimModel>("ce_bolt_victim_model", "");
    EXPECT_FALSE(capital->ParseKey("Offset", "4 5 6"));
    EXPECT_EQ(capital->GetOffset()[0], 0);

    // "as_weapon" with "bolt_to_owner": only the actor-as-weapon flag changes.
    CActor* holder = Grunt({-700.0f, -600.0f, 0.0f});
    ASSERT_NE(holder, nullptr);
    grunt->SetOwner(holder->GetHandle());
    Make<CCEBoltVictimModel>("ce_bolt_victim_model", R"(bolt_to_owner="true" actor_as_weapon="true")")
        ->Execute(grunt, grunt);
    EXPECT_TRUE(holder->IsActorAsWeapon());
    EXPECT_EQ(holder->GetBoltedReach(), 0.0f);
    EXPECT_EQ(holder->GetHeldWeaponEntity(), 0u);
    Make<CCEReturnVictimModel>("ce_return_victim_model", R"(clear_actor_as_weapon="true")")
        ->Execute(holder, holder);
    EXPECT_FALSE(holder->IsActorAsWeapon());

    // Skin segments with their outlines.
    CModelActor* segments = grunt->GetModelActor();
    ASSERT_NE(segments, nullptr);
    Make<CCESkinSegment>("ce_skinsegment", R"(skinsegment="arm" skinsegment2="leg" show="false")")
        ->Execute(grunt, grunt);
    for (const char* name : {"arm", "arm_outline", "leg", "leg_outline"})
        EXPECT_TRUE(segments->IsSegmentHidden(name)) << name;
    Make<CCESkinSegment>("ce_skinsegment",
                         R"(skinsegment="arm" skinsegment2="leg" show="false" show2="true")")
        ->Execute(grunt, grunt);
    EXPECT_TRUE(segments->IsSegmentHidden("arm"));
    EXPECT_FALSE(segments->IsSegmentHidden("leg"));
    EXPECT_FALSE(segments->IsSegmentHidden("leg_outline"));

    // Leapers sit at 0, 90 and 270 degrees; a team offset wraps round the hero list.
    EXPECT_EQ(GetLeaperAttachAngle(0), 0.0f);
    EXPECT_EQ(GetLeaperAttachAngle(1), 90.0f);
    EXPECT_EQ(GetLeaperAttachAngle(2), 270.0f);
    // A leaper in front of the hero fastens itself to it; one out of reach does nothing.
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    CActor* far = Grunt({-100.0f, -460.0f, 0.0f});
    CActor* near = Grunt({-10.0f, -460.0f, 0.0f});
    ASSERT_TRUE(far && near);
    hero->SetTargetHandle(far->GetHandle());
    CCEDemonLeaperBolt* leap = Make<CCEDemonLeaperBolt>("ce_bolt_demon_leaper", R"(bolt="Bip01 Spine2")");
    leap->Execute(far, far);
    EXPECT_FALSE(far->GetState3() & CGameEntity::kS3ModelAttached);
    leap->Execute(near, near);
    EXPECT_TRUE(near->GetState3() & CGameEntity::kS3ModelAttached);
    EXPECT_TRUE(near->TestFlag(1)) << "nocollide";
    EXPECT_EQ(hero->GetTarget(), 0u) << "the hero's target is cleared";
    Make<CCEReturnVictimModel>("ce_return_victim_model", R"(unbolt_self="true")")->Execute(near, near);
    EXPECT_FALSE(near->GetState3() & CGameEntity::kS3ModelAttached) << "back in the world";
    EXPECT_FALSE(near->IsAttachedToEntity());

    // Each lasting mark of the powerup tag on the hero counts as a leaper already there:
    // the second and third sit at 90 and 270 degrees, and a hero carrying three is skipped.
    const TPowerupRef mark = GetPowerupAllocation().FindPowerupDef("demo_glow_steady");
    ASSERT_TRUE(mark.IsValid());
    CCEDemonLeaperBolt* counted = Make<CCEDemonLeaperBolt>(
        "ce_bolt_demon_leaper", R"(bolt="Bip01 Spine2" powerup_tag="demo_glow_steady")");
    const float angles[2] = {90.0f, 270.0f};
    for (int32_t carried = 1; carried <= 3; ++carried)
    {
        uint32_t source = far->GetHandle();
        ASSERT_TRUE(AddPowerup(hero, mark, nullptr, source, 0, false, false, 0.0f));
        CActor* leaper = Grunt({-10.0f, -460.0f, 0.0f});
        ASSERT_NE(leaper, nullptr);
        counted->Execute(leaper, leaper);
        EXPECT_EQ(leaper->IsAttachedToEntity(), carried < 3) << carried << " carried";
        if (carried < 3)
        {
            EXPECT_EQ(leaper->GetAttachAngle(), angles[carried - 1]);
        }
        Make<CCEReturnVictimModel>("ce_return_victim_model", R"(unbolt_self="true")")
            ->Execute(leaper, leaper);
    }
    // A hero following a leader is not leapt on.
    SetActorLeader(far, hero);
    counted->Execute(near, near);
    EXPECT_FALSE(near->IsAttachedToEntity());
    SetActorLeader(nullptr, hero);

    // The unbolt finds the hero carrying the leaper's mark, releases every mark of the tag
    // 0.25 s later and strikes the leaper with its own damage.
    const float health = far->GetHealth();
    Make<CCEDemonLeaperUnbolt>("ce_unbolt_demon_leaper", R"(powerup_tag="demo_glow_steady" damage="5 5")")
        ->Execute(far, far);
    EXPECT_TRUE(FindPowerupByName(hero, "demo_glow_steady", nullptr));
    EXPECT_LT(far->GetHealth(), health) << "the source strikes itself";
    ASSERT_TRUE(RunFor(0.35f));
    EXPECT_FALSE(FindPowerupByName(hero, "demo_glow_steady", nullptr));
    // With no hero carrying the mark nothing is struck.
    const float after = far->GetHealth();
    Make<CCEDemonLeaperUnbolt>("ce_unbolt_demon_leaper", R"(powerup_tag="demo_glow_steady" damage="5 5")")
        ->Execute(far, far);
    EXPECT_EQ(far->GetHealth(), after);
    EXPECT_EQ(PickTeamMemberIndex(2, 1, 3, 4), 0) << "the last of four picks the first";
    EXPECT_EQ(PickTeamMemberIndex(2, 0, 3, 4), 2) << "no offset: the member index";
    // The skin event dresses the actor in the first hero's current skin, and "self" in its
    // own again: names of skins the characters have, not of their skin slots.
    {
        char heroSkin[64] = "", ownSkin[64] = "";
        hero->GetStatRecord()->FormatSkinName(heroSkin, int32_t(sizeof(heroSkin)), -1, false);
        grunt->GetStatRecord()->FormatSkinName(ownSkin, int32_t(sizeof(ownSkin)), -1, false);
        Make<CCESetSkin>("ce_setskin", R"(teammember="0")")->Execute(grunt, grunt);
        EXPECT_STREQ(grunt->GetSkinName(), heroSkin);
        Make<CCESetSkin>("ce_setskin", R"(self="true")")->Execute(grunt, grunt);
        EXPECT_STREQ(grunt->GetSkinName(), ownSkin);
    }

    // A weapon taken from a pickup keeps its own scale for a holder's "scale_factor" of 0.
    const int32_t club = GetWeapons().LoadWeapon(handle_str<3>("demo_club"), handle_str<3>());
    ASSERT_NE(club, -1);
    grunt->EquipWeapon(club, false, false, false);
    CEntity* dropped = grunt->DropWeapon({-800.0f, -560.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, true);
    ASSERT_NE(dropped, nullptr);
    CPickupWeaponEntity* pickup = AsPickupWeapon(dropped);
    ASSERT_NE(pickup, nullptr);
    pickup->SetWeapon(club);
    IModel* clubModel = pickup->GetModel();
    ASSERT_NE(clubModel, nullptr);
    SCharacterRecord* record = holder->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const float factor = record->m_fScaleFactor;
    record->m_fScaleFactor = 0.0f;
    holder->SetVictim(dropped->GetHandle());
    // A pickup with no uses left that does not keep them gives a fresh supply by the
    // zone level; the pick-up sound plays.
    pickup->SetWear(0.0f, 0.0f);
    GetCombatSystem().Init(true);
    GetCombatSystem().BeginFrame();
    const int32_t pickUpSound = GetCombatSystem().GetSoundId(25);
    ASSERT_GE(pickUpSound, 100);
    Make<CCEBoltVictimModel>("ce_bolt_victim_model", "")->Execute(holder, holder);
    record->m_fScaleFactor = factor;
    ASSERT_EQ(holder->GetBoltOnModel(CActor::kWeaponSlot), clubModel);
    EXPECT_FLOAT_EQ(ModelMatrixOf(clubModel).m[0][0], 1.0f);
    EXPECT_EQ(holder->GetHeldWeaponEntity(), 0u) << "the pickup is used up";
    EXPECT_EQ(static_cast<CGameEntity*>(dropped)->GetModel(), nullptr) << "its model lives on the holder";
    EXPECT_GT(holder->GetBoltedReach(), 30.0f - 1e-3f);
    EXPECT_EQ(std::count(m_sounds.m_oneShots.begin(), m_sounds.m_oneShots.end(), pickUpSound), 1);
    const float supply = 3.0f * GetMap().GetLevelScaledValue();
    EXPECT_GT(supply, 0.0f);
    EXPECT_FLOAT_EQ(holder->GetWeaponDurability(), supply);
    EXPECT_FLOAT_EQ(holder->GetWeaponMaxUses(), supply);
    EXPECT_FALSE(holder->IsWeaponBroken());
    EXPECT_EQ(holder->GetWeaponLoopFx(), 0u);
    EXPECT_STREQ(holder->GetPickupClass().c_str(), "dummy_pickupweapon");

    // A pickup that keeps its uses hands them over as they are, and its loop effect
    // starts on the holder at once.
    grunt->EquipWeapon(club, false, false, false);
    grunt->SetPickupClass(handle_str<3>("demo_glowing_pickup"));
    CPickupWeaponEntity* glowing =
        AsPickupWeapon(grunt->DropWeapon({-800.0f, -560.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, true));
    ASSERT_NE(glowing, nullptr);
    glowing->SetWeapon(club);
    glowing->SetWear(7.0f, 9.0f);
    ASSERT_NE(glowing->GetLoopFxTemplate(), 0u);
    CActor* bearer = Grunt({-760.0f, -560.0f, 0.0f});
    ASSERT_NE(bearer, nullptr);
    bearer->SetVictim(glowing->GetHandle());
    Make<CCEBoltVictimModel>("ce_bolt_victim_model", "")->Execute(bearer, bearer);
    EXPECT_EQ(bearer->GetCurrentWeapon(), club);
    EXPECT_FLOAT_EQ(bearer->GetWeaponDurability(), 7.0f);
    EXPECT_FLOAT_EQ(bearer->GetWeaponMaxUses(), 9.0f);
    EXPECT_TRUE(bearer->IsWeaponBroken()) << "keeps its uses";
    EXPECT_EQ(bearer->GetWeaponLoopFx(), glowing->GetLoopFxTemplate());
    const size_t played = m_effects.m_played.size();
    ASSERT_TRUE(RunFor(0.05f));
    const uint32_t loop = glowing->GetLoopFxTemplate();
    EXPECT_TRUE(std::any_of(m_effects.m_played.begin() + std::ptrdiff_t(played), m_effects.m_played.end(),
                            [&](const SFxPlayParams& r) { return r.m_uTemplateId == loop && r.m_uFirstEntity == bearer->GetHandle(); }));

    // The steal takes the victim's weapon, or without a victim the owner's; the taker's
    // own weapon is dropped first.
    const int32_t torch = GetWeapons().LoadWeapon(handle_str<3>("demo_torch"), handle_str<3>());
    ASSERT_NE(torch, -1);
    CActor* armed = Grunt({-700.0f, -560.0f, 0.0f});
    ASSERT_NE(armed, nullptr);
    armed->EquipWeapon(torch, false, false, false);
    CCEStealWeapon* steal = Make<CCEStealWeapon>("ce_steal_weapon", R"(ignore_interaction="true")");
    bearer->SetVictim(0);
    bearer->SetOwner(armed->GetHandle());
    steal->Execute(bearer, bearer);
    EXPECT_EQ(bearer->GetCurrentWeapon(), torch);
    EXPECT_EQ(armed->GetCurrentWeapon(), -1);
    EXPECT_EQ(bearer->GetWeaponLoopFx(), 0u) << "the glowing club's loop went with it";
    bearer->SetOwner(0);
    steal->Execute(bearer, bearer);
    EXPECT_EQ(bearer->GetCurrentWeapon(), torch) << "nobody to take from";
}
