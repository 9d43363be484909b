// The team menu's equipment panel and the slot changes: putting items on the current hero,
// taking them off, using and selling them, and the one operation that applies a change of
// a team slot (a hero chosen, released or revived, an item equipped, taken off, used or
// dropped) for the local menu and for other players' choices alike.
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/items/InventorySystem.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuInventoryList.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/team/TeamInternal.h"

using namespace TeamMenu;

namespace
{
// Item changes arrive from two sides: panel input runs through ApplyEquipmentAction into
// DoItemAction, which alters stats and list entries and sends an item command, while
// ApplySlotChange carries out a change it is handed and sends no such command itself. Both name an
// item by its row value, looked up anew for each action. The shared mHero and mSelPlayer decide
// who is acted on, so they must be set before an item helper runs. An entry's m_pWearer has to
// change together with the equip and unequip calls on the stats.
constexpr uint32_t kActUse = 1u << 7;
constexpr uint32_t kEquipmentKind = 2;
constexpr int32_t kCarryLimit = 20;

// The writable menu inventory entry of an item; null when the list does not hold it.
SMenuInventoryEntry* EntryOf(const SItemHandle& item)
{
    if (!item.IsValid()) return nullptr;
    SMenuInventoryList& list = GetMenuInventoryList();
    for (int32_t i = 0; i < list.iCount; ++i)
        if (list.aEntries[i].m_item == item) return &list.aEntries[i];
    return nullptr;
}

// The entry of a list row's value (an item serial); null when the row names no listed item.
SMenuInventoryEntry* EntryOfRow(int32_t row)
{
    return row < 0 ? nullptr : EntryOf(GetInventorySystem().GetFirstInstance(uint32_t(row)));
}

bool IsEquippable(const SItemHandle& item)
{
    const IItemInstance* instance = item.IsValid() ? item.Get() : nullptr;
    const IInventoryItem* type = instance ? instance->GetItemType() : nullptr;
    return type && type->GetKind() == kEquipmentKind;
}

bool RequirementsHold(const SItemHandle& item, const SCharacterRecord* hero)
{
    return MenuInventoryItemPasses(item, hero);
}

int32_t ControllerOf(const SCharacterRecord* record)
{
    return record ? record->GetControllingPlayer(false) : -1;
}

// Tells the other machines of an item action on the selected player's hero while the network
// menu flow runs: 1 equip, 2 unequip, 4 use, 8 sell, with the item's row (its serial).
void SendItemAction(int32_t action, int32_t row)
{
    if (!NetFlowRuns() || row < 0) return;
    const uint32_t slot = GetTeamMenuShared().mSelPlayer;
    if (slot >= 4) return;
    GetNetMenuManager().SendItemCommand(GetGameObject().GetPlayerCharacter(int32_t(slot)).c_str(), action,
                                        row & 0xff);
}

// Takes the item off whichever hero wears it, with that hero's own controlling player. The link is
// cleared even without stats, so a caller that hands the item on must set m_pWearer after this
// call.
void TakeOffWearer(SMenuInventoryEntry& entry)
{
    SCharacterRecord* wearer = entry.m_pWearer;
    if (wearer && wearer->m_pStats) wearer->m_pStats->UnequipItem(entry.m_item, ControllerOf(wearer));
    entry.m_pWearer = nullptr;
}
// Marks or clears an entry's equipped mark (bit 0 of its tag).
void SetMenuInventoryEntryFlag(const SMenuInventoryEntry& entry, bool on)
{
    // The entry is looked up again by its handle, so this has to run while m_item is still valid;
    // later it does nothing. A tag of 6 becomes 7 when on and 6 again when off.
    if (SMenuInventoryEntry* e = EntryOf(entry.m_item)) e->m_uTag = on ? uint8_t(e->m_uTag | 1u) : uint8_t(e->m_uTag & ~1u);
}
} // namespace

// ---------------------------------------------------------------------------------------
// The equipment panel (mode 4)

