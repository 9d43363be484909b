// Talents: the learnable abilities of characters, read from one shared file and one file
// per character, kept in a fixed pool of 150 under 16-bit talent ids, with their levels,
// tier costs, the difficulty cap, texts, requirements and level powerups.
#pragma once
#include <cstdint>

#include "core/HandlePool.h"
#include "core/data/XmlbDocument.h"
#include "powerups/PowerupPools.h"
#include "quib/string.h"

class CRequirements;
struct SCharacterRecord;

// One talent definition. Levels are 0-based.
class ITalent
{
  public:
    virtual ~ITalent() = default;
    // The maximum level; below difficulty 2 a normal-difficulty cap of 0 or more instead.
    virtual uint8_t GetMaxLevel() const = 0;
    // The normal-difficulty cap (-1 none).
    virtual int32_t GetHardLevelStart() const = 0;
    virtual bool IsFightStyle() const = 0;
    virtual bool IsHidden() const = 0;
    virtual int32_t GetValuePriority() const = 0;
    // The power name.
    virtual const char* GetName() const = 0;
    virtual uint32_t GetCategory() const = 0;
    virtual int32_t GetType() const = 0;
    // The skin number the talent is bound to; -1 any skin.
    virtual int32_t GetSkin() const = 0;
    virtual bool IsTypeFourOrFive() const = 0;
    virtual bool IsTypeFive() const = 0;
    // The talent points that buying level `level` costs.
    virtual int32_t GetLevelCost(uint8_t level) const = 0;
    virtual int32_t GetLevelState(uint8_t level) const = 0;
    virtual bool GetDescName(char* out, int32_t size) const = 0;
    virtual bool GetDescription(char* out, int32_t size) const = 0;
    virtual bool GetDescShort(char* out, int32_t size) const = 0;
    virtual bool GetIconTexture(char* out, int32_t size) const = 0;
    virtual bool GetIcon(uint16_t* out) const = 0;
    virtual int32_t GetTreeDepth() const = 0;
    virtual bool GetParent(char* out, int32_t size) const = 0;
    virtual bool GetRequirementValueName(char* out, int32_t size) const = 0;
    virtual bool LoadRequirements(uint8_t level, CRequirements* set) const = 0;
    virtual bool GetLevelDescription(uint8_t level, char* out, int32_t size) const = 0;
    // The n-th powerup block of a level: true when it exists; with create a definition is
    // made from it and its handle written to out.
    virtual bool AttachPowerups(uint8_t level, int32_t n, TPowerupRef* out, bool create) const = 0;
    // Computes the talent's values for a record at a level index (learned level - 1, 255
    // not learned), only the value named `filter` when given, the parent's first with
    // withParent.
    virtual bool LoadValues(uint8_t level, const SCharacterRecord* record, const char* filter,
                            bool withParent) const = 0;
    // Registers or unregisters the names of the talent's values.
    virtual void RegisterValueNames() = 0;
    virtual void UnregisterValueNames() = 0;
};

class CTalent final : public ITalent
{
  public:
    enum EType : int32_t
    {
        kTeamVorkan = 0,
        kVorkan = 1,
        kAttack = 2,
        kBoost = 3,
        kPassive = 4,
        kAbility = 5
    };
    static constexpr uint32_t kDefaultWord = 0x0BE0FF00u;

    CTalent() = default;
    ~CTalent() override;
    CTalent(const CTalent&) = delete;
    CTalent& operator=(const CTalent&) = delete;

    // Reads the talent from its element for a category; the tiers and the cap start again.
    void Read(const XmlbNode* element, uint32_t category);

