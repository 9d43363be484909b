// The kit road (kit.txt) played in the program from the start screen as `--input` plays
// it: what its presses do to the heroes that no status line shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <algorithm>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "combat/nodes/CombatNode.h"
#include "collision/Query.h"
#include "entities/Entity.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/menus/MenuMgr.h"

namespace
{
CActor* HeroNamed(const char* character)
{
    CGame& game = GetGameObject();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (CActor* hero = GetActor(game.GetHero(i));
            hero && std::strcmp(hero->GetCharacter().c_str(), character) == 0)
            return hero;
    return nullptr;
}

class KitRoadGameTest : public StartingGameTest
{
  protected:
    // Plays the road to its end. The moves the first player's hero entered go to
    // m_playerMoves (those begun in the air to m_airMoves too); the powers the AI heroes used
    // after the team menu closed go to
    // m_companionPowers.
    void PlayRoad()
    {
        CGame& game = GetGameObject();
        const auto look = [&](uint32_t frame)
        {
            const bool menu = std::strcmp(GetMenuMgr().GetLiveMenuName(), "team") == 0;
            m_bTeamMenuSeen = m_bTeamMenuSeen || menu;
            for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            {
                const CActor* hero = GetActor(game.GetHero(i));
                const CCombatNode* node = hero ? hero->GetCurrentNode() : nullptr;
                if (!node) continue;
                const std::string move = node->GetName()->c_str();
                if (hero->GetHandle() == GetPlayerActor(0))
                {
                    m_playerMoves.insert(move);
                    if (hero->GetSupport() == 0 && !hero->TestFlag(2)) m_airMoves.insert(move);
                }
                if (hero->IsAiControlled() && m_bTeamMenuSeen && !menu && move.find("power_") == 0)
                    m_companionPowers.insert(move);
            }
            // What the foes the heroes fight go through: a thrown body flies in a
            // "thrown..." move.
            for (int32_t i = 0; i < kFoes && m_foes[i]; ++i)
                if (const CActor* foe = AsActor(GetEntityChecked(m_foes[i])); foe && foe->GetCurrentNode())
                    m_foeMoves.insert(foe->GetCurrentNode()->GetName()->c_str());
            if (frame % 60 == 0) FindFoes();
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "kit.txt", look));
    }
    // The living foes within 200 units of the first player's hero.
    void FindFoes()
    {
        std::fill(std::begin(m_foes), std::end(m_foes), 0u);
        const CActor* me = GetActor(GetPlayerActor(0));
        CStaticQuery* query = me ? CreateQueryOfClassName("actor") : nullptr;
        if (!query) return;
        query->FilterSphere(me->GetOrigin(), 200.0f, 0, true);
        int32_t count = 0;
        while (count < kFoes)
        {
            CEntity* found = query->GetFirst();
            if (!found) break;
            query->CombineEntity(kQueryRemove, found->GetHandle());
            if (found->GetTeam() == kFlagTeamEnemy) m_foes[count++] = found->GetHandle();
        }
        ReleaseQuery(query);
    }
    static constexpr int32_t kFoes = 16;
    uint32_t m_foes[kFoes] = {};
    std::set<std::string> m_playerMoves, m_airMoves, m_companionPowers, m_foeMoves;
    bool m_bTeamMenuSeen = false;
};
} // namespace

// At the first zone's foes the player's hero uses its first power, the guard's decision,
// a grab whose held grub it throws, and an attack begun in the air; the fight lifts every hero to level 2; in the team menu's skills page
// Brannoc's point buys his strike talent, which puts its power into his first slot, and back in the fight he
// uses it. The lever of the causeway's shut gate is marked for use.
TEST_F(KitRoadGameTest, TheRoadUsesTheHeroesKitOnTheFirstZonesFoes)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    EXPECT_TRUE(m_playerMoves.count("power_tavi_strike"));
    EXPECT_TRUE(m_playerMoves.count("use_decide")) << "the guard's decision";
    EXPECT_TRUE(m_airMoves.count("attack1")) << "an attack begun in the air";
    // GUARD before a grub holds it, ATTACK throws it and it flies.
    EXPECT_TRUE(m_playerMoves.count("grab"));
    EXPECT_TRUE(m_playerMoves.count("grab_throw"));
    EXPECT_TRUE(std::any_of(m_foeMoves.begin(), m_foeMoves.end(),
                            [](const std::string& move) { return move.rfind("thrown", 0) == 0; }))
        << "a held foe thrown";
    CGame& game = GetGameObject();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
    {
        const CActor* hero = GetActor(game.GetHero(i));
        ASSERT_NE(hero, nullptr);
        EXPECT_GE(hero->GetStatRecord()->GetEffectiveLevel(), 2) << hero->GetCharacter().c_str();
    }
    ASSERT_TRUE(m_bTeamMenuSeen);
    const CActor* brannoc = HeroNamed("brannoc");
    ASSERT_NE(brannoc, nullptr);
    EXPECT_STREQ(brannoc->GetStatRecord()->GetPowerName(0), "power_brannoc_maul");
    EXPECT_EQ(brannoc->GetStatRecord()->m_attributes.GetTalentPoints(), 0) << "the point is spent";
    EXPECT_TRUE(m_companionPowers.count("power_brannoc_maul"));
    // The zone's script marks the lever of the gate it found shut.
    CEntity* lever = GetWorld()->FindEntityByName("gate_lever_1");
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(static_cast<CGameEntity*>(lever)->GetHintType(), 1) << "the shut gate's lever is not marked for use";
}
