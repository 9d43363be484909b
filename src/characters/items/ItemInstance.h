// Item instances: one concrete item (a dropped weapon or armour, a hero's equipped item,
// or the shared template of a stackable type) with its type and three chains of attached
// enhancements (prefixes, base, suffixes), its names, description, level and price, the
// powerups it gives, and its 76-byte saved form. They live in a pool of 382.
#pragma once
#include <cstdint>

#include "characters/ItemRecord.h"
#include "characters/items/Enhancements.h"

// Forward declarations are enough here, because these types appear in this header only as
// pointers; a source file that looks inside one of them must include its full definition.
class CEntity;
class CActor;
class IInventoryItem;
struct SCharacterRecord;

// Callers work through this interface and the pool is typed on it, so a new operation has to be
// declared here as well as in CItemInstance. Two parameter names tell more than their methods do:
// the byte field holds an owner and the value holds a serial number.
class IItemInstance
{
  public:
    virtual ~IItemInstance() = default;
    virtual void Reset() = 0;
    virtual void Release() = 0;
    virtual IInventoryItem* GetItemType() const = 0;
    virtual TEnhancementRef GetEnhancementA() const = 0;
    virtual TEnhancementRef GetEnhancementB() const = 0;
    virtual TEnhancementRef GetEnhancementC() const = 0;
    virtual uint8_t GetByteField() const = 0;
    // Answers -1 when the item has no treasure index, so a caller must test the sign before it
    // indexes with the result.
    virtual int32_t GetSlotIndex() const = 0;
    virtual void SetByteField(uint8_t owner) = 0;
    virtual int32_t GetCategory() const = 0;
    virtual uint32_t GetValue() const = 0;
    virtual void SetValue(uint32_t serial) = 0;
    virtual bool FormatName(char* text, int32_t capacity) const = 0;
    virtual bool FormatDescription(char* text, int32_t capacity, IItemInstance* other) = 0;
    virtual bool GetStatValues(int32_t& base, int32_t& total) = 0;
    virtual bool IsUnique() const = 0;
    virtual bool HasRareName() const = 0;
    virtual bool IsMagic() const = 0;
    virtual bool IsMoney() const = 0;
    virtual int32_t GetCost(const SItemHandle& self) const = 0;
    virtual int32_t ComputeLevel() = 0;
    virtual void ApplyToCharacter(SCharacterRecord* record) = 0;
    virtual void ApplyToEntity(CEntity* entity) = 0;
    virtual bool Use(CActor* actor, bool flag) = 0;
    virtual void AcquireResources() = 0;
    virtual void ReleaseResources() = 0;
    virtual bool IsSavedWithInventory() const = 0;
    virtual void WriteRecord(SItemSaveRecord& record) const = 0;
    virtual void ReadRecord(const SItemSaveRecord& record, bool remap) = 0;
    virtual bool LinkAfter(const SItemHandle& item) = 0;
    virtual void Unlink(SItemHandle& head, const SItemHandle& item) = 0;
    // Hands out the link itself and not a copy: an assignment through the reference relinks the
    // item at once, with the same effect as SetNext.
    virtual SItemHandle& GetNextRef() = 0;
    virtual void SetNext(const SItemHandle& next) = 0;
    virtual bool Equals(IItemInstance& other) = 0;
    virtual bool AttachBaseEnhancements(IInventoryItem* type) = 0;
    virtual int32_t GetBaseAttribute() = 0;
    virtual void InitFromTreasure(IInventoryItem* type, int32_t treasure, int32_t level) = 0;
    virtual void InitRolled(IInventoryItem* type, int32_t level, int32_t prefixes, int32_t suffixes,
                            int32_t rareName, int32_t rareClass) = 0;
    virtual void SetType(IInventoryItem* type) = 0;
};

class CItemInstance final : public IItemInstance
{
  public:
    // Separate bits, so both can stand in one byte (1 | 2 = 3); a further flag would have to take
    // 4.
    static constexpr uint8_t kResourcesAcquired = 1, kPriceFixed = 2;

