// The sunrod's nook (chars2.txt) played in the program from the start screen as `--input`
// plays it: the ember draught taken up by a use is drunk at once (its script's notice and
// experience, none left in the pack), and the sunrod taken up fells the grub that comes up
// with one beam, drawn from the hand to the grub, the rod kept in hand after.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/items/InventorySystem.h"
#include "characters/weapons/Weapons.h"
#include "combat/nodes/FightStyle.h"
#include "entities/World.h"
#include "ui/hud/Hud.h"

namespace
{
class Chars2RoadGameTest : public StartingGameTest
{
  protected:
    void Look()
    {
        if (PlayingZone() != "demo_zone2") return;
        CActor* hero = GetActor(GetPlayerActor(0));
        IWorld* world = GetWorld();
        if (!hero || !world) return;
        const SCharacterRecord* record = hero->GetStatRecord();
        const uint32_t xp = record ? record->GetExperience() : 0;

        // The draught: the leader's experience just before and after its notice.
        const char* notice = GetHud().GetNewestMessageText();
        const bool drunk = notice && strcasestr(notice, "ember draught burns warm");
        if (world->FindEntityByName("ember_draught_1")) m_bDraughtLaid = true;
        if (drunk && !m_bDrunk)
        {
            m_bDrunk = true;
            m_xpGained = int64_t(xp) - int64_t(m_xpBefore);
        }
        if (!m_bDrunk) m_xpBefore = xp;

        // The rod in hand, its style over the hero's own.
        const CFightStyle* style = hero->GetOverrideStyle();
        const bool holding =
            hero->GetCurrentWeapon() == GetWeapons().FindWeapon("demo_sunrod") &&
            hero->GetCurrentWeapon() >= 0 && style &&
            std::string(style->GetPathName()->c_str()).find("sunrod_beam") != std::string::npos;
        if (holding) m_bHeld = true;

        const CActor* grub = AsActor(world->FindEntityByName("sunrod_grub_1"));
        if (grub && !m_bGrubStruck)
        {
            m_grub = grub->GetHandle();
            if (m_grubStart < 0.0f) m_grubStart = grub->GetHealth();
            const SVec3 h = hero->GetOrigin(), g = grub->GetOrigin();
            m_grubDistance = std::sqrt((g.x - h.x) * (g.x - h.x) + (g.y - h.y) * (g.y - h.y));
            if (grub->GetHealth() < m_grubStart)
            {
                m_bGrubStruck = true;
                m_bStruckByLeader = grub->GetLastAttackerHandle() == hero->GetHandle();
                m_bStruckHolding = holding;
                m_beamLength = hero->GetBeamLength();
                m_bGrubFelled = grub->IsDead();
            }
        }
        if (m_bGrubStruck && !m_bGrubFelled)
        {
            const CActor* struck = GetActor(m_grub);
            m_bGrubFelled = !struck || struck->IsDead();
        }
        m_bHeldAtEnd = holding;
    }

    bool m_bDraughtLaid = false, m_bDrunk = false;
    uint32_t m_xpBefore = 0;
    int64_t m_xpGained = 0;
    bool m_bHeld = false, m_bHeldAtEnd = false;
    uint32_t m_grub = 0;
    float m_grubStart = -1.0f, m_grubDistance = 0.0f, m_beamLength = 0.0f;
    bool m_bGrubStruck = false, m_bStruckByLeader = false, m_bStruckHolding = false, m_bGrubFelled = false;
};
} // namespace

TEST_F(Chars2RoadGameTest, TheDraughtIsDrunkAsItIsTakenUpAndTheSunrodsBeamFellsTheGrub)
{
    ASSERT_TRUE(PlayWholeRoad(*this, "chars2.txt", [&](uint32_t) { Look(); }));

    // Taken up by a use, the draught runs its script at once: its notice and the party's
    // experience, and the one taken up is spent, none kept in the pack.
    ASSERT_TRUE(m_bDraughtLaid) << "the nook's mark laid no draught";
    ASSERT_TRUE(m_bDrunk) << "the draught's notice never came";
    EXPECT_EQ(m_xpGained, 30);
    CInventorySystem& inventory = GetInventorySystem();
    const CInventoryItem* draught = inventory.GetValidItemType(inventory.FindItemTypeIndex("EMBER_DRAUGHT"));
    ASSERT_NE(draught, nullptr);
    EXPECT_EQ(int(draught->GetCount()), 0) << "the drunk draught stayed in the pack";
    EXPECT_EQ(GetWorld()->FindEntityByName("ember_draught_1"), nullptr);

    // The rod's beam strikes the grub from the leader's hand and fells it; the beam is drawn
    // as far as the grub, not the rod's whole reach.
    ASSERT_TRUE(m_bHeld) << "the sunrod was never taken up";
    ASSERT_TRUE(m_bGrubStruck) << "nothing struck the grub";
    EXPECT_TRUE(m_bStruckByLeader);
    EXPECT_TRUE(m_bStruckHolding);
    EXPECT_TRUE(m_bGrubFelled);
    EXPECT_GT(m_beamLength, 0.5f * m_grubDistance);
    EXPECT_LT(m_beamLength, m_grubDistance + 20.0f);
    // A rod that keeps its uses is still in hand after the kill.
    EXPECT_TRUE(m_bHeldAtEnd);
}
