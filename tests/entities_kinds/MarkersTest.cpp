// The marker kinds: player starts placing heroes, waypoints' keys and cover usability, the
// attached entity following its owner and the world entity's automap keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/Actor.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityTestSupport.h"
#include "entities/kinds/AttachEnt.h"
#include "entities/kinds/PlayerStart.h"
#include "entities/kinds/WaypointEnt.h"
#include "entities/kinds/WorldEnt.h"
#include "game/map/Map.h"

namespace
{
// Builds definitions key by key, spawns marker entities from them and checks what they read, place
// or follow. Define enters a definition with its values, Spawn turns it into an entity of the
// wanted class, and Hero supplies the actors that player starts move. Player starts resolve zone
// names against the map's current zone, which is shared state: a test sets it before spawning its
// starts, and TearDown empties it for the next test. The attached entity moves when the scheduler
// runs, so its test advances the clock by hand.
class MarkersTest : public EntityFixture
{
  protected:
    void TearDown() override
    {
        GetMap().SetZoneToLoad("");
        EntityFixture::TearDown();
    }
    void Define(const char* def, const char* classname,
                std::initializer_list<std::pair<const char*, const char*>> keys = {})
    {
        IEntityDefinitions* defs = GetEntityDefinitions();
        // A failed ASSERT leaves just this helper, not the test that called it. The test then goes
        // on and stops at its own check of the spawned entity.
        ASSERT_NE(defs, nullptr);
        defs->AddCharacterDef(def, classname, "", 12, "none", true, nullptr);
        for (const auto& key : keys)
            ASSERT_TRUE(defs->SetValue(def, key.first, key.second));
    }
    template <class T>
    T* Spawn(const char* def, const char* name, SVec3 origin = {0, 0, 0}, SVec3 angles = {0, 0, 0})
    {
        CEntity* entity = SpawnEntity(def, name, origin, angles, -1);
        // The class is checked before the cast, so a failed spawn and an entity of another class
        // both come back as null.
        return entity && IsEntityOfClass(entity, T::s_factory) ? static_cast<T*>(entity) : nullptr;
    }
    CActor* Hero(const char* name)
    {
        IEntityDefinitions* defs = GetEntityDefinitions();
        defs->AddCharacterDef(name, "actor", "hero_char", 12, "hero", true, nullptr);
        // The name serves as both definition and entity name, so heroes that exist together are
        // given different names.
        return AsActor(SpawnEntity(name, name, {0, 0, 0}, {0, 0, 0}, -1));
    }
};
} // namespace

TEST_F(MarkersTest, AllInOneStartPlacesFourHeroesAroundIt)
{
    Define("group", "playerstartent", {{"allinone", "true"}, {"default", "true"}});
    auto* start = Spawn<CPlayerStartEntity>("group", "start_group", {100.0f, 200.0f, 10.0f}, {0, 0, 0.5f});
    ASSERT_NE(start, nullptr);
    // The places lie at odd multiples of 45 degrees around the start, counted from its own yaw of
    // 0.5. For the first hero the angle is 0.5 + 0.785 = 1.285, which puts it at about x = 100 +
    // 16.9 and y = 200 + 57.6.
    const float yaws[] = {0.25f, 0.75f, 1.25f, 1.75f};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        CActor* hero = Hero(("hero_" + std::to_string(i)).c_str());
        ASSERT_NE(hero, nullptr);
        handle_str<3> zone, link;
        // Slots count from 1, hence i + 1. Zone and link are empty, which this start accepts in
        // mode 0 because it is a default start.
        ASSERT_TRUE(start->PlaceHero(hero, i + 1, zone, link, 0));
        const float yaw = 0.5f + yaws[i] * 3.14159265f;
        EXPECT_NEAR(hero->GetOrigin().x, 100.0f + 60.0f * std::cos(yaw), 0.01f);
        EXPECT_NEAR(hero->GetOrigin().y, 200.0f + 60.0f * std::sin(yaw), 0.01f);
        // Heroes are placed 6 units above the start's height of 10 and face the way the start
        // does, not outwards from the circle.
        EXPECT_NEAR(hero->GetOrigin().z, 16.0f, 0.01f);
        EXPECT_FLOAT_EQ(hero->GetAngles().z, 0.5f);
    }
    // An all-in-one start is never used up.
    EXPECT_FALSE(start->GetPlacementFlags() & CPlayerStartEntity::kUsed);
}

