// The monster spawner: an invisible marker that spawns actors of one character at its
// place each time it acts, up to its act count, from a definition built from its own
// "monster_" keys.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "entities/GameEntity.h"

struct ESpawnMonster
{
};

class CMonsterSpawnerEntity;

// The spawner's factory: the common one with the spawner's own validation of a definition.
class CMonsterSpawnerFactory final : public IEntityFactory
{
  public:
    CMonsterSpawnerFactory(const char* typeName, const char* parentTypeName);
    CEntity* Create(const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles) override;
    uint32_t GetObjectSize(const char*, IEntityDef*, const SVec3&) override;
    bool Validate(IEntityDef* def) override;
};

class CMonsterSpawnerEntity final : public CGameEntity
{
  public:
    static CMonsterSpawnerFactory s_factory;
    static constexpr uint8_t kSmartEnt = 1u << 0;
    static constexpr uint8_t kInstantSpawn = 1u << 1;
    static constexpr uint8_t kSpawnAllOnAct = 1u << 2;
    static constexpr uint8_t kActOnVisible = 1u << 3;
    static constexpr uint8_t kShy = 1u << 4;
    static constexpr uint8_t kFacePlayer = 1u << 5;
    static constexpr uint8_t kCheckTeam = 1u << 6;
    static constexpr uint8_t kUniqueCharacter = 1u << 7;
    static constexpr float kRetryDelay = 1.0f;
    static constexpr float kMinRemoveDelay = 0.2f;

    CMonsterSpawnerEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                          const SVec3& angles);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "monsterspawnerent"; }
    bool IsSmart() const override;
    // A smart spawner is handed to the smart-entity manager at zone load, not placed.
    bool WantsSmart() const override { return IsSmart(); }
    // One smart record per monster of the act count, each spawning a monster when the
    // camera comes near; the last record taken, null when none was free.
    EntityStateRecord* MakeSmart() override;
    // Shown by the visibility system, an "actonvisible" spawner acts.
    void SetVisible(bool visible) override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    void Remove(CEntity* activator, float delay, bool skipAct) override;

    // The factory's check: a definition needs a "character"; what the monster needs is
    // loaded ahead.
    static bool Precache(IEntityDef* def);

    virtual void QueueSpawn(uint32_t activator);
    void OnEvent(const ESpawnMonster&, const uint32_t& activator);

    handle_str<3> GetCharacter() const { return m_character; }
    handle_str<3> GetDefinitionName() const { return m_defName; }
    handle_str<3> GetMonsterTeam() const { return m_team; }
    handle_str<3> GetMonsterName() const { return m_monsterName; }
    bool TestSwitch(uint8_t bit) const { return (m_uSwitches & bit) != 0; }
    // Spawn attempts still scheduled: a failed one is retried while its definition exists.
    bool IsRetryPending() const { return m_bRetrying; }

  private:
    void ReadDefinition(IEntityDef* def);
    bool RefusedByParty() const;

    handle_str<3> m_character;
    handle_str<3> m_defName;
    handle_str<3> m_team;
    handle_str<3> m_monsterName;
    handle_str<3> m_firstSpawnScript;
    uint8_t m_uSwitches;
    bool m_bRetrying;
};