    void Reset() override;
    void Release() override;
    IInventoryItem* GetItemType() const override { return m_pType; }
    // The three chain getters return the head by value, so a caller that rebinds its copy does not
    // change which enhancement heads the item's chain.
    TEnhancementRef GetEnhancementA() const override { return m_chainA; }
    TEnhancementRef GetEnhancementB() const override { return m_chainB; }
    TEnhancementRef GetEnhancementC() const override { return m_chainC; }
    uint8_t GetByteField() const override { return m_uOwner; }
    // The byte has no room for a negative number, so 255 stands for none and becomes -1 here; 254
    // comes out as 254 and is the highest index that can be stored.
    int32_t GetSlotIndex() const override { return m_uTreasure == 255 ? -1 : int32_t(m_uTreasure); }
    void SetByteField(uint8_t owner) override { m_uOwner = owner; }
    int32_t GetCategory() const override;
    uint32_t GetValue() const override { return m_uSerial; }
    void SetValue(uint32_t serial) override { m_uSerial = serial; }
    // UsesAfterOrder is asked on each call and its answer is not kept in the item. A caller that
    // needs one given order uses FormatNameOrdered directly.
    bool FormatName(char* text, int32_t capacity) const override { return FormatNameOrdered(text, capacity, UsesAfterOrder()); }
    bool FormatDescription(char* text, int32_t capacity, IItemInstance* other) override;
    bool GetStatValues(int32_t& base, int32_t& total) override;
    bool IsUnique() const override;
    bool HasRareName() const override;
    bool IsMagic() const override;
    bool IsMoney() const override;
    int32_t GetCost(const SItemHandle& self) const override;
    int32_t ComputeLevel() override;
    void ApplyToCharacter(SCharacterRecord* record) override;
    void ApplyToEntity(CEntity* entity) override;
    bool Use(CActor* actor, bool flag) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    bool IsSavedWithInventory() const override;
    void WriteRecord(SItemSaveRecord& record) const override;
    void ReadRecord(const SItemSaveRecord& record, bool remap) override;
    bool LinkAfter(const SItemHandle& item) override;
    void Unlink(SItemHandle& head, const SItemHandle& item) override;
    SItemHandle& GetNextRef() override { return m_next; }
    void SetNext(const SItemHandle& next) override { m_next = next; }
    bool Equals(IItemInstance& other) override;
    bool AttachBaseEnhancements(IInventoryItem* type) override;
    int32_t GetBaseAttribute() override;
    void InitFromTreasure(IInventoryItem* type, int32_t treasure, int32_t level) override;
    void InitRolled(IInventoryItem* type, int32_t level, int32_t prefixes, int32_t suffixes, int32_t rareName,
                    int32_t rareClass) override;
    void SetType(IInventoryItem* type) override;

    // The display name with the adjectives before the type (after: after it, as the
    // languages whose name starts with "f", "s" or "i" put them).
    bool FormatNameOrdered(char* text, int32_t capacity, bool after) const;
    // The price of a health or energy potion for the party's highest hero level.
    static int32_t PotionPrice(int32_t highestLevel);
    // The fixed price of equipment, computed once.
    void ComputePrice();
    // Adds (index, roll) to a chain: the first element heads it, later ones follow the head.
    static bool AddToChain(TEnhancementRef& chain, int32_t index, float roll);
    uint8_t GetRareNameIndex() const { return m_uRareName; }
    uint8_t GetRareClassIndex() const { return m_uRareClass; }

  private:
    static bool UsesAfterOrder();
    void AppendStatLine(char* text, int32_t capacity, IItemInstance* other, bool& ok);

    // Null until a type is set, so GetItemType can return null for a fresh instance.
    IInventoryItem* m_pType = nullptr;
    TEnhancementRef m_chainA, m_chainB, m_chainC;
    // There is one link per item, so an item can stand in only one list threaded through it at a
    // time.
    SItemHandle m_next;
    uint32_t m_uPrice = 0;
    // Both rare indices start at 255 and not at 0, which keeps a fresh item from pointing at the
    // first entry of a table.
    uint8_t m_uRareName = 255;
    uint8_t m_uRareClass = 255;
    uint8_t m_uOwner = 0;
    // Starts at the value that GetSlotIndex turns into -1, so a fresh item reads as having no
    // treasure index.
    uint8_t m_uTreasure = 255;
    uint32_t m_uSerial = 0;
    uint8_t m_uFlags = 0;
};

// The arguments tie together the interface that callers see, the class that fills the slots and
// the fixed number of slots.
class TItemInstancePool final : public CPoolInterface<IItemInstance, CItemInstance, 382>
{
};
TItemInstancePool* GetItemInstancePool();
