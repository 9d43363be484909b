// Hero and non-player stat data: rage, stored actor state, the equipped list, the hero
// save form, and the non-player defaults.
#include "characters/StatsData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/Characters.h"
#include "characters/TalentValues.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/InventorySystem.h"
#include "core/NumberClamp.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"

// Moves a hero's state between the live actor, a 48-byte block and the save stream, and keeps the
// worn-item list in step with the inventory. CaptureActorState fills the block and sets its stored
// bits, RestoreActorState reads those bits to decide what to hand back, and ClearStoredState ends
// the cycle. Equipping and unequipping change three things together: the sorted list, the
// list-changed flag in the block and the item's owner byte. Loading checks a block before it
// replaces the current one. The non-player part resets its defaults and looks up health by level.
bool SHeroSavedBlock::Check() const
{
    // A NaN health would fail the comparison in RestoreActorState and come back as full health, so
    // values that are not finite are refused here.
    if (!std::isfinite(m_fHealth) || !std::isfinite(m_fEnergy) || !std::isfinite(m_fSpecial) ||
        !std::isfinite(m_fReviveCountdown))
        return false;
    if (m_iPlayer < -1 || m_iPlayer > 3) return false;
    return m_uTeamLevel >= 1 && m_uTeamLevel <= 30 && m_uProcessedLevel <= 99 && m_uProcessedTeamLevel <= 30;
}

// ---------------------------------------------------------------------------------------
// Hero

void CStatsHero::Reset()
{
    // Copied first because the block is rebuilt below. The stored actor state and its bits survive
    // a reset; experience, rage, levels and switches go back to their defaults.
    const SHeroSavedBlock kept = m_saved;
    m_iEquipped = 0;
    for (float& c : m_afColor)
        c = 0.0f;
    m_autoSpendBuild = handle_str<0>();
    m_uEveryLevelReward = 10;
    m_saved = SHeroSavedBlock();
    m_saved.m_fHealth = kept.m_fHealth;
    m_saved.m_fEnergy = kept.m_fEnergy;
    m_saved.m_fSpecial = kept.m_fSpecial;
    m_saved.m_iPlayer = kept.m_iPlayer;
    m_saved.m_uStoredFlags = kept.m_uStoredFlags;
}

// The byte counts in steps of 1/254, so 127 gives about 0.5. 253 is read as exactly 1, and 255
// reads as empty.
float CStatsHero::GetRageFraction() const
{
    const uint8_t r = m_saved.m_uRage;
    if (r == 0 || r == 255) return 0.0f;
    if (r == 253) return 1.0f;
    return float(r) * 0.003937008f;
}

void CStatsHero::SetRageFraction(float v)
{
    if (!(v > 0.0f)) v = 0.0f; // also a value that is not a number
    if (v > 1.0f) v = 1.0f;
    if (v == 1.0f)
        m_saved.m_uRage = 253;
    else if (v == 0.0f)
        m_saved.m_uRage = 0;
    else
    {
        // A value just under 1 can scale past 253 and is held there: 0.999 gives 253.7, is stored
        // as 253 and reads back as full.
        const int32_t r = ClampToInt<int32_t>(v * 254.0f);
        m_saved.m_uRage = uint8_t(r > 253 ? 253 : r);
    }
}

// Health, energy, player and the knocked-out bit are cleared either way; keepSpecial spares only
// the special meter and its bit 0.
void CStatsHero::ClearStoredState(bool keepSpecial)
{
    m_saved.m_fHealth = 0.0f;
    m_saved.m_fEnergy = 0.0f;
    m_saved.m_iPlayer = -1;
    m_saved.m_uStoredFlags = uint8_t(m_saved.m_uStoredFlags & ~(2u | kKnockedOut));
    if (!keepSpecial)
    {
        m_saved.m_fSpecial = 0.0f;
        m_saved.m_uStoredFlags = uint8_t(m_saved.m_uStoredFlags & ~1u);
    }
}

bool CStatsHero::CaptureActorState(const CActor* actor)
{
    if (!actor) return false;
    m_saved.m_fHealth = actor->GetHealth();
    m_saved.m_fEnergy = actor->GetEnergy();
    m_saved.m_fSpecial = actor->GetSpecialMeter();
    m_saved.m_iPlayer = actor->IsAiControlled() ? -1 : actor->GetPlayerIndex();
    // Marks the special meter (bit 0) and health with energy (bit 1) as stored. The knocked-out
    // bit stays as it was, so 4 becomes 7.
    m_saved.m_uStoredFlags = uint8_t(m_saved.m_uStoredFlags | 3u);
    return true;
}