    uint8_t GetMaxLevel() const override;
    int32_t GetHardLevelStart() const override { return int8_t(m_uWord >> 8); }
    bool IsFightStyle() const override { return (m_uWord >> 30) & 1u; }
    bool IsHidden() const override { return (m_uWord >> 31) & 1u; }
    int32_t GetValuePriority() const override { return SignedBits(16, 5); }
    const char* GetName() const override { return m_power.c_str(); }
    uint32_t GetCategory() const override { return m_uCategory; }
    int32_t GetType() const override { return SignedBits(26, 4); }
    int32_t GetSkin() const override { return SignedBits(21, 5); }
    bool IsTypeFourOrFive() const override { return GetType() == kPassive || GetType() == kAbility; }
    bool IsTypeFive() const override { return GetType() == kAbility; }
    int32_t GetLevelCost(uint8_t level) const override;
    int32_t GetLevelState(uint8_t level) const override;
    bool GetDescName(char* out, int32_t size) const override { return CopyKey("descname", out, size); }
    bool GetDescription(char* out, int32_t size) const override { return CopyKey("description", out, size); }
    bool GetDescShort(char* out, int32_t size) const override { return CopyKey("descshort", out, size); }
    bool GetIconTexture(char* out, int32_t size) const override { return CopyKey("icon_texture", out, size); }
    bool GetIcon(uint16_t* out) const override;
    int32_t GetTreeDepth() const override;
    bool GetParent(char* out, int32_t size) const override { return CopyKey("parent", out, size); }
    bool GetRequirementValueName(char* out, int32_t size) const override;
    bool LoadRequirements(uint8_t level, CRequirements* set) const override;
    bool GetLevelDescription(uint8_t level, char* out, int32_t size) const override;
    bool AttachPowerups(uint8_t level, int32_t n, TPowerupRef* out, bool create) const override;
    bool LoadValues(uint8_t level, const SCharacterRecord* record, const char* filter,
                    bool withParent) const override;
    void RegisterValueNames() override;
    void UnregisterValueNames() override;

    const XmlbNode* GetElement() const { return m_pElement; }
    // The element of a level, or null.
    const XmlbNode* FindLevelElement(uint8_t level) const;

  private:
    int32_t SignedBits(int32_t shift, int32_t bits) const
    {
        const int32_t v = int32_t((m_uWord >> shift) & ((1u << bits) - 1));
        return v >= (1 << (bits - 1)) ? v - (1 << bits) : v;
    }
    void SetBits(int32_t shift, int32_t bits, uint32_t value)
    {
        const uint32_t mask = ((1u << bits) - 1) << shift;
        m_uWord = (m_uWord & ~mask) | ((value << shift) & mask);
    }
    bool CopyKey(const char* key, char* out, int32_t size) const;
    void ReleaseTiers();
    int32_t TreeDepth(int32_t parents) const;

    uint32_t m_uCategory = uint32_t(-1);
    const XmlbNode* m_pElement = nullptr;
    quib::string_vs<20> m_power;
    uint32_t m_uTierTable = 0;
    uint32_t m_uWord = kDefaultWord;
};

// The talent system's operations: loading and unloading talent files by category, and
// the lookups by id, name and handle.
class ITalentSystem
{
  public:
    virtual ~ITalentSystem() = default;
    virtual bool LoadShared() = 0;
    virtual bool Reset() = 0;
    virtual bool LoadForCharacter(const char* name, uint32_t category) = 0;
    virtual bool UnloadCategory(uint32_t category) = 0;
    virtual int32_t CountCategoryTalents(uint32_t category) const = 0;
    virtual bool ReleaseChangedHeroes() = 0;
    virtual ITalent* GetTalentById(uint16_t id) const = 0;
    virtual ITalent* GetTalentByHandle(uint32_t handle) const = 0;
    virtual uint32_t GetTalentHandle(const ITalent* talent) const = 0;
    virtual uint16_t FindTalentByName(const char* name) const = 0;
    virtual uint16_t GetTalentIdForHandle(uint32_t handle) const = 0;
    virtual uint32_t GetTalentIndex(uint16_t id) const = 0;
    virtual const char* GetTalentNameId(uint16_t id) const = 0;
    virtual bool IsKnownTalentName(const char* name) const = 0;
    virtual uint16_t GetCharacterTalentBase(const char* name) const = 0;
};

