// Item types and treasure items of the item file: a type's names, model, kind, quality,
// activation script, four enhancement indices, flags and the stack count the player
// team holds of it; a treasure item's display name and four enhancement indices.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

// Holds what an item type or treasure item carries after loading, behind two abstract interfaces
// with one final implementation each. ParseKey fills an object one attribute at a time, and
// SetEnhancementIndex then links it to enhancement slots by number. A type object also carries
// live state: its stack count and dropped flag sit beside the parsed attributes, so play changes
// the same object the loader filled. Putting a type back to its defaults therefore clears the
// stack as well.
class CEntity;

// Item kinds ("type").
enum : uint32_t
{
    // The order matters: ParseKey stores the position of the matching keyword, and Activate treats
    // everything above kItemKindPotion as not used up.
    kItemKindItem = 0,
    kItemKindPotion = 1,
    kItemKindEquipment = 2,
    kItemKindMoney = 3
};

class IInventoryItem
{
  public:
    // Points into the object itself, so writes through it change what GetWord returns, and it is
    // valid only as long as the object.
    virtual uint32_t* GetWordRef() = 0;
    virtual bool ParseKey(const char* key, const char* value) = 0;
    virtual bool Activate(CEntity* target) = 0;
    virtual bool CanActivate(CEntity* target) const = 0;
    virtual int32_t GetEnhancementIndex(int32_t k) const = 0;
    virtual void SetEnhancementIndex(int32_t k, int32_t index) = 0;
    virtual handle_str<0> GetDisplayName() const = 0;
    virtual handle_str<0> GetName() const = 0;
    virtual handle_str<0> GetSpawnedFrom() const = 0;
    virtual handle_str<0> GetModel() const = 0;
    virtual handle_str<0> GetSet() const = 0;
    virtual uint32_t GetKind() const = 0;
    virtual uint32_t GetClass() const = 0;
    virtual uint32_t GetQuality() const = 0;
    virtual handle_str<0> GetOnActivate() const = 0;
    virtual uint32_t GetWord() const = 0;
    virtual uint8_t GetCapacity() const = 0;
    virtual uint8_t GetCount() const = 0;
    virtual int8_t GetEnemyLevel() const = 0;
    virtual bool IsActivateOnPickup() const = 0;
    virtual bool IsGrabBag() const = 0;
    virtual bool IsUnique() const = 0;
    virtual bool HasDropped() const = 0;
    virtual bool SetCount(int16_t n) = 0;
    virtual void SetDropped(bool on) = 0;
    virtual bool IsPlatformHidden() const = 0;

  protected:
    // Protected and not virtual, so an object can't be deleted through an interface pointer;
    // whoever holds the concrete object owns it.
    ~IInventoryItem() = default;
};

class CInventoryItem final : public IInventoryItem
{
  public:
    // One bit each in the 8-bit m_uFlags. kDropped changes during play and goes into the save
    // block; the other four come from attributes of the item file.
    static constexpr uint8_t kActivateOnPickup = 1, kGrabBag = 2, kUnique = 4, kDropped = 8, kPlatformHidden = 16;

    CInventoryItem();
    uint32_t* GetWordRef() override { return &m_uWord; }
    bool ParseKey(const char* key, const char* value) override;
    bool Activate(CEntity* target) override;
    // Looks at the target only. An empty stack passes here and is turned down by Activate.
    bool CanActivate(CEntity* target) const override { return target != nullptr; }
    int32_t GetEnhancementIndex(int32_t k) const override;
    void SetEnhancementIndex(int32_t k, int32_t index) override;
    handle_str<0> GetDisplayName() const override { return m_display; }
    handle_str<0> GetName() const override { return m_name; }
    handle_str<0> GetSpawnedFrom() const override { return m_spawnedFrom; }
    handle_str<0> GetModel() const override { return m_model; }
    handle_str<0> GetSet() const override { return m_set; }
    uint32_t GetKind() const override { return m_uKind; }
    uint32_t GetClass() const override { return m_uClass; }
    uint32_t GetQuality() const override { return m_uQuality; }
    handle_str<0> GetOnActivate() const override { return m_onActivate; }
    uint32_t GetWord() const override { return m_uWord; }
    uint8_t GetCapacity() const override { return m_uCapacity; }
    uint8_t GetCount() const override { return m_uCount; }
    // The stored byte is read as signed, so the default 255 comes back as -1.
    int8_t GetEnemyLevel() const override { return int8_t(m_uEnemyLevel); }
    bool IsActivateOnPickup() const override { return m_uFlags & kActivateOnPickup; }
    bool IsGrabBag() const override { return m_uFlags & kGrabBag; }
    bool IsUnique() const override { return m_uFlags & kUnique; }
    bool HasDropped() const override { return m_uFlags & kDropped; }
    bool SetCount(int16_t n) override;
    void SetDropped(bool on) override { SetFlag(kDropped, on); }
    bool IsPlatformHidden() const override { return m_uFlags & kPlatformHidden; }

    // One of the four indices names a loaded enhancement definition.
    bool HasValidEnhancement() const;

  private:
    void SetFlag(uint8_t bit, bool on) { m_uFlags = uint8_t(on ? m_uFlags | bit : m_uFlags & ~bit); }

    handle_str<0> m_display, m_name, m_model, m_set, m_spawnedFrom;
    uint32_t m_uKind = kItemKindItem;
    // Becomes 1 as soon as the element has a class attribute, whatever its value.
    uint32_t m_uClass = 0;
    // 0 means no recognised quality; ParseKey stores 1 to 3.
    uint32_t m_uQuality = 0;
    handle_str<0> m_onActivate;
    // No attribute sets this; it starts at 0 and is changed through GetWordRef.
    uint32_t m_uWord = 0;
    // Slot numbers in the enhancement table, 65535 for none; the constructor fills them in.
    uint16_t m_auEnhancements[4];
    // Applies when the element has no capacity attribute, and is the upper limit SetCount
    // enforces.
    uint8_t m_uCapacity = 99;
    // Stays between 0 and m_uCapacity as long as it is changed through SetCount, which does not
    // look at it again if the capacity is lowered later.
    uint8_t m_uCount = 0;
    uint8_t m_uEnemyLevel = 255;
    uint8_t m_uFlags = 0;
};

class ITreasureChestItem
{
  public:
    virtual bool ParseKey(const char* key, const char* value) = 0;
    virtual handle_str<0> GetDisplayName() const = 0;
    virtual int32_t GetEnhancementIndex(int32_t k) const = 0;
    virtual void SetEnhancementIndex(int32_t k, int32_t index) = 0;
    // Worked out anew from the enhancement table on each call, so it follows the definitions
    // loaded at that moment.
    virtual int32_t GetLevel() const = 0;
    virtual bool IsPlatformHidden() const = 0;
    virtual bool HasEnhancement() const = 0;

  protected:
    ~ITreasureChestItem() = default;
};

class CTreasureChestItem final : public ITreasureChestItem
{
  public:
    CTreasureChestItem();
    bool ParseKey(const char* key, const char* value) override;
    handle_str<0> GetDisplayName() const override { return m_display; }
    int32_t GetEnhancementIndex(int32_t k) const override;
    void SetEnhancementIndex(int32_t k, int32_t index) override;
    int32_t GetLevel() const override;
    bool IsPlatformHidden() const override { return m_uFlags & 1u; }
    bool HasEnhancement() const override;

  private:
    handle_str<0> m_display;
    uint16_t m_auEnhancements[4];
    // Only bit 0 is used, for an item hidden on this platform.
    uint8_t m_uFlags = 0;
};
