// Root entity: keys, teams, visibility, effects and sounds.
#include "EntityTestSupport.h"

// Checks the root entity through CProbeEntity, a test class that counts or logs what is done to
// it. Probes come either from MakeProbe, which calls the factory directly with no definition, or
// from FromKeys, which fills a definition in memory and spawns from it. Each test then reads back
// flags, state, team or position, or what the fixture's recording effect and sound services
// received. The fixture clears the world, the definitions and the shared log before each test, so
// definition names and handles need to make sense only within one test.
class Entity : public EntityFixture
{
  protected:
    // A definition built in memory, then an entity of class "test_probe" from it.
    CProbeEntity* FromKeys(const char* defName,
                           std::initializer_list<std::pair<const char*, const char*>> keys,
                           const char* team = "")
    {
        IEntityDefinitions* defs = GetEntityDefinitions();
        // The definition has to exist before SetValue can add keys to it. The 12 comes back as the
        // entity's pool id, and the 3 passed to SpawnEntity below as its state slot.
        defs->AddCharacterDef(defName, "test_probe", "", 12, team, false, nullptr);
        for (const auto& key : keys)
            defs->SetValue(defName, key.first, key.second);
        // The cast is unchecked; it holds because the definition names "test_probe" as its class.
        return static_cast<CProbeEntity*>(SpawnEntity(defName, "probe", {0, 0, 0}, {0, 0, 0}, 3));
    }
};

TEST_F(Entity, DefaultsWithoutADefinition)
{
    CProbeEntity* probe = MakeProbe("p");
    // Bits 15 to 25 are in neither this list nor the next, so a change to their defaults goes
    // unnoticed here.
    for (int bit : {2, 5, 7, 8, 10, 11, 12, 13, 14, 26})
        EXPECT_TRUE(probe->TestFlag(bit)) << bit;
    for (int bit : {0, 1, 3, 4, 6, 9, 27, 28, 29, 30, 31})
        EXPECT_FALSE(probe->TestFlag(bit)) << bit;
    // The mask drops the top bit of the state byte, so the comparison holds whether that bit is
    // set or not.
    EXPECT_EQ(probe->GetStateByte() & 0x7F, kStatePersistent | kStateRegistered);
    EXPECT_EQ(probe->GetPoolId(), 0u);
}

// A known name serves its own text only (any other text is interned as it is), and an inner
// scope gives the outer name back when it ends.
TEST_F(Entity, AKnownNameServesOnlyItsOwnText)
{
    const handle_str<3> known("Door_01");
    {
        // The scope must be a named object: a temporary would end at its own semicolon, before the
        // probes are made.
        const CKnownEntityName scope(known);
        EXPECT_EQ(MakeProbe(known.c_str())->GetName(), known);
        EXPECT_STREQ(MakeProbe("lever")->GetName().c_str(), "lever");
        {
            // An empty known name must not be served for other text: null and "" give an empty
            // name, while "gate" is still interned.
            const CKnownEntityName inner{handle_str<3>()};
            EXPECT_TRUE(EntityNameOf(nullptr).empty());
            EXPECT_TRUE(EntityNameOf("").empty());
            EXPECT_STREQ(EntityNameOf("gate").c_str(), "gate");
        }
        EXPECT_EQ(EntityNameOf(known.c_str()), known);
        EXPECT_STREQ(EntityNameOf("gate").c_str(), "gate");
    }
    // With no scope left, the same text still gives an equal name through ordinary interning.
    EXPECT_EQ(EntityNameOf(known.c_str()), known);
}

