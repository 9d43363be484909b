// The root entity: construction and key reading, registration and flag publishing,
// teams, visibility, support moves, effects and sounds.
#include "entities/Entity.h"

#include <cmath>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityState.h"
#include "entities/EntityGrid.h"
#include "entities/Scheduler.h"
#include "entities/SmartEntities.h"
#include "fx/FxManager.h"
#include "gap/Math.h"
#include "game/session/Game.h"

// Builds the root entity from a definition's keys and keeps its flags, bounds and grid place in
// step with the world. The constructor and ParseKeys only fill members. Register then sets the
// registered bit, and from there PublishFlags and CommitOrigin pass changes on to the world. Code
// that changes m_flags publishes afterwards, and code that writes the origin directly needs
// CommitOrigin. The effect, sound and state methods read the pose kept here and hand it to the
// managers or to a state record.
CEntityFactory<CEntity, CEntity> CEntity::s_factory("ent", "ent");

namespace
{
// Set while a support move is being passed on; support moves do not nest.
bool g_bMovingAttached = false;

// The innermost CKnownEntityName: its name and that name's text (null: none).
const char* g_pszKnownText = nullptr;
// Meaningful only while g_pszKnownText is not null; the two change together.
handle_str<3> g_knownName;

// Folds only A to Z, so the result does not depend on the locale. Both texts must be non-null. A
// text that is a prefix of the other differs at its terminating zero, so "hero" does not equal
// "heroes".
bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (!ca) return true;
    }
}
} // namespace

int32_t TeamFromName(const char* name)
{
    if (!name) return kFlagTeamNone;
    if (EqualNoCase(name, "hero")) return kFlagTeamHero;
    if (EqualNoCase(name, "enemy")) return kFlagTeamEnemy;
    if (EqualNoCase(name, "altenemy")) return kFlagTeamAltEnemy;
    return kFlagTeamNone;
}

const char* GetTeamName(int32_t team)
{
    switch (team)
    {
    case kFlagTeamHero:
        return "hero";
    case kFlagTeamEnemy:
        return "enemy";
    case kFlagTeamAltEnemy:
        return "altenemy";
    default:
        return "none";
    }
}

// The outer pair is saved in the initialisers, before the body overwrites the globals. An empty
// name stores a null text, which switches matching off for this scope even inside a scope that has
// a name.
CKnownEntityName::CKnownEntityName(handle_str<3> name) : m_pszOuterText(g_pszKnownText), m_outer(g_knownName)
{
    g_knownName = name;
    g_pszKnownText = name.empty() ? nullptr : name.c_str();
}

// Puts the outer pair back, so scopes have to end in the reverse order of their creation.
CKnownEntityName::~CKnownEntityName()
{
    g_pszKnownText = m_pszOuterText;
    g_knownName = m_outer;
}

handle_str<3> EntityNameOf(const char* name)
{
    // Compares addresses, not characters: the same text at another address is simply interned. The
    // null test comes first because a null g_pszKnownText means no known name, and a null argument
    // would otherwise match it.
    return name && name == g_pszKnownText ? g_knownName : MakeHandleStr3(name);
}

// Angles are in radians, and each step turns the result of the one before, so the order matters.
// With a pitch of pi/2 alone, (1, 0, 0) becomes (0, 0, -1).
SVec3 RotateByAngles(const SVec3& v, const SVec3& angles)
{
    const float cr = std::cos(angles.x), sr = std::sin(angles.x);
    const float cp = std::cos(angles.y), sp = std::sin(angles.y);
    const float cy = std::cos(angles.z), sy = std::sin(angles.z);
    // Roll about x.
    const SVec3 a = {v.x, v.y * cr - v.z * sr, v.y * sr + v.z * cr};
    // Pitch about y (positive pitch turns x downward).
    const SVec3 b = {a.x * cp + a.z * sp, a.y, -a.x * sp + a.z * cp};
    // Yaw about z.
    return {b.x * cy - b.y * sy, b.x * sy + b.y * cy, b.z};
}