class CTalentSystem final : public ITalentSystem
{
  public:
    static constexpr uint16_t kNoTalent = 65535;
    static constexpr int32_t kMaxTalents = 150;
    static constexpr int32_t kMaxFiles = 9;
    static constexpr int32_t kMaxTierTables = 75;
    static constexpr uint32_t kCategoryPermanent = 3;
    static constexpr uint32_t kCategoryZone = 12;
    static constexpr uint32_t kCategoryFirstHero = 8;

    CTalentSystem() = default;
    ~CTalentSystem() override;
    CTalentSystem(const CTalentSystem&) = delete;
    CTalentSystem& operator=(const CTalentSystem&) = delete;

    bool LoadShared() override;
    bool Reset() override;
    bool LoadForCharacter(const char* name, uint32_t category) override;
    bool UnloadCategory(uint32_t category) override;
    int32_t CountCategoryTalents(uint32_t category) const override;
    bool ReleaseChangedHeroes() override;
    ITalent* GetTalentById(uint16_t id) const override { return GetTalentByHandle(GetTalentIndex(id)); }
    ITalent* GetTalentByHandle(uint32_t handle) const override;
    uint32_t GetTalentHandle(const ITalent* talent) const override;
    uint16_t FindTalentByName(const char* name) const override;
    uint16_t GetTalentIdForHandle(uint32_t handle) const override;
    uint32_t GetTalentIndex(uint16_t id) const override;
    const char* GetTalentNameId(uint16_t id) const override;
    bool IsKnownTalentName(const char* name) const override;
    uint16_t GetCharacterTalentBase(const char* name) const override;

    // Rebuilds the talents of a hero slot (8 to 11) from its player's character: false for
    // any other slot, a slot without a character or a file that does not load.
    bool ApplyForSlot(uint32_t slot);
    // Releases a hero slot's talents unless the player's character record is in use (its
    // talents are then still needed); answers how many talents the slot still holds.
    int32_t ReleaseSlot(uint32_t slot);

    // Empties the file list and the pool (the release step of application shut-down).
    void Release();
    int32_t GetFileCount() const;

  private:
    struct SFile
    {
        bool m_bUsed = false;
        uint32_t m_uCategory = 0;
        quib::string_vs<64> m_path;
        XmlbDocument m_document;
    };
    struct SName
    {
        quib::string_vs<32> m_name;
        uint16_t m_uId = kNoTalent;
    };
    struct SId
    {
        uint16_t m_uId = kNoTalent;
        uint32_t m_uHandle = 0;
    };

    bool LoadFile(const char* path, uint16_t firstId, uint32_t limit, const char* character,
                  uint32_t category);
    void AddTalent(const XmlbNode* element, uint32_t id, const char* character, uint32_t category);
    int32_t FindName(const char* name) const;
    int32_t FindId(uint16_t id) const;
    void EraseIdAt(int32_t at);

    SFile m_aFiles[kMaxFiles];
    SName m_aNames[kMaxTalents];
    int32_t m_iNames = 0;
    CHandlePool<CTalent, kMaxTalents> m_pool;
    // Sorted by id.
    SId m_aIds[kMaxTalents];
    int32_t m_iIds = 0;
};

// The ids of the well-known talents, 0 until such a talent is loaded.
struct STalentIds
{
    uint16_t m_uFlight = 0;
    uint16_t m_uVaskelFaith = 0;
    uint16_t m_uMonstDmgHigh = 0;
    uint16_t m_uMonstDmgLow = 0;
    uint16_t m_uMonstHealth = 0;
};
STalentIds& GetWellKnownTalentIds();

CTalentSystem& GetTalentSystem();

// The release step of application shut-down: the talent pool and the loaded files go.
void DestroyTalentSystem();

// Whether a character name may be formatted into a data path: not empty, no "/", "\\"
// or "..", and the formatted path fits in `room` characters with the terminator.
bool IsSafeCharacterPathName(const char* name, const char* format, int32_t room);
