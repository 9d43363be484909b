// Stat data: the base answers, rage, the stored actor state, the equipped list, team
// experience and the hero's save form.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "support/ItemFixture.h"
#include "game/session/SaveStream.h"

// Asks the base class, the hero and the non-player the same kinds of questions. The leader powerup
// differs in a way callers must respect: base and hero return a null pointer, the non-player an
// empty string, so the result needs a null check before it is used as text.
TEST(StatsData, TheBaseAnswersTheNeutralDefaults)
{
    IStatsData base;
    CStatsHero hero;
    CStatsNPC npc;
    EXPECT_STREQ(base.GetLeaderName(), "none");
    EXPECT_STREQ(hero.GetLeaderName(), "none");
    EXPECT_EQ(base.GetLeaderPowerup(), nullptr); // no text at all
    EXPECT_EQ(hero.GetLeaderPowerup(), nullptr);
    EXPECT_STREQ(npc.GetLeaderPowerup(), "");
    EXPECT_STREQ(base.GetDeathNode(), "");
    EXPECT_EQ(npc.GetExperience(), 0u);
    // Setting experience on a non-player has no effect, and the getter goes on answering 0.
    npc.SetExperience(500);
    EXPECT_EQ(npc.GetExperience(), 0u);
    EXPECT_EQ(base.GetProcessedLevel(), 1);
    EXPECT_EQ(base.GetTeamLevel(), 1);
    EXPECT_FLOAT_EQ(npc.GetHealthScale(), 1.0f);
    EXPECT_TRUE(npc.IsStatsFromLevel());
    EXPECT_EQ(hero.GetEveryLevelRewardLevel(), 10u);
    EXPECT_TRUE(hero.IsAutoSpendEnabled());
    EXPECT_TRUE(hero.IsAutoEquipEnabled());
    EXPECT_EQ(hero.GetAutoSpendMode(), 2);
    // -1 stands for no player, as 0 is a valid index.
    EXPECT_EQ(hero.GetStoredPlayer(), -1);
}

// The byte runs from 0 to 253 and the factor is about 1/254. 0.5 * 254 = 127 is stored and reads
// back as roughly 0.5. 0.999 * 254 is about 253.7 and is cut to 253. Inputs of 1 and above are
// stored as 253 too, which reads back as exactly 1, although 253 / 254 would give only 0.996.
TEST(StatsData, RageIsStoredAsAByte)
{
    const struct
    {
        float in;
        uint8_t stored;
        float out;
    } cases[] = {{1.0f, 253, 1.0f}, {0.999f, 253, 1.0f}, {2.0f, 253, 1.0f},
                 {-1.0f, 0, 0.0f},  {0.0f, 0, 0.0f},     {0.5f, 127, 127 * 0.003937008f}};
    for (const auto& c : cases)
    {
        CStatsHero hero;
        hero.SetRageFraction(c.in);
        EXPECT_EQ(hero.GetRageByte(), c.stored) << c.in;
        EXPECT_FLOAT_EQ(hero.GetRageFraction(), c.out) << c.in;
    }
}

// The setter takes a signed value, so -5 must become 0 and not wrap to a huge unsigned number.
// 10000 is held at 2900, and 1234 passes unchanged.
TEST(StatsData, TeamExperienceStaysBetweenZeroAndTheLevelThirtyValue)
{
    CStatsHero hero;
    hero.SetTeamExperience(-5);
    EXPECT_EQ(hero.GetTeamExperience(), 0u);
    hero.SetTeamExperience(10000);
    EXPECT_EQ(hero.GetTeamExperience(), 2900u);
    hero.SetTeamExperience(1234);
    EXPECT_EQ(hero.GetTeamExperience(), 1234u);
}