CEntity::CEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles)
{
    // The flags an entity starts with, all in the first word (stop teleport and camera
    // fade-out stay clear).
    static constexpr uint32_t kStartFlags = [] {
        uint32_t word = 0;
        for (int bit : {7, 8, 10, 11, 12, 13, 14, 26, 2, 5})
            word |= 1u << bit;
        return word & ~(1u << kFlagStopTeleport) & ~(1u << kFlagCameraFadeOut);
    }();
    // The start word is 0x04007DA4, from bits 2, 5, 7, 8, 10 to 14 and 26. The other three words
    // start clear.
    m_flags = {{kStartFlags, 0u, 0u, 0u}};
    m_defName = {};
    m_name = {};
    m_uHandle = handle;
    m_iStateSlot = 0;
    // The mask 0xA6 drops the registered bit (bit 0) among others. This has to come before
    // SetOrigin, whose CommitOrigin would otherwise go on to regrid an entity that is still being
    // built.
    m_uState = static_cast<uint8_t>((m_uState & 0xA6) | kStatePersistent);
    m_vAngles = angles;
    // During construction the virtual UpdateBounds reached from here is the root's own, so the
    // boxes are points at the origin. Register computes them again once the whole object exists.
    CEntity::SetOrigin(origin);
    m_name = EntityNameOf(name);
    m_uState &= static_cast<uint8_t>(~(kStateSmart | kStateKillWhenHidden));
    if (def) ParseKeys(def);
}

// Runs inside the constructor, before registration, so each PublishFlags on the way does nothing
// and Register publishes the final words.
void CEntity::ParseKeys(IEntityDef* def)
{
    m_defName = def->GetNameHandle();
    m_uPoolId = def->GetPoolId();

    SVec3 orient = {0.0f, 0.0f, 0.0f};
    // The definition's angles add to those given by the spawner. They are read before "pos"
    // because that offset is turned by the summed angles: with a total yaw of pi/2, a pos of (10,
    // 0, 0) moves the origin by (0, 10, 0).
    if (def->GetVec3("orient", orient.x, orient.y, orient.z))
        m_vAngles = {m_vAngles.x + orient.x, m_vAngles.y + orient.y, m_vAngles.z + orient.z};
    SVec3 pos = {0.0f, 0.0f, 0.0f};
    if (def->GetVec3("pos", pos.x, pos.y, pos.z))
    {
        const SVec3 offset = RotateByAngles(pos, m_vAngles);
        // Written without CommitOrigin, so the boxes still lie at the old origin until Register
        // calls UpdateBounds.
        m_vOrigin = {m_vOrigin.x + offset.x, m_vOrigin.y + offset.y, m_vOrigin.z + offset.z};
    }

    SetTeam(TeamFromName(def->GetString("team", nullptr)));
    auto setState = [this](uint8_t bit, bool on)
    { m_uState = static_cast<uint8_t>(on ? (m_uState | bit) : (m_uState & ~bit)); };
    setState(kStatePersistent, def->GetBoolDefault("persistent", true));
    m_flags.Assign(kFlagSmartEnt, def->GetBoolDefault("smartent", false));
    PublishFlags();
    setState(kStateNoSaveOrigin, def->GetBoolDefault("nosaveorigin", false));
    setState(kStateResetState, def->GetBoolDefault("resetstate", false));
    // Clears bits 7 to 14 before the single flag keys are read, so a key such as "stopwalk" can
    // still have the last word on its own bit.
    if (def->GetBoolDefault("stopnothing", false))
        for (int bit = kFlagStopWalk; bit <= kFlagStopProjectile; ++bit)
            m_flags.Clear(bit);

    // The keys are measured when compiling, so the loop below does not measure their names again.
    // The numbers are EEntityFlag bits and must follow that enum.
    static constexpr struct
    {
        SDefKey m_key;
        int m_bit;
    } kFlagKeys[] = {
        {"noclip", 0},           {"nocollide", 1},       {"nopush", 3},          {"nopickup", 4},
        {"nostep", 5},           {"stackphysics", 6},    {"stopwalk", 7},        {"stopfly", 8},
        {"stopteleport", 9},     {"stophero", 10},       {"stopnpcneutral", 11}, {"stopnpcenemy", 12},
        {"stopnpcaltenemy", 13}, {"stopprojectile", 14}, {"cameracollide", 26},  {"camerafadeout", 27}};
    // The keys work on a copy that replaces m_flags as a whole in SetFlagWords; a change made to
    // m_flags between the two would be lost.
    SEntityFlags flags = m_flags;
    for (const auto& key : kFlagKeys)
        def->GetFlagBit(key.m_key, key.m_bit, flags);
    SetFlagWords(flags);

    const char* defName = m_defName.c_str();
    // A case-sensitive search anywhere in the name, so "old_crate_2" matches. It comes after the
    // flag keys, so a "stackphysics" key cannot turn the bit off for these definitions.
    if (std::strstr(defName, "crate") || std::strstr(defName, "barrel"))
    {
        m_flags.Set(kFlagStackPhysics);
        PublishFlags();
    }
}

