// The inventory system: the item file's types, enhancement definitions, treasure items
// and rare names; the player team's inventory list with owner codes; the players' money;
// the table of 150 items lying in the world; the shared templates of stackable types;
// drops, item sounds and the inventory's block of the save stream.
#pragma once
#include <cstdint>

#include "characters/ItemRecord.h"
#include "characters/items/Enhancements.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/InventorySave.h"
#include "characters/items/ItemInstance.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "quib/map.h"

// Declares the inventory as an interface, its implementation and two accessors. Loading fills
// fixed tables of types, enhancements, treasures and rare names; play then works on item handles
// that move between the inventory chain, the world table and the template map. Quantities of
// stackable items live on their type, while equipment exists as separate instances.
// ResetForNewGame has to come after the item file is loaded, since it builds the templates from
// the types read.
class XmlbDocument;
class XmlbNode;
class CSaveGameStream;
class CRequirements;

// Owner codes.
enum : uint8_t
{
    // With players 0 to 3, pack codes run from 2 to 5 and second codes from 6 to 9, so the ranges
    // do not overlap and 12 is free to mean all owners.
    kOwnerNone = 0,
    kOwnerEquipped = 1,
    kOwnerPack = 2,     // + player
    kOwnerSecond = 6,   // + player
    kOwnerEvery = 12,
};

// The six key item names, in the order the save block keeps their counts.
extern const char* const kInventoryKeyNames[6];

// Rarities.
enum : int32_t
{
    // Codes 0 to 3 double as positions in the name list of GetRarityByName, so their values are
    // tied to that order. Code 6 is also the answer for an unknown name.
    kRarityUnique = 0,
    kRarityRare = 1,
    kRarityEnhanced = 2,
    kRarityCommon = 3,
    kRarityPotion = 4,
    kRarityMoney = 5,
    kRarityRandom = 6,
};

