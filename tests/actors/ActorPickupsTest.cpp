// Pickups and lifting on the headless demo zone: a dropped weapon lands clear of the actor
// that dropped it, carries the broken mark, and is due to go unless it is permanent; a body
// marked "nopickup" is never lifted, however light.
#include "ActorTestSupport.h"
#include "characters/weapons/Weapons.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"

namespace
{
class ActorPickupsTest : public ActorTest
{
  protected:
    CActor* Gunner(const SVec3& at)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        if (!actor) return nullptr;
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        actor->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 60.0f});
        actor->EquipWeapon(GetWeapons().FindWeapon("demo_gun"), false, false, false);
        return actor;
    }
};

bool FlatOverlap(const SBox& a, const SBox& b)
{
    return a.m_vMin.x < b.m_vMax.x && b.m_vMin.x < a.m_vMax.x && a.m_vMin.y < b.m_vMax.y &&
           b.m_vMin.y < a.m_vMax.y;
}
} // namespace

TEST_F(ActorPickupsTest, ADropLandsClearCarriesTheBrokenMarkAndIsDueToGoUnlessPermanent)
{
    struct SCase
    {
        bool m_bPermanent;
        bool m_bBroken;
    };
    for (const SCase& c : {SCase{false, true}, SCase{true, false}})
    {
        SCOPED_TRACE(c.m_bPermanent ? "permanent" : "expiring");
        ASSERT_TRUE(GetEntityDefinitions()->SetValue("dummy_pickupweapon", "noautoremove",
                                                     c.m_bPermanent ? "true" : "false"));
        const SVec3 at = {-800.0f, -300.0f, 0.0f};
        CActor* actor = Gunner(at);
        ASSERT_NE(actor, nullptr);
        ASSERT_NE(actor->GetCurrentWeapon(), -1);
        actor->SetWeaponBroken(c.m_bBroken);
        // Dropped right where the actor stands, it is placed out of the actor's box.
        CPickupWeaponEntity* pickup =
            AsPickupWeapon(actor->DropWeapon({at.x + 1.0f, at.y, 20.0f}, {0.0f, 0.0f, 1.0f}, false, false));
        ASSERT_NE(pickup, nullptr);
        ASSERT_TRUE(pickup->GetBounds() && actor->GetBounds());
        EXPECT_FALSE(FlatOverlap(*pickup->GetBounds(), *actor->GetBounds()));
        EXPECT_EQ(pickup->IsBroken(), c.m_bBroken);
        EXPECT_FALSE(actor->IsWeaponBroken());
        EXPECT_EQ(pickup->IsPermanent(), c.m_bPermanent);
        EXPECT_EQ((pickup->GetStateByte() & kStatePersistent) != 0, c.m_bPermanent);
        // Only an expiring one has its removal coming (30 s on, as the drop test shows).
        EXPECT_EQ(pickup->IsRemovePending(), !c.m_bPermanent);
    }
}

TEST_F(ActorPickupsTest, ABodyMarkedNoPickupIsNeverLifted)
{
    GetEntityDefinitions()->AddCharacterDef("light_box", "physent", "", 12, "none", true, nullptr);
    ASSERT_TRUE(GetEntityDefinitions()->SetValue("light_box", "heaviness", "0"));
    CActor* actor = Gunner({-800.0f, -300.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    CPhysicalEntity* box = AsPhysicalEntity(SpawnEntity("light_box", "light_box", {-700.0f, -300.0f, 0.0f}, {0, 0, 0}, -1));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetHeaviness(), 0);
    EXPECT_TRUE(actor->CanLiftEntity(box));
    SEntityFlags flags = box->GetFlags();
    flags.Assign(kFlagNoPickup, true);
    box->SetFlagWords(flags);
    EXPECT_FALSE(actor->CanLiftEntity(box));
}