TEST(StatsData, ResetKeepsTheStoredStateAndClearingCanKeepTheMeter)
{
    CStatsHero hero;
    SHeroSavedBlock block;
    block.m_fHealth = 500.0f;
    block.m_fEnergy = 20.0f;
    block.m_fSpecial = 0.75f;
    block.m_iPlayer = 2;
    // 3 sets bits 0 and 1. The checks below show that bit 0 stays with the kept meter, and that
    // bit 0 alone doesn't count as a stored state.
    block.m_uStoredFlags = 3;
    block.m_uExperience = 4000;
    hero.SetSavedBlock(block);
    hero.Reset();
    EXPECT_FLOAT_EQ(hero.GetStoredHealth(), 500.0f);
    EXPECT_EQ(hero.GetStoredPlayer(), 2);
    EXPECT_TRUE(hero.HasStoredState());
    EXPECT_EQ(hero.GetExperience(), 0u); // the rest goes back to its defaults

    // With true, the player and the stored state go but the special meter of 0.75 stays. The call
    // with false further down drops the meter and the last flag as well.
    hero.ClearStoredState(true);
    EXPECT_FALSE(hero.HasStoredState());
    EXPECT_EQ(hero.GetStoredPlayer(), -1);
    EXPECT_FLOAT_EQ(hero.GetStoredSpecial(), 0.75f);
    EXPECT_EQ(hero.GetSavedBlock().m_uStoredFlags & 1, 1);
    hero.ClearStoredState(false);
    EXPECT_FLOAT_EQ(hero.GetStoredSpecial(), 0.0f);
    EXPECT_EQ(hero.GetSavedBlock().m_uStoredFlags, 0);
    // The cleared state must not be mistaken for the state of a dead hero.
    EXPECT_FALSE(hero.IsStoredDead());
}

TEST(StatsData, OneItemIsEquippedAtMostAndAStaleEntryStillLeavesTheListEmpty)
{
    CInventorySystem& inventory = GetInventorySystem();
    ASSERT_TRUE(itemtest::LoadItems(R"(<item name="demo_ring" type="equipment" class="ring"/>)"));
    const uint8_t type = inventory.FindItemTypeIndex("demo_ring");
    // Two separate instances of one type, so that the second refusal below is about the full list
    // and not about a repeated handle.
    SItemHandle first, second;
    inventory.CreateItemOfType(first, type);
    inventory.CreateItemOfType(second, type);
    ASSERT_TRUE(first.IsValid() && second.IsValid());

    CStatsHero hero;
    EXPECT_FALSE(hero.EquipItem(SItemHandle()));
    ASSERT_TRUE(hero.EquipItem(first));
    EXPECT_TRUE(hero.IsItemListDirty());
    EXPECT_FALSE(hero.EquipItem(first));  // already equipped
    EXPECT_FALSE(hero.EquipItem(second)); // the list holds one
    EXPECT_EQ(hero.GetEntryCount(), 1);
    EXPECT_TRUE(hero.UnequipItem(first, 0));
    // The entry went with the first call, so a repeat reports false and doesn't lower the count
    // again.
    EXPECT_FALSE(hero.UnequipItem(first, 0));
    EXPECT_EQ(hero.GetEntryCount(), 0);

    ASSERT_TRUE(hero.EquipItem(second));
    // A copy of the handle is destroyed. The hero isn't told, so its list still holds an entry
    // whose item is gone, and the call below must remove it without an item to work on.
    SItemHandle doomed = second;
    inventory.DestroyInstance(doomed); // the entry goes stale
    hero.UnequipAllItems(0);
    EXPECT_EQ(hero.GetEntryCount(), 0);
    // The inventory system is shared by the tests, so the items and types loaded here are cleared
    // for the next one.
    inventory.ResetForNewGame();
}

