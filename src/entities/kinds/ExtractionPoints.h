// The extraction points: one record per zone that the zone list marks "extraction", the
// set the players have unlocked, questions by zone name and by act, and the 4-byte block
// of the save game that keeps the unlocked set.
#pragma once
#include <cstdint>

class CSaveGameStream;
class XmlbNode;

class IExtractionPoint
{
  public:
    virtual ~IExtractionPoint() = default;
    virtual void Reset() = 0;
    virtual const char* GetSaveName() const = 0;
    virtual const char* GetDescription() const = 0;
    virtual const char* GetName() const = 0;
    virtual const char* GetTexture() const = 0;
    virtual bool IsTownCenter() const = 0;
    virtual int32_t GetAct() const = 0;
    virtual bool IsUnlocked() const = 0;
    virtual void SetUnlocked(bool unlocked) = 0;
};

// A point keeps its zone's index and its unlocked flag; the rest is read from the zone's
// record when asked. A point whose zone index is no valid zone answers null texts (the
// description ""), no town centre and act 1.
class CExtractionPoint final : public IExtractionPoint
{
  public:
    static constexpr uint8_t kFlagUnlocked = 1;

    void Reset() override;
    const char* GetSaveName() const override;
    const char* GetDescription() const override;
    const char* GetName() const override;
    const char* GetTexture() const override;
    bool IsTownCenter() const override;
    int32_t GetAct() const override;
    bool IsUnlocked() const override { return (m_uFlags & kFlagUnlocked) != 0; }
    void SetUnlocked(bool unlocked) override;

    uint8_t GetZoneIndex() const { return m_uZoneIndex; }
    void SetZoneIndex(uint8_t index) { m_uZoneIndex = index; }

  private:
    uint8_t m_uZoneIndex = 0;
    uint8_t m_uFlags = 0;
};

class IExtractionPointSystem
{
  public:
    virtual ~IExtractionPointSystem() = default;
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual void LockAll() = 0;
    virtual IExtractionPoint* FindByAct(int32_t act, int32_t n) = 0;
    virtual bool Activate(const char* name) = 0;
    virtual bool IsUnlockedByName(const char* name) const = 0;
    virtual const char* GetTownCenterName(int32_t act) const = 0;
    virtual bool WriteSaveBlock(CSaveGameStream& stream) const = 0;
    virtual void ReadSaveBlock(CSaveGameStream& stream) = 0;
    virtual IExtractionPoint* AddPoint(const XmlbNode* zone, uint8_t zoneIndex) = 0;
};

class CExtractionPointSystem final : public IExtractionPointSystem
{
  public:
    static constexpr int32_t kCapacity = 32;
    // Registration stops one short of the array: bit 31 of the save word is never used.
    static constexpr int32_t kMaxPoints = 31;
    static constexpr int32_t kSaveBlockBytes = 4;

    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    void LockAll() override;
    IExtractionPoint* FindByAct(int32_t act, int32_t n) override;
    // Unlocks the first point whose zone name is the name (case-insensitive).
    bool Activate(const char* name) override;
    bool IsUnlockedByName(const char* name) const override;
    // The zone name of the act's first town-centre point; null when none.
    const char* GetTownCenterName(int32_t act) const override;
    // The unlocked mask as 4 little-endian bytes; false when the stream refuses them.
    bool WriteSaveBlock(CSaveGameStream& stream) const override;
    // A stream too short for the block leaves every point locked.
    void ReadSaveBlock(CSaveGameStream& stream) override;
    // Registers a zone whose "extraction" attribute is "true"; the record, or null when
    // nothing was added. The same zone index read again answers its record.
    IExtractionPoint* AddPoint(const XmlbNode* zone, uint8_t zoneIndex) override;

    int32_t GetCount() const { return m_iCount; }
    CExtractionPoint* GetPoint(int32_t index)
    {
        return index >= 0 && index < m_iCount ? &m_aPoints[index] : nullptr;
    }
    uint32_t GetUnlockedMask() const;
    void SetUnlockedMask(uint32_t mask);

  private:
    const CExtractionPoint* FindByName(const char* name) const;

    int32_t m_iCount = 0;
    CExtractionPoint m_aPoints[kCapacity];
};

// The system, made on first use and freed by a shut-down callback.
CExtractionPointSystem& GetExtractionPointSystem();