TEST_F(MarkersTest, StartsMatchZoneLinkAndDefault)
{
    // Set before the starts are spawned, because "landing" in their keys has no folder and borrows
    // "maps" from this zone.
    GetMap().SetZoneToLoad("maps/causeway");
    Define("from_landing", "playerstartent", {{"prevzone", "landing"}, {"prevlink", "gate"}, {"slot", "2"}});
    Define("from_ferry", "playerstartent", {{"prevzone", "coast/ferry"}});
    Define("fallback", "playerstartent",
           {{"default", "true"}, {"prevzone", "landing"}, {"prevlink", "gate"}});
    auto* landing = Spawn<CPlayerStartEntity>("from_landing", "s1");
    auto* ferry = Spawn<CPlayerStartEntity>("from_ferry", "s2");
    auto* fallback = Spawn<CPlayerStartEntity>("fallback", "s3");
    ASSERT_TRUE(landing && ferry && fallback);
    CActor* hero = Hero("hero_a");

    // Each row is one request to a start. Zone and link are compared without regard to case, and a
    // start with a "slot" key refuses other slots, while the fallback, which has none, takes slot
    // 3 here and slot 1 below. The folder is added on the start's side only: a request for plain
    // "landing" does not match "maps/landing".
    const struct
    {
        CPlayerStartEntity* m_pStart;
        int32_t m_iSlot;
        const char* m_pszZone;
        const char* m_pszLink;
        int32_t m_iMode;
        bool m_bTakes;
    } cases[] = {
        // "prevzone" without a folder takes the current zone's folder.
        {landing, 2, "maps/landing", "gate", 0, true},
        {landing, 2, "MAPS/Landing", "GATE", 0, true},
        {landing, 1, "maps/landing", "gate", 0, false},
        {landing, 2, "maps/landing", "dock", 0, false},
        {landing, 2, "landing", "gate", 0, false},
        // A start without a link takes any link; one with a folder keeps it.
        {ferry, 1, "coast/ferry", "any", 0, true},
        {ferry, 1, "coast/ferry", "", 1, false},
        // Mode 1 takes only default starts.
        {landing, 2, "", "", 1, false},
        {fallback, 3, "", "", 1, true},
        // Mode 0: a default start with an empty zone text matches whatever it names.
        {fallback, 3, "", "", 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pszZone) + "/" + c.m_pszLink);
        // A successful placement marks the start as used, and several rows share one start, so
        // without this a later row would be refused for the wrong reason.
        c.m_pStart->ClearUsed();
        // The texts are built anew for each row because PlaceHero can write into them.
        handle_str<3> zone(c.m_pszZone), link(c.m_pszLink);
        EXPECT_EQ(c.m_pStart->PlaceHero(hero, c.m_iSlot, zone, link, c.m_iMode), c.m_bTakes);
    }
    // A used start refuses; mode 1 fills empty texts with the start's own.
    fallback->ClearUsed();
    handle_str<3> zone, link;
    ASSERT_TRUE(fallback->PlaceHero(hero, 1, zone, link, 1));
    EXPECT_STREQ(zone.c_str(), "maps/landing");
    EXPECT_STREQ(link.c_str(), "gate");
    EXPECT_FALSE(fallback->PlaceHero(hero, 1, zone, link, 1));

    // A current zone without a folder leaves the name as it is.
    GetMap().SetZoneToLoad("causeway");
    // A new start is spawned after the zone has changed, so that its "landing" is read against a
    // zone that has no folder to lend.
    auto* plain = Spawn<CPlayerStartEntity>("from_landing", "s4");
    handle_str<3> bare("landing"), gate("gate");
    EXPECT_TRUE(plain->PlaceHero(hero, 2, bare, gate, 0));
}