void CMenuTeam::HandleEquipmentInput()
{
    CMenuMgr& menus = GetMenuMgr();
    // One poll leads to at most one action, in the order of the tests. Action 0 is the equip
    // toggle and 3 the sale; a row left at -1 makes ApplyEquipmentAction return at once.
    const uint32_t pressed = menus.PollMenuActions(0, -1);
    CMenuItemList* list = FindList(this, "equipment_inv");
    int32_t row = -1, action = 0;
    bool handled = true;
    if (pressed & kActAccept)
    {
        const bool mouse = GetInput().IsMouseAssigned() && (GetInput().GetMousePressedMask() & kActAccept);
        // A click counts as accept too, so with the focus off the list it must stop here, or it
        // would act on the row that is merely selected.
        if (mouse && GetFocusItem() != list) return;
        if (list && list->GetCount() > 0) row = list->GetSelectedValue();
    }
    else if (pressed & kActUse)
        UseSelectedItem(row, action, handled);
    else if (pressed & kActSubtract)
    {
        if (list && list->GetCount() > 0) row = list->GetSelectedValue();
        action = 3;
    }
    else if (pressed & kActOther)
        ToggleAutoEquip(handled);
    else if (pressed & kActBack)
        BackToRememberedMode();
    else
        handled = false;
    ApplyEquipmentAction(row, action, handled);
}

void CMenuTeam::ApplyEquipmentAction(int32_t row, int32_t action, bool sound)
{
    if (row < 0) return;
    STeamMenuShared& shared = GetTeamMenuShared();
    if (DoItemAction(row, action == 3))
    {
        RebuildEquipment();
        Refresh();
        shared.mSlotTouchedMask |= 1u << (shared.mSelPlayer & 7u);
    }
    else if (sound)
        GetMenuMgr().PlayUISound(7);
    // The help depends on whether the selected item is worn, so it is worked out again after a
    // success and a refusal alike.
    OnFocusChange(m_iCurrentMode, FindItem("equipment_inv"));
}

// Reports through its references: row becomes -1 where ApplyEquipmentAction must not act, and
// handled becomes false to silence its refusal sound. QueueItemUse answers 0 for queued, 1 for
// refused and 2 for a hero who is down; the last two pick the popup text.
void CMenuTeam::UseSelectedItem(int32_t& row, int32_t& action, bool& handled)
{
    action = 2;
    CMenuItemList* list = FindList(this, "equipment_inv");
    const int32_t index = list ? list->GetSelectedIndex() : -1;
    if (list && index >= 0 && index < list->GetCount()) row = list->GetSelectedValue();
    const int32_t result = QueueItemUse(row);
    if (result == 0)
    {
        if (SMenuInventoryEntry* entry = EntryOfRow(row)) SetMenuInventoryEntryFlag(*entry, false);
        RebuildEquipment();
        Refresh();
        if (NetFlowRuns())
        {
            SendItemAction(4, row);
            row = -1;
            mNetHoldTime = 0.75f;
        }
        handled = false;
    }
    else if ((result == 1 || result == 2) && row >= 0)
    {
        GetPopupDialog().ShowTimed(GetStrings().Get(result == 1 ? 1062 : 1127), -1.0f, 0, false);
        row = -1;
    }
}

void CMenuTeam::ToggleAutoEquip(bool& handled)
{
    GetMenuMgr().PlayUISound(6);
    SCharacterRecord* hero = GetTeamMenuShared().mHero;
    bool on = false;
    if (hero && hero->m_pStats)
    {
        on = !hero->m_pStats->IsAutoEquipEnabled();
        hero->m_pStats->SetAutoEquipEnabled(on);
    }
    handled = false;
    UpdatePointsDisplay(0, on ? 1 : 0, true, 0);
}

// Passes only if the stats have no entries, the item is of the equipment kind, its place is free
// and its requirements hold. skipStats drops the first and third tests, leaving what the hero
// could wear regardless of what is worn now.
bool CMenuTeam::CanHeroUseItem(const SItemHandle& item, const SCharacterRecord* hero, bool skipStats) const
{
    if (!hero) return false;
    IStatsData* stats = hero->m_pStats;
    if (!skipStats && stats && stats->GetEntryCount() >= 1) return false;
    if (!IsEquippable(item)) return false;
    if (!skipStats && stats && stats->FindEquippedItem(item).IsValid()) return false;
    return RequirementsHold(item, hero);
}

