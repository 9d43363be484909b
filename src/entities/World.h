// The world registry: the live entities of the zone in a table of 256 slots addressed by
// generation-checked handles, the names entities are known by, parent and child names
// recorded ahead of the entities, support links, and per flag bit the set of entities.
#pragma once
#include "quib/free_ring.h"
#include <cstdint>

#include "core/HandleStr.h"
#include "entities/EntityBits.h"
#include "quib/map.h"

class CEntity;

class IWorld
{
  public:
    virtual ~IWorld() = default;
    virtual void Clear() = 0;
    virtual CEntity* FindEntityByName(const char* name) = 0;
    virtual CEntity* GetEntity(uint32_t handle) = 0;
    virtual CEntity* GetEntityByIndex(int32_t index) = 0;
    // The lowest slot at or above from that holds an entity; kSlots (256) when none does.
    virtual int32_t NextInUse(int32_t from) const = 0;
    virtual bool IsValid(uint32_t handle) const = 0;
    virtual uint32_t& HandleOfIndex(uint32_t& out, int32_t index) const = 0;
    virtual uint32_t IndexOf(uint32_t handle) const = 0;
    virtual CEntity* GetEntityCopy(uint32_t handle) = 0;
    virtual uint32_t& GetWorldEntityHandle(uint32_t& out) const = 0;
    virtual void SetWorldEntityHandle(uint32_t handle) = 0;
    virtual void SetName(const char* name, uint32_t handle) = 0;
    // The same for a name interned already (an entity's own name).
    virtual void SetName(handle_str<3> name, uint32_t handle) = 0;
    virtual void RemoveName(const char* name, uint32_t handle) = 0;
    virtual bool FindAllByName(const char* name, SEntitySet& out) = 0;
    virtual void SetParent(const char* parentName, const char* childName) = 0;
    virtual void SetFlagMask(uint32_t handle, const SEntityFlags& flags) = 0;
    virtual const SEntitySet& GetFlagSet(int32_t bit) const = 0;
    virtual const SEntityFlags& GetEntityFlags(int32_t index) const = 0;
    virtual void Regrid(uint32_t handle) = 0;
    virtual void SetSupportLink(int32_t relation, uint32_t resting, uint32_t supporter) = 0;
    virtual bool GetRestingSet(int32_t relation, uint32_t supporter, SEntitySet& out) = 0;
    virtual uint32_t& GetSupport(uint32_t& out, int32_t relation, uint32_t handle) = 0;
    virtual uint32_t& FirstResting(uint32_t& out, int32_t relation, uint32_t supporter) = 0;
    virtual uint32_t& NextResting(uint32_t& out, int32_t relation) = 0;
    // Zeroed memory for a new entity and its handle, or null when none can be had.
    virtual void* AllocateEntity(uint32_t& handleOut, uint32_t size) = 0;
    virtual void RemoveEntity(uint32_t handle) = 0;
};

class CWorld final : public IWorld
{
  public:
    static constexpr int kSlots = 256;
    static constexpr uint32_t kIndexMask = 255;
    static constexpr int kIndexBits = 8;
    // Longest name the name operations keep; longer names are cut.
    static constexpr int kMaxNameLength = 111;

    struct SHeirarchyInfo
    {
        handle_str<3> m_parent;
        handle_str<3> m_aChildren[4];
    };

    CWorld();

