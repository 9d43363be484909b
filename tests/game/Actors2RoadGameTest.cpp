// The tosser's road (actors2.txt) played in the program from the start screen as `--input`
// plays it: in the fen the party clears the patrol by the landing gate; north-east of the
// pilferer's lair a tosser comes up before Tavi and butts her up into the air, where she
// floats and comes down on her back to get up again; butted a second time, her presses break
// her free into a jump of her own that lands on her feet. The tosser falls to the party, and
// Tavi, left standing, grows bored and says a line about a team mate. The d-pad's right hands
// the pad to Brannoc, whose guard press facing Sela takes her up and throws her across the fen,
// from which she gets up unhurt; then he takes up the brand the tosser left where it fell,
// which glows in his hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Sound/GameSound.h"
#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorSounds.h"
#include "characters/weapons/Weapons.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"

namespace
{
// One pop-up of the leader as the road shows it: how high she rose, how long she was up and
// how it ended.
struct SPopup
{
    float m_fTop = 0.0f, m_fUp = 0.0f;
    bool m_bLoop = false, m_bLandedOnBack = false, m_bGotUp = false, m_bBrokeFree = false, m_bLandedOnFeet = false;
};

class Actors2RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t) { if (PlayingZone() == "demo_fen") Watch(); };
        ASSERT_TRUE(PlayWholeRoad(*this, "actors2.txt", look));
    }

    void Watch()
    {
        IWorld* world = GetWorld();
        CActor* tavi = AsActor(world->FindEntityByName("Hero_tavi"));
        CActor* brannoc = AsActor(world->FindEntityByName("Hero_brannoc"));
        CActor* sela = AsActor(world->FindEntityByName("Hero_sela"));
        if (!tavi || !brannoc || !sela) return;
        WatchPopups(tavi);
        if (CActor* tosser = AsActor(world->FindEntityByName("tosser_grub_1")))
        {
            m_bTosserCame = true;
            if (tosser->IsDead()) m_bTosserFell = true;
        }
        WatchBanter(tavi, brannoc, sela);
        const uint32_t player = GetPlayerActor(0);
        if (player == brannoc->GetHandle() && !brannoc->IsAiControlled() && tavi->IsAiControlled())
            m_bHandedToBrannoc = true;
        WatchAllyThrow(brannoc, sela);
        WatchBrand(world, brannoc);
    }

    // The brand the tosser leaves: lying where it fell, then in Brannoc's hand, where its
    // glow plays at the weapon and starts anew each time its loop runs out.
    void WatchBrand(IWorld* world, CActor* brannoc)
    {
        if (CEntity* brand = world->FindEntityByName("tosser_brand"))
        {
            m_bBrandLies = m_bTosserFell;
            m_brandAt = brand->GetOrigin();
        }
        const int32_t stick = GetWeapons().FindWeapon("demo_throwing_stick");
        if (!m_bBrandLies || stick == -1 || brannoc->GetCurrentWeapon() != stick) return;
        m_bBrandTaken = FlatDistance(brannoc->GetOrigin(), m_brandAt) < 80.0f || m_bBrandTaken;
        const SCombatState* state = brannoc->GetCombatState();
        const uint32_t glow = state ? state->m_uWeaponLoopHandle : 0u;
        if (glow && glow != m_uGlow)
        {
            ++m_iGlows;
            m_uGlow = glow;
        }
    }

    void WatchPopups(CActor* tavi)
    {
        const bool up = InNode(tavi, "popupstart") || InNode(tavi, "popuploop") || InNode(tavi, "popupbreak");
        if (InNode(tavi, "popupstart") && !m_bInPopup)
        {
            m_popups.push_back({});
            m_bInPopup = true;
            m_fPopupStart = GameSeconds();
        }
        if (m_popups.empty()) return;
        SPopup& p = m_popups.back();
        if (up)
        {
            p.m_fTop = std::max(p.m_fTop, tavi->GetHeightAboveGround());
            p.m_fUp = GameSeconds() - m_fPopupStart;
        }
        if (InNode(tavi, "popuploop")) p.m_bLoop = true;
        if (InNode(tavi, "popupbreak")) p.m_bBrokeFree = true;
        if (InNode(tavi, "popupland")) p.m_bLandedOnBack = true;
        if (InNode(tavi, "jumpland") && p.m_bBrokeFree) p.m_bLandedOnFeet = true;
        if (InNode(tavi, "idle") && m_bInPopup)
        {
            p.m_bGotUp = true;
            m_bInPopup = false;
        }
    }

    void WatchBanter(CActor* tavi, CActor* brannoc, CActor* sela)
    {
        CGameSound& sound = GetGameSound();
        // The frames her line is the voice that plays.
        if (m_iBanterSound != -1 && sound.GetCurrentVoice() == m_iBanterSound) ++m_iBanterFrames;
        if (sound.GetEntitySoundCount() == m_iVoices) return;
        m_iVoices = sound.GetEntitySoundCount();
        if (sound.GetLastSoundEntity() != tavi->GetHandle() || !InNode(tavi, "boredloop")) return;
        // Her line about one of the team mates: the sound of that mate's banter category.
        for (const CActor* mate : {brannoc, sela, AsActor(GetWorld()->FindEntityByName("Hero_odo"))})
        {
            const int32_t category = mate ? GetBanterCategoryOfDefinition(mate->GetDefName().c_str()) : kNoBanterCategory;
            if (category != kNoBanterCategory && sound.GetLastEntitySound() == tavi->GetCategorySound(category))
            {
                ++m_iBanterLines;
                m_iBanterSound = sound.GetLastEntitySound();
            }
        }
    }

    void WatchAllyThrow(CActor* brannoc, CActor* sela)
    {
        if (InNode(brannoc, "throwally") && InNode(sela, "throwallyvictim") && !m_bHeld)
        {
            m_bHeld = true;
            m_heldAt = sela->GetOrigin();
            m_fSelaHealth = sela->GetHealth();
        }
        if (!m_bHeld) return;
        if (InNode(sela, "thrownbackloop"))
        {
            m_bFlew = true;
            m_fFlight = std::max(m_fFlight, FlatDistance(sela->GetOrigin(), m_heldAt));
        }
        if (m_bFlew && InNode(sela, "thrownget")) m_bSelaGotUp = true;
        m_fSelaLowest = std::min(m_fSelaLowest, sela->GetHealth());
    }

    std::vector<SPopup> m_popups;
    bool m_bInPopup = false;
    float m_fPopupStart = 0.0f;
    bool m_bTosserCame = false, m_bTosserFell = false;
    int32_t m_iVoices = 0, m_iBanterLines = 0, m_iBanterSound = -1, m_iBanterFrames = 0;
    bool m_bHandedToBrannoc = false;
    bool m_bHeld = false, m_bFlew = false, m_bSelaGotUp = false;
    SVec3 m_heldAt{}, m_brandAt{};
    bool m_bBrandLies = false, m_bBrandTaken = false;
    uint32_t m_uGlow = 0;
    int32_t m_iGlows = 0;
    float m_fFlight = 0.0f, m_fSelaHealth = -1.0f, m_fSelaLowest = 1e9f;
};
} // namespace