// Unless it sells, this is a toggle: the hero's own item comes off, and any other is put on if
// allowed, even from another hero. False means refused.
bool CMenuTeam::DoItemAction(int32_t row, bool sell)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    SCharacterRecord* hero = shared.mHero;
    SMenuInventoryEntry* entry = EntryOfRow(row);
    if (!entry || !entry->m_item.IsValid()) return false;
    CInventorySystem& inventory = GetInventorySystem();
    const int32_t player = ControllerOf(hero);
    if (sell)
    {
        // The price is read before DropItem clears the wearer. A negative price adds nothing: with
        // 100 money and a price of -5 the player keeps 100.
        const int32_t value = GetMenuInventorySellPrice(*entry);
        SendItemAction(8, row);
        DropItem(row);
        if (player >= 0)
        {
            inventory.SetMoney(uint32_t(player), inventory.GetMoney(uint32_t(player)) + uint32_t(value < 0 ? 0 : value));
            if (NetFlowRuns()) GetNetMenuManager().SendMoney(player);
        }
        // The mark goes first because its lookup needs the entry's handle. The copy then carries
        // the handle to DiscardItem, so the emptied entry does not refer to a discarded item.
        SetMenuInventoryEntryFlag(*entry, false);
        SItemHandle item = entry->m_item;
        entry->m_item = SItemHandle();
        entry->m_pWearer = nullptr;
        inventory.DiscardItem(item);
        Refresh();
        return true;
    }
    if (!hero || !hero->m_pStats) return false;
    IStatsData* stats = hero->m_pStats;
    const uint32_t dirty = 1u << (shared.mSelPlayer & 7u);
    if (entry->m_pWearer == hero)
    {
        // A count of 19 lets the item come off; at 20 the popup appears and it stays on.
        if (inventory.CountItemsOfType(kEquipmentKind, player) >= kCarryLimit)
        {
            GetPopupDialog().ShowTimed(GetStrings().Get(160), -1.0f, 0, false);
            return false;
        }
        stats->UnequipItem(entry->m_item, player);
        entry->m_pWearer = nullptr;
        SetMenuInventoryEntryFlag(*entry, false);
        SendItemAction(2, row);
        shared.mSlotDirtyMask |= dirty;
        return true;
    }
    // Equip: what the hero wears in the item's place comes off first when it is in the
    // way, and goes back on when the new item still cannot be worn.
    const SItemHandle worn = stats->FindEquippedItem(entry->m_item);
    SMenuInventoryEntry* wornEntry = EntryOf(worn);
    bool tookOff = false;
    // An occupied place alone fails this check. With A worn and B chosen, A comes off and the
    // check is repeated: B goes on if it passes, and if its requirements fail A is put back below.
    if (!CanHeroUseItem(entry->m_item, hero, false) && worn.IsValid())
    {
        stats->UnequipItem(worn, player);
        if (wornEntry) wornEntry->m_pWearer = nullptr;
        tookOff = true;
    }
    if (CanHeroUseItem(entry->m_item, hero, false))
    {
        // The earlier wearer loses the item first, so it is not on two heroes at once. The new
        // link is set afterwards because TakeOffWearer clears it.
        TakeOffWearer(*entry);
        entry->m_pWearer = hero;
        stats->EquipItem(entry->m_item);
        SetMenuInventoryEntryFlag(*entry, true);
        SendItemAction(1, row);
        shared.mSlotDirtyMask |= dirty;
        return true;
    }
    if (tookOff)
    {
        stats->EquipItem(worn);
        if (wornEntry) wornEntry->m_pWearer = hero;
    }
    shared.mSlotDirtyMask |= dirty;
    return false;
}

// ---------------------------------------------------------------------------------------
// Slot changes

namespace
{
// The state of a hero's live actor for item changes: 2 down, 1 no actor, 0 standing.
int32_t ActorStateOf(const CMenuTeam* menu, const SCharacterRecord* hero)
{
    const CActor* actor = FindHeroRecord(menu, hero);
    if (!actor) return 1;
    return actor->GetHealth() <= 0.0f ? 2 : 0;
}
} // namespace

// Adds a pending change, takes the item off its wearer and returns it to the inventory system; the
// item's effect is not applied here. A spawned hero who is down gives 2 even without a row, while
// a named team, a missing actor or a full queue gives 1.
int32_t CMenuTeam::QueueItemUse(int32_t row)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    SCharacterRecord* hero = shared.mHero;
    if (!hero) return 1;
    const CActor* actor = FindHeroRecord(this, hero);
    // A stand-in is never down: only a spawned actor without health refuses.
    if (actor && !actor->IsPreview() && actor->GetHealth() <= 0.0f) return 2;
    int32_t result = 1;
    if (!(shared.mStaticFlags & STeamMenuShared::kNamedTeam) && actor && row >= 0)
    {
        SMenuInventoryEntry* entry = EntryOfRow(row);
        const int32_t nearby = GetGameObject().GetInventoryLimit(actor->GetOrigin());
        // The figure for the actor's position and the changes already pending share one limit, so
        // each queued use leaves room for one fewer.
        if (entry && entry->m_item.IsValid() && nearby + mPendingItemCount < kMaxItemChanges)
        {
            STeamItemChange change;
            change.m_item = entry->m_item;
            change.m_uSlot = uint8_t(GetGameObject().FindPlayerByName(hero->m_name.c_str()) & 3);
            mPendingItems[mPendingItemCount++] = change;
            TakeOffWearer(*entry);
            GetInventorySystem().ReturnItem(entry->m_item);
            shared.mSlotDirtyMask |= 1u << (shared.mSelPlayer & 7u);
            result = 0;
        }
    }
    if (result == 0 && shared.mSelPlayer < 4) shared.mSlotTouchedMask |= 1u << shared.mSelPlayer;
    return result;
}