TEST(StatsData, AHeroWithNothingEquippedSavesTheEmptyItemRecordThenItsBlock)
{
    CStatsHero hero;
    hero.SetExperience(777);
    hero.SetTeamLevel(4);
    std::vector<uint8_t> buffer(1024);
    CSaveGameStream stream;
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    hero.SaveState(stream);
    // 76 bytes of item record, then 48 bytes of hero block, 124 in total. The offsets below add 76
    // to reach into the block: experience at 96, team level at 119.
    ASSERT_EQ(stream.GetUsed(), 76 + 48);
    const SItemSaveRecord empty;
    EXPECT_EQ(std::memcmp(buffer.data(), empty.m_au, 76), 0);
    int32_t type = 0;
    // memcpy reads the integer without assuming that the byte buffer is aligned for it. The type
    // of -1 marks the record as holding no item.
    std::memcpy(&type, buffer.data() + 4, 4);
    EXPECT_EQ(type, -1);
    uint32_t xp = 0;
    std::memcpy(&xp, buffer.data() + 76 + 20, 4);
    EXPECT_EQ(xp, 777u);
    EXPECT_EQ(buffer[76 + 43], 4);

    CStatsHero loaded;
    // The stream gets exactly the 124 bytes written, so a load that wanted more would run out of
    // data.
    stream.BeginRead(buffer.data(), 76 + 48);
    ASSERT_TRUE(loaded.LoadState(stream));
    EXPECT_EQ(loaded.GetEntryCount(), 0);
    EXPECT_EQ(loaded.GetExperience(), 777u);
    EXPECT_EQ(loaded.GetTeamLevel(), 4);
}

// Each case damages one field of a default block. That block passes the check first, so a refusal
// can only come from the damaged field. The not-a-number cases matter because such a value
// compares false with every bound, so a test for "below the minimum or above the maximum" would
// let it through.
TEST(StatsData, AStoredBlockFromOutsideIsChecked)
{
    const struct
    {
        const char* what;
        void (*damage)(SHeroSavedBlock& b);
    } cases[] = {
        {"health not a number", [](SHeroSavedBlock& b) { b.m_fHealth = __builtin_nanf(""); }},
        {"energy infinite", [](SHeroSavedBlock& b) { b.m_fEnergy = __builtin_inff(); }},
        {"meter not a number", [](SHeroSavedBlock& b) { b.m_fSpecial = -__builtin_nanf(""); }},
        {"player 4", [](SHeroSavedBlock& b) { b.m_iPlayer = 4; }},
        {"player -2", [](SHeroSavedBlock& b) { b.m_iPlayer = -2; }},
        {"team level 31", [](SHeroSavedBlock& b) { b.m_uTeamLevel = 31; }},
    };
    EXPECT_TRUE(SHeroSavedBlock().Check());
    for (const auto& c : cases)
    {
        SHeroSavedBlock block;
        c.damage(block);
        EXPECT_FALSE(block.Check()) << c.what;
    }
}