// Both arguments are ignored here. The work goes to the virtual Remove, which is empty in the
// root, so a derived class has to override one of the two for anything to happen.
void CEntity::Kill(bool, bool)
{
    Remove(nullptr, 0.0f, false);
}

// Must run after construction, when GetFactory gives the factory of the final class. The
// registered bit is set before PublishFlags, which would otherwise return without publishing, and
// the bounds are brought up to date before the world regrids the entity.
void CEntity::Register()
{
    const IEntityFactory* factory = GetFactory();
    m_flags.Or(factory->GetIsAMask());
    m_flags.Or(factory->GetExactMask());
    m_uState |= kStateRegistered;
    PublishFlags();
    UpdateBounds();
    GetWorld()->Regrid(m_uHandle);
    if (!GetGame()->IsMapLoading()) MoveAttached();
    GetWorld()->SetName(m_name, m_uHandle);
}

void CEntity::PublishFlags()
{
    if (IsRegistered()) GetWorld()->SetFlagMask(m_uHandle, m_flags);
}

void CEntity::SetFlagWords(const SEntityFlags& flags)
{
    m_flags = flags;
    PublishFlags();
}

void CEntity::SetOrigin(const SVec3& origin)
{
    m_vOrigin = origin;
    CommitOrigin();
}

// The boxes follow the origin even before registration; the grid and the resting entities are told
// only afterwards. While a map loads, resting entities are not told.
void CEntity::CommitOrigin()
{
    UpdateBounds();
    if (!IsRegistered()) return;
    GetWorld()->Regrid(m_uHandle);
    if (!GetGame()->IsMapLoading()) MoveAttached();
}

void CEntity::SetOriginAndAngles(const SVec3& origin, const SVec3& angles)
{
    // Angles go first so that an UpdateBounds override, reached through SetOrigin, already sees
    // the new ones.
    SetAngles(angles);
    SetOrigin(origin);
}

void CEntity::UpdateBounds()
{
    m_worldBox = {m_vOrigin, m_vOrigin};
    m_secondBox = {m_vOrigin, m_vOrigin};
}

// An entity told of the move may move itself, which leads back here through CommitOrigin. The flag
// is shared by all entities and ends that inner call at once, so one move reaches only what rests
// directly on this entity.
void CEntity::MoveAttached()
{
    if (g_bMovingAttached) return;
    g_bMovingAttached = true;
    IWorld* world = GetWorld();
    uint32_t resting = 0;
    // A handle of 0 ends the walk.
    for (world->FirstResting(resting, 0, m_uHandle); resting; world->NextResting(resting, 0))
        if (CEntity* entity = world->GetEntity(resting)) entity->OnSupportMoved(this);
    g_bMovingAttached = false;
}

void CEntity::SetVisible(bool inView)
{
    const bool wasInView = m_flags.Test(kFlagInView);
    m_flags.Assign(kFlagInView, inView);
    PublishFlags();
    // Only the change from in view to out of view can kill; an entity that was already hidden is
    // left alone.
    if (!wasInView || inView) return;
    // An entity that has left view is killed if it asks for that or if the grid no longer files
    // it.
    if (IsKillWhenHidden() || !GetEntityGrid()->IsFiled(&m_uHandle)) Kill(false, false);
}

void CEntity::SetKillWhenHidden(bool on)
{
    m_uState =
        static_cast<uint8_t>(on ? (m_uState | kStateKillWhenHidden) : (m_uState & ~kStateKillWhenHidden));
}

