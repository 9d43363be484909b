// The zone table read at start-up from "data/zoneinfo.xmlb": every zone of the campaign
// with its paths, save name, build list, objective data, act, state and flags. Record 0
// is the default record and stands for "no zone".
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"

class XmlbDocument;
class XmlbNode;

// Build id of a build name: "e3" 4, "demo"/"demo1" 1, "demo2" 2, "demo3" 3, else 0
// (case-insensitive).
int32_t ParseBuildName(const char* name);

class IZoneInfo
{
  public:
    virtual ~IZoneInfo() = default;
    virtual int Reset() = 0;
    virtual void ParseKey(const char* key, const char* value) = 0;
    virtual handle_str<0> GetName() const = 0;
    virtual handle_str<0> GetLoading() const = 0;
    virtual handle_str<0> GetSaveName() const = 0;
    virtual handle_str<0> GetBuild() const = 0;
    virtual handle_str<0> GetObjectiveFile() const = 0;
    virtual handle_str<0> GetObjectiveCategory() const = 0;
    virtual handle_str<0> GetTexture() const = 0;
    virtual uint8_t GetState() const = 0;
    virtual uint8_t GetAct() const = 0;
    virtual bool IsTownCenter() const = 0;
    virtual bool IsStartGame() const = 0;
    virtual bool IsNoTips() const = 0;
    virtual bool IsInBuild(int32_t build) const = 0;
};

class CZoneInfo : public IZoneInfo
{
  public:
    static constexpr uint8_t kFlagTownCenter = 1;
    static constexpr uint8_t kFlagExtraction = 2;
    static constexpr uint8_t kFlagStartGame = 4;
    static constexpr uint8_t kFlagNoTips = 8;

    CZoneInfo() { Reset(); }
    int Reset() override;
    void ParseKey(const char* key, const char* value) override;
    handle_str<0> GetName() const override { return m_name; }
    handle_str<0> GetLoading() const override { return m_loading; }
    handle_str<0> GetSaveName() const override { return m_saveName; }
    handle_str<0> GetBuild() const override { return m_build; }
    handle_str<0> GetObjectiveFile() const override { return m_objectiveFile; }
    handle_str<0> GetObjectiveCategory() const override { return m_objectiveCategory; }
    handle_str<0> GetTexture() const override { return m_texture; }
    uint8_t GetState() const override { return m_uState; }
    uint8_t GetAct() const override { return m_uAct; }
    bool IsTownCenter() const override { return (m_uFlags & kFlagTownCenter) != 0; }
    bool IsStartGame() const override { return (m_uFlags & kFlagStartGame) != 0; }
    bool IsNoTips() const override { return (m_uFlags & kFlagNoTips) != 0; }
    bool IsInBuild(int32_t build) const override;
    bool IsExtraction() const { return (m_uFlags & kFlagExtraction) != 0; }
    uint8_t GetFlags() const { return m_uFlags; }

  private:
    handle_str<0> m_name;
    handle_str<0> m_loading;
    handle_str<0> m_saveName;
    handle_str<0> m_build;
    handle_str<0> m_objectiveFile;
    handle_str<0> m_objectiveCategory;
    handle_str<0> m_texture;
    uint8_t m_uState = 2;
    uint8_t m_uAct = 1;
    uint8_t m_uFlags = 0;
};

class IZoneInfoSystem
{
  public:
    virtual ~IZoneInfoSystem() = default;
    virtual void Reset() = 0;
    virtual bool Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsValidZone(uint8_t index) const = 0;
    virtual const CZoneInfo* GetZone(uint8_t index) const = 0;
    virtual uint8_t FindZone(const char* name) const = 0;
    virtual int32_t GetZoneFlagIndex(const char* name) const = 0;
    virtual int32_t GetLastZoneIndex() const = 0;
    virtual const char* GetNextZoneInBuild(const char* name) const = 0;
    virtual const CZoneInfo* GetCurrentZone() const = 0;
    virtual bool ParseZoneList(const char* list, int32_t build) const = 0;
    virtual bool IsZoneInBuild(const char* name) const = 0;
};

class CZoneInfoSystem : public IZoneInfoSystem
{
  public:
    static constexpr int kMaxZones = 96;
    // The current zone's name, supplied by the zone map; null or empty when none.
    using CurrentZoneNameFn = const char* (*)();
    // Hands an extraction zone's element and table index to the extraction points.
    using ExtractionFn = void (*)(const XmlbNode* element, uint8_t index);

    CZoneInfoSystem() { Reset(); }
    void Reset() override;
    // Reads "data/zoneinfo.xmlb"; false (reported) when the file cannot be read, and the
    // table then holds only the default record.
    bool Load() override;
    // The same over a document the caller loaded (tools and tests).
    bool LoadDocument(const XmlbDocument& document);
    bool IsLoaded() const override { return m_bLoaded; }
    bool IsValidZone(uint8_t index) const override { return m_bLoaded && index < m_iCount; }
    const CZoneInfo* GetZone(uint8_t index) const override
    {
        return index < kMaxZones && IsValidZone(index) ? &m_aZones[index] : nullptr;
    }
    uint8_t FindZone(const char* name) const override;
    // The zone's position among town-centre and extraction zones in name-index order,
    // -1 when the name is not in the table.
    int32_t GetZoneFlagIndex(const char* name) const override;
    int32_t GetLastZoneIndex() const override { return m_iCount - 1; }
    const char* GetNextZoneInBuild(const char* name) const override;
    const CZoneInfo* GetCurrentZone() const override;
    // True when a token of the list names the build (-1: the current build).
    bool ParseZoneList(const char* list, int32_t build) const override;
    bool IsZoneInBuild(const char* name) const override;

    // The current build id (from the "build" setting of the build configuration).
    void SetCurrentBuild(int32_t build) { m_iCurrentBuild = build; }
    int32_t GetCurrentBuild() const { return m_iCurrentBuild; }
    static void SetCurrentZoneNameFn(CurrentZoneNameFn fn);
    static void SetExtractionFn(ExtractionFn fn);

  private:
    quib::map_vs<handle_str<0>, uint8_t, kMaxZones> m_index;
    CZoneInfo m_aZones[kMaxZones];
    int32_t m_iCount = 0;
    int32_t m_iCurrentBuild = 0;
    bool m_bLoaded = false;
};

CZoneInfoSystem& GetZoneInfoSystem();