TEST_F(Entity, KeysSetFlagsAndTheCrateNameForcesStacking)
{
    // The key says false, yet the flag below must be set: the crate name wins over the key. The
    // other key shows that upper-case TRUE counts as true.
    CProbeEntity* crate = FromKeys("big_crate", {{"stackphysics", "false"}, {"noclip", "TRUE"}});
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->TestFlag(kFlagStackPhysics));
    EXPECT_TRUE(crate->TestFlag(kFlagNoClip));
    EXPECT_EQ(crate->GetStateSlot(), 3);
    EXPECT_EQ(crate->GetPoolId(), 12u);

    // By default bits 7 to 14 are all on except 9. With both keys given, just bit 8 may remain.
    CProbeEntity* flier = FromKeys("flier", {{"stopnothing", "true"}, {"stopfly", "true"}});
    for (int bit = 7; bit <= 14; ++bit)
        EXPECT_EQ(flier->TestFlag(bit), bit == 8) << bit;

    // The position is turned by the orientation: (10, 0, 0) after a quarter turn about z is (0,
    // 10, 0). The float angle is not exactly a quarter turn, hence the tolerance.
    CProbeEntity* moved =
        FromKeys("moved", {{"pos", "10 0 0"}, {"orient", "0 0 1.5707964"}, {"persistent", "no"}});
    EXPECT_NEAR(moved->GetOrigin().x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved->GetOrigin().y, 10.0f, 1e-4f);
    EXPECT_FALSE(moved->GetStateByte() & kStatePersistent);
}

TEST_F(Entity, TeamsFromNamesAndSwitchedTeams)
{
    EXPECT_EQ(FromKeys("e1", {}, "ENEMY")->GetTeam(), kFlagTeamEnemy);
    EXPECT_EQ(FromKeys("e2", {}, "villain")->GetTeam(), kFlagTeamNone);
    struct
    {
        // Switching is not its own inverse: 30 and 31 both read as 29, but 29 reads as 31. 28
        // keeps its value, though the switched flag is still set.
        int32_t team, switched;
    } cases[] = {{30, 29}, {31, 29}, {29, 31}, {28, 28}};
    for (const auto& c : cases)
    {
        CProbeEntity* probe = MakeProbe("t");
        probe->SetTeam(c.team);
        probe->SetTeamSwitched(true);
        EXPECT_EQ(probe->GetTeam(), c.switched) << c.team;
        EXPECT_TRUE(probe->TestFlag(kFlagTeamSwitched));
    }
    EXPECT_STREQ(GetTeamName(kFlagTeamAltEnemy), "altenemy");
    EXPECT_STREQ(GetTeamName(kFlagTeamNone), "none");
}

TEST_F(Entity, HidingKillsUnfiledEntitiesOrThoseMarkedKillWhenHidden)
{
    CProbeEntity* filed = MakeProbe("filed", {0, 0, 0});
    CProbeEntity* unfiled = MakeProbe("unfiled", {5000, 5000, 0}); // off the grid
    // IsFiled takes the handle by address, so it needs a variable. The assert makes sure the two
    // probes really differ in being filed.
    uint32_t handle = filed->GetHandle();
    ASSERT_TRUE(GetEntityGrid()->IsFiled(&handle));
    for (CProbeEntity* probe : {filed, unfiled})
    {
        // Hiding counts only as a change from visible to hidden, so each probe is shown first.
        probe->SetVisible(true);
        probe->SetVisible(false);
    }
    EXPECT_EQ(filed->m_iKills, 0);
    // The probe's Kill only counts the call, so the entity lives on and can be hidden again below.
    EXPECT_EQ(unfiled->m_iKills, 1);
    unfiled->SetVisible(false); // was not in view: nothing
    EXPECT_EQ(unfiled->m_iKills, 1);
    filed->SetKillWhenHidden(true);
    filed->SetVisible(true);
    filed->SetVisible(false);
    EXPECT_EQ(filed->m_iKills, 1);
}