bool CStatsHero::RestoreActorState(CActor* actor) const
{
    if (!actor) return false;
    if (m_saved.m_uStoredFlags & 2)
    {
        // The limits are refreshed first because the stored values are cut to the actor's maxima
        // below.
        actor->RefreshHealthEnergyLimits();
        bool keepValues = false;
        const int32_t player = m_saved.m_iPlayer;
        if (player >= 0)
        {
            // If the controller is inactive or the map came from a save, the actor's player
            // assignment is left alone, but health and energy are still restored.
            if (GetMultiplayer().IsControllerActive(player) && !GetMap().IsRestoredFromSave())
            {
                actor->SetPlayerSlot(player);
                SetPlayerActor(player, 0);
                SetPlayerActor(player, actor->GetHandle());
                // In this case the actor keeps the health and energy it has now; the special meter
                // further down is restored all the same.
                keepValues = GetGameObject().IsRuntimeFlag11() && GetMultiplayer().GetActivePlayerCount() > 1;
            }
        }
        else
            actor->SetPlayerIndex(-1);
        if (!keepValues)
        {
            // The maximum may have dropped since the capture: a stored 80 against a maximum of 60
            // gives 60.
            const float health =
                m_saved.m_fHealth < actor->GetMaxHealth() ? m_saved.m_fHealth : actor->GetMaxHealth();
            const float energy =
                m_saved.m_fEnergy < actor->GetMaxEnergy() ? m_saved.m_fEnergy : actor->GetMaxEnergy();
            actor->SetHealth(health);
            actor->SetEnergy(energy);
        }
    }
    if (m_saved.m_uStoredFlags & 1) actor->SetSpecialMeter(m_saved.m_fSpecial);
    return true;
}

void CStatsHero::SortEquipped()
{
    std::sort(m_aEquipped, m_aEquipped + m_iEquipped,
              [](const SItemHandle& a, const SItemHandle& b) { return a.m_uHandle < b.m_uHandle; });
}

namespace
{
// An item type's category is its kind: item, potion, equipment or money.
int32_t CategoryOf(const SItemHandle& item)
{
    const IItemInstance* instance = item.IsValid() ? item.Get() : nullptr;
    const IInventoryItem* type = instance ? instance->GetItemType() : nullptr;
    return type ? int32_t(type->GetKind()) : -1;
}
} // namespace

SItemHandle CStatsHero::FindEquippedItem(const SItemHandle& item) const
{
    for (int32_t i = 0; i < m_iEquipped; ++i)
        if (m_aEquipped[i] == item) return m_aEquipped[i];
    // Else what is worn in the item's place.
    const int32_t category = CategoryOf(item);
    // A category of -1 must not reach the search, because a worn entry whose item has gone stale
    // also yields -1 and would match.
    return category < 0 ? SItemHandle() : FindEquippedByCategory(category);
}

SItemHandle CStatsHero::FindEquippedByCategory(int32_t category) const
{
    for (int32_t i = 0; i < m_iEquipped; ++i)
        if (CategoryOf(m_aEquipped[i]) == category) return m_aEquipped[i];
    return SItemHandle();
}

// A full list refuses any item, so the caller has to unequip first. When the result is false
// nothing has changed.
bool CStatsHero::EquipItem(const SItemHandle& item)
{
    if (!item.IsValid() || m_iEquipped >= kEquipped) return false;
    for (int32_t i = 0; i < m_iEquipped; ++i)
        if (m_aEquipped[i] == item) return false;
    m_aEquipped[m_iEquipped++] = item;
    SortEquipped();
    SetFlag(0, true);
    item.Get()->SetByteField(kOwnerEquipped);
    return true;
}

// A reason of 2 writes kOwnerPack + 2 as the owner, while -1 or 4 writes kOwnerNone. False means
// the handle was stale or the item not worn.
bool CStatsHero::UnequipItem(const SItemHandle& item, int32_t reason)
{
    if (!item.IsValid()) return false;
    for (int32_t i = 0; i < m_iEquipped; ++i)
    {
        if (!(m_aEquipped[i] == item)) continue;
        // The last entry fills the gap, which can break the handle order, hence the new sort.
        m_aEquipped[i] = m_aEquipped[--m_iEquipped];
        SortEquipped();
        SetFlag(0, true);
        // Taken off, the item lies in the pack of the player the reason names.
        item.Get()->SetByteField(reason >= 0 && reason < 4 ? uint8_t(kOwnerPack + reason)
                                                           : uint8_t(kOwnerNone));
        return true;
    }
    return false;
}

void CStatsHero::UnequipAllItems(int32_t reason)
{
    // An entry whose item has gone stale cannot be unequipped: it is dropped, so the list
    // always ends empty.
    while (m_iEquipped > 0)
    {
        // Held as a copy because UnequipItem takes a reference and rewrites the list slot while it
        // still uses the handle.
        const SItemHandle first = m_aEquipped[0];
        if (!UnequipItem(first, reason)) m_aEquipped[0] = m_aEquipped[--m_iEquipped];
    }
    m_iEquipped = 0;
}

// Stops at the first stale entry and leaves it in the list, unlike UnequipAllItems. True means at
// least one item came off.
bool CStatsHero::UnequipValidItems(int32_t reason)
{
    bool any = false;
    while (m_iEquipped > 0 && m_aEquipped[0].IsValid() && UnequipItem(m_aEquipped[0], reason))
        any = true;
    return any;
}

// Destroys the instances instead of handing them to a pack. The result is false whatever was
// destroyed.
bool CStatsHero::DiscardEquippedItems()
{
    for (int32_t i = 0; i < m_iEquipped; ++i)
        if (m_aEquipped[i].IsValid()) GetInventorySystem().DestroyInstance(m_aEquipped[i]);
    m_iEquipped = 0;
    return false;
}

