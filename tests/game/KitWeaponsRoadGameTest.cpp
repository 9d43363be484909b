// The weapons road (kit_weapons.txt) played in the program from the start screen as
// `--input` plays it: in the landing's weapons corner the driftwood club is laid before
// the lead, who takes it up into his hand in the club's own style and lets it fall again
// for the ferry oar, so that the club lies as a club to be taken up once more; with the oar
// in hand, in the oar's own style, the lead swings it at the grub that comes up, and the
// blow that harms the grub wears the oar out: it breaks and leaves the hand for good. Last
// the lead mans the corner's mounted gun: the stick turns and tilts it without moving him,
// the attack fires it, the guard lets it go, and he walks off level again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/weapons/Weapons.h"
#include "collision/Query.h"
#include "combat/nodes/CombatNode.h"
#include "combat/handlers/WeaponHandlers.h"
#include "combat/nodes/FightStyle.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"

namespace
{
class KitWeaponsRoadGameTest : public StartingGameTest
{
};

// A weapon lying in the world: a live weapon pickup of the given weapon other than the one laid.
bool ClubLiesDropped(int32_t club, uint32_t laid)
{
    bool found = false;
    if (club == -1) return false;
    CStaticQuery* query = CreateQueryOfClassName("pickupweaponent");
    while (query && !query->IsEmpty())
    {
        CEntity* e = query->GetFirst();
        // A pickup killed this frame (a weapon that broke) lies there no more.
        if (CPickupWeaponEntity* pickup = AsPickupWeapon(e); pickup && !pickup->IsDead())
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
    // The oar: in the hand in its own style, swung at the grub, worn out by the blow that
    // harms it, and gone from the hand without a pickup left behind.
    bool oarInHand = false, swung = false, recoil = false, grubHurt = false, broke = false, oarLies = false;
    float grubHealth = -1.0f;
    const auto lookOar = [&]()
    {
        if (PlayingZone() != "demo_zone2") return;
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!hero) return;
        const int32_t oar = GetWeapons().FindWeapon("demo_oar");
        const bool holding = oar != -1 && hero->GetCurrentWeapon() == oar &&
                             hero->GetBoltOnModel(CActor::kWeaponSlot) != nullptr;
        const CFightStyle* style = hero->GetOverrideStyle();
        if (holding && style && std::string(style->GetPathName()->c_str()) == "data/fightstyles/oar_swing")
            oarInHand = true;
        const CCombatNode* node = hero->GetCurrentNode();
        if (holding && node && std::string(node->GetName()->c_str()) == "attack1" && style &&
            std::string(style->GetPathName()->c_str()) == "data/fightstyles/oar_swing")
        {
            swung = true;
            // The swing is the weapon's own node: it sets when the oar may swing again.
            recoil = recoil || hero->GetNextFireTime() > 0.0f;
        }
        if (const CActor* grub = AsActor(GetWorld()->FindEntityByName("corner_grub_1")))
        {
            // Only the blows struck while the oar is in hand count.
            if (grubHealth >= 0.0f && grub->GetHealth() < grubHealth && swung && !broke) grubHurt = true;
            grubHealth = grub->GetHealth();
        }
        if (oarInHand && swung && !holding && hero->GetCurrentWeapon() == -1 && hero->GetWeaponDurability() == 0.0f)
            broke = true;
        if (broke) oarLies = oarLies || ClubLiesDropped(oar, 0);
    };
    // The mounted gun: manned (locked in place), aimed by the stick inside its limits, fired,
    // and let go, after which the lead stands level and walks again.
    bool manned = false, aimed = false, fired = false, leftGun = false, walkedOff = false, stayedPut = true;
    SVec3 mannedAt{}, leftAt{};
    float firstHeading = 0.0f;
    const auto lookGun = [&]()
    {
        if (PlayingZone() != "demo_zone2") return;
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!hero) return;
        const CCombatNode* node = hero->GetCurrentNode();
        const std::string name = node ? node->GetName()->c_str() : "";
        const bool onGun = name == "bfg_aim" || name == "bfg_fire";
        if (onGun && !manned)
        {
            manned = (hero->GetControlFlags(0) & 0x80) != 0;
            mannedAt = hero->GetOrigin();
            firstHeading = hero->GetAngles().z;
        }
        if (manned && onGun)
        {
            const SVec3& a = hero->GetAngles();
            const SVec3 o = hero->GetOrigin();
            stayedPut = stayedPut && std::hypot(o.x - mannedAt.x, o.y - mannedAt.y) < 8.0f;
            if (std::fabs(a.z - firstHeading) > 0.5f && a.z >= kMountedHeadingMin - 1e-4f &&
                a.z <= kMountedHeadingMax + 1e-4f && a.y <= kMountedElevationMax + 1e-4f &&
                a.y >= kMountedElevationMin - 1e-4f)
                aimed = true;
            if (name == "bfg_fire" && hero->GetLastTraceTime() >= 0.0f) fired = true;
        }
        if (manned && name == "bfg_end" && !leftGun)
        {
            leftGun = !(hero->GetControlFlags(0) & 0x80) && hero->GetAngles().y == 0.0f;
            leftAt = hero->GetOrigin();
        }
        if (leftGun && !onGun)
        {
            const SVec3 o = hero->GetOrigin();
            if (std::hypot(o.x - leftAt.x, o.y - leftAt.y) > 60.0f && hero->GetAngles().y == 0.0f) walkedOff = true;
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "kit_weapons.txt",
                              [&](uint32_t frame) { look(frame), lookOar(), lookGun(); }));
    EXPECT_TRUE(laid) << "the corner lays the club down";
    EXPECT_TRUE(tookUp) << "the club's own style takes it up";
    EXPECT_TRUE(inHand) << "the club in the lead's hand, gone from the ground";
    EXPECT_TRUE(dropped) << "let fall, the club lies on the ground again";
    EXPECT_TRUE(oarInHand) << "the oar taken up into the hand in its own style";
    EXPECT_TRUE(swung) << "the oar swung in its style's attack";
    EXPECT_TRUE(recoil) << "the swing waits out the oar's recoil";
    EXPECT_TRUE(grubHurt) << "the swing harms the grub";
    EXPECT_TRUE(broke) << "the blow wears the oar out and it leaves the hand";
    EXPECT_FALSE(oarLies) << "a broken oar leaves nothing to take up";
    EXPECT_TRUE(manned) << "the lead mans the mounted gun";
    EXPECT_TRUE(stayedPut) << "on the gun the stick aims and never moves the lead";
    EXPECT_TRUE(aimed) << "the stick turns the gun inside its limits";
    EXPECT_TRUE(fired) << "the attack fires the gun";
    EXPECT_TRUE(leftGun) << "the guard lets the gun go, the lead level again";
    EXPECT_TRUE(walkedOff) << "off the gun the lead walks away upright";
}
