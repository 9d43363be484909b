// The interact entity: its record pool, keys, interaction point, availability, the start
// of an interaction and the loop sound and effect that the interaction moves drive.
#include "entities/kinds/InteractEnt.h"

#include <cmath>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Clock.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/SharedConstants.h"
#include "game/session/GameObject.h"
#include "render/Model.h"

// Lets an actor step up to an object and play an interaction on it. Each entity borrows a record
// from a pool that can run out, and the definition's keys fill that record. Act asks IsAvailable
// and then calls BeginInteraction, which ties user and object together and sends the user to the
// spot and facing that GetInteractionPoint works out from the offset type. An offset the
// definition leaves out is derived from a model marker or the bounds. The running loop sound and
// effect are kept in the record too, so that each can be stopped later.
CEntityFactory<CInteractEntity, CPhysicalEntity> CInteractEntity::s_factory("interactent", "physent");

namespace
{
float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
SVec3 Sub(const SVec3& a, const SVec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
SVec3 Normalized(const SVec3& v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? SVec3{v.x / l, v.y / l, v.z / l} : v;
}
SVec3 ToSVec(const Gap::Math::igVec3f& v)
{
    return {v.x, v.y, v.z};
}
Gap::Math::igVec3f ToIg(const SVec3& v)
{
    return {v.x, v.y, v.z};
}

struct SOffsetName
{
    const char* m_pszName;
    int32_t m_iType;
};
// The numbers go straight into m_iOffsetType and are compared there with the SInteractionRecord
// constants, so both must agree. DeriveDefaultOffset also relies on 1 to 4 being one range.
constexpr SOffsetName kOffsetNames[] = {{"none", 0},   {"local", 1},     {"local_anydir", 2}, {"local_mirror", 3},
                                        {"length", 4}, {"length_aa", 5}, {"wall", 6}};
} // namespace

// A null or unknown name gives 0, the same as "none".
int32_t InteractionOffsetType(const char* name)
{
    if (!name) return 0;
    for (const SOffsetName& entry : kOffsetNames)
        if (strcasecmp(entry.m_pszName, name) == 0) return entry.m_iType;
    return 0;
}

// Picks the horizontal axis with the largest dot product: (3, -5, 0) scores about 0.51 on +x and
// 0.86 on -y, so it gives (0, -1, 0). A tie keeps the earlier axis, so (1, 1, 0) gives +x, as does
// a vector too short to have a direction.
SVec3 SnapToAxisDirection(const SVec3& v)
{
    static constexpr SVec3 kAxes[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    if (Dot(v, v) <= 0.001f) return kAxes[0];
    const SVec3 n = Normalized(v);
    int32_t best = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (Dot(n, kAxes[i]) > Dot(n, kAxes[best])) best = i;
    return kAxes[best];
}

CInteractEntity* AsInteractEntity(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CInteractEntity::s_factory) ? static_cast<CInteractEntity*>(entity)
                                                                          : nullptr;
}

// --- Construction and keys ------------------------------------------------------------

CInteractEntity::CInteractEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                 const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_pRecord(nullptr), m_uRecordHandle(0),
      m_fxSpawnInteract()
{
    // Comes before the keys are read, as ReadDefinition writes into the record and does nothing
    // without one.
    AcquireRecord();
    if (def) ReadDefinition(def);
}

CInteractEntity::~CInteractEntity()
{
    ReleaseRecord();
}

// Clearing both fields makes a repeated call do nothing. That is needed because another entity may
// have released this record before the destructor runs.
void CInteractEntity::ReleaseRecord()
{
    if (m_uRecordHandle) InteractionRecordPool::Release(m_uRecordHandle);
    m_pRecord = nullptr;
    m_uRecordHandle = 0;
}

void CInteractEntity::AcquireRecord()
{
    ReleaseRecord();
    m_pRecord = InteractionRecordPool::Acquire(m_uHandle, m_uRecordHandle);
    if (m_pRecord) return;
    // The pool is full: take the record of a weapon lying idle in the world.
    CStaticQuery* query = CreateQueryOfClassName("interactent");
    if (!query) return;
    query->CombineEntity(kQueryRemove, m_uHandle);
    if (CStaticOrder* order = CreateOrder(*query, CSortOrder()))
    {
        for (int32_t i = 0; i < order->GetCount() && !m_pRecord; ++i)
        {
            CInteractEntity* other = AsInteractEntity(order->GetEntity(i));
            // Passes over everything but pickup weapons that own a record and are not held by a
            // puzzle.
            if (!other || !AsPickupWeaponEntity(other) || !other->m_pRecord || other->IsHeldByPuzzle()) continue;
            // The other entity gives up its record before the pool is asked again, so that there
            // is a free one to get. It is then removed from the world, and the loop ends once the
            // record has arrived.
            other->ReleaseRecord();
            other->Remove(nullptr, 0.0f, false);
            m_pRecord = InteractionRecordPool::Acquire(m_uHandle, m_uRecordHandle);
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
}

void CInteractEntity::ReadDefinition(IEntityDef* def)
{
    if (!m_pRecord) return;
    SInteractionRecord& r = *m_pRecord;
    if (const char* style = def->GetString("interaction", nullptr)) r.m_interaction.Assign(style);
    if (const char* node = def->GetString("interaction_node", nullptr)) r.m_node.Assign(node);
    r.m_iOffsetType = InteractionOffsetType(def->GetString("interaction_offset_type", ""));
    def->GetVec3("interaction_offset", r.m_vOffset.x, r.m_vOffset.y, r.m_vOffset.z);
    // A direction too short to normalize stays as read; GetInteractionPoint treats it as not
    // given.
    if (def->GetVec3("interaction_offset_dir", r.m_vOffsetDir.x, r.m_vOffsetDir.y, r.m_vOffsetDir.z) &&
        Dot(r.m_vOffsetDir, r.m_vOffsetDir) > 0.001f)
        r.m_vOffsetDir = Normalized(r.m_vOffsetDir);
    m_flags.Assign(kFlagActOnUse, true);
    PublishFlags();
    // An offset of almost no length counts as not given. The flag remembers this so that
    // SetLocalBox derives the offset again for new bounds. The offset type has to be read by now,
    // as the derivation depends on it.
    if (Dot(r.m_vOffset, r.m_vOffset) < 0.001f)
    {
        m_bDerivedOffset = true;
        DeriveDefaultOffset();
    }
    const char* loop = def->GetString("interactsoundloop", nullptr);
    if (loop && *loop)
        if (ISoundSystem* sound = GetSoundSystem()) r.m_iLoopSound = sound->GetSoundId(loop, 1, 0);
    const char* effect = def->GetString("interacteffect", nullptr);
    if (effect && *effect)
        if (IFxManager* fx = GetFxManager()) r.m_uEffect = fx->GetEffectId(effect, GetPoolId());
    // "true" marks the object as shared by several users at once; any other value does not.
    if (const char* multi = def->GetString("interaction_multiuser", nullptr))
    {
        if (*multi && strcasecmp(multi, "true") == 0)
            r.m_uFlags |= SInteractionRecord::kShared;
        else if (*multi)
            r.m_uFlags &= uint8_t(~SInteractionRecord::kShared);
    }
    // Runs after the keys, so a wall that is found replaces the direction from the definition.
    if (r.m_iOffsetType == SInteractionRecord::kWall) FindWallDirection();
}

// A "preserve_interact" marker in the model wins; otherwise the offset is a reach along x computed
// from the bounds. Types none and wall get no offset without a marker.
void CInteractEntity::DeriveDefaultOffset()
{
    SInteractionRecord& r = *m_pRecord;
    Gap::Math::igMatrix44f marker;
    if (FindModelMarker("preserve_interact", marker, false))
    {
        r.m_vOffset = ToSVec(marker.getTranslation());
        if (r.m_iOffsetType == SInteractionRecord::kLocal || r.m_iOffsetType == SInteractionRecord::kLocalAnyDir)
        {
            // The first row of the marker's matrix is its x axis, which becomes the facing for the
            // two local types.
            const SVec3 axis = ToSVec(marker.getRow(0));
            r.m_vOffsetDir = Dot(axis, axis) > 0.001f ? Normalized(axis) : axis;
        }
        return;
    }
    if (r.m_iOffsetType >= 1 && r.m_iOffsetType <= 4)
    {
        SVec3 half;
        GetHalfExtents(half);
        // The reach is half the box diagonal plus a margin of 20: half extents of 30, 40 and 0
        // give 50, so the offset is 70.
        r.m_vOffset = {std::sqrt(Dot(half, half)) + 20.0f, 0.0f, 0.0f};
    }
    else if (r.m_iOffsetType == SInteractionRecord::kLengthAA)
    {
        const SBox box = GetLocalBounds();
        const float hx = 0.5f * (box.m_vMax.x - box.m_vMin.x);
        const float hy = 0.5f * (box.m_vMax.y - box.m_vMin.y);
        // Uses the longer horizontal side and ignores the height: a box of 100 by 60 gives 50 + 20
        // = 70.
        r.m_vOffset = {(hx > hy ? hx : hy) + 20.0f, 0.0f, 0.0f};
    }
}

// --- Use ----------------------------------------------------------------------------

bool CInteractEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (!m_pRecord) return false;
    if (!CPhysicalEntity::Act(activator, silent, cause)) return false;
    // An object in use still reports a successful act, as the base class has acted already; just
    // the interaction is left out.
    if (activator && IsAvailable()) BeginInteraction(activator->GetHandle(), -1, true);
    return true;
}

bool CInteractEntity::IsWithinActDistance(CEntity* other)
{
    if (!m_pRecord) return true;
    if (!CPhysicalEntity::IsWithinActDistance(other)) return false;
    const SInteractionRecord& r = *m_pRecord;
    if (other &&
        (r.m_iOffsetType == SInteractionRecord::kLocal || r.m_iOffsetType == SInteractionRecord::kLocalMirror) &&
        Dot(r.m_vOffset, r.m_vOffset) > 0.001f)
    {
        SVec3 point, direction;
        if (GetInteractionPoint(point, direction, other->GetHandle()))
        {
            const SVec3 toObject = Sub(m_vOrigin, other->GetOrigin());
            // The user has to approach from the right side: its direction to the object may differ
            // from the interaction's facing by about 45 degrees at most. At 60 degrees the dot
            // product is 0.5 and the use is refused.
            if (Dot(toObject, toObject) > 0.001f && Dot(direction, direction) > 0.001f &&
                Dot(Normalized(toObject), Normalized(direction)) < 0.7f)
                return false;
        }
    }
    return other ? IsAvailable() : true;
}

// Also tidies up: a recorded user that no longer holds this object is forgotten here, so an
// interaction that ended needs no notice of its own. The object is taken only while a valid actor
// still holds it and it is not shared.
bool CInteractEntity::IsAvailable()
{
    if (!m_pRecord) return false;
    SInteractionRecord& r = *m_pRecord;
    if (r.m_uUser == 0 || !IsEntityHandleValid(r.m_uUser)) return true;
    CActor* user = GetActor(r.m_uUser);
    if (user && !(r.m_uFlags & SInteractionRecord::kShared) && user->GetHeldEntity() == m_uHandle) return false;
    r.m_uUser = 0;
    return true;
}

// Without a user the types that depend on one leave the position at the object's origin. A
// direction that no type has set ends up pointing level from the position to the object.
bool CInteractEntity::GetInteractionPoint(SVec3& position, SVec3& direction, uint32_t user) const
{
    if (!m_pRecord) return false;
    const SInteractionRecord& r = *m_pRecord;
    position = m_vOrigin;
    direction = {0.0f, 0.0f, 0.0f};
    CEntity* other = user ? GetEntity(user) : nullptr;
    // In this mode the offset type is ignored: the position is the object's origin at the user's
    // height, and the direction stays zero, so BeginInteraction does not turn the user.
    if (other && GetGameObject().GetSpecialMode() == s_hPitfall.value())
    {
        position.z = other->GetOrigin().z;
        return true;
    }
    Gap::Math::igMatrix44f transform;
    GetTransform(transform);
    switch (r.m_iOffsetType)
    {
    case SInteractionRecord::kLocal:
    case SInteractionRecord::kLocalAnyDir:
        if (Dot(r.m_vOffsetDir, r.m_vOffsetDir) > 0.001f)
        {
            // The height is dropped so that the facing is level in the object's own space.
            // transformVector then only rotates it, while the offset below is a point and takes
            // the object's position as well.
            SVec3 flat = {r.m_vOffsetDir.x, r.m_vOffsetDir.y, 0.0f};
            if (Dot(flat, flat) > 0.001f) flat = Normalized(flat);
            direction = ToSVec(transform.transformVector(ToIg(flat)));
        }
        position = ToSVec(transform.transformPoint(ToIg(r.m_vOffset)));
        break;
    case SInteractionRecord::kLocalMirror:
        if (other)
        {
            SVec3 rel = Sub(ToSVec(transform.transformPoint(ToIg(r.m_vOffset))), m_vOrigin);
            // Chooses the side the user is on: with an offset of 50 along x and a user at -80, the
            // dot product is negative and the offset flips to -50.
            if (Dot(rel, Sub(other->GetOrigin(), m_vOrigin)) < 0.0f) rel = {-rel.x, -rel.y, -rel.z};
            position = {m_vOrigin.x + rel.x, m_vOrigin.y + rel.y, m_vOrigin.z + rel.z};
        }
        break;
    case SInteractionRecord::kLength:
    case SInteractionRecord::kLengthAA:
        if (other)
        {
            SVec3 d = Sub(other->GetOrigin(), m_vOrigin);
            if (Dot(d, d) > 0.001f)
            {
                d = r.m_iOffsetType == SInteractionRecord::kLengthAA ? SnapToAxisDirection(d) : Normalized(d);
                // Only the length of the offset counts here, as its direction comes from the user.
                // An offset of (30, 40, 0) puts the spot 50 units out, at the user's own height.
                const float length = std::sqrt(Dot(r.m_vOffset, r.m_vOffset));
                position = {m_vOrigin.x + d.x * length, m_vOrigin.y + d.y * length, other->GetOrigin().z};
            }
        }
        break;
    default: // none and wall
        if (other)
        {
            // The user stays where it stands and is merely turned, for a wall toward the direction
            // FindWallDirection stored.
            position = other->GetOrigin();
            if (Dot(r.m_vOffsetDir, r.m_vOffsetDir) > 0.001f) direction = r.m_vOffsetDir;
        }
        break;
    }
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
    {
        direction = {m_vOrigin.x - position.x, m_vOrigin.y - position.y, 0.0f};
        if (Dot(direction, direction) > 0.001f) direction = Normalized(direction);
    }
    return true;
}

// True does not prove that an interaction started: a style or node that cannot be found also
// returns true, before the user is tied to the object. False means no record, no living user or no
// interaction name.
bool CInteractEntity::BeginInteraction(uint32_t userHandle, int32_t nodeArg, bool styleFlag)
{
    if (!m_pRecord) return false;
    CActor* user = GetActor(userHandle);
    if (!user || user->IsDead() || m_pRecord->m_interaction.empty()) return false;
    SInteractionRecord& r = *m_pRecord;
    CFightStyle* style = GetCombatStyles().LoadStyle(GetPoolId(), r.m_interaction.c_str(), 0);
    if (!style) return true;
    user->SetNodeSetName(GetPoolId(), r.m_interaction, styleFlag);
    CCombatNode* node = style->FindNode(r.m_node);
    if (!node) return true;
    // Set together with the user's held entity below, as IsAvailable needs both to see the object
    // as taken.
    r.m_uUser = userHandle;
    user->SetVelocity({0.0f, 0.0f, 0.0f});
    user->SetHeldEntity(m_uHandle);
    // The entity is the user's victim while it interacts (a challenge's tap node finds its
    // challenge there), and the interaction node becomes current.
    user->SetVictim(m_uHandle);
    user->ChangeNode(node, true, nodeArg);
    SVec3 point, direction;
    GetInteractionPoint(point, direction, userHandle);
    // The move target is a displacement from where the user stands, not a place in the world.
    const SVec3 move = Sub(point, user->GetOrigin());
    // The user walks there by its own movement, stopped only by what stops it, within the
    // time the interaction gives it.
    if (Dot(move, move) > 0.001f) user->SetMoveTarget(move, 0.2f, 0, 0.0f, false, false);
    // The facing is set at once, while the walk to the spot still lies ahead.
    if (Dot(direction, direction) > 0.001f) user->SetAngles(DirectionToAngles(direction));
    return true;
}

// --- Bounds, wall, loop sound and effect --------------------------------------------------

// New bounds: a derived offset is derived again, and an object of type wall finds its wall.
void CInteractEntity::SetLocalBox(const SVec3& minimum, const SVec3& maximum)
{
    CPhysicalEntity::SetLocalBox(minimum, maximum);
    if (!m_pRecord) return;
    if (m_bDerivedOffset)
    {
        // Cleared first because the derivation leaves the offset alone for some types, and the old
        // bounds' value would otherwise stay.
        m_pRecord->m_vOffset = {0.0f, 0.0f, 0.0f};
        DeriveDefaultOffset();
    }
    if (m_pRecord->m_iOffsetType == SInteractionRecord::kWall)
    {
        // FindWallDirection reads the world bounds, so they must match the new box before it runs.
        UpdateBounds();
        FindWallDirection();
    }
}

// Traces through the object's thin side, both ways, and on for half its thickness. A box from 0 to
// 100 in x and 0 to 20 in y is probed at x = 50, first from y = 20 to y = -10 and then from 0 to
// 30. The first hit decides; without one the stored direction stays as it was.
void CInteractEntity::FindWallDirection()
{
    const SBox* box = GetBounds();
    if (!box || !m_pRecord) return;
    const SVec3& lo = box->m_vMin;
    const SVec3& hi = box->m_vMax;
    const float midZ = 0.5f * (lo.z + hi.z);
    SVec3 a, b;
    if (std::fabs(hi.x - lo.x) > std::fabs(hi.y - lo.y))
    {
        const float midX = 0.5f * (lo.x + hi.x);
        a = {midX, hi.y, midZ};
        b = {midX, lo.y, midZ};
    }
    else
    {
        const float midY = 0.5f * (lo.y + hi.y);
        a = {hi.x, midY, midZ};
        b = {lo.x, midY, midZ};
    }
    const SVec3 probes[2][2] = {{a, b}, {b, a}};
    for (const auto& probe : probes)
    {
        const SVec3 d = Sub(probe[1], probe[0]);
        const SVec3 end = {probe[1].x + 0.5f * d.x, probe[1].y + 0.5f * d.y, probe[1].z + 0.5f * d.z};
        SCollisionHit* hit = nullptr;
        if (TraceOneShot(m_uHandle, probe[0], end, {0.0f, 0.0f, 0.0f}, hit) && hit)
        {
            const SVec3 normal = CollisionHitGetNormal(hit);
            // The surface normal points away from the wall, so its opposite makes the user face
            // the wall.
            m_pRecord->m_vOffsetDir = {-normal.x, -normal.y, -normal.z};
            return;
        }
    }
}

void CInteractEntity::StartLoopSound(const SVec3& point)
{
    // A channel of -1 means that nothing is playing, so a second start cannot lose track of the
    // first sound. A negative sound id means there is none to play.
    if (!m_pRecord || m_pRecord->m_iLoopChannel != -1 || m_pRecord->m_iLoopSound < 0) return;
    ISoundSystem* sound = GetSoundSystem();
    if (!sound) return;
    SVec3 at = point;
    // A point of exactly zero stands for "none given" and is replaced by the effect origin.
    if (at.x == 0.0f && at.y == 0.0f && at.z == 0.0f) GetEffectOrigin(at);
    const int32_t id = m_pRecord->m_iLoopSound;
    m_pRecord->m_iLoopChannel =
        sound->PlayAtLimited(id, at, 1.0f, 0.0f, 1300.0f, 150.0f, sound->IsStreamed(id));
}

void CInteractEntity::StopLoopSound()
{
    if (!m_pRecord || m_pRecord->m_iLoopChannel == -1) return;
    if (ISoundSystem* sound = GetSoundSystem()) sound->StopInstance(m_pRecord->m_iLoopChannel);
    // Forgotten even when there is no sound system, so that a later start is not blocked.
    m_pRecord->m_iLoopChannel = -1;
}

// Starts nothing itself: the effect begins when the event arrives in OnEvent. The entity has one
// such event, so a later call replaces the position it carries.
void CInteractEntity::SpawnInteractEffect(const SVec3& point)
{
    m_fxSpawnInteract.SetValue(point);
    ScheduleEntityEvent(this, &m_fxSpawnInteract, 0.0f);
}

void CInteractEntity::StopInteractEffect()
{
    if (!m_pRecord || !m_pRecord->m_uEffect || !m_pRecord->m_uEffectInstance) return;
    if (IFxManager* fx = GetFxManager())
    {
        // A persistent loop is stopped through StopEffect, while any other effect has its
        // primitive freed.
        if (fx->IsPersistLoop(m_pRecord->m_uEffect))
            fx->StopEffect(m_pRecord->m_uEffectInstance);
        else
            fx->FreePrimitive(m_pRecord->m_uEffectInstance);
    }
    m_pRecord->m_uEffectInstance = 0;
}

// A positive result from StartEffect is the delay after which the effect is started again at the
// same position, by queuing the same event. A result of zero or less ends the chain.
void CInteractEntity::OnEvent(const EFxSpawnInteract&, const SVec3& position)
{
    if (!m_pRecord) return;
    const float loop = StartEffect(&m_pRecord->m_uEffect, &m_pRecord->m_uEffectInstance, 1.0f, &position);
    if (loop > 0.0f)
    {
        m_fxSpawnInteract.SetValue(position);
        ScheduleEntityEvent(this, &m_fxSpawnInteract, loop);
    }
}