// Callers name types by a one-byte index and items by a handle. Failed lookups answer with index
// 255, a null pointer or an empty handle, so results have to be tested before they are followed.
class IInventorySystem
{
  public:
    virtual bool IsValidItemType(uint8_t index) const = 0;
    virtual bool GetFlag() const = 0;
    virtual void SetFlag(uint32_t on) = 0;
    virtual bool Unload() = 0;
    virtual void SaveState(CSaveGameStream& stream) = 0;
    virtual bool LoadState(CSaveGameStream& stream) = 0;
    virtual void BuildSaveBlock() = 0;
    virtual bool RestoreSaveBlock(bool remap) = 0;
    virtual CEnhancements* GetEnhancementSlot(int32_t i) = 0;
    virtual CTreasureChestItem* GetTreasureItem(int32_t i) = 0;
    virtual uint8_t FindItemTypeIndex(const char* name) const = 0;
    virtual CInventoryItem* FindItemType(const char* name) = 0;
    virtual uint32_t GetItemTypeCount() const = 0;
    virtual CInventoryItem* GetItemType(uint32_t i) = 0;
    virtual uint8_t GetItemTypeIndex(const IInventoryItem* type) const = 0;
    virtual CInventoryItem* GetValidItemType(uint8_t index) = 0;
    virtual uint32_t GetMoney(uint32_t player) const = 0;
    // Searches the whole instance pool, so items outside the inventory chain are found as well. An
    // unknown serial gives an empty handle.
    virtual SItemHandle FindInstanceBySerial(uint32_t serial) const = 0;
    virtual uint32_t GetHighestSerial() const = 0;
    // A random draw of 0.65 or more picks energy and a lower one health: 0.70 gives the energy
    // template, 0.30 the health one. The result is the shared handle, not a new instance.
    virtual SItemHandle PickPotionTemplate() = 0;
    virtual SItemHandle GetHealthTemplate() const = 0;
    virtual SItemHandle GetEnergyTemplate() const = 0;
    virtual int32_t CountPackClassItems(int32_t player) const = 0;
    virtual int32_t CountSecondHoldingItems(int32_t player) const = 0;
    virtual bool IsHealthTemplate(const SItemHandle& h) const = 0;
    virtual bool IsEnergyTemplate(const SItemHandle& h) const = 0;
    virtual bool IsVorkanPipTemplate(const SItemHandle& h) const = 0;
    virtual bool IsMoneyTemplate(const SItemHandle& h) const = 0;
    virtual void ResetForNewGame() = 0;
    virtual void ResetSoundTimes() = 0;
    virtual void SetMoney(uint32_t player, uint32_t money) = 0;
    virtual bool ClearCount(uint8_t index) = 0;
    virtual int32_t GetRarityByName(const char* name) const = 0;
    virtual uint32_t GetItemKind(uint8_t index) const = 0;
    // Reads the quantity kept on the type. An invalid index also gives 0, so zero does not prove
    // that the type exists.
    virtual int32_t GetCount(uint8_t index) const = 0;
    virtual int32_t GetCountByName(const char* name) const = 0;
    virtual void SetCount(uint8_t index, int16_t count) = 0;
    virtual void SetCountByName(const char* name, int16_t count) = 0;
    virtual int32_t GetCapacity(uint8_t index) const = 0;
    virtual const char* GetDescription(uint8_t index) const = 0;
    virtual const char* GetImage(uint8_t index) const = 0;
    // Gives an empty text instead of null when the element or the attribute is missing.
    virtual const char* GetItemAttribute(uint8_t index, const char* attribute) const = 0;
    virtual int32_t LoadItemRequirements(const SItemHandle& h, CRequirements* set) = 0;
    virtual bool IsGrabBag(uint8_t index) const = 0;
    virtual void SetDropped(uint8_t index, bool on) = 0;
    virtual const char* GetRareItemName(int32_t i) const = 0;
    virtual const char* GetRareClassName(uint32_t itemClass, int32_t i) const = 0;
    virtual bool PickRareNames(uint32_t itemClass, int32_t affectType, int32_t& rareName, int32_t& rareClass) = 0;
    // An empty reference means that the pool could give nothing, so test it before use.
    virtual TEnhancementRef AllocAttachedEnhancement() = 0;
    virtual void FreeAttachedEnhancement(TEnhancementRef& h) = 0;
    // A null type or a pool with nothing to give yields an empty handle. The new item is in
    // neither the inventory nor the world until it is added there.
    virtual SItemHandle CreateInstance(IInventoryItem* type, int32_t level, int32_t prefixes, int32_t suffixes,
                                       int32_t rareName, int32_t rareClass) = 0;
    virtual SItemHandle AllocInstance() = 0;
    virtual void DestroyInstance(SItemHandle& h) = 0;
    virtual bool AddToInventory(const SItemHandle& h, uint16_t amount, uint8_t owner) = 0;
    // Clears the owner byte even when the item was not in the chain, and leaves the instance
    // alive; DestroyInstance is what frees it.
    virtual void RemoveFromInventory(const SItemHandle& h) = 0;
    virtual bool IsInInventory(const SItemHandle& h) const = 0;
    virtual SItemHandle GetInventoryHead() const = 0;
    virtual void RemoveItemsOfOwner(uint8_t owner, bool everyKind) = 0;
    virtual void ClearWorldItems(bool keepSpecials) = 0;
    virtual void FreeAllInstances() = 0;
    virtual bool SetItemOwner(const SItemHandle& h, uint8_t owner) = 0;
    virtual int32_t PickPrefix(int32_t level, const TEnhancementRef& chain) = 0;
    virtual int32_t PickSuffix(int32_t level, const TEnhancementRef& chain) = 0;
    virtual bool LoadItemFile() = 0;
    virtual bool Precache() = 0;
    virtual bool Validate() = 0;
    // The slot is written only on success; false means a dead handle, an item without a type or a
    // full table.
    virtual bool PlaceInWorld(const SItemHandle& h, int32_t& slot) = 0;
    // False for a slot that is out of range, unused or emptied, and out then keeps its value.
    virtual bool GetWorldItem(int32_t slot, SItemHandle& out) const = 0;
    virtual bool IsWorldFull() = 0;
    virtual int32_t CountFreeWorldSlots() const = 0;
    virtual SItemHandle GetTemplateInstance(uint8_t index) const = 0;
    virtual void PickMoneyDrop(SItemHandle& out, bool noPip) = 0;
    virtual SItemHandle GetVorkanPipTemplate() const = 0;
    virtual int32_t GetDropLevel(uint32_t entity) = 0;
    virtual void GenerateDrop(SItemHandle& out, int32_t level, bool treasure, bool midRarity, int32_t rarity,
                              uint32_t classFilter, bool moneyOnly, const SCharacterRecord* context) = 0;
    virtual void GenerateTreasureDrop(SItemHandle& out, int32_t level, const SCharacterRecord* context) = 0;
    virtual void CreateItemOfType(SItemHandle& out, uint8_t index) = 0;
    virtual void DropBySpawnedFrom(SItemHandle& out, const char* source) = 0;
    virtual bool PlayItemSound(const SItemHandle& h, int32_t event, const SVec3& position, bool force) = 0;
    virtual void ResetItemSounds() = 0;
    virtual void AppendSentenceBreak(char* text, int32_t capacity) = 0;
    virtual void AppendHighlightColour(char* text, int32_t capacity) = 0;
    virtual void AppendNormalColour(char* text, int32_t capacity) = 0;
    virtual int32_t RoundUpTo25(int32_t value) const = 0;
    virtual void NoOperation() = 0;