void CEntity::SetSmart(bool on)
{
    m_uState = static_cast<uint8_t>(on ? (m_uState | kStateSmart) : (m_uState & ~kStateSmart));
}

void CEntity::SetTeamSwitched(bool on)
{
    m_uState = static_cast<uint8_t>(on ? (m_uState | kStateTeamSwitched) : (m_uState & ~kStateTeamSwitched));
    m_flags.Assign(kFlagTeamSwitched, on);
    PublishFlags();
}

// Exactly one of the four team bits is set afterwards; a number outside 28 to 31 counts as no
// team.
void CEntity::SetTeam(int32_t team)
{
    for (int bit = kFlagTeamNone; bit <= kFlagTeamAltEnemy; ++bit)
        m_flags.Clear(bit);
    m_flags.Set(team >= kFlagTeamNone && team <= kFlagTeamAltEnemy ? team : kFlagTeamNone);
    PublishFlags();
    m_flags.Clear(kFlagTeamSwitched);
    PublishFlags();
}

int32_t CEntity::GetTeam() const
{
    int32_t team = kFlagTeamNone;
    if (m_flags.Test(kFlagTeamHero))
        team = kFlagTeamHero;
    else if (m_flags.Test(kFlagTeamEnemy))
        team = kFlagTeamEnemy;
    else if (m_flags.Test(kFlagTeamAltEnemy))
        team = kFlagTeamAltEnemy;
    // The switch is applied on reading and leaves the team bits alone: hero (29) reads as altenemy
    // (31), both enemy teams read as hero, and no team stays none.
    if (m_uState & kStateTeamSwitched)
    {
        if (team == kFlagTeamEnemy || team == kFlagTeamAltEnemy)
            team = kFlagTeamHero;
        else if (team == kFlagTeamHero)
            team = kFlagTeamAltEnemy;
    }
    return team;
}

void CEntity::Rename(const char* name)
{
    IWorld* world = GetWorld();
    // Needs the old name, so it comes before m_name is replaced.
    world->RemoveName(m_name.c_str(), m_uHandle);
    world->SetName(name ? name : "", m_uHandle);
    m_name = MakeHandleStr3(name);
}

uint32_t CEntity::PlayEffect(uint32_t templateId, uint32_t valueA, const char* name, const SVec3* position,
                             const SVec3* direction, uint32_t valueB, uint32_t* handleOut,
                             const uint32_t* attachEntity, int32_t attachIndex, const char* attachName,
                             float valueC, float scale)
{
    SFxPlayParams request = {};
    FillEffectRequest(request, templateId, valueA, name, position, direction, valueB, attachEntity, attachIndex,
                      attachName, valueC, scale);
    return SendEffectRequest(request, handleOut);
}

uint32_t CEntity::SendEffectRequest(const SFxPlayParams& request, uint32_t* handleOut)
{
    // The caller's pointer picks the path: with it, a primitive is allocated and its handle is
    // both stored and returned; without it, the effect is just played and the result is 0.
    if (handleOut) return *handleOut = GetFxManager()->AllocPrimitive(request);
    GetFxManager()->PlayEffect(request);
    return 0;
}

void CEntity::FillEffectRequest(SFxPlayParams& request, uint32_t templateId, uint32_t valueA, const char* name,
                                const SVec3* position, const SVec3* direction, uint32_t valueB,
                                const uint32_t* attachEntity, int32_t attachIndex, const char* attachName,
                                float valueC, float scale) const
{
    request = {};
    request.m_uTemplateId = templateId;
    request.m_vPosition = position ? *position : m_vOrigin;
    request.m_vDirection = direction ? *direction : AnglesToDirection(m_vAngles);
    request.m_uFirstEntity = m_uHandle;
    request.m_uFirstBone = valueA;
    request.m_firstNode = MakeHandleStr3(name);
    request.m_uPlayerNumber = valueB;
    request.m_fSizeScale = valueC;
    // Exactly -1 stands for the normal scale of 1; other values, 0 included, pass through.
    request.m_fTimeScale = scale == -1.0f ? 1.0f : scale;
    request.m_fLifeOverride = -1.0f;
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    request.m_uAttachModes &= static_cast<uint8_t>(~7u);
    // The second attachment goes to the given entity if its handle is valid, else to this entity
    // if an index is given, else nowhere. A handle of 0 with index 3 thus attaches to bone 3 of
    // this entity, while with index -1 attachName is ignored.
    if (attachEntity && *attachEntity && IsEntityHandleValid(*attachEntity))
    {
        request.m_uSecondEntity = *attachEntity;
        request.m_iSecondBone = attachIndex;
        request.m_secondNode = MakeHandleStr3(attachName);
    }
    else if (attachIndex != -1)
    {
        request.m_uSecondEntity = m_uHandle;
        request.m_iSecondBone = attachIndex;
        request.m_secondNode = MakeHandleStr3(attachName);
    }
    else
    {
        request.m_uSecondEntity = 0;
        request.m_iSecondBone = -1;
        request.m_secondNode = {};
    }
}

