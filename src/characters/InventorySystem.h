// The inventory system as the drops see it: item instances by pooled handle, their types
// (kind, unique, rare, enhanced), the hero, team and stored item lists, and the item
// creation the drops ask for. A small stand-in until the full inventory arrives: it keeps
// a table of item types, creates items of them and records what it was asked.
#pragma once
#include <cstdint>

#include "core/HandlePool.h"
#include "core/MathUtils.h"

// Item type kinds.
enum : int32_t
{
    kItemKindOther = 0,
    kItemKindPotion = 1,
    kItemKindGear = 2,
    kItemKindMoney = 3
};

struct SItemType
{
    char m_szName[32] = {};
    int32_t m_iKind = kItemKindOther;
    bool m_bDropped = false;
};

struct SItemInstance
{
    uint8_t m_uType = 255;
    bool m_bUnique = false;
    bool m_bRare = false;
    bool m_bEnhanced = false;
    bool m_bPlaced = false;
    SVec3 m_vPlace = {0.0f, 0.0f, 0.0f};
};

class CInventorySystem
{
  public:
    static constexpr int32_t kTypes = 32;
    static constexpr int32_t kItems = 150;
    static constexpr uint8_t kNoType = 255;

    // What the drops asked for since the last Reset (tests and the status line).
    struct SRecord
    {
        int32_t m_iCreated = 0;
        int32_t m_iPlaced = 0;
        int32_t m_iReleased = 0;
        int32_t m_iGenerated = 0;
        int32_t m_iLastQuality = -1;
        int32_t m_iLastLevel = -1;
    };

    CInventorySystem();

    // Forgets every item and type and the record; the built-in types come back.
    void Reset();
    // Adds an item type; its index, or kNoType when the table is full.
    uint8_t AddItemType(const char* name, int32_t kind);
    uint8_t FindItemTypeIndex(const char* name) const;
    const SItemType* GetItemType(uint32_t item) const;
    SItemType* GetType(uint8_t index) { return index < m_iTypes ? &m_aTypes[index] : nullptr; }

    // Item instances. 0 is no item; a released item's handle goes stale.
    bool IsValid(uint32_t item) const { return m_items.Find(item) != nullptr; }
    const SItemInstance* GetItem(uint32_t item) const { return m_items.Find(item); }
    SItemInstance* GetItem(uint32_t item) { return m_items.Find(item); }
    bool IsMoney(uint32_t item) const;
    int32_t GetItemCount() const { return int32_t(m_items.GetUsedCount()); }
    bool IsFull() const { return GetItemCount() >= kItems; }

    uint32_t CreateItemOfType(uint8_t type);
    uint32_t CreateItemByName(const char* name);
    uint32_t CreateTreasureItem(int32_t level, int32_t flags);
    // An item for the level; quality 6 lets the inventory roll it.
    uint32_t GenerateItem(int32_t level, bool, bool, int32_t quality, int32_t, bool fewPiles, int32_t);
    // The item kept for a type: one instance per type, made on first request.
    uint32_t FindItemOfType(uint8_t type);
    uint32_t GetVorkanPipItem() { return FindItemOfType(FindItemTypeIndex("VORKAN_PIP")); }
    uint32_t PickPotion();
    uint32_t PickMoneyItem(bool noPip);
    void PlaceItem(uint32_t item, int32_t, const SVec3& point, bool);
    void ReleaseItem(uint32_t item);
    bool IsPendingRelease(uint32_t item) const { return IsValid(item); }
    void DetachItem(uint32_t) {}

    // Item lists.
    bool IsInHeroItems(uint32_t item) const { return item && item == m_uHeroListItem; }
    bool IsInTeamItems(uint32_t item) const { return item && item == m_uTeamListItem; }
    bool IsInStoredItems(uint32_t item) const { return item && item == m_uStoredItem; }
    void SetListItems(uint32_t hero, uint32_t team, uint32_t stored)
    {
        m_uHeroListItem = hero;
        m_uTeamListItem = team;
        m_uStoredItem = stored;
    }

    bool IsDropForced() const { return m_bDropForced; }
    void SetDropForced(bool on) { m_bDropForced = on; }
    // The level items drop at for an entity (the stand-in answers one level for all).
    int32_t GetDropLevel(uint32_t) const { return m_iDropLevel; }
    void SetDropLevel(int32_t level) { m_iDropLevel = level; }
    // The kind of item GenerateItem makes (the stand-in makes one kind).
    void SetGeneratedType(uint8_t type) { m_uGeneratedType = type; }

    const SRecord& GetRecord() const { return m_record; }

    // The table of items lying in the world: a pickup holds its item by the slot.
    static constexpr uint8_t kNoWorldItem = 255;
    // The slot of the item (its present slot when it is registered already);
    // kNoWorldItem for an invalid item or a full table.
    uint8_t RegisterWorldItem(uint32_t item);
    // The item of a slot, 0 for an empty, stale or out-of-range slot.
    uint32_t GetWorldItem(uint8_t slot) const;
    void ClearWorldItem(uint8_t slot);
    // Destroys an instance and takes it out of the lists and the world-item table.
    void DestroyItem(uint32_t item);

    // The players' money and items (players 0 to 3).
    static constexpr int32_t kPlayers = 4;
    int32_t GetMoney(int32_t player) const;
    void SetMoney(int32_t player, int32_t money);
    // The number of items of the kind the player holds.
    int32_t CountItemsOfType(int32_t player, int32_t kind) const;
    // Adds the item to list index player + 2 (the player's items) with the count.
    void AddItem(uint32_t item, int32_t list, int32_t count);
    void SetItemCount(int32_t player, int32_t kind, int32_t count);
    bool IsEquipped(uint32_t item) const { return item && item == m_uEquippedItem; }
    void SetEquippedItem(uint32_t item) { m_uEquippedItem = item; }
    // The pick-up notice of an item at a point; the stand-in counts them.
    void OnItemPickedUp(uint32_t, const SVec3&, bool) { ++m_iPickups; }
    int32_t GetPickupCount() const { return m_iPickups; }

  private:
    uint32_t NewItem(uint8_t type);

    SItemType m_aTypes[kTypes];
    uint8_t m_iTypes = 0;
    CHandlePool<SItemInstance, kItems> m_items;
    uint32_t m_auKept[kTypes] = {};
    uint32_t m_uHeroListItem = 0;
    uint32_t m_uTeamListItem = 0;
    uint32_t m_uStoredItem = 0;
    bool m_bDropForced = false;
    int32_t m_iDropLevel = 5;
    uint8_t m_uGeneratedType = kNoType;
    SRecord m_record;
    uint32_t m_auWorld[kItems] = {};
    int32_t m_aiMoney[kPlayers] = {};
    int32_t m_aaiKindCounts[kPlayers][4] = {};
    uint32_t m_uEquippedItem = 0;
    int32_t m_iPickups = 0;
};

CInventorySystem& GetInventorySystem();