TEST(StatsData, RestoringTheStoredStateKeepsTheActorWithinItsMaxima)
{
    CActor actor(0, "hero", nullptr, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    actor.SetMaxHealth(420.0f);
    actor.SetMaxEnergy(50.0f);
    actor.SetPlayerIndex(1);
    CStatsHero hero;
    // Having nothing stored counts as success, and the actor keeps its player index of 1.
    EXPECT_TRUE(hero.RestoreActorState(&actor)); // nothing stored: nothing changes
    EXPECT_EQ(actor.GetPlayerIndex(), 1);
    SHeroSavedBlock block;
    // Above the actor's maximum of 420 on purpose, so the restore has to cut it. The energy of 20
    // is below its maximum of 50 and comes through unchanged.
    block.m_fHealth = 500.0f;
    block.m_fEnergy = 20.0f;
    block.m_fSpecial = 0.75f;
    block.m_iPlayer = -1;
    block.m_uStoredFlags = 3;
    hero.SetSavedBlock(block);
    ASSERT_TRUE(hero.RestoreActorState(&actor));
    EXPECT_FLOAT_EQ(actor.GetHealth(), 420.0f);
    EXPECT_FLOAT_EQ(actor.GetEnergy(), 20.0f);
    EXPECT_FLOAT_EQ(actor.GetSpecialMeter(), 0.75f);
    EXPECT_EQ(actor.GetPlayerIndex(), -1); // stored as computer-controlled

    // Capturing takes the actor's values back.
    actor.SetHealth(99.0f);
    // A second hero, so that the values read below come from the capture and not from the block
    // set on the first one.
    CStatsHero other;
    ASSERT_TRUE(other.CaptureActorState(&actor));
    EXPECT_TRUE(other.HasStoredState());
    EXPECT_FLOAT_EQ(other.GetStoredHealth(), 99.0f);
    EXPECT_EQ(other.GetStoredPlayer(), -1);
    EXPECT_EQ(other.GetSavedBlock().m_uStoredFlags, 3);
}

TEST(StatsData, AWornItemOfASetNamesTheHerosItemGroup)
{
    CInventorySystem& inventory = GetInventorySystem();
    ASSERT_TRUE(itemtest::LoadItems(R"(<item name="vest" type="equipment" class="a" set="wardens"/>
                                       <item name="rag" type="equipment" class="a"/>)"));
    SItemHandle vest, rag;
    inventory.CreateItemOfType(vest, inventory.FindItemTypeIndex("vest"));
    inventory.CreateItemOfType(rag, inventory.FindItemTypeIndex("rag"));
    CStatsHero hero;
    // Starts at a value other than 0 to show that a failed query still writes the output, setting
    // it to 0.
    uint32_t group = 7;
    EXPECT_FALSE(hero.GetEquippedItemGroup(&group));
    EXPECT_EQ(group, 0u);
    ASSERT_TRUE(hero.EquipItem(vest));
    EXPECT_TRUE(hero.GetEquippedItemGroup(&group));
    EXPECT_EQ(group, handle_str<0>::Find("wardens").value());
    // The list holds one item, so the vest has to come off before the rag, which belongs to no
    // set, can be worn.
    ASSERT_TRUE(hero.UnequipItem(vest, 0));
    ASSERT_TRUE(hero.EquipItem(rag));
    EXPECT_FALSE(hero.GetEquippedItemGroup(&group));
    inventory.ResetForNewGame();
}

// Worn, an item's owner code says so; taken off, it lies in the pack of the player the
// reason names, and a reason that names no player leaves it with no owner.
TEST(StatsData, AnItemTakenOffLiesInThePackOfThePlayerTheReasonNames)
{
    CInventorySystem& inventory = GetInventorySystem();
    ASSERT_TRUE(itemtest::LoadItems(R"(<item name="demo_ring" type="equipment" class="ring"/>)"));
    const uint8_t type = inventory.FindItemTypeIndex("demo_ring");
    struct Case
    {
        int32_t reason;
        uint8_t owner;
    };
    // Reasons 0 to 3 select a pack, stored as kOwnerPack plus the reason; the two ends are tried
    // here. -1 and 4 lie just outside and must give kOwnerNone, not a code beyond the packs.
    for (const Case& c :
         {Case{0, kOwnerPack}, Case{3, uint8_t(kOwnerPack + 3)}, Case{-1, kOwnerNone}, Case{4, kOwnerNone}})
    {
        SItemHandle ring;
        inventory.CreateItemOfType(ring, type);
        ASSERT_TRUE(ring.IsValid());
        CStatsHero hero;
        ASSERT_TRUE(hero.EquipItem(ring));
        // Confirms the worn code first, so the owner seen after the removal is known to have been
        // written by that removal.
        EXPECT_EQ(ring.Get()->GetByteField(), kOwnerEquipped);
        ASSERT_TRUE(hero.UnequipItem(ring, c.reason));
        EXPECT_EQ(ring.Get()->GetByteField(), c.owner) << "reason " << c.reason;
        inventory.DestroyInstance(ring);
    }
    inventory.ResetForNewGame();
}

// The death notice knocks a hero out until its stored state is cleared (its revival);
// other characters' stat data is never knocked out.
TEST(StatsData, ADeathKnocksAHeroOutUntilItsStoredStateIsCleared)
{
    CStatsHero hero;
    EXPECT_FALSE(hero.IsTimerExpired());
    hero.OnDeath();
    EXPECT_TRUE(hero.IsTimerExpired());
    hero.Reset();
    EXPECT_TRUE(hero.IsTimerExpired()) << "a reset keeps the stored state";
    // Keeping the meter doesn't keep the knock-out: the call with true is enough to end it.
    hero.ClearStoredState(true);
    EXPECT_FALSE(hero.IsTimerExpired());
    CStatsNPC npc;
    npc.OnDeath();
    EXPECT_FALSE(npc.IsTimerExpired());
}