void CStatsHero::WriteFirstItem(SItemSaveRecord& out) const
{
    out.MakeEmpty();
    if (m_iEquipped > 0 && m_aEquipped[0].IsValid()) m_aEquipped[0].Get()->WriteRecord(out);
}

// If EquipItem refuses, for example because an item is already worn, the new instance is destroyed
// so that it does not stay allocated without an owner.
bool CStatsHero::EquipFromRecord(const SItemSaveRecord& record)
{
    if (!record.DescribesItem()) return false;
    SItemHandle item = GetInventorySystem().AllocInstance();
    IItemInstance* instance = item.Get();
    if (!instance) return false;
    instance->ReadRecord(record, false);
    // The worn item joins the players' list as the hero's, where the menus find it.
    if (EquipItem(item)) return GetInventorySystem().AddToInventory(item, 0, kOwnerEquipped);
    GetInventorySystem().DestroyInstance(item);
    return false;
}

bool CStatsHero::GetEquippedItemGroup(uint32_t* out) const
{
    if (out) *out = 0;
    // The worn items form one group when every valid one names the same set.
    uint32_t group = 0;
    for (int32_t i = 0; i < m_iEquipped; ++i)
    {
        const IItemInstance* item = m_aEquipped[i].Get();
        const IInventoryItem* type = item ? item->GetItemType() : nullptr;
        if (!type) continue;
        const uint32_t set = type->GetSet().value();
        // An item without a set, or a second set, ends the search with out still 0: sets 7 and 9
        // fail, 7 and 7 give 7.
        if (set == 0 || (group != 0 && set != group)) return false;
        group = set;
    }
    if (out) *out = group;
    return group != 0;
}

void CStatsHero::SetTeamExperience(int32_t xp)
{
    // 30 is also the highest team level that Check accepts, so experience stops at that level's
    // value.
    const int32_t cap = GetCharacters().GetSecondaryLevelValue(30);
    m_saved.m_uTeamExperience = uint32_t(xp < 0 ? 0 : (xp > cap ? cap : xp));
}

void CStatsHero::SetColor4(const float (&c)[4])
{
    for (int i = 0; i < 4; ++i)
        m_afColor[i] = c[i];
}

void CStatsHero::GetColor4(float (&out)[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = m_afColor[i];
}

void CStatsHero::CopySavedBlock(const SHeroSavedBlock& from)
{
    // Read before the block is overwritten. With 0xA6 here and 0x4B coming in, the result is 0x0B
    // | 0xA0 = 0xAB.
    const uint8_t high = uint8_t(m_saved.m_uFlags & 0xE0u);
    m_saved = from;
    m_saved.m_uFlags = uint8_t((from.m_uFlags & 0x1Fu) | high);
}

// The item record goes first, then the block as raw memory. LoadState reads the same sizes in the
// same order, so the two must change together.
void CStatsHero::SaveState(CSaveGameStream& stream) const
{
    SItemSaveRecord record;
    WriteFirstItem(record);
    stream.WriteBytes(record.m_au, SItemSaveRecord::kBytes);
    stream.WriteBytes(&m_saved, int32_t(sizeof(m_saved)));
}

bool CStatsHero::LoadState(CSaveGameStream& stream)
{
    // The worn item goes before anything is read: after a failed load the hero wears nothing,
    // while m_saved keeps its old values.
    DiscardEquippedItems();
    SItemSaveRecord record;
    SHeroSavedBlock block;
    if (!stream.ReadBytes(record.m_au, SItemSaveRecord::kBytes) ||
        !stream.ReadBytes(&block, int32_t(sizeof(block))) || !block.Check())
        return false;
    EquipFromRecord(record);
    SortEquipped();
    // Assigned after equipping, because EquipItem raises the list-changed bit in m_saved and the
    // loaded flag byte has to win.
    m_saved = block;
    return true;
}

// ---------------------------------------------------------------------------------------
// Non-player character

void CStatsNPC::Reset()
{
    m_leaderName.assign("none");
    m_leaderPowerup.assign("");
    m_uLeaderSkin = m_uMutantSkin = 0;
    m_uMutateChance = m_uSpawnOrbs = 0;
    m_uXpAward = 0;
    m_uResurrect = 0;
    m_uAiPattern = 0;
    m_uSpecificHealth = 0;
    m_fHealthScale = 1.0f;
    m_fDamageScale = 1.0f;
    m_fPainPitch = 0.0f;
    // Keeps bits 4 to 7, turns stats-from-level on and the other three switches off: 0xAE becomes
    // 0xA1.
    m_uFlags = uint8_t((m_uFlags & 0xF0u) | 1u);
}

// Returns 0 when there is no record or the stats-from-level switch is off; otherwise the value
// comes from the talent tables.
float CStatsNPC::GetLevelHealth(const SCharacterRecord* record) const
{
    if (!record || !IsStatsFromLevel()) return 0.0f;
    return GetTalentValues().GetNamedValue(record, CTalentValues::kMHealth, nullptr);
}