TEST_F(Actors2RoadGameTest, TheTosserThrowsTaviUpSheBantersAndBrannocThrowsSelaAndTakesUpTheBrand)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());

    // The butts: the first floats her up and lets her down on her back, from which she gets
    // up; the second, mashed early, breaks her free into a jump that lands on her feet.
    ASSERT_TRUE(m_bTosserCame) << "no tosser came up";
    ASSERT_GE(m_popups.size(), 2u) << "the tosser did not throw her up twice";
    const SPopup& first = m_popups[0];
    EXPECT_GT(first.m_fTop, 80.0f) << "the first butt did not throw her high";
    EXPECT_TRUE(first.m_bLoop) << "she did not float on past the pop-up's start";
    EXPECT_GT(first.m_fUp, 1.0f) << "she did not float a while";
    EXPECT_TRUE(first.m_bLandedOnBack);
    EXPECT_FALSE(first.m_bBrokeFree) << "she broke free without a press";
    EXPECT_TRUE(first.m_bGotUp) << "she never got up from the first pop-up";
    const SPopup& second = m_popups[1];
    EXPECT_TRUE(second.m_bBrokeFree) << "her presses did not break her free";
    EXPECT_TRUE(second.m_bLandedOnFeet);
    EXPECT_FALSE(second.m_bLandedOnBack) << "broken free, she still came down on her back";
    EXPECT_LT(second.m_fTop, first.m_fTop) << "breaking free did not cut her float short";
    EXPECT_TRUE(second.m_bGotUp);
    for (const SPopup& p : m_popups) EXPECT_TRUE(p.m_bGotUp) << "a pop-up never ended";
    EXPECT_TRUE(m_bTosserFell) << "the tosser still stands";

    // Bored, her banter line about a team mate, once in the minute the road leaves her.
    EXPECT_EQ(m_iBanterLines, 1);
    // It plays its whole tone (0.11 s, 13 frames): the mate it speaks of does not cut it short.
    EXPECT_GE(m_iBanterFrames, 13) << "her banter line was cut short";

    // The d-pad's right: the pad plays Brannoc, and Tavi goes back to the AI.
    EXPECT_TRUE(m_bHandedToBrannoc);
    // His guard press facing Sela: he holds her, throws her well away, and she gets up unhurt.
    ASSERT_TRUE(m_bHeld) << "Brannoc never took Sela up";
    EXPECT_TRUE(m_bFlew) << "Sela was not thrown";
    EXPECT_GT(m_fFlight, 150.0f) << "Sela did not fly far";
    EXPECT_TRUE(m_bSelaGotUp) << "Sela never got up";
    EXPECT_GE(m_fSelaLowest, m_fSelaHealth) << "the ally throw hurt Sela";

    // The brand left where the tosser fell, taken up there by Brannoc (X): its glow plays in
    // his hand, and plays again when its loop has run.
    ASSERT_TRUE(m_bBrandLies) << "the tosser left no brand";
    EXPECT_TRUE(m_bBrandTaken) << "Brannoc did not take the brand up";
    EXPECT_GE(m_iGlows, 2) << "the brand's glow did not play in his hand, or was not renewed";
}
