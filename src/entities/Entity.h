// The root entity: what every entity in a zone has (handle, names, definition, position,
// bounds, flag bits published to the world, state bits) and the virtual operations the
// whole entity class tree shares, most of them hooks that the root leaves empty.
#pragma once
#include <cstdint>
#include <new>

#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "entities/EntityBits.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"

class ICollideHull;
class IEntityDef;
class IEventProxy;
namespace Gap
{
namespace Math
{
class igMatrix44f;
}
} // namespace Gap
struct EntityStateRecord;
struct SFxPlayParams;

// Flag bits of the root entity.
enum EEntityFlag : int
{
    kFlagNoClip = 0,
    kFlagNoCollide = 1,
    kFlagNoGravity = 2,
    kFlagNoPush = 3,
    kFlagNoPickup = 4,
    kFlagNoStep = 5,
    kFlagStackPhysics = 6,
    kFlagStopWalk = 7,
    kFlagStopFly = 8,
    kFlagStopTeleport = 9,
    kFlagStopHero = 10,
    kFlagStopNpcNeutral = 11,
    kFlagStopNpcEnemy = 12,
    kFlagStopNpcAltEnemy = 13,
    kFlagStopProjectile = 14,
    kFlagDistanceCull = 15,
    kFlagInView = 16,
    kFlagSmartEnt = 17,
    kFlagCameraCollide = 26,
    kFlagCameraFadeOut = 27,
    kFlagTeamNone = 28,
    kFlagTeamHero = 29,
    kFlagTeamEnemy = 30,
    kFlagTeamAltEnemy = 31,
    kFlagTeamSwitched = 35,
};

// Bits of the state byte.
enum EEntityState : uint8_t
{
    kStateRegistered = 1u << 0,
    kStateSmart = 1u << 1,
    kStateKillWhenHidden = 1u << 2,
    kStateTeamSwitched = 1u << 3,
    kStateNoSaveOrigin = 1u << 4,
    kStatePersistent = 1u << 5,
    kStateResetState = 1u << 6,
};

// Team flag bit (28 to 31) of a team name, ignoring case; 28 for any other text.
int32_t TeamFromName(const char* name);
// "hero", "enemy", "altenemy" or "none".
const char* GetTeamName(int32_t team);

class CEntity
{
  public:
    static CEntityFactory<CEntity, CEntity> s_factory;

    CEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);
    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;

    virtual IEntityFactory* GetFactory() const { return &s_factory; }
    virtual ~CEntity() = default;
    virtual void Kill(bool, bool);
    // Writes the names (re-interned in pool 1), the pose and whether the entity had a
    // state slot into the record.
    virtual bool SaveState(EntityStateRecord& record);
    // Moves the entity to the record's pose when it differs from the current one.
    virtual bool LoadState(const EntityStateRecord& record);
    virtual const char* GetTypeName() const { return "ent"; }
    virtual void SetOrigin(const SVec3& origin);
    virtual void GetEffectOrigin(SVec3& out) const { out = m_vOrigin; }
    virtual void GetCenter(SVec3& out) const { out = m_vOrigin; }
    virtual void GetHalfExtents(SVec3& out) const { out = {0.0f, 0.0f, 0.0f}; }
    virtual void GetModelOrigin(SVec3& out) const { out = m_vOrigin; }
    virtual void GetModelOffset(SVec3& out) const { out = m_vOrigin; }
    virtual void GetModelAngles(SVec3& out) const { out = m_vAngles; }
    virtual float GetAnimTimeScale() const { return 1.0f; }
    virtual void GetScale3(SVec3& out) const { out = {1.0f, 1.0f, 1.0f}; }
    virtual float GetScale() const { return 1.0f; }
    // The entity's colour (red, green, blue in 0..1) that effects may take; white unless a
    // kind tints itself.
    virtual void GetColor(float (&rgb)[3]) const { rgb[0] = rgb[1] = rgb[2] = 1.0f; }
    virtual void SetAngles(const SVec3& angles) { m_vAngles = angles; }
    virtual SVec3* GetOriginRef() { return &m_vOrigin; }
    virtual void SetOriginAndAngles(const SVec3& origin, const SVec3& angles);
    virtual SBox GetLocalBounds() const { return {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}; }
    virtual void UpdateBounds();
    // The world box, or null for an entity without bounds.
    virtual const SBox* GetBounds() const { return &m_worldBox; }
    virtual void MoveAttached();
    virtual const SBox* GetCollisionBounds() const { return &m_worldBox; }
    virtual int32_t GetBodyKind() const { return 0; }
    // The hull of a hull body (kinds 1 and 4), null when the entity has none.
    virtual ICollideHull* GetCollisionHull() const { return nullptr; }
    // Places the hull in the world: identity rotation at the origin.
    virtual void GetCollisionTransform(Gap::Math::igMatrix44f& out) const;
    // The world transform: the Euler rotation of the angles, then the origin.
    virtual void GetTransform(Gap::Math::igMatrix44f& out) const;
    virtual void SetVisible(bool inView);
    virtual bool IsKillWhenHidden() const { return (m_uState & kStateKillWhenHidden) != 0; }
    virtual void SetKillWhenHidden(bool on);
    virtual void SetParentName(handle_str<3>) {}
    virtual void AttachToParent(CEntity*) {}
    virtual bool IsSmart() const { return (m_uState & kStateSmart) != 0; }
    virtual void SetSmart(bool on);
    virtual bool WantsSmart() const { return m_flags.Test(kFlagSmartEnt); }
    // Marks the entity smart and saves it into a new smart record; null when it is smart
    // already or the manager holds no free record.
    virtual EntityStateRecord* MakeSmart();
    virtual void SetTeamSwitched(bool on);
    // Starts an effect (see the effect manager's request); with handleOut the effect is a
    // primitive whose handle is written there.
    virtual uint32_t PlayEffect(uint32_t templateId, uint32_t valueA, const char* name, const SVec3* position,
                                const SVec3* direction, uint32_t valueB, uint32_t* handleOut,
                                const uint32_t* attachEntity, int32_t attachIndex, const char* attachName,
                                float valueC, float scale);
    // The request PlayEffect sends, for a caller that adds to it (a second attachment)
    // before sending it with SendEffectRequest.
    void FillEffectRequest(SFxPlayParams& request, uint32_t templateId, uint32_t valueA, const char* name,
                           const SVec3* position, const SVec3* direction, uint32_t valueB,
                           const uint32_t* attachEntity, int32_t attachIndex, const char* attachName, float valueC,
                           float scale) const;
    static uint32_t SendEffectRequest(const SFxPlayParams& request, uint32_t* handleOut);
    virtual void PlaySoundByName(const char* name, int32_t ignored, float volume);
    virtual void PlaySound(int32_t soundId, float volume);
    virtual uint32_t GetPoolId() const { return m_uPoolId; }
    virtual void OnSpawned() {}
    virtual void DropToFloor(int32_t) {}
    virtual void OnUse(CEntity*) {}
    virtual void ReservedHook() {}
    virtual void OnTouch(CEntity*) {}
    virtual void OnSupportMoved(CEntity*) {}
    virtual void OnContact(CEntity*) {}
    virtual void ReceiveDamage(const void*) {}
    // The recovering entity's handle and the health and energy amounts.
    virtual void OnRecover(uint32_t&, float, float) {}
    // Activator, silent, cause.
    virtual void OnActivate(CEntity*, bool, CEntity*) {}
    virtual void Remove(CEntity*, float, bool) {}
    virtual bool IsRemovePending() const { return false; }
    // The world is about to destroy the entity: it lets go of what needs it whole.
    virtual void OnWorldRemove() {}
    // Once a zone has loaded, every entity gets passes 0, 1 and 2 (RunZoneStartPasses).
    virtual void OnZoneStart(int32_t) {}

    // Merges the class masks into the flags, publishes the entity to the world, files it
    // in the grid and binds its instance name.
    void Register();
    // Publishes the flags to the world; nothing until the entity is registered.
    void PublishFlags();
    void SetFlagWords(const SEntityFlags& flags);
    // After code that wrote the origin directly.
    void CommitOrigin();
    void SetTeam(int32_t team);
    int32_t GetTeam() const;
    void Rename(const char* name);
    // Queues the proxy's event after the delay (0 <= delay < 1800 s); false when refused.
    bool ScheduleEvent(IEventProxy* proxy, float delay);

    uint32_t GetHandle() const { return m_uHandle; }
    const SEntityFlags& GetFlags() const { return m_flags; }
    bool TestFlag(int bit) const { return m_flags.Test(bit); }
    handle_str<3> GetDefName() const { return m_defName; }
    handle_str<3> GetName() const { return m_name; }
    const SVec3& GetOrigin() const { return m_vOrigin; }
    const SVec3& GetAngles() const { return m_vAngles; }
    const SBox& GetSecondBox() const { return m_secondBox; }
    uint8_t GetStateByte() const { return m_uState; }
    bool IsRegistered() const { return (m_uState & kStateRegistered) != 0; }
    int16_t GetStateSlot() const { return m_iStateSlot; }
    void SetStateSlot(int16_t slot) { m_iStateSlot = slot; }
    // The definition's "persistent": whether a save keeps the entity's state.
    void SetPersistent(bool on)
    {
        m_uState = uint8_t(on ? (m_uState | kStatePersistent) : (m_uState & ~kStatePersistent));
    }
    bool IsPersistent() const { return (m_uState & kStatePersistent) != 0; }

  protected:
    void ParseKeys(IEntityDef* def);

    SEntityFlags m_flags;
    handle_str<3> m_defName;
    handle_str<3> m_name;
    uint32_t m_uHandle;
    SVec3 m_vOrigin;
    SVec3 m_vAngles;
    SBox m_worldBox;
    SBox m_secondBox;
    uint32_t m_uPoolId;
    int16_t m_iStateSlot;
    uint8_t m_uState;
};