TEST_F(Entity, EffectRequestsTakeDefaultsFromTheEntity)
{
    CProbeEntity* probe = MakeProbe("p", {1, 2, 3});
    CProbeEntity* other = MakeProbe("o");
    // Without a handle out the play answers 0; with one, the primitive handle.
    EXPECT_EQ(probe->PlayEffect(11, 0, "fx", nullptr, nullptr, 2, nullptr, nullptr, -1, nullptr, 0.0f, -1.0f),
              0u);
    ASSERT_EQ(m_fx.m_requests.size(), 1u) << "the play reached the manager";
    uint32_t primitive = 0;
    // The recording manager answers 9 for an allocated primitive, which must arrive both as the
    // return value and in the out parameter.
    const uint32_t attach = other->GetHandle();
    EXPECT_EQ(
        probe->PlayEffect(11, 0, nullptr, nullptr, nullptr, 0, &primitive, &attach, 4, "bone", 0.0f, -0.5f),
        9u);
    EXPECT_EQ(primitive, 9u);
    // This handle belongs to neither probe, so the request must carry 0 as its second entity
    // instead of passing the 7 on.
    const uint32_t stale = 7;
    probe->PlayEffect(11, 0, nullptr, nullptr, nullptr, 0, nullptr, &stale, -1, nullptr, 0.0f, 2.0f);
    ASSERT_EQ(m_fx.m_requests.size(), 3u);
    // This refers into the recorder's vector; another play after this line could move the elements
    // and leave it dangling.
    const SFxPlayParams& first = m_fx.m_requests[0];
    // The -1 passed in stands for the default scale of 1. Other negative values are real: -0.5
    // arrives unchanged in the second request.
    EXPECT_EQ(first.m_fTimeScale, 1.0f);
    EXPECT_EQ(first.m_vPosition.z, 3.0f);
    // No direction was passed, so it comes from the probe, whose zero angles face along +x.
    EXPECT_EQ(first.m_vDirection.x, 1.0f);
    EXPECT_EQ(first.m_uFirstEntity, probe->GetHandle());
    EXPECT_STREQ(first.m_firstNode.c_str(), "fx");
    EXPECT_EQ(first.m_uSecondEntity, 0u);
    EXPECT_EQ(first.m_iSecondBone, -1);
    EXPECT_EQ(m_fx.m_requests[1].m_fTimeScale, -0.5f);
    EXPECT_EQ(m_fx.m_requests[1].m_uSecondEntity, other->GetHandle());
    EXPECT_STREQ(m_fx.m_requests[1].m_secondNode.c_str(), "bone");
    EXPECT_EQ(m_fx.m_requests[2].m_uSecondEntity, 0u);
}

TEST_F(Entity, UnknownSoundNamesPlayNothing)
{
    CProbeEntity* probe = MakeProbe("p");
    probe->PlaySoundByName("unknown", 0, 1.0f);
    probe->PlaySoundByName("", 0, 1.0f);
    probe->PlaySoundByName("known", 0, 1.0f);
    // Id 0 plays nothing, like the -1 that the recorder gives for unknown names. Of the five
    // calls, only "known" (7) and the direct 3 get through.
    probe->PlaySound(0, 1.0f);
    probe->PlaySound(3, 1.0f);
    EXPECT_EQ(m_sound.m_played, (std::vector<int32_t>{7, 3}));
}

TEST_F(Entity, ZoneStartPassesReachEveryEntityPassByPassAndSkipRemovedOnes)
{
    CProbeEntity* a = MakeProbe("a");
    CProbeEntity* b = MakeProbe("b");
    CProbeEntity* c = MakeProbe("c");
    ASSERT_TRUE(a && b && c);
    // a comes first in slot order and takes c out in pass 0, before c's turn.
    a->m_uRemoveAtZoneStart = c->GetHandle();
    CProbeEntity::Fired().clear();
    RunZoneStartPasses();
    // Each pass finishes for all entities before the next begins. c has no entry at all, not even
    // for pass 0, because its removal takes effect during that pass.
    const std::vector<std::string> expected = {"a:zone0", "b:zone0", "a:zone1",
                                               "b:zone1", "a:zone2", "b:zone2"};
    EXPECT_EQ(CProbeEntity::Fired(), expected);
}
