// The keep's west walk (keep_powers.txt) played in the program from the start screen as
// `--input` plays it: the walk's pouncer comes out, bites the lead and clings to her; her
// ATTACK presses count on its hold until she shakes it off, and it lies stunned until the
// party fells it; then for a while her blows mend the heroes
// and Brannoc alone moves faster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "powerups/Affecter.h"
#include "powerups/EntityPowerups.h"
#include "powerups/HoldPowerups.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"

namespace
{
int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : -1;
}

class KeepPowersRoadGameTest : public StartingGameTest
{
};
} // namespace

TEST_F(KeepPowersRoadGameTest, ThePouncerClingsToTheLeadUntilHerTapsShakeItOff)
{
    bool keep = false, pinned = false, mateHeld = false, shaken = false, dazed = false;
    bool pouncerFell = false, leadMended = false, mateMended = false;
    int32_t drainBlows = 0;
    bool mateDrains = false, gritElsewhere = false;
    float gritMove = 0.0f;
    float lastFoe = 0.0f, lastHealth[4] = {};
    int32_t taps = 0, tapsAtEscape = -1;
    uint32_t pouncer = 0;
    const auto look = [&](uint32_t)
    {
        if (PlayingZone() != "demo_keep") return;
        keep = true;
        IWorld* world = GetWorld();
        CGame& game = GetGameObject();
        CActor* lead = GetActor(game.GetHero(0));
        if (!world || !lead) return;
        CActor* foe = AsActor(world->FindEntityByName("keep_pouncer_foe"));
        if (foe && foe->IsAlive())
            pouncer = foe->GetHandle();
        else if (pouncer)
            pouncerFell = true;
        for (int32_t i = 1; i < game.GetHeroCount(); ++i)
            if (CActor* mate = GetActor(game.GetHero(i)); mate && FindPowerupByName(mate, "keep_pounce_taps", nullptr))
                mateHeld = true;
        TAttachedRef hold;
        if (FindPowerupByName(lead, "keep_pounce_taps", &hold) && hold.IsValid())
        {
            const auto* tapHold = static_cast<const CAPButtonTapCount*>(hold.Get());
            EXPECT_EQ(hold.Get()->GetSource(), pouncer) << "the hold's source is not the pouncer";
            // While the hold lasts the pouncer is kept on her.
            if (foe && InNode(foe, "pounce_cling") && std::hypot(foe->GetOrigin().x - lead->GetOrigin().x, foe->GetOrigin().y - lead->GetOrigin().y) < 5.0f)
                pinned = true;
            taps = std::max(taps, tapHold->GetTapCount());
            if (tapHold->IsFired() && !shaken) tapsAtEscape = tapHold->GetTapCount();
            if (tapHold->IsFired()) shaken = true;
        }
        if (foe && FindPowerupByName(foe, "keep_pounce_dazed", nullptr)) dazed = true;
        // While the lead carries the drain, each of her blows on the pouncer mends her and
        // her hurt companions at once.
        float health[4] = {};
        const int32_t heroes = std::min(game.GetHeroCount(), 4);
        for (int32_t i = 0; i < heroes; ++i)
            if (const CActor* hero = GetActor(game.GetHero(i))) health[i] = hero->GetHealth();
        if (FindPowerupByName(lead, "keep_pounce_drain", nullptr) && foe && foe->GetHealth() < lastFoe)
        {
            ++drainBlows;
            if (health[0] > lastHealth[0]) leadMended = true;
            for (int32_t i = 1; i < heroes; ++i)
                if (health[i] > lastHealth[i]) mateMended = true;
        }
        for (int32_t i = 1; i < heroes; ++i)
            if (CActor* mate = GetActor(game.GetHero(i)); mate && FindPowerupByName(mate, "keep_pounce_drain", nullptr))
                mateDrains = true;
        // The grit goes to Brannoc alone, and speeds him while he carries it.
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        {
            CActor* hero = GetActor(game.GetHero(i));
            if (!hero || !FindPowerupByName(hero, "keep_pounce_grit", nullptr)) continue;
            if (std::string(hero->GetCharacter().c_str()) != "brannoc")
            {
                gritElsewhere = true;
                continue;
            }
            float move = 1.0f;
            if (GetAffectValue(hero, FindAffectAttribute("move"), move, nullptr, AFFECT_SCALE))
                gritMove = std::max(gritMove, move);
        }
        lastFoe = foe ? foe->GetHealth() : 0.0f;
        std::copy(health, health + 4, lastHealth);
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "keep_powers.txt", look));

    EXPECT_TRUE(keep) << "the road never reached the keep";
    EXPECT_TRUE(pouncer) << "the west walk never let the pouncer out";
    EXPECT_TRUE(pinned) << "the pouncer was not kept on the lead while it clung";
    EXPECT_FALSE(mateHeld) << "a companion carried the pouncer's hold as well";
    // The sixth press breaks the hold (its presses are counted one a press).
    EXPECT_GT(taps, 5) << "the lead's presses were not counted on the hold";
    EXPECT_TRUE(shaken) << "the hold never fired its escape";
    EXPECT_EQ(tapsAtEscape, 6) << "the escape did not come with the sixth press";
    EXPECT_EQ(GameVar("keep_breaks"), 1) << "the escape was not counted once";
    EXPECT_FALSE(FindPowerupByName(GetActor(GetGameObject().GetHero(0)), "keep_pounce_taps", nullptr))
        << "the hold stayed on the lead after the escape";
    EXPECT_TRUE(dazed) << "the shaken-off pouncer was never stunned";
    EXPECT_GT(drainBlows, 0) << "the pouncer took no blow while the lead carried the drain";
    EXPECT_FALSE(mateDrains) << "a companion carried the lead's drain";
    EXPECT_TRUE(leadMended) << "the lead's blows under the drain never mended the lead";
    EXPECT_TRUE(mateMended) << "the lead's blows under the drain never mended a companion";
    EXPECT_NEAR(gritMove, 1.25f, 1e-4f) << "Brannoc never moved faster under the grit";
    EXPECT_FALSE(gritElsewhere) << "a hero other than Brannoc took the grit";
    EXPECT_TRUE(pouncerFell) << "the pouncer still stands";
    const CActor* lead = GetActor(GetGameObject().GetHero(0));
    EXPECT_TRUE(lead && lead->IsAlive()) << "the lead fell in the west walk";
}
