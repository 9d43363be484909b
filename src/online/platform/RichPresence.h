// Rich presence: what the player is doing (status, mission, hero), published as the
// platform's "status" text at most every 2 seconds and only after a change.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"

class IRichPresence
{
  public:
    virtual ~IRichPresence() = default;
    virtual void Load() = 0;
    virtual void Shutdown() = 0;
    virtual bool SelectById(handle_str<0> name) = 0;
    virtual bool SelectMission(handle_str<0> name) = 0;
    virtual bool SetPlayerPresence(int32_t slot, handle_str<0> name) = 0;
    virtual void SetPlayerValue(int32_t slot, int32_t value) = 0;
    virtual void RequestUpdate() = 0;
    virtual void Update() = 0;
    virtual const char* GetMissionText(int32_t mission) const = 0;
};

class CRichPresence final : public IRichPresence
{
  public:
    static constexpr int32_t kCapacity = 100;
    static constexpr int32_t kSlots = 4;
    static constexpr float kPublishInterval = 2.0f;
    static constexpr int32_t kTextSize = 128;

    // Reads "data/RichPresence.xmlb" once; a missing file leaves it unloaded, and a later
    // call tries again.
    void Load() override;
    void Shutdown() override;
    // The status by command name (0 when unknown); true and dirty when it changed.
    bool SelectById(handle_str<0> name) override;
    bool SelectMission(handle_str<0> name) override;
    // The character of the primary player's slot; false for another slot, a name that is
    // not a character or a number outside 1..254.
    bool SetPlayerPresence(int32_t slot, handle_str<0> name) override;
    void SetPlayerValue(int32_t slot, int32_t value) override;
    void RequestUpdate() override { m_bDirty = true; }
    // Per frame, on the game clock.
    void Update() override;
    // Null when the mission is not listed, "" for an empty text.
    const char* GetMissionText(int32_t mission) const override;

    // The same by text; a text never interned is an unknown name.
    bool SelectById(const char* name) { return SelectById(Lookup(name)); }
    bool SelectMission(const char* name) { return SelectMission(Lookup(name)); }
    bool SetPlayerPresence(int32_t slot, const char* name) { return SetPlayerPresence(slot, Lookup(name)); }

    // The publishing pass at a given time (seconds).
    void UpdateAt(float now);
    // Loads from a document's bytes (tools and tests); false when they do not load.
    bool LoadFromMemory(const void* bytes, int32_t size);
    // The text of a slot as it would be published.
    void BuildText(int32_t slot, char* out, int32_t size) const;
    bool IsLoaded() const { return m_bLoaded; }
    bool IsDirty() const { return m_bDirty; }
    int32_t GetStatus() const { return m_iStatus; }
    int32_t GetMission() const { return m_iMission; }
    int32_t GetCharacter(int32_t slot) const
    {
        return slot >= 0 && slot < kSlots ? m_aiCharacters[slot] : -1;
    }
    int32_t GetPlayerValue(int32_t slot) const { return slot >= 0 && slot < kSlots ? m_aiValues[slot] : -1; }

  private:
    using IdMap = quib::map_vs<handle_str<0>, int32_t, kCapacity>;
    using TextMap = quib::map_vs<int32_t, handle_str<0>, kCapacity>;

    // A name's handle; a text never interned gives one that no entry holds.
    static handle_str<0> Lookup(const char* name);
    static int32_t FindId(const IdMap& map, handle_str<0> name);
    static const char* FindText(const TextMap& map, int32_t id);
    // The primary player's slot (-1 none).
    static int32_t PrimarySlot();
    void Begin();
    void ReadDocument(const class XmlbDocument& document);
    void Finish();

    IdMap m_missionIds;
    IdMap m_characterIds;
    IdMap m_statusIds;
    TextMap m_missionTexts;
    TextMap m_characterTexts;
    TextMap m_statusTexts;
    float m_fLastPublish = 0.0f;
    bool m_bDirty = false;
    bool m_bLoaded = false;
    int32_t m_iStatus = -1;
    int32_t m_iMission = -1;
    int32_t m_aiCharacters[kSlots] = {-1, -1, -1, -1};
    int32_t m_aiValues[kSlots] = {-1, -1, -1, -1};
};

// Fills the "%s" of a data text with up to two texts in order; any other "%" and a
// third "%s" stand as they are. At most size - 1 characters and a terminator.
void FillPresenceText(char* out, int32_t size, const char* format, const char* first, const char* second);

CRichPresence& GetRichPresence();