  protected:
    // Protected and not virtual, so the system cannot be deleted through the interface; its memory
    // comes from a pool or a static buffer, and DestroyInventory ends it.
    ~IInventorySystem() = default;
};

// Keeps its tables in fixed arrays, so types and slots hold their addresses and indices for the
// object's lifetime. It is reached through the accessors at the end, which also load the item
// file; the constructor alone leaves the tables empty.
class CInventorySystem final : public IInventorySystem
{
  public:
    // Has to agree with SInventorySaveBlock::kTypes and stay below 255, because type indices are
    // single bytes and 255 means no type.
    static constexpr int32_t kTypes = 100;
    static constexpr int32_t kEnhancements = 275;
    static constexpr int32_t kTreasures = 168;
    // Equals the save block's kWorldRecords, and the empty block's slot number 150 is one past the
    // last slot.
    static constexpr int32_t kWorldSlots = 150;
    // Raising this needs new owner codes: a fifth player's pack code, 2 + 4 = 6, would equal the
    // first player's kOwnerSecond. The save block also has room for four money values only.
    static constexpr int32_t kPlayers = 4;
    static constexpr int32_t kRareNames = 32;
    static constexpr int32_t kRareClasses = 24;
    static constexpr int32_t kTemplates = 20;
    static constexpr int32_t kMoneyTemplates = 3;
    static constexpr int32_t kGroups = 32;
    static constexpr int32_t kSounds = 8;
    static constexpr uint8_t kNoType = 255;

    CInventorySystem();
    ~CInventorySystem();

