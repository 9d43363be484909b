// The inventory pickup: one item or a sum of money lying in the world. It holds its item
// by the slot of the inventory's world-item table, is picked up by a hero's use or after
// heroes have stood near it for 15 s, and keeps slot and count in its state block.
#pragma once
#include <cstdint>

#include "characters/ItemRecord.h"
#include "entities/PhysicalEntity.h"

class CActor;

struct EMoneyThinkOne
{
};

class CInventoryEntity final : public CPhysicalEntity
{
  public:
    static CEntityFactory<CInventoryEntity, CPhysicalEntity> s_factory;
    static constexpr uint8_t kNoSlot = 255;
    static constexpr float kCountdown = 15.0f;
    // Heroes nearer than this (horizontally) count the pickup down.
    static constexpr float kNearSquared = 14400.0f;
    // The equipment a player may hold before a pick-up is refused.
    static constexpr int32_t kItemLimit = 20;

    CInventoryEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                     const SVec3& angles);
    // Cancels the money think.
    ~CInventoryEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    bool SaveState(EntityStateRecord& record) override;
    bool LoadState(const EntityStateRecord& record) override;
    const char* GetTypeName() const override { return "inventoryent"; }
    // The pick-up; the second argument keeps a full inventory silent.
    bool Act(CEntity* activator, bool keepIfFull, CEntity* cause) override;
    // A pickup has no impact reaction.
    void OnImpact(uint32_t, const SVec3&, uint32_t) override {}

    // Binds the item to the pickup through the world-item table; false (the item
    // destroyed) when the table refuses it.
    bool SetItem(const SItemHandle& item, int32_t count);
    // Gives back the item of a world-item slot unless a list still holds it.
    static void ReleaseWorldItem(uint8_t slot);
    // The zone removes the pickup: its item goes back.
    void Detach();

    void OnEvent(const EMoneyThinkOne&) { MoneyThink(); }
    void MoneyThink();

    uint8_t GetSlot() const { return m_uSlot; }
    int16_t GetCount() const { return m_iCount; }
    float GetCountdown() const { return m_fCountdown; }
    int32_t GetGlow() const { return m_iGlow; }
    void SetGlow(int32_t glow) { m_iGlow = glow; }
    SItemHandle GetItem() const;

  private:
    void ReadDefinition(IEntityDef* def);
    // The receiver of a pick-up by the activator (null for the automatic one).
    CActor* ChooseReceiver(CEntity* activator) const;
    bool RaiseSpecialMeter(CActor* receiver);

    float m_fCountdown;
    float m_fLastUpdate;
    uint8_t m_uSlot;
    int16_t m_iCount;
    int32_t m_iGlow;
    COnlyOneEvent<CInventoryEntity, EMoneyThinkOne> m_moneyThink;
};

// Installs the pickups' release of stored records in the entity-state store.
void InstallInventoryRelease();
