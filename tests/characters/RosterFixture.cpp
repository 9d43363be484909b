// The roster fixture's stat files.
#include "RosterFixture.h"

#include <string>

#include "TalentFixture.h"
#include "game/session/GameObject.h"
#include "support/SessionTestSupport.h"

// Each roster test starts from a roster rebuilt out of two stat files that SetUp writes itself.
// The files must be written, and the players' heroes and old records cleared, before Load runs,
// because the roster and the game object are shared by all tests. LoadZoneList then adds
// non-player characters on top, and TearDown empties the roster and the talents again.
void RosterTest::SetUp()
{
    sessiontest::WriteCompiled("data/herostat.xmlb", R"(<characters>
        <stats name="Tavi" team="hero" playable="true" level="1" textureicon="3" skin="0101" skin_2="2"/>
        <stats name="brannoc" team="hero" playable="false" level="1"/>
        <stats name="sela" team="hero" level="1"/>
        <stats name="odo" team="hero" level="1" platform="nowhere"/>
        <stats name="odo" team="hero" level="1"/>
        <stats name="team_character" team="hero" isteam="true" experience="900000"/>
      </characters>)");
    // The warden goes past the limits on purpose: eight stat effects for seven places, an unknown
    // bolt-on slot, an unknown bone and an unknown race.
    sessiontest::WriteCompiled("data/npcstat.xmlb", R"(<characters>
        <stats name="default" team="none"/>
        <stats name="tavi_MC" team="hero"/>
        <stats name="grunt" team="enemy" level="4">
          <Talent name="monst_dmg_high"/><Talent name="monst_dmg_low"/><Talent name="monst_health"/>
        </stats>
        <stats name="warden" team="enemy" level="6">
          <BoltOn slot="ebolton_weapon" model="hammer" bolt="Bip01 R Hand"/>
          <BoltOn slot="ebolton_cape" model="cape" bolt="nobone" group="1"/>
          <BoltOn slot="ebolton_unknown" model="never"/>
          <StatEffect effect="e1"/><StatEffect effect="e2" skin="2"/><StatEffect effect="e3" anim="attack"/>
          <StatEffect effect="e4" MenuOnly="true"/><StatEffect effect="e5" ZoneOnly="true"/>
          <StatEffect effect="e6" MenuOnly="true" ZoneOnly="true"/><StatEffect effect="e7" bolt="fx01"/>
          <StatEffect effect="e8"/>
          <Multipart hideSkin="plain"/><Multipart MenuOnly="true"/>
          <pattern name="swings"/><pattern/>
          <Race name="Robot"/><Race name="nonsense"/>
        </stats>
      </characters>)");
    talenttest::ClearTalents();
    ClearTalentStartInfo();
    CGame& game = GetGameObject();
    // An earlier test may have left a hero in a slot, which would change what "_HERO1" expands to.
    for (int32_t i = 0; i < CGame::kPlayers; ++i)
        game.ChangeActivatingHero(i, handle_str<0>());
    GetCharacters().ReleaseAllRecords();
    // A fatal failure here makes gtest skip the test body.
    ASSERT_TRUE(GetCharacters().Load());
}

void RosterTest::TearDown()
{
    GetCharacters().ReleaseAllRecords();
    talenttest::ClearTalents();
    ClearTalentStartInfo();
}

bool RosterTest::LoadZoneList(const char* children)
{
    // Each call overwrites the same file, so only the latest list exists.
    sessiontest::WriteCompiled("zone/list.chrb", std::string("<characters>") + children + "</characters>");
    // A listed name without stats, such as "stranger", does not make this false.
    return GetCharacters().LoadZoneCharacters("zone/list.chrb");
}