    // The gate used by the index-based methods. kNoType fails it because the table ends at 100, so
    // a failed name lookup can be passed on to GetCount or SetCount unchecked.
    bool IsValidItemType(uint8_t index) const override { return index < m_uTypeCount; }
    bool GetFlag() const override { return m_uFlag != 0; }
    // Keeps the lowest bit only: 3 stores 1, while 2 stores 0.
    void SetFlag(uint32_t on) override { m_uFlag = uint8_t(on & 1u); }
    bool Unload() override;
    void SaveState(CSaveGameStream& stream) override;
    bool LoadState(CSaveGameStream& stream) override;
    void BuildSaveBlock() override;
    bool RestoreSaveBlock(bool remap) override;
    CEnhancements* GetEnhancementSlot(int32_t i) override;
    CTreasureChestItem* GetTreasureItem(int32_t i) override;
    uint8_t FindItemTypeIndex(const char* name) const override;
    CInventoryItem* FindItemType(const char* name) override { return GetValidItemType(FindItemTypeIndex(name)); }
    uint32_t GetItemTypeCount() const override { return m_uTypeCount; }
    // Bounded by the table and not by the types in use, so with 60 types index 70 still gives an
    // entry here, while GetValidItemType gives null.
    CInventoryItem* GetItemType(uint32_t i) override { return i < uint32_t(kTypes) ? &m_aTypes[i] : nullptr; }
    // Compares addresses, so only a pointer into m_aTypes has an index; a copy of a type gives
    // kNoType.
    uint8_t GetItemTypeIndex(const IInventoryItem* type) const override;
    CInventoryItem* GetValidItemType(uint8_t index) override
    {
        return IsValidItemType(index) ? &m_aTypes[index] : nullptr;
    }
    uint32_t GetMoney(uint32_t player) const override { return player < uint32_t(kPlayers) ? m_auMoney[player] : 0; }
    SItemHandle FindInstanceBySerial(uint32_t serial) const override;
    uint32_t GetHighestSerial() const override;
    SItemHandle PickPotionTemplate() override;
    SItemHandle GetHealthTemplate() const override { return m_health; }
    SItemHandle GetEnergyTemplate() const override { return m_energy; }
    int32_t CountPackClassItems(int32_t player) const override;
    int32_t CountSecondHoldingItems(int32_t player) const override;
    // The items of a kind in a player's pack.
    int32_t CountItemsOfType(uint32_t kind, int32_t player) const;
    // The instance of the item with that serial (a menu row's value); the null reference
    // when none.
    SItemHandle GetFirstInstance(uint32_t serial) const { return FindInstanceBySerial(serial); }
    // Fills the requirements of an item (Clear them after use); the count read.
    int32_t GetItemRequirements(const SItemHandle& h, CRequirements* set) { return LoadItemRequirements(h, set); }
    // Takes an item out of the inventory and frees its instance; the handle is emptied.
    void DiscardItem(SItemHandle& h);
    // Gives an item up from the team's lists: it leaves the inventory chain but its instance
    // lives on for whoever holds the handle (a pickup waiting to be replayed).
    void ReturnItem(const SItemHandle& h);
    // Handle equality is enough here because a stackable type shares one template instance.
    bool IsHealthTemplate(const SItemHandle& h) const override { return h == m_health; }
    bool IsEnergyTemplate(const SItemHandle& h) const override { return h == m_energy; }
    bool IsVorkanPipTemplate(const SItemHandle& h) const override { return h == m_pip; }
    bool IsMoneyTemplate(const SItemHandle& h) const override;
    void ResetForNewGame() override;
    void ResetSoundTimes() override;
    // A player number outside 0 to 3 is ignored, and GetMoney reads it as 0.
    void SetMoney(uint32_t player, uint32_t money) override
    {
        if (player < uint32_t(kPlayers)) m_auMoney[player] = money;
    }
    bool ClearCount(uint8_t index) override;
    int32_t GetRarityByName(const char* name) const override;
    uint32_t GetItemKind(uint8_t index) const override;
    int32_t GetCount(uint8_t index) const override;
    int32_t GetCountByName(const char* name) const override { return GetCount(FindItemTypeIndex(name)); }
    void SetCount(uint8_t index, int16_t count) override;
    void SetCountByName(const char* name, int16_t count) override;
    int32_t GetCapacity(uint8_t index) const override;
    const char* GetDescription(uint8_t index) const override { return GetItemAttribute(index, "description"); }
    const char* GetImage(uint8_t index) const override { return GetItemAttribute(index, "image"); }
    const char* GetItemAttribute(uint8_t index, const char* attribute) const override;
    int32_t LoadItemRequirements(const SItemHandle& h, CRequirements* set) override;
    bool IsGrabBag(uint8_t index) const override;
    void SetDropped(uint8_t index, bool on) override;
    const char* GetRareItemName(int32_t i) const override;
    const char* GetRareClassName(uint32_t itemClass, int32_t i) const override;
    bool PickRareNames(uint32_t itemClass, int32_t affectType, int32_t& rareName, int32_t& rareClass) override;
    TEnhancementRef AllocAttachedEnhancement() override;
    void FreeAttachedEnhancement(TEnhancementRef& h) override;
    SItemHandle CreateInstance(IInventoryItem* type, int32_t level, int32_t prefixes, int32_t suffixes,
                               int32_t rareName, int32_t rareClass) override;
    SItemHandle AllocInstance() override;
    void DestroyInstance(SItemHandle& h) override;
    bool AddToInventory(const SItemHandle& h, uint16_t amount, uint8_t owner) override;
    void RemoveFromInventory(const SItemHandle& h) override;
    bool IsInInventory(const SItemHandle& h) const override;
    // Follow GetNextRef from here. Templates are linked into the same chain, starting with owner
    // 0, so a walk for one player's items has to test the owner byte.
    SItemHandle GetInventoryHead() const override { return m_head; }
    void RemoveItemsOfOwner(uint8_t owner, bool everyKind) override;
    void ClearWorldItems(bool keepSpecials) override;
    void FreeAllInstances() override;
    bool SetItemOwner(const SItemHandle& h, uint8_t owner) override;
    int32_t PickPrefix(int32_t level, const TEnhancementRef& chain) override;
    int32_t PickSuffix(int32_t level, const TEnhancementRef& chain) override;
    bool LoadItemFile() override;
    bool Precache() override;
    bool Validate() override { return true; }
    bool PlaceInWorld(const SItemHandle& h, int32_t& slot) override;
    bool GetWorldItem(int32_t slot, SItemHandle& out) const override;
    bool IsWorldFull() override;
    int32_t CountFreeWorldSlots() const override;
    SItemHandle GetTemplateInstance(uint8_t index) const override;
    void PickMoneyDrop(SItemHandle& out, bool noPip) override;
    // Looks the template up by name at each call, so unlike m_pip it does not depend on
    // TakeTemplateHandles having run.
    SItemHandle GetVorkanPipTemplate() const override { return GetTemplateInstance(FindItemTypeIndex("VORKAN_PIP")); }
    int32_t GetDropLevel(uint32_t entity) override;
    void GenerateDrop(SItemHandle& out, int32_t level, bool treasure, bool midRarity, int32_t rarity,
                      uint32_t classFilter, bool moneyOnly, const SCharacterRecord* context) override;
    void GenerateTreasureDrop(SItemHandle& out, int32_t level, const SCharacterRecord* context) override;
    void CreateItemOfType(SItemHandle& out, uint8_t index) override;
    void DropBySpawnedFrom(SItemHandle& out, const char* source) override;
    bool PlayItemSound(const SItemHandle& h, int32_t event, const SVec3& position, bool force) override;
    void ResetItemSounds() override;
    void AppendSentenceBreak(char* text, int32_t capacity) override { AppendSentenceBreakTo(text, capacity); }
    void AppendHighlightColour(char* text, int32_t capacity) override;
    void AppendNormalColour(char* text, int32_t capacity) override;
    int32_t RoundUpTo25(int32_t value) const override;
    void NoOperation() override {}

