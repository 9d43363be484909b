// The fen's patrol as the road meets it: a new game, the landing, then the fen. The landing
// holds the spawner definitions of the common entities, which name the fen's grub too; the
// grubs of the fen still stand on their own stat-file record there: they walk on their own
// motion set, come at the party standing at the fen's start and strike, and the
// companions' blows reach them.
#include <cmath>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

class AiFenPatrol : public GameTest
{
};

TEST_F(AiFenPatrol, AfterTheLandingThePatrolAndTheCompanionsFightAtTheFensStart)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    for (const char* zone : {"demo_zone2", "demo_fen"})
    {
        ASSERT_TRUE(Exec((std::string("loadmap ") + zone).c_str()));
        ASSERT_TRUE(UntilZonePlaysWithHero(zone));
    }
    CGame& game = GetGameObject();
    ASSERT_EQ(game.GetHeroCount(), 4);
    std::vector<uint32_t> heroes, companions;
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (CActor* hero = GetActor(game.GetHero(i)))
        {
            heroes.push_back(hero->GetHandle());
            if (hero->IsAiControlled()) companions.push_back(hero->GetHandle());
        }
    ASSERT_EQ(companions.size(), 3u);

    std::vector<uint32_t> patrol;
    std::vector<SVec3> posts;
    for (const char* name : {"fen_patrol_1", "fen_patrol_2"})
    {
        CActor* grub = AsActor(GetWorld()->FindEntityByName(name));
        ASSERT_NE(grub, nullptr) << name;
        const SCharacterRecord* record = GetCharacterRecordOf(grub);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_STREQ(record->m_animSet.c_str(), "grub_scuttle") << name << ": its stat-file record";
        EXPECT_FLOAT_EQ(grub->GetAnimTableParam(1), 210.0f) << name << ": the run speed of its motion set";
        patrol.push_back(grub->GetHandle());
        posts.push_back(grub->GetOrigin());
    }
    auto inPatrol = [&](uint32_t handle)
    {
        for (uint32_t p : patrol)
            if (p == handle) return true;
        return false;
    };
    auto isCompanion = [&](uint32_t handle)
    {
        for (uint32_t c : companions)
            if (c == handle) return true;
        return false;
    };

    // The party stands where it arrived; nobody presses anything.
    bool walked = false, struck = false, reached = false;
    const float end = GameSeconds() + 25.0f;
    while (GameSeconds() < end && !(walked && struck && reached) && Frame())
    {
        for (size_t i = 0; i < patrol.size(); ++i)
        {
            CActor* grub = GetActor(patrol[i]);
            if (!grub) continue;
            walked = walked || Flat(grub->GetOrigin(), posts[i]) > 120.0f;
            reached = reached || (grub->GetHealth() < grub->GetMaxHealth() &&
                                  isCompanion(grub->GetLastAttackerHandle()));
        }
        for (uint32_t handle : heroes)
            if (CActor* hero = GetActor(handle))
                struck = struck || (hero->GetHealth() < hero->GetMaxHealth() &&
                                    inPatrol(hero->GetLastAttackerHandle()));
    }
    EXPECT_TRUE(walked) << "a patrol grub left its post";
    EXPECT_TRUE(struck) << "a patrol grub's blow hurt a hero";
    EXPECT_TRUE(reached) << "a companion's blow hurt a patrol grub";
}