TEST_F(MarkersTest, WaypointKeysAndCoverUse)
{
    Define("plain_point", "waypointent");
    Define("cover", "waypointent",
           {{"speed", "0.8"},
            {"changedistance", "90"},
            {"fieldofview", "90"},
            {"covergroup", "3"},
            {"coverentity", "rock"},
            {"beeline", "true"},
            {"prefferedaction", "3"},
            {"dirtyonuse", "true"}});
    Define("none_cover", "waypointent", {{"coverentity", "none"}, {"covercrouch", "false"}});
    Define("rock", "gameent");
    auto* plain = Spawn<CWaypointEntity>("plain_point", "p1");
    auto* cover = Spawn<CWaypointEntity>("cover", "c1", {0, 0, 0}, {0, 0, 0});
    auto* noCover = Spawn<CWaypointEntity>("none_cover", "n1");
    CEntity* rock = SpawnEntity("rock", "rock", {10, 0, 0}, {0, 0, 0}, -1);
    ASSERT_TRUE(plain && cover && noCover && rock);

    // The point without keys shows the defaults: speed 0.5, change distance 120, and exactly two
    // flags, available and crouching cover.
    EXPECT_FLOAT_EQ(plain->GetSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(plain->GetChangeDistance(), 120.0f);
    EXPECT_FLOAT_EQ(plain->GetFieldOfView(), 3.14159265f);
    EXPECT_EQ(plain->GetPreferredAction(), 0);
    EXPECT_EQ(plain->GetWaypointFlags(), CWaypointEntity::kAvailable | CWaypointEntity::kCoverCrouch);
    EXPECT_FLOAT_EQ(cover->GetSpeed(), 0.8f);
    EXPECT_FLOAT_EQ(cover->GetChangeDistance(), 90.0f);
    // The field of view is held as a half angle in radians: a key of 90 degrees becomes 45
    // degrees, or pi / 4. The default of pi therefore reaches all the way round.
    EXPECT_FLOAT_EQ(cover->GetFieldOfView(), 3.14159265f / 4.0f);
    EXPECT_EQ(cover->GetCoverGroup(), 3u);
    EXPECT_TRUE(cover->IsBeeline());
    // The stored action is one less than the key: 3 is read back as 2. A point without the key has
    // 0.
    EXPECT_EQ(cover->GetPreferredAction(), 2);
    // The word "none" is not taken as an entity's name but leaves the cover entity empty.
    EXPECT_TRUE(noCover->GetCoverEntity().empty());
    EXPECT_FALSE(noCover->GetWaypointFlags() & CWaypointEntity::kCoverCrouch);

    // The default field of view accepts every direction; 90 degrees only the front.
    CEntity* front = SpawnEntity("rock", "front", {100, 10, 0}, {0, 0, 0}, -1);
    CEntity* behind = SpawnEntity("rock", "behind", {-100, 0, 0}, {0, 0, 0}, -1);
    CEntity* side = SpawnEntity("rock", "side", {0, 100, 0}, {0, 0, 0}, -1);
    EXPECT_TRUE(plain->IsUsableFrom(behind));
    EXPECT_TRUE(cover->IsUsableFrom(front));
    EXPECT_FALSE(cover->IsUsableFrom(behind));
    EXPECT_FALSE(cover->IsUsableFrom(side));
    EXPECT_TRUE(cover->IsAvailable());

    // The cover entity gone: false once, and unavailable for good.
    GetWorld()->RemoveEntity(rock->GetHandle());
    EXPECT_FALSE(cover->IsUsableFrom(front));
    EXPECT_FALSE(cover->IsAvailable());
    // A new entity with the old name does not bring the point back: the loss was recorded when the
    // point was asked, and the name is not looked up afresh to undo it.
    SpawnEntity("rock", "rock", {10, 0, 0}, {0, 0, 0}, -1);
    EXPECT_FALSE(cover->IsUsableFrom(front));

    // "dirtyonuse": taken once, never available again.
    plain->MarkUsed();
    EXPECT_TRUE(plain->IsAvailable());
    Define("dirty", "waypointent", {{"dirtyonuse", "true"}});
    auto* dirty = Spawn<CWaypointEntity>("dirty", "d1");
    dirty->MarkUsed();
    // No asker is passed: a point that is no longer available has to refuse before it needs a
    // position to compare.
    EXPECT_FALSE(dirty->IsUsableFrom(nullptr));
}

TEST_F(MarkersTest, AttachedEntityFollowsItsOwner)
{
    Define("owner_def", "gameent");
    Define("attached", "attachent", {{"owner", "boss"}});
    CEntity* owner = SpawnEntity("owner_def", "boss", {50, 60, 70}, {0, 0, 0}, -1);
    // Spawned away from its owner, so that a position of 50 can only come from following.
    auto* attached = Spawn<CAttachedEntity>("attached", "a1", {0, 0, 0});
    ASSERT_TRUE(owner && attached);
    attached->OnSpawned();
    m_game.m_fTime = 0.5f;
    // The game's clock and the scheduler are given the same time, so the two have to be advanced
    // together in each step.
    GetScheduler()->Update(m_game.m_fTime);
    EXPECT_EQ(attached->GetOrigin().x, 50.0f);
    // The owner is moved without telling the attached entity, which picks up the new place in the
    // next scheduler update.
    owner->SetOrigin({-5, 6, 7});
    m_game.m_fTime = 1.0f;
    GetScheduler()->Update(m_game.m_fTime);
    EXPECT_EQ(attached->GetOrigin().x, -5.0f);
    EXPECT_EQ(attached->GetOrigin().z, 7.0f);
}

TEST_F(MarkersTest, AutomapTexture)
{
    // The limit applies to the name with its extension: 59 characters and ".png" make 63 and fit,
    // while 60 make 64 and give an empty name instead of a shortened one. A ".png" anywhere in the
    // value, even in a folder's name, stops the extension from being added.
    const std::string long60(60, 'm');
    const struct
    {
        std::string m_value;
        const char* m_pszExpected;
    } cases[] = {
        {"automap/causeway", "automap/causeway.png"},
        {"automap/causeway.png", "automap/causeway.png"},
        {"maps.png/causeway", "maps.png/causeway"},
        {long60, ""},
        {std::string(59, 'n'), nullptr},
    };
    int32_t n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        // The number gives each row a definition of its own, so no row reads keys left by the one
        // before.
        const std::string def = "world_" + std::to_string(n++);
        Define(def.c_str(), "worldent",
               {{"automap_texture", c.m_value.c_str()}, {"automap_offset", "12 -8"}});
        auto* world = Spawn<CWorldEntity>(def.c_str(), def.c_str());
        ASSERT_NE(world, nullptr);
        // A null expectation stands for the usual result, the value with ".png" added.
        const std::string expected = c.m_pszExpected ? c.m_pszExpected : c.m_value + ".png";
        EXPECT_EQ(std::string(world->GetAutomapTexture()), expected);
        EXPECT_EQ(world->GetAutomapOffset()[0], 12.0f);
        EXPECT_EQ(world->GetAutomapOffset()[1], -8.0f);
    }
}
