// The weapons road (kit_weapons.txt) played in the program from the start screen as
// `--input` plays it: in the landing's weapons corner the driftwood club is laid before
// the lead, who takes it up into his hand in the club's own style and lets it fall again,
// where it lies as a club to be taken up once more.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/weapons/Weapons.h"
#include "collision/Query.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"

namespace
{
class KitWeaponsRoadGameTest : public StartingGameTest
{
};

// A club lying in the world: a weapon pickup of the given weapon other than the one laid.
bool ClubLiesDropped(int32_t club, uint32_t laid)
{
    bool found = false;
    CStaticQuery* query = CreateQueryOfClassName("pickupweaponent");
    while (query && !query->IsEmpty())
    {
        CEntity* e = query->GetFirst();
        if (CPickupWeaponEntity* pickup = AsPickupWeapon(e))
            found |= pickup->GetHandle() != laid && pickup->GetWeapon() == club;
        query->CombineEntity(kQueryRemove, e->GetHandle());
    }
    ReleaseQuery(query);
    return found;
}
} // namespace

TEST_F(KitWeaponsRoadGameTest, TheLeadTakesUpTheClubInItsStyleAndLetsItFall)
{
    bool laid = false, tookUp = false, inHand = false, dropped = false;
    uint32_t laidHandle = 0;
    const auto look = [&](uint32_t)
    {
        if (PlayingZone() != "demo_zone2") return;
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!hero) return;
        const int32_t club = GetWeapons().FindWeapon("demo_club");
        if (CEntity* lying = GetWorld()->FindEntityByName("driftwood_club_1"); lying && !laid)
        {
            laid = true;
            laidHandle = lying->GetHandle();
        }
        const CCombatNode* node = hero->GetCurrentNode();
        const CFightStyle* style = hero->GetOverrideStyle();
        if (node && std::string(node->GetName()->c_str()) == "club_pickup" && style &&
            std::string(style->GetPathName()->c_str()) == "data/fightstyles/ashblade")
            tookUp = true;
        const bool holding = club != -1 && hero->GetCurrentWeapon() == club &&
                             hero->GetBoltOnModel(CActor::kWeaponSlot) != nullptr;
        if (holding && laidHandle && !IsEntityHandleValid(laidHandle)) inHand = true;
        if (inHand && !holding && hero->GetCurrentWeapon() == -1 && ClubLiesDropped(club, laidHandle))
            dropped = true;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "kit_weapons.txt", look));
    EXPECT_TRUE(laid) << "the corner lays the club down";
    EXPECT_TRUE(tookUp) << "the club's own style takes it up";
    EXPECT_TRUE(inHand) << "the club in the lead's hand, gone from the ground";
    EXPECT_TRUE(dropped) << "let fall, the club lies on the ground again";
}