    // Outside the interface.
    void EnsureTemplateInstance(uint8_t index);
    bool IsKeyItem(const SItemHandle& h) const;
    // Empties the slot but leaves its used flag set, so the number is not handed out again while
    // unmarked slots remain.
    bool RemoveFromWorld(const SItemHandle& h);
    void MarkGroupTops();
    const XmlbNode* FindItemElement(uint8_t index) const;
    const XmlbNode* FindTreasureElement(int32_t index) const;
    uint8_t PickItemType(int32_t level, int32_t rarity, uint32_t classFilter);
    int32_t PickTreasureItem(int32_t level, const SCharacterRecord* context);
    static void AppendSentenceBreakTo(char* text, int32_t capacity);
    // The item file's document loaded from memory in place of "data/items.xmlb" (tests).
    bool LoadItemDocument(const void* bytes, int32_t size);
    // The zone steps: the zone left refreshes the world table's state, and a zone's
    // precache readies the item sounds and the enhancements' powerups.
    void ClearZoneItems();
    void ResetSelection() {}
    void SetupZone();
    // Whether a block can be restored: the same item type count, counts within its tables.
    bool CheckSaveBlock(const SInventorySaveBlock& block) const;
    // Whether a pack can take one more piece of equipment that the save block keeps.
    bool HasRoomForSavedItem() const;
    SInventorySaveBlock& GetSaveBlock() { return m_block; }
    int32_t GetEnhancementCount() const { return m_iEnhancements; }
    int32_t GetPrefixCount() const { return m_iPrefixes; }
    int32_t GetSuffixCount() const { return m_iSuffixes; }
    int32_t GetTreasureCount() const { return m_iTreasures; }

