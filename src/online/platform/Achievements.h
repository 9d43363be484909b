// Achievements: the command names of "data/achievements.xmlb" and the awards that turn
// them into the platform user's achievements.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"

class IAchievements
{
  public:
    virtual ~IAchievements() = default;
    virtual void Load() = 0;
    virtual void Shutdown() = 0;
    virtual void Update() = 0;
    virtual bool IsBusy() = 0;
    virtual void Award(uint32_t slot, handle_str<0> name) = 0;
    virtual void AwardAll(handle_str<0> name) = 0;
};

class CAchievements final : public IAchievements
{
  public:
    static constexpr int32_t kCapacity = 60;

    // Reads the list; a missing file or a wrong root leaves it as it was. A repeated
    // command name or a 61st entry ends the reading.
    void Load() override;
    void Shutdown() override { m_ids.clear(); }
    void Update() override {}
    bool IsBusy() override { return false; }
    // Unlocks "ACHIEVEMENT_<name>" for a player slot that is signed in, has a controller
    // and an active one, when no cheats were used and the name is listed.
    void Award(uint32_t slot, handle_str<0> name) override;
    // Award for slots 0 to 3, unless cheats were used.
    void AwardAll(handle_str<0> name) override;

    // The same by text; a name that was never interned is not listed.
    void Award(int32_t slot, const char* name);
    void AwardAll(const char* name);

    // Loads from a document's bytes (tools and tests); false when they do not load.
    bool LoadFromMemory(const void* bytes, int32_t size);
    int32_t GetCount() const { return m_ids.size(); }
    bool IsListed(const char* name) const;

  private:
    bool IsKnown(handle_str<0> name) const { return m_ids.find(name) != quib::null_index; }
    void ReadDocument(const class XmlbDocument& document);

    quib::map_vs<handle_str<0>, int32_t, kCapacity> m_ids;
};

CAchievements& GetAchievements();