// Gives 0 only when the item was taken off and returned, and ApplySlotChange discards it only on
// that answer. The entry keeps its handle here because both callers still need it for the discard.
int32_t CMenuTeam::DropItem(int32_t row)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    SCharacterRecord* hero = shared.mHero;
    if (!hero) return 1;
    if (row < 0)
    {
        const int32_t state = ActorStateOf(this, hero);
        // A standing hero's 0 becomes 1 here, so that a call without a row cannot look like a
        // completed drop.
        return state == 0 ? 1 : state;
    }
    SMenuInventoryEntry* entry = EntryOfRow(row);
    if (!entry) return 1;
    TakeOffWearer(*entry);
    GetInventorySystem().ReturnItem(entry->m_item);
    shared.mSlotDirtyMask |= 1u << (shared.mSelPlayer & 7u);
    return 0;
}

void CMenuTeam::ReleaseSelectedSlot()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    const int32_t slot = shared.mSelPlayer;
    if (slot >= 4) return;
    ISimulator& simulator = GetSimulator();
    if (simulator.IsCourseActive() && simulator.IsSinglePlayerCourse() && slot != 0) return;
    CMenuMgr& menus = GetMenuMgr();
    if (GetNetPlayManager().HasState(2))
    {
        const SCharacterRecord* record = PlayerRecord(slot);
        // Online, a slot whose hero has a controlling player is refused with a sound. Otherwise
        // the slot is emptied locally before the release is sent.
        if (record && record->GetControllingPlayer(true) >= 0)
        {
            menus.PlayUISound(7);
            return;
        }
        menus.PlayUISound(5);
        AssignSlotHero(slot, nullptr, true, false, false);
        GetNetMenuManager().ReleaseHeroSlot(slot);
        mNetHoldTime = 0.75f;
        return;
    }
    menus.PlayUISound(5);
    AssignSlotHero(slot, nullptr, true, false, false);
}

