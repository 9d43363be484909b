// Items in the headless game on the demo zone: the demo item file's types, a defeated
// enemy's drop from the seeded synchronised stream lying in the world table, the key
// lock opened with the demo key, potions and gear attaching their powerups to a hero, and
// the inventory carried through the save stream.
#include <cstring>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "characters/items/InventorySystem.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"

namespace
{
std::vector<std::string> WorldItems()
{
    std::vector<std::string> names(CInventorySystem::kWorldSlots);
    for (int32_t slot = 0; slot < CInventorySystem::kWorldSlots; ++slot)
    {
        SItemHandle h;
        if (GetInventorySystem().GetWorldItem(slot, h)) names[size_t(slot)] = h.Get()->GetItemType()->GetName().c_str();
    }
    return names;
}

std::string PackItemName(int32_t player)
{
    CInventorySystem& inventory = GetInventorySystem();
    for (SItemHandle at = inventory.GetInventoryHead(); at.IsValid(); at = at.Get()->GetNextRef())
        if (at.Get()->GetByteField() == kOwnerPack + player)
        {
            char name[64];
            at.Get()->FormatName(name, int32_t(sizeof(name)));
            return name;
        }
    return "";
}
} // namespace

TEST_F(GameTest, DemoItemsDropOpenTheGateAndTravelInTheSaveStream)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CInventorySystem& inventory = GetInventorySystem();
    for (const char* name : {"HEALTH_ITEM", "ENERGY_ITEM", "VORKAN_PIP", "KEY1", "MONEY", "GEAR_VEST"})
        EXPECT_NE(inventory.FindItemTypeIndex(name), CInventorySystem::kNoType) << name;
    EXPECT_EQ(inventory.GetCountByName("HEALTH_ITEM"), 3);

    // A defeated demo enemy's drop: the seeded stream decides, and what lies on the ground
    // is held by the world table.
    CEntity* grub = nullptr;
    for (int32_t i = 0; i < CWorld::kSlots && !grub; ++i)
        if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i)); actor && actor->GetTeam() != 29) grub = actor;
    ASSERT_NE(grub, nullptr);
    const int32_t free = inventory.CountFreeWorldSlots();
    bool placed = false;
    for (uint32_t seed = 1; seed <= 20 && !placed; ++seed)
    {
        SeedRandom(seed * 7919u, true);
        GetGameObject().OnActorDeath(5, grub->GetHandle(), false);
        placed = inventory.CountFreeWorldSlots() < free;
    }
    ASSERT_TRUE(placed);

    // The gate opens for the player's hero while the party holds the key, and uses it up.
    CGame& game = GetGameObject();
    game.ClearHeroes();
    game.ChangeActivatingHero(0, handle_str<0>("Tavi"));
    CActor* tavi = game.CreateHero("tavi", 0);
    ASSERT_NE(tavi, nullptr);
    CPhysicalEntity* gate = AsPhysicalEntity(SpawnEntity("demo_gate_lock", "gate_1", {0, 0, 0}, {0, 0, 0}, 0));
    ASSERT_NE(gate, nullptr);
    SEntityFlags flags = gate->GetFlags();
    flags.Assign(kFlagKeyLocked, true);
    gate->SetFlagWords(flags);
    ASSERT_FALSE(tavi->IsAiControlled());
    EXPECT_FALSE(gate->Act(tavi, false, nullptr));
    inventory.SetCountByName("KEY1", 1);
    EXPECT_TRUE(gate->Act(tavi, false, nullptr));
    EXPECT_EQ(inventory.GetCountByName("KEY1"), 0);

    // A health potion used by the hero gives it its powerup and uses one charge.
    const SItemHandle health = inventory.GetHealthTemplate();
    health.Get()->AcquireResources();
    const int32_t potions = inventory.GetCountByName("HEALTH_ITEM");
    ASSERT_TRUE(health.Get()->Use(tavi, false));
    EXPECT_TRUE(GetAttachedHead(tavi).IsValid());
    EXPECT_EQ(inventory.GetCountByName("HEALTH_ITEM"), potions - 1);
    health.Get()->ReleaseResources();

    // Gear applied to the hero attaches its base enhancement's powerup with the rolled value
    // of the demo's "3 5" defense as its amount: 3 at roll 0, 5 at roll 1.
    for (const float roll : {0.0f, 1.0f})
    {
        SItemHandle worn;
        inventory.CreateItemOfType(worn, inventory.FindItemTypeIndex("GEAR_VEST"));
        ASSERT_TRUE(worn.IsValid());
        IAttachedEnhancements* padding = worn.Get()->GetEnhancementB().Get();
        ASSERT_NE(padding, nullptr);
        padding->SetRoll(roll);
        worn.Get()->AcquireResources();
        TPowerupRef definition;
        padding->GetDefinition()->GetPowerupHandle(definition);
        worn.Get()->ApplyToEntity(tavi);
        int32_t amount = -1;
        for (TAttachedRef at = GetAttachedHead(tavi); at.IsValid(); at = at.Get()->GetNextLink())
            if (at.Get()->GetDefinition().m_uHandle == definition.m_uHandle) amount = at.Get()->GetAmount();
        EXPECT_EQ(amount, roll == 0.0f ? 3 : 5) << roll;
        RemovePowerupsByDef(tavi, definition, false);
        worn.Get()->ReleaseResources();
        inventory.DestroyInstance(worn);
    }

    // Gear's description leads with its defense from the demo texts; against other gear
    // the line adds the difference.
    SItemHandle padded, other;
    inventory.CreateItemOfType(padded, inventory.FindItemTypeIndex("GEAR_VEST"));
    inventory.CreateItemOfType(other, inventory.FindItemTypeIndex("GEAR_VEST"));
    ASSERT_TRUE(padded.IsValid() && other.IsValid());
    char text[256] = {};
    ASSERT_TRUE(padded.Get()->FormatDescription(text, int32_t(sizeof(text)), nullptr));
    EXPECT_EQ(std::string(text).rfind("Defense ", 0), 0u) << text;
    char compared[256] = {};
    padded.Get()->FormatDescription(compared, int32_t(sizeof(compared)), other.Get());
    EXPECT_NE(std::strchr(compared, '('), nullptr) << compared;
    inventory.DestroyInstance(padded);
    inventory.DestroyInstance(other);

    // The players' inventory, money and the items lying in the zone go through the stream.
    inventory.SetMoney(0, 321);
    inventory.SetCountByName("KEY1", 2);
    SItemHandle vest = inventory.CreateInstance(inventory.FindItemType("GEAR_VEST"), 5, 1, 0, 0, 0);
    ASSERT_TRUE(inventory.AddToInventory(vest, 1, kOwnerPack + 1));
    const std::string vestName = PackItemName(1);
    ASSERT_FALSE(vestName.empty());
    const std::vector<std::string> lying = WorldItems();

    CSavedGameBytes saved;
    ASSERT_TRUE(saved.Write());
    ASSERT_TRUE(Exec("resetgame"));
    inventory.ResetForNewGame();
    EXPECT_EQ(inventory.GetMoney(0), 0u);
    EXPECT_EQ(PackItemName(1), "");

    ASSERT_TRUE(saved.Read());
    EXPECT_EQ(inventory.GetMoney(0), 321u);
    EXPECT_EQ(inventory.GetCountByName("KEY1"), 2);
    EXPECT_EQ(PackItemName(1), vestName);
    EXPECT_EQ(WorldItems(), lying);
    // New items take serials after every restored one.
    EXPECT_GT(uint32_t(game.GetItemSerial()), inventory.GetHighestSerial());
}
