// The table of localized texts, looked up by a 16-bit id, with the platform filter that
// keeps texts meant for other platforms out. Texts pass through unchanged, with the text
// renderer's mark-up ("~" colours, "#" icons, "$" buttons, tabs) left for the display.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"

class IStrings
{
  public:
    virtual ~IStrings() = default;
    virtual void Load() = 0;
    virtual void Unload() = 0;
    virtual const char* Get(uint16_t id) = 0;
    virtual int32_t IsForThisPlatform(const char* platforms, bool strict) = 0;
    virtual const char* GetPlatformName(bool strict) = 0;
};

class CStrings : public IStrings
{
  public:
    static constexpr int kCapacity = 1125;
    static constexpr int kMissingSize = 26;

    // Reads "data/strings.xmlb" and then "data/strings_txv.xmlb" from the disk. An id met
    // again keeps its first text; a full table stops the reading of a file.
    void Load() override;
    // Texts stay until the process ends.
    void Unload() override {}
    // The text; "" for an id stored without text; for an id not in the table
    // "**Missing String %05d**" in one buffer that the next missing lookup overwrites.
    const char* Get(uint16_t id) override;
    // 1 for an empty list or a matching generation token ("NG", "CG"), 2 for a token that
    // names this platform, 0 when no token matches. Tokens are split at blanks, commas and
    // tabs and compared without regard to case.
    int32_t IsForThisPlatform(const char* platforms, bool strict) override;
    // "PC", or the mimicked platform when strict and one is set.
    const char* GetPlatformName(bool strict) override;

    int GetCount() const { return m_table.size(); }

  private:
    // Reads one file's "string" elements; false when the table filled up.
    void LoadFile(const char* name);

    quib::map_vs<uint16_t, handle_str<0>, kCapacity> m_table;
    char m_szMissing[kMissingSize] = {};
};

CStrings& GetStrings();
// The text of a string id, "" when the table has none (never null).
const char* GetStringText(uint16_t id);

// The platform-mimic text (at most 11 characters, "" for none) that the game object reads
// from the "build" setting "PlatformMimic" and the platform filter compares.
void SetPlatformMimic(const char* platform);
const char* GetPlatformMimic();