// The arguments select the change: reapply assigns the slot's current character again, an empty
// name with action 0 releases the slot, a name with action 0 revives or assigns that hero, and a
// name with another action and a row of 0 or more works on an item. A null hero changes no
// assignment and no item.
void CMenuTeam::ApplySlotChange(int32_t slot, bool skinLocked, bool reapply, const char* hero, int32_t action,
                                int32_t row)
{
    if (slot < 0 || slot > 3) return;
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuMgr& menus = GetMenuMgr();
    CGame& game = GetGameObject();
    SCharacterRecord* slotRecord = PlayerRecord(slot);
    shared.mSlotTouchedMask |= 1u << slot;
    if (reapply)
    {
        AssignSlotHero(slot, game.GetPlayerCharacter(slot).c_str(), true, false, skinLocked);
        UpdateStageEffects(slot);
        return;
    }
    int32_t acting = slotRecord ? slotRecord->GetControllingPlayer(false) : -1;
    // An empty slot has no controller, so the primary one stands in, or player 0 when it lies
    // outside 0 to 3. If that player has a hero, its current skin replaces the skinLocked
    // argument.
    if (!slotRecord)
    {
        const int32_t primary = GetInput().GetPrimaryController();
        acting = primary >= 0 && primary < 4 ? primary : 0;
        if (SCharacterRecord* own = PlayerRecord(acting)) skinLocked = !own->IsSkinUnlocked(own->m_uSkinIndex);
    }
    if (hero)
    {
        if (action == 0 && !hero[0])
        {
            menus.PlayUISound(5);
            AssignSlotHero(slot, nullptr, true, false, false);
            Refresh();
            return;
        }
        if (action == 0)
        {
            SCharacterRecord* record = GetCharacters().GetRecordByName(hero, -1);
            if (record && IsKnockedOut(record))
            {
                ReviveHero(record, acting);
                return;
            }
            UpdateHeroHeader(record, slot);
            AssignSlotHero(slot, hero, true, true, skinLocked);
            UpdateStageEffects(slot);
            Refresh();
            return;
        }
        if (row >= 0)
        {
            SCharacterRecord* record = GetCharacters().GetRecordByName(hero, -1);
            SCharacterRecord* previous = shared.mHero;
            // The named hero must be current before the list is rebuilt and the row looked up,
            // because QueueItemUse and DropItem below act on shared.mHero and take no hero
            // argument.
            if (record) SetCurrentHero(record, previous);
            RebuildEquipment();
            SMenuInventoryEntry* entry = EntryOfRow(row);
            char name[64] = "INVALID ITEM";
            if (entry && entry->m_item.IsValid()) GetMenuInventoryEntryName(*entry, name, int32_t(sizeof(name)));
            SafeStrNCopy(mLastItemName, name, int32_t(sizeof(mLastItemName)));
            SCharacterRecord* current = shared.mHero;
            IStatsData* stats = current ? current->m_pStats : nullptr;
            switch (action)
            {
            case 1:
                if (entry && stats && stats->GetEntryCount() < 1 && IsEquippable(entry->m_item))
                {
                    const int32_t player = ControllerOf(current);
                    // With the place taken, fits is false and the worn item comes off; the
                    // conditions are then tested afresh before the new item goes on.
                    const bool fits = !stats->FindEquippedItem(entry->m_item).IsValid() &&
                                      RequirementsHold(entry->m_item, current);
                    if (!fits)
                    {
                        const SItemHandle worn = stats->FindEquippedItem(entry->m_item);
                        if (worn.IsValid())
                        {
                            stats->UnequipItem(worn, player);
                            if (SMenuInventoryEntry* wornEntry = EntryOf(worn)) wornEntry->m_pWearer = nullptr;
                        }
                    }
                    if (!stats->FindEquippedItem(entry->m_item).IsValid() && stats->GetEntryCount() < 1 &&
                        RequirementsHold(entry->m_item, current))
                    {
                        TakeOffWearer(*entry);
                        entry->m_pWearer = current;
                        stats->EquipItem(entry->m_item);
                    }
                }
                break;
            case 2:
                if (entry && stats)
                {
                    stats->UnequipItem(entry->m_item, ControllerOf(current));
                    entry->m_pWearer = nullptr;
                }
                break;
            case 4:
                QueueItemUse(row);
                break;
            case 8:
                // No money is booked for this action; DoItemAction sends the seller's money in a
                // message of its own.
                if (entry && DropItem(row) == 0)
                {
                    SItemHandle item = entry->m_item;
                    entry->m_item = SItemHandle();
                    GetInventorySystem().DiscardItem(item);
                }
                break;
            default:
                break;
            }
            if (record) SetCurrentHero(record, shared.mHero);
            RebuildEquipment();
        }
    }
    OnFocusChange(m_iCurrentMode, GetFocusItem());
    Refresh();
}

// The record must not be null. An acting value outside 0 to 3, such as the -1 of a slot nobody
// controls, charges player 0.
void CMenuTeam::ReviveHero(SCharacterRecord* record, int32_t acting)
{
    CMenuMgr& menus = GetMenuMgr();
    CInventorySystem& inventory = GetInventorySystem();
    const uint32_t player = acting >= 0 && acting < 4 ? uint32_t(acting) : 0u;
    const int32_t price = record->GetRevivePrice();
    const uint32_t money = inventory.GetMoney(player);
    // A revive the player cannot pay for is refused, as a purchase is.
    if (price > 0 && money < uint32_t(price))
    {
        menus.PlayUISound(7);
        return;
    }
    menus.PlayUISound(6);
    inventory.SetMoney(player, money - uint32_t(price > 0 ? price : 0));
    if (NetFlowRuns()) GetNetMenuManager().SendMoney(int32_t(player));
    IStatsData* stats = record->m_pStats;
    const bool severalLocal = !GetNetPlayManager().HasState(2) && GetMultiplayer().GetActivePlayerCount() > 1;
    if (!severalLocal && stats->GetReviveCountdown() > 0.0f)
    {
        Refresh();
        return;
    }
    // The stored player is read before the clearing and written back after it, so the clearing
    // cannot lose it.
    const int32_t linked = stats->GetStoredPlayer();
    stats->ClearStoredState(true);
    stats->SetReviveCountdown(0.0f);
    stats->SetStoredPlayer(linked);
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    // The loop stops at the array size even if the count is larger. Actors are matched by record,
    // so only the revived hero's get full health and a scheduled resurrection.
    for (int32_t i = 0; i < count && i < CGame::kPlayers; ++i)
    {
        CActor* actor = GetActor(heroes[i]);
        if (!actor || GetCharacterRecordOf(actor) != record) continue;
        actor->SetHealth(actor->GetMaxHealth());
        actor->ScheduleResurrection(0.0f, -1, 0.5f, 1, nullptr, false);
    }
    Refresh();
}