// A name interned already for the entities made while the scope lasts: an entity built with
// exactly its text (the same pointer, as the spawn loop passes an instance name's text) takes
// the handle instead of interning the text again. Scopes nest; the outer name comes back.
class CKnownEntityName
{
  public:
    explicit CKnownEntityName(handle_str<3> name);
    ~CKnownEntityName();
    CKnownEntityName(const CKnownEntityName&) = delete;
    CKnownEntityName& operator=(const CKnownEntityName&) = delete;

  private:
    const char* m_pszOuterText;
    handle_str<3> m_outer;
};
// The entity name of a text: the known name's handle for its own text, else the text interned.
handle_str<3> EntityNameOf(const char* name);

// Rotates a vector by the Euler rotation of (roll, pitch, yaw) angles: roll about x, then
// pitch about y, then yaw about z, so that (1, 0, 0) turns into AnglesToDirection.
SVec3 RotateByAngles(const SVec3& v, const SVec3& angles);

// The zone-start hook of every entity in slot order, pass 0 for all of them, then pass 1,
// then pass 2; the entities of each pass are those the world holds when it begins.
void RunZoneStartPasses();

template <class T>
CEntity* IEntityFactory::CreateAs(const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles)
{
    const uint32_t size = GetObjectSize(name, def, origin);
    uint32_t handle = 0;
    void* memory = GetWorld()->AllocateEntity(handle, size);
    GetClient()->RenderFrame(0);
    if (!memory) return nullptr;
    T* entity = new (memory) T(handle, name, def, origin, angles);
    GetClient()->RenderFrame(0);
    entity->Register();
    return entity;
}