void CEntity::GetCollisionTransform(Gap::Math::igMatrix44f& out) const
{
    out.makeIdentity();
    out.setTranslation({m_vOrigin.x, m_vOrigin.y, m_vOrigin.z});
}

void CEntity::GetTransform(Gap::Math::igMatrix44f& out) const
{
    out.makeEulerRotation(m_vAngles.x, m_vAngles.y, m_vAngles.z);
    out.setTranslation({m_vOrigin.x, m_vOrigin.y, m_vOrigin.z});
}

void CEntity::PlaySound(int32_t soundId, float volume)
{
    if (soundId == 0) return;
    SVec3 center;
    // GetCenter is virtual, so a class with a body can sound from its middle rather than its
    // origin.
    GetCenter(center);
    GetSoundSystem()->Play3D(soundId, center, 1.0f, volume, 1300.0f, 150.0f);
}

void CEntity::PlaySoundByName(const char* name, int32_t, float volume)
{
    if (!name || !name[0]) return;
    // An unknown name gives -1, which is no sound to play.
    const int32_t id = GetSoundSystem()->GetSoundId(name, 0, 0);
    if (id < 0) return;
    SVec3 center;
    GetCenter(center);
    GetSoundSystem()->Play3D(id, center, 1.0f, volume, 1300.0f, 150.0f);
}

bool CEntity::ScheduleEvent(IEventProxy* proxy, float delay)
{
    return ScheduleProxyEvent(m_uHandle, proxy, delay);
}

bool CEntity::SaveState(EntityStateRecord& record)
{
    // Clearing comes first, since everything after it fills the record. The result reports only
    // whether the pose could be stored.
    EntityStateRecord::Clear(record, false);
    record.m_uDefName = InternPool1(m_defName.c_str());
    record.m_uInstanceName = InternPool1(m_name.c_str());
    const bool ok = EntityStateRecord::SetPose(record, &m_vOrigin, &m_vAngles);
    if (m_iStateSlot >= 1) record.m_uStateFlags |= EntityStateRecord::kHadStateSlot;
    return ok;
}

bool CEntity::LoadState(const EntityStateRecord& record)
{
    SVec3 origin, angles;
    EntityStateRecord::GetPosition(record, origin);
    EntityStateRecord::GetAngles(record, angles);
    const float dx = origin.x - m_vOrigin.x, dy = origin.y - m_vOrigin.y, dz = origin.z - m_vOrigin.z;
    const float ax = angles.x - m_vAngles.x, ay = angles.y - m_vAngles.y, az = angles.z - m_vAngles.z;
    // Squared distances: the entity moves only if it is more than 1 unit away or its angles differ
    // by more than 1/128 radian. Being off by 0.5 on each axis gives 0.75 and leaves it in place;
    // 0.6 gives 1.08 and moves it.
    if (dx * dx + dy * dy + dz * dz > 1.0f || ax * ax + ay * ay + az * az > 6.1035156e-5f)
        SetOriginAndAngles(origin, angles);
    return true;
}

EntityStateRecord* CEntity::MakeSmart()
{
    if (IsSmart()) return nullptr;
    EntityStateRecord* record = GetSmartEntMgr()->TakeRecord();
    if (!record) return nullptr;
    // Marked only once a record is in hand, so a failed call leaves the entity unchanged, and
    // before SaveState, so an override already sees it as smart.
    SetSmart(true);
    SaveState(*record);
    return record;
}