  private:
    void ClearForLoad();
    void EmptyEverything();
    void TakeTemplateHandles();
    bool ReadEnhancement(const XmlbNode* element, int32_t index);
    template <class F> bool ReadEnhancementChildren(const XmlbNode* element, F store);
    bool ReadTreasureItems(const char* name);
    void ReadAffixes(const XmlbNode* root);
    void ReadRareNames(const XmlbNode* root);
    bool ReadItems(const XmlbNode* root);
    bool ReadFromDocument();
    bool LoadItemSounds();
    int32_t PickAffix(int32_t first, int32_t count, int32_t level, const TEnhancementRef& chain);
    void ItemBranch(SItemHandle& out, int32_t rarity, int32_t givenRarity, int32_t level, uint32_t classFilter);

    // Holds only the saved form; GetMoney and GetCount read the live fields below instead.
    SInventorySaveBlock m_block;
    CInventoryItem m_aTypes[kTypes];
    uint32_t m_uTypeCount = 0;
    // Owned here. It sits in a pool block, so Unload calls its destructor by hand and then frees
    // the block.
    XmlbDocument* m_pDocument = nullptr;
    uint32_t m_auMoney[kPlayers] = {};
    CEnhancements m_aEnhancements[kEnhancements];
    bool m_abEnhancementUsed[kEnhancements] = {};
    int32_t m_iPrefixes = 0, m_iSuffixes = 0, m_iEnhancements = 0;
    CTreasureChestItem m_aTreasures[kTreasures];
    bool m_abTreasureUsed[kTreasures] = {};
    int32_t m_iTreasures = 0;
    uint8_t m_uFlag = 0;
    // Copies of handles from m_templates, set by TakeTemplateHandles. They must be taken again
    // whenever the templates are rebuilt, or the template tests would compare against freed items.
    SItemHandle m_health, m_energy, m_pip;
    SItemHandle m_aMoneyTemplates[kMoneyTemplates];
    int32_t m_iMoneyTemplates = 0;
    // Keyed by type index, with one shared instance for a stackable type; equipment is refused by
    // EnsureTemplateInstance.
    quib::map_vs<uint8_t, SItemHandle, kTemplates> m_templates;
    SItemHandle m_aWorld[kWorldSlots];
    // Together with the handle this gives three states: unmarked, marked with a live item, and
    // marked but emptied. PlaceInWorld prefers the first over the last.
    bool m_abWorldUsed[kWorldSlots] = {};
    SItemHandle m_head;
    // Bit 1 asks for a fresh scan and bit 0 is the last full answer. The initial 0 reads as not
    // full, which fits an empty table.
    uint8_t m_uWorldState = 0;
    handle_str<0> m_aRareNames[kRareNames];
    int32_t m_iRareNames = 0;
    struct SRareClass
    {
        handle_str<0> m_name;
        uint32_t m_uAffectType = 0;
    };
    SRareClass m_aRareClasses[kRareClasses];
    int32_t m_iRareClasses = 0;
    // Has no initialiser here: the constructor sets each id to -1, which means no sound found.
    int32_t m_aiSoundIds[kSounds];
    float m_afSoundTimes[kSounds] = {};
    // Bit 0 is set once the ids are loaded. ResetItemSounds clears it together with the ids, or
    // LoadItemSounds would return early and leave them at -1.
    uint8_t m_uSoundState = 0;
};

// The inventory system, built on first use (reading the item file then); null when its
// block cannot be had.
CInventorySystem* GetInventorySystemPtr();
// The inventory system; it always exists once the memory pools do.
CInventorySystem& GetInventorySystem();