    void Clear() override;
    CEntity* FindEntityByName(const char* name) override;
    CEntity* GetEntity(uint32_t handle) override;
    CEntity* GetEntityByIndex(int32_t index) override;
    int32_t NextInUse(int32_t from) const override { return m_slots.next_in_use(from); }
    bool IsValid(uint32_t handle) const override;
    uint32_t& HandleOfIndex(uint32_t& out, int32_t index) const override;
    uint32_t IndexOf(uint32_t handle) const override { return handle & kIndexMask; }
    CEntity* GetEntityCopy(uint32_t handle) override { return GetEntity(handle); }
    uint32_t& GetWorldEntityHandle(uint32_t& out) const override { return out = m_uWorldEntity; }
    void SetWorldEntityHandle(uint32_t handle) override { m_uWorldEntity = handle; }
    void SetName(const char* name, uint32_t handle) override;
    void SetName(handle_str<3> name, uint32_t handle) override;
    void RemoveName(const char* name, uint32_t handle) override;
    bool FindAllByName(const char* name, SEntitySet& out) override;
    void SetParent(const char* parentName, const char* childName) override;
    void SetFlagMask(uint32_t handle, const SEntityFlags& flags) override;
    const SEntitySet& GetFlagSet(int32_t bit) const override;
    const SEntityFlags& GetEntityFlags(int32_t index) const override;
    void Regrid(uint32_t handle) override;
    void SetSupportLink(int32_t relation, uint32_t resting, uint32_t supporter) override;
    bool GetRestingSet(int32_t relation, uint32_t supporter, SEntitySet& out) override;
    uint32_t& GetSupport(uint32_t& out, int32_t relation, uint32_t handle) override;
    uint32_t& FirstResting(uint32_t& out, int32_t relation, uint32_t supporter) override;
    uint32_t& NextResting(uint32_t& out, int32_t relation) override;
    void* AllocateEntity(uint32_t& handleOut, uint32_t size) override;
    void RemoveEntity(uint32_t handle) override;

    int32_t GetLiveCount() const { return m_slots.used_count(); }
    int32_t GetNameRecordsInUse() const { return m_nameRecords.m_ring.used_count(); }
    int32_t GetNameCount() const { return m_names.size(); }
    // Sets the handle an index will hand out next (for tests of generation wrap-around).
    void SetIndexHandle(int32_t index, uint32_t handle);

  private:
    // A fixed pool of records under generation-checked handles, like the entity table.
    template <class R> struct SHandlePool
    {
        R m_aRecords[kSlots];
        uint32_t m_auHandles[kSlots];
        quib::free_ring<kSlots> m_ring;

        void Init();
        // Rebuilds the ring and advances every handle by one generation.
        void Rebuild();
        // A new record's handle, 0 when the pool is full.
        uint32_t Take();
        void Give(uint32_t handle);
        R* Get(uint32_t handle);
    };
    struct SNameRecord
    {
        uint32_t m_uEntity;
        uint32_t m_uNext;
    };
    struct SSupportLink
    {
        uint32_t m_uResting;
        uint32_t m_uNext;
    };

    static uint32_t NextGeneration(uint32_t handle, uint32_t index);
    static handle_str<3> LowerName(const char* name);
    // The name itself when lower-case and short enough already, else LowerName of its text.
    static handle_str<3> LowerName(handle_str<3> name);
    // SetName and RemoveName of a name made by LowerName.
    void SetNameKey(handle_str<3> key, uint32_t handle);
    void RemoveNameKey(handle_str<3> key, uint32_t handle);
    bool InUse(uint32_t index) const { return m_slots.in_use(static_cast<int32_t>(index)); }
    void ResolveHierarchy(handle_str<3> name, uint32_t handle);
    void UnlinkFromSupporter(uint32_t resting);
    void ResetTable(bool advance);

    CEntity* m_apEntities[kSlots];
    quib::free_ring<kSlots> m_slots;
    uint32_t m_auHandles[kSlots];

    quib::map_vs<handle_str<3>, int, kSlots> m_names;
    SHandlePool<SNameRecord> m_nameRecords;
    quib::map_vs<handle_str<3>, SHeirarchyInfo, kSlots> m_hierarchy;
    uint32_t m_uWorldEntity;

    uint32_t m_auSupporter[kSlots];
    uint32_t m_auFirstResting[kSlots];
    SHandlePool<SSupportLink> m_links;
    uint32_t m_uWalkNext;

    SEntityFlags m_aFlagCopies[kSlots];
    SEntitySet m_aFlagSets[SEntityFlags::kBits];
};

IWorld* GetWorld();
// GetWorld()->GetEntity and friends, the forms used everywhere.
CEntity* GetEntity(uint32_t handle);
bool IsEntityHandleValid(uint32_t handle);
uint32_t HandleOfIndex(int32_t index);
