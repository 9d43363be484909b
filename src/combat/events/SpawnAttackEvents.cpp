// The projectile and grenade spawn attacks: their record pools, keys and precache, the
// spawn point and aim, the limit on live instances and the hand-over to the combat
// system's projectile fan.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/BoltOn.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentValues.h"
#include "characters/weapons/Weapons.h"
#include "collision/Query.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/EventKeyTable.h"
#include "combat/events/QueuedReadsScope.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "core/data/XmlbDocument.h"
#include "core/precache/DataReadAhead.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/ThrownWeaponEnt.h"
#include "entities/kinds/TornadoEnt.h"
#include "game/session/Game.h"
#include "gap/Math.h"
#include "render/AttachmentBones.h"
#include "render/Model.h"

using combat::LengthSquared;

namespace
{
// A fixed pool of records: a used flag per record and a ring of free indices, in static
// storage that outlives late releases at exit. The ring is written only as records are
// given back: records never taken come from a counter, in the order a ring first holding
// 0..N-1 gives them, and the counters lie before the records, so that the few records a
// zone takes touch the pool's first page only. Records are made in place as they are
// taken, so that the pool is zeroed storage rather than initialised library data.
template <class T, int32_t N> struct TSpawnPool
{
    // Free only clears a flag and queues the index; no destructor runs. A type that owned memory
    // would leak it when Take builds the next record over the old bytes.
    static_assert(std::is_trivially_destructible_v<T>, "a record is made again in place of one given back");
    // Stays false until the first Take, which sets iFree to N. InUse tests it because iFree starts
    // at zero, which would otherwise read as a full pool.
    bool bReady = false;
    bool bStored = false; // see TouchForWrite
    // iHead is where the next take reads, iTail where the next give-back writes, iFree how many
    // records are left. With N = 4, three takes give 0, 1, 2; freeing 1 writes it to ring entry 0;
    // the next take still gives the fresh 3, and the one after that wraps to entry 0 and gives 1
    // again.
    int32_t iHead = 0, iTail = 0, iFree = 0;
    int32_t iFresh = 0; // records below it have been taken since the pool was set up
    // Guards the ring against a record being given back twice.
    bool abUsed[N] = {};
    alignas(T) unsigned char aStorage[N][sizeof(T)] = {};
    int32_t aiRing[N] = {};

    T* Records() { return std::launder(reinterpret_cast<T*>(aStorage)); }

    T* Take()
    {
        TouchForWrite(bStored);
        if (!bReady)
        {
            iFree = N;
            bReady = true;
        }
        // An empty pool gives null rather than asserting, so the owner must test its record before
        // each use.
        if (iFree == 0) return nullptr;
        // In the ring's first lap its entries are the ones it was set up with, never yet
        // overwritten: a give-back writes only at the tail, behind the head.
        const int32_t index = iFresh < N ? iFresh++ : aiRing[iHead];
        // The head moves on for fresh records too. After N takes it is back at entry 0, which is
        // where the first give-back was written, so counter and ring join without a gap.
        iHead = (iHead + 1) % N;
        --iFree;
        abUsed[index] = true;
        // Value-initialising the record on each take means a reused one starts from its defaults
        // and carries nothing over from its last owner.
        return new (aStorage[index]) T();
    }
    void Free(T* record)
    {
        T* records = Records();
        // Null and pointers from outside the storage are ignored, so an event that got no record
        // can still call this.
        if (!record || record < records || record >= records + N) return;
        const int32_t index = int32_t(record - records);
        // Queuing an index twice would later hand one record to two events and push iFree above
        // the true number.
        if (!abUsed[index]) return;
        abUsed[index] = false;
        aiRing[iTail] = index;
        iTail = (iTail + 1) % N;
        ++iFree;
    }
    int32_t InUse() const { return bReady ? N - iFree : 0; }
};
// Each spawn event takes one record from both pools for its whole life, so the pool sizes bound
// the number of events that can work, not the number of shots in flight.
TSpawnPool<SProjectileSpawnData, kSpawnRecordPoolSize> g_spawnRecords;
TSpawnPool<SAttackData, kExplosionPoolSize> g_explosions;
// An override for the next shot's position. All zeros means that none is set, so the exact world
// origin cannot be asked for.
SVec3 g_spawnPoint = {0.0f, 0.0f, 0.0f};

// Pi times 1/180: 90 degrees become about 1.5708 radians.
constexpr float kDegToRad = 3.1415927f * 0.0055555557f;

// An exact comparison without tolerance: it tells "never set" from "set", not "small" from
// "large".
bool IsZero(const SVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The actor's target, or an AI actor's brain target; only a physical entity counts.
CPhysicalEntity* SpawnTarget(CActor* actor)
{
    uint32_t handle = actor->GetTarget();
    if (!handle && actor->IsAiControlled() && actor->GetBrain()) handle = GetAi().GetBrainTarget(actor->GetBrain());
    return AsPhysicalEntity(GetEntity(handle));
}

// Writes the bit both ways, so a false value clears what an earlier key or a copied event had set.
void SetFlag(uint8_t& flags, uint8_t bit, const char* value)
{
    flags = IsTrueText(value) ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

// The keys of a spawn attack (before those of its attack), in the order of ESpawnKey.
enum ESpawnKey : int32_t
{
    // The values index kSpawnKeys, so they start at 0 and follow its order. A new key needs an
    // entry at the same position in both lists and a case in ParseKey.
    kCount,
    kMaxInstances,
    kNumBounces,
    kFilename,
    kEntity,
    kSpeed,
    kSpread,
    kPierceKey,
    kTargetableKey,
    kLobAtTargetKey,
    kFullTargetingKey,
    kCenterKey,
    kAimAtOriginKey,
    kDamageAsExplodeOnlyKey,
    kUseBoltAnglesKey,
    kTraceCheckKey,
    kReplaceModelWithBoltOn,
    kAngOffset,
    kActorBolt,
    kOffset,
    kLife,
    kFxLevel,
    kRandomVelocity,
    kExplodeRadius,
    kScale,
    kOrbitAxis,
    kSpawnKeyCount
};
constexpr const char* kSpawnKeys[] = {
    "Count",      "MaxInstances", "NumBounces",  "Filename",      "Entity",
    "Speed",      "Spread",       "pierce",      "Targetable",    "lobattarget",
    "fulltargeting", "center",    "aimatorigin", "usedamageasexplodeonly", "useboltangles",
    "tracecheck", "replacemodelwithbolton", "angoffset", "actorbolt", "offset",
    "life",       "fxlevel",      "randomvelocity", "exploderadius", "scale",
    "OrbitAxis"};
// This catches a differing number of entries, not a differing order; two swapped names would
// compile and parse into each other's fields.
static_assert(std::size(kSpawnKeys) == kSpawnKeyCount);
constexpr TEventKeyTable<std::size(kSpawnKeys), 64> kSpawnKeyTable(kSpawnKeys);
} // namespace

int32_t GetSpawnRecordsInUse()
{
    return g_spawnRecords.InUse();
}
int32_t GetExplosionRecordsInUse()
{
    return g_explosions.InUse();
}

void SetSpawnAttackPoint(const SVec3& point)
{
    // Stored without reading it first: the point lies beside the spawn pools, which a zone
    // load then writes (see TouchForWrite).
    g_spawnPoint = point;
}
const SVec3& GetSpawnAttackPoint()
{
    return g_spawnPoint;
}

// The point is good for one shot: reading it clears it. When none is set, the argument is left
// untouched, which both Fire methods rely on, as they pass in the position they have already
// worked out.
bool CCEAtkSpawn::TakeSpawnAttackPoint(SVec3& point)
{
    if (IsZero(g_spawnPoint)) return false;
    point = g_spawnPoint;
    g_spawnPoint = {0.0f, 0.0f, 0.0f};
    return true;
}

// Either record may be null when its pool is used up. Without the spawn record the event refuses
// to parse, precache or fire; without the explosion record it only loses its separate blast data.
CCEAtkSpawn::CCEAtkSpawn(EEventKind kind)
    : CCEAtk(kind), m_pSpawn(g_spawnRecords.Take()), m_pExplode(g_explosions.Take())
{
}

// The records go back to the pools here and nowhere else, so each must belong to exactly one
// event; CopyFrom keeps to this by copying contents.
CCEAtkSpawn::~CCEAtkSpawn()
{
    g_spawnRecords.Free(m_pSpawn);
    g_explosions.Free(m_pExplode);
    m_pSpawn = nullptr;
    m_pExplode = nullptr;
}

// The same element is read twice: once by the base for the hit itself, then for the "Explode"
// damage modifiers, which go into the blast's record.
bool CCEAtkSpawn::ParseBlock(const XmlbNode* element)
{
    CCEAtk::ParseBlock(element);
    if (m_pExplode) ParseDamageMods(m_pExplode->uDamageMods, element, "Explode");
    return true;
}

bool CCEAtkSpawn::ParseKey(const char* key, const char* value)
{
    if (!m_pSpawn || !key) return false;
    // An absent value is parsed as empty text, so the cases below need no null test.
    if (!value) value = "";
    // Keys starting with the seven letters of "Explode" are offered to the blast's attack data
    // first. One that it does not take goes on to the table, which is how "exploderadius", with
    // the same prefix, can still reach its own case.
    if (m_pExplode && strncasecmp(key, "Explode", 7) == 0 && ParseAttackKey(*m_pExplode, key, value, "Explode"))
        return true;
    SProjectileSpawnData& s = *m_pSpawn;
    switch (kSpawnKeyTable.Find(kSpawnKeys, key))
    {
    // Only the reference is stored. It is resolved in Fire, when the actor's stats and charge are
    // known.
    case kCount:
        s.uCountField = ParseTalentValueRef(value);
        break;
    case kMaxInstances:
        ParseTalentValueIntFlagged(m_maxInstances, value);
        break;
    case kNumBounces:
        ParseTalentValueIntFlagged(s.bounces, value);
        break;
    case kFilename:
        s.fileName.Assign(value);
        break;
    case kEntity:
        s.entity.Assign(value);
        break;
    case kSpeed:
        ParseTalentValueParam16(s.uSpeedField, value);
        break;
    case kSpread:
        ParseTalentValueIntFlagged(s.spread, value);
        break;
    // Pierce lives in the spawn record, not in m_uSpawnFlags, so it travels with the record to the
    // combat system. Fire keeps the friendly-fire bit in the same byte, hence the masking.
    case kPierceKey:
        s.uFlags = IsTrueText(value) ? uint8_t(s.uFlags | SProjectileSpawnData::kPierce)
                                     : uint8_t(s.uFlags & ~SProjectileSpawnData::kPierce);
        break;
    case kTargetableKey:
        SetFlag(m_uSpawnFlags, kTargetable, value);
        break;
    case kLobAtTargetKey:
        SetFlag(m_uSpawnFlags, kLobAtTarget, value);
        break;
    case kFullTargetingKey:
        SetFlag(m_uSpawnFlags, kFullTargeting, value);
        break;
    case kCenterKey:
        SetFlag(m_uSpawnFlags, kCenter, value);
        break;
    case kAimAtOriginKey:
        SetFlag(m_uSpawnFlags, kAimAtOrigin, value);
        break;
    case kDamageAsExplodeOnlyKey:
        SetFlag(m_uSpawnFlags, kDamageAsExplodeOnly, value);
        break;
    case kUseBoltAnglesKey:
        SetFlag(m_uSpawnFlags, kUseBoltAngles, value);
        break;
    case kTraceCheckKey:
        SetFlag(m_uSpawnFlags, kTraceCheck, value);
        break;
    case kReplaceModelWithBoltOn:
        s.bReplaceModelWithBoltOn = IsTrueText(value);
        break;
    case kAngOffset:
    {
        // The file gives degrees and the event keeps radians, as Fire adds the offset straight to
        // its angles.
        float r = 0.0f, p = 0.0f, y = 0.0f;
        ScanThreeFloats(value, r, p, y);
        m_vAngleOffset = {r * kDegToRad, p * kDegToRad, y * kDegToRad};
        break;
    }
    case kActorBolt:
    {
        // An unknown bone name resets the whole origin to its default instead of leaving an
        // earlier bone in place. A known one changes the bone index only.
        bool found = false;
        const uint32_t bone = GetBoneIndex(value, &found);
        if (found)
            m_bone.iBone = int32_t(bone);
        else
            m_bone = SAttackOrigin();
        break;
    }
    case kOffset:
    {
        // Numbers that fail to scan stay 0: "10 5" gives 10, 5, 0. Only whole numbers are read, so
        // "1.5 2 3" stops at the point and gives 1, 0, 0.
        int x = 0, y = 0, z = 0;
        std::sscanf(value, "%d %d %d", &x, &y, &z);
        m_asOffset[0] = int16_t(x);
        m_asOffset[1] = int16_t(y);
        m_asOffset[2] = int16_t(z);
        break;
    }
    case kLife:
        ParseTalentValueFloatFlagged(s.lifeField, value);
        break;
    case kFxLevel:
        s.uFxLevelField = ParseTalentValueRef(value);
        break;
    case kRandomVelocity:
        s.uRandomVelocity = uint8_t(ParseLeadingInteger(value));
        break;
    case kExplodeRadius:
        ParseTalentValueParam16(s.uExplodeRadiusField, value);
        break;
    case kScale:
        ParseTalentValueParamFloat(s.uScaleField, value);
        break;
    case kOrbitAxis:
    {
        SVec3 axis = {0.0f, 0.0f, 0.0f};
        ScanThreeFloats(value, axis.x, axis.y, axis.z);
        s.vOrbitAxis = axis;
        break;
    }
    default:
        // The attack-bone keys are none of the above.
        if (!ParseAttackBoneKey(m_bone, key, value)) return CCEAtk::ParseKey(key, value);
    }
    return true;
}

// Builds the entity file's path and the skin name, which stays empty unless the event's fight
// style has a character. The caller must have checked m_pSpawn. Precache and QueuePrecacheReads
// share it so that both mean the same file.
bool CCEAtkSpawn::MakeSpawnFilePath(char (&path)[128], char (&skin)[32]) const
{
    std::strcpy(path, "data/entities/");
    skin[0] = 0;
    const char* name = m_pSpawn->entity.c_str();
    // The name picks a file inside the entity folder, never one outside it.
    if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..")) return false;
    // The equal case is refused to leave room for the closing zero: the folder takes 14
    // characters, so a name may have up to 113.
    if (std::strlen(path) + std::strlen(name) >= sizeof(path)) return false;
    std::strcat(path, name);
    // A hero's own skin picks the skin's variant of the file.
    const CCombatNode* node = GetOwner();
    const CFightStyle* style = node ? node->GetStyle() : nullptr;
    if (const SCharacterRecord* hero = style ? style->GetCharacter() : nullptr)
    {
        hero->FormatSkinName(skin, int32_t(sizeof(skin)), hero->m_uSkinIndex, false);
        if (char* mark = std::strstr(path, "[skin]"))
        {
            // The text after the mark is copied aside first, because the skin is written over the
            // place where it stands. With skin "abc", "data/entities/[skin]_x" becomes
            // "data/entities/abc_x". Just the first mark is replaced, and the result is cut to the
            // space left in path.
            char tail[sizeof(path)];
            std::snprintf(tail, sizeof(tail), "%s", mark + 6);
            std::snprintf(mark, sizeof(path) - size_t(mark - path), "%s%s", skin, tail);
        }
    }
    return true;
}

namespace
{
// The innermost living scope, or null outside one, in which case Precache loads its file each
// time.
CSpawnPrecacheScope* g_pSpawnPrecacheScope = nullptr;

// "replacemodelwithbolton": the spawned physical entity flies with the model of the actor's
// weapon bolt-on, a thrown weapon carries the weapon's pickup data, and the actor is left
// unarmed.
void HandOverWeaponModel(CActor* actor, CEntity* spawned)
{
    // Everything needed is gathered and tested before the slot gives up its model, so an early
    // return leaves the actor armed as before.
    CGameEntity* entity = spawned && AsPhysicalEntity(spawned) ? ToGameEntity(spawned) : nullptr;
    const int32_t id = actor ? actor->GetCurrentWeapon() : -1;
    IWeaponInfo* weapon = id >= 0 ? GetWeapons().GetWeapon(id) : nullptr;
    CBoltOn* slot = actor ? actor->GetBoltOn(CActor::kWeaponSlot) : nullptr;
    if (!entity || !weapon || !slot || !slot->IsAttached()) return;
    IModel* model = slot->TakeModel();
    if (!model) return;
    AddModelToMainPlayfield(model);
    entity->SetModelInstance(model);
    if (IsEntityOfClass(spawned, CProjectileThrownWeaponEntity::s_factory))
    {
        // Pickup class, durability, uses and the broken state are asked of the actor while it
        // still holds the weapon. That is why unequipping comes last.
        const handle_str<3> pickup = actor->GetPickupClass();
        const char* style = weapon->GetTextField5();
        static_cast<CProjectileThrownWeaponEntity*>(spawned)->SetThrownWeapon(
            pickup.empty() ? "dummy_pickupweapon" : pickup.c_str(), handle_str<3>(style ? style : ""), id,
            actor->GetWeaponDurability(), actor->GetWeaponMaxUses(), actor->IsWeaponBroken());
    }
    actor->EquipWeapon(-1, false, false, false);
}
} // namespace

// Scopes form a stack through m_pOuter. They must end in the reverse order of their making, or the
// current pointer would lead to one that is gone.
CSpawnPrecacheScope::CSpawnPrecacheScope() : m_pOuter(g_pSpawnPrecacheScope)
{
    g_pSpawnPrecacheScope = this;
}

CSpawnPrecacheScope::~CSpawnPrecacheScope()
{
    g_pSpawnPrecacheScope = m_pOuter;
}

CSpawnPrecacheScope* CSpawnPrecacheScope::Current()
{
    return g_pSpawnPrecacheScope;
}

// All three must match: the same file for another pool or another skin is a different load.
bool CSpawnPrecacheScope::Holds(const char* path, uint32_t pool, const char* skin) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_aEntries[i].m_uPool == pool && std::strcmp(m_aEntries[i].m_szPath, path) == 0 &&
            std::strcmp(m_aEntries[i].m_szSkin, skin) == 0)
            return true;
    return false;
}

void CSpawnPrecacheScope::Note(const char* path, uint32_t pool, const char* skin)
{
    // A full list or an overlong name is passed over in silence. The list only saves work, so the
    // cost is that the file is loaded again for a later event.
    if (m_iCount == kCapacity || std::strlen(path) >= sizeof(SEntry::m_szPath) ||
        std::strlen(skin) >= sizeof(SEntry::m_szSkin))
        return;
    SEntry& entry = m_aEntries[m_iCount++];
    std::strcpy(entry.m_szPath, path);
    std::strcpy(entry.m_szSkin, skin);
    entry.m_uPool = pool;
}

// With skip set, the base attack's part still runs but the entity file is not loaded.
bool CCEAtkSpawn::Precache(bool skip)
{
    if (!m_pSpawn || !GetData() || !CCEAtk::Precache(skip)) return false;
    if (skip) return true;
    char path[128];
    char skin[32];
    if (!MakeSpawnFilePath(path, skin)) return false;
    const uint32_t pool = GetEventPoolId();
    CSpawnPrecacheScope* scope = CSpawnPrecacheScope::Current();
    if (scope && scope->Holds(path, pool, skin)) return true;
    XmlbDocument document;
    // The document is looked for in the event's own pool, then in pool 4. The definitions go into
    // the event's pool either way.
    if (!document.Load(path, true, pool, true) && !document.Load(path, true, 4, true)) return false;
    if (IEntityDefinitions* defs = GetEntityDefinitions())
        if (const XmlbNode* root = document.GetRootNode())
            defs->LoadDocument(document, root, pool, false, 0, skin[0] ? skin : nullptr);
    document.Release();
    // Noted only after a load that worked, so that a file that failed is tried again by the next
    // event naming it.
    if (scope) scope->Note(path, pool, skin);
    return true;
}

// Asks ahead for the file that Precache will load, with the same path and pool. Failures end
// quietly, since nothing here decides whether the event is usable.
void CCEAtkSpawn::QueuePrecacheReads(CFileSetReadAhead& set) const
{
    if (!m_pSpawn || !GetData()) return;
    CCEAtk::QueuePrecacheReads(set);
    char path[128];
    char skin[32];
    if (!MakeSpawnFilePath(path, skin)) return;
    const uint32_t pool = GetEventPoolId();
    CQueuedReadsScope* queued = CQueuedReadsScope::Current();
    if (queued && queued->Holds(set, CQueuedReadsScope::kSpawnFile, path, pool)) return;
    // Noted only when the read was really queued; otherwise another event may still try.
    if (QueueCachedDocumentReadAhead(set, path, pool) && queued)
        queued->Note(set, CQueuedReadsScope::kSpawnFile, path, pool);
}

void CCEAtkSpawn::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtk::CopyFrom(source);
    // A source of another kind gives its base attack part only; the cast below needs this test.
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkSpawn* o = static_cast<const CCEAtkSpawn*>(source);
    m_bone = o->m_bone;
    m_vAngleOffset = o->m_vAngleOffset;
    std::memcpy(m_asOffset, o->m_asOffset, sizeof(m_asOffset));
    m_maxInstances = o->m_maxInstances;
    m_uSpawnFlags = o->m_uSpawnFlags;
    // The contents are copied, never the pointers: two events sharing a record would both give it
    // back. Where either side has none, this event's record stays as it is.
    if (m_pSpawn && o->m_pSpawn) *m_pSpawn = *o->m_pSpawn;
    if (m_pExplode && o->m_pExplode) *m_pExplode = *o->m_pExplode;
}

// Returns true only when the point comes from the actor's origin, and stays true even if an offset
// is then added; Fire uses this to lift the spawned entity clear of the ground. The angles go in
// as the actor's facing and are replaced only when boltAngles is set and the bone was found.
bool CCEAtkSpawn::ComputeSpawnPoint(CActor* actor, SVec3& point, SVec3& angles, bool boltAngles) const
{
    bool atOrigin = false;
    if (m_bone.iBone < 0)
    {
        if (m_uSpawnFlags & kCenter)
            actor->GetCenter(point);
        else
        {
            point = actor->GetOrigin();
            atOrigin = true;
        }
    }
    else
    {
        Gap::Math::igMatrix44f m;
        m.makeIdentity();
        // A marker: identity has 1 here, so it is cleared before the call, and a value other than
        // zero afterwards shows that the matrix was filled. If it is still zero, the actor's
        // centre is used.
        m.m[3][3] = 0.0f;
        GetAttackOrigin(m_bone, actor, m);
        if (m.m[3][3] != 0.0f)
        {
            const auto t = m.getTranslation();
            point = {t.x, t.y, t.z};
            if (boltAngles)
            {
                // The bone's first matrix row serves as its forward direction.
                const auto f = m.getRow(0);
                angles = DirectionToAngles({f.x, f.y, f.z});
            }
        }
        else
            actor->GetCenter(point);
    }
    // The offset is in the frame of the angles, bolt angles included, so it turns with the actor
    // or bone. It is applied before Fire aims, so aiming at a target does not move the spawn
    // point.
    const SVec3 offset = {float(m_asOffset[0]), float(m_asOffset[1]), float(m_asOffset[2])};
    if (!IsZero(offset)) point = Add3(point, RotateByAngles(offset, angles));
    return atOrigin;
}

// The sponsor's record decides the limit when there is one, so an attack made on another's behalf
// uses that character's talents.
int32_t CCEAtkSpawn::EvalMaximum(const SAttackRequest& request) const
{
    CActor* who = request.pSponsor ? request.pSponsor : request.pActor;
    return EvalTalentValueIntFlagged(m_maxInstances, who ? GetCharacterRecordOf(who) : nullptr);
}

// Fills the pooled record for one shot: point and facing, aim, angle offset, damage for hit and
// blast, then the values that depend on stats. After that it makes room among live instances,
// spawns, and adjusts the new entity. The record outlives the shot, so what varies between shots
// is written anew. True means that the shot was handed over, not that an entity exists.
bool CCEAtkSpawn::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!m_pSpawn || !GetData() || !actor || !request.pAttack) return false;
    SProjectileSpawnData& s = *m_pSpawn;
    s.uFlags = request.bFriendlyFire ? uint8_t(s.uFlags | SProjectileSpawnData::kFriendlyFire)
                                     : uint8_t(s.uFlags & ~SProjectileSpawnData::kFriendlyFire);
    // The facing is the fallback aim, kept when there is no target or no targeting flag.
    SVec3 angles = actor->GetAngles();
    SVec3 point;
    bool atOrigin = ComputeSpawnPoint(actor, point, angles, (m_uSpawnFlags & kUseBoltAngles) != 0);

    CPhysicalEntity* target = SpawnTarget(actor);
    // kAimAtOrigin only chooses which point of the target is used; without one of these three
    // flags it has no effect.
    if (target && (m_uSpawnFlags & (kTargetable | kLobAtTarget | kFullTargeting)))
    {
        SVec3 at;
        if (m_uSpawnFlags & kAimAtOrigin)
            at = target->GetOrigin();
        else
            target->GetCenter(at);
        if (!(m_uSpawnFlags & kLobAtTarget))
        {
            SVec3 d = {at.x - point.x, at.y - point.y, at.z - point.z};
            // A target that stands lower but reaches above the spawn point is shot level.
            const float top = target->GetOrigin().z + target->GetLocalBounds().m_vMax.z;
            if (target->GetOrigin().z < point.z && top > point.z) d.z = 0.0f;
            const float lengthSq = LengthSquared(d);
            // Below about 0.03 units there is no usable direction, and dividing by the length
            // could give invalid angles, so a fixed one is taken.
            if (lengthSq <= 0.001f)
                d = {1.0f, 0.0f, 0.0f};
            else
            {
                const float length = std::sqrt(lengthSq);
                d = {d.x / length, d.y / length, d.z / length};
            }
            const SVec3 aim = DirectionToAngles(d);
            // Full targeting corrects the pitch too, and the yaw only near the facing.
            if (m_uSpawnFlags & (kTargetable | kFullTargeting)) angles.y = aim.y;
            if (m_uSpawnFlags & kFullTargeting)
            {
                SVec3 centre;
                actor->GetCenter(centre);
                SVec3 flat = {at.x - centre.x, at.y - centre.y, 0.0f};
                const float flatLength = std::sqrt(LengthSquared(flat));
                // Measured against the actor's own facing, not against angles, which may already
                // hold a bone's direction.
                const SVec3 facing = AnglesToDirection({0.0f, 0.0f, actor->GetAngles().z});
                // A target straight above or below has no flat length; a dot of 0 then leaves the
                // yaw alone and avoids a division by zero.
                const float dot = flatLength > 0.0f ? (flat.x * facing.x + flat.y * facing.y) / flatLength : 0.0f;
                // 0.93 is the cosine of about 21.5 degrees, so the shot turns sideways only for a
                // target within that angle of the facing.
                if (dot > 0.93f)
                {
                    angles.x = aim.x;
                    angles.z = aim.z;
                }
            }
        }
        else
            angles.z = DirectionToAngles({at.x - point.x, at.y - point.y, 0.0f}).z;
    }
    // Added after aiming, so the offset is a fixed deviation from the aimed direction and is not
    // corrected away.
    angles = {angles.x + m_vAngleOffset.x, angles.y + m_vAngleOffset.y, angles.z + m_vAngleOffset.z};
    s.vAngles = angles;
    s.vDirection = AnglesToDirection(angles);
    s.vPosition = point;

    // The blast's own record; an event made while the explosion pool was full sends none.
    SAttackInfo explosion;
    SAttackInfo* explode = nullptr;
    SAttackInfo* impact = request.pAttack;
    // The attack's damage moves to the blast and the direct hit gets none; the event's own
    // explosion record is then not used.
    if (m_uSpawnFlags & kDamageAsExplodeOnly)
    {
        explode = request.pAttack;
        impact = nullptr;
    }
    else if (m_pExplode)
    {
        ClearAttackInfo(explosion);
        RollBaseDamage(*m_pExplode, explosion, actor, request.pSponsor ? request.pSponsor : actor, this);
        explode = &explosion;
    }

    if (const SCharacterRecord* own = actor->GetStatRecord())
    {
        const float charge = GetChargeLevel(actor);
        // Only the low eight bits are kept, so a count must stay within 0 to 255; 260 would become
        // 4.
        s.uCount = uint8_t(int32_t(ResolveTalentValueRef(s.uCountField, own, charge)) & 0xFF);
        s.fLife = EvalTalentValueFloatFlagged(s.lifeField, own, charge);
        s.uFxLevel = uint8_t(int32_t(ResolveTalentValueRef(s.uFxLevelField, own, charge)) & 0xFF);
        const StatCache* cache = actor->GetStatCache();
        const float factor = cache ? cache->GetSpeedFactor() : 1.0f;
        // The actor's speed factor scales the projectile: 400 at a factor of 1.5 flies at 600.
        // Without a stat cache the factor is 1.
        s.sSpeed = int16_t(float(EvalTalentValueInt(s.uSpeedField, own, charge)) * factor);
        s.uExplodeRadius = uint16_t(EvalTalentValueInt(s.uExplodeRadiusField, own, charge));
        s.fScale = EvalTalentValueFloat(s.uScaleField, own, charge);
    }
    else
    {
        // Without stats there is nothing to resolve a talent against: the count is the field's low
        // byte, and a flagged lifetime counts as 0.
        s.uCount = uint8_t(s.uCountField & 0xFF);
        s.fLife = s.lifeField.uFlags ? 0.0f : s.lifeField.fValue;
        s.sSpeed = int16_t(EvalTalentValueInt(s.uSpeedField, nullptr, 0.0f));
    }
    const int32_t maximum = EvalMaximum(request);

    bool traceCheck = (m_uSpawnFlags & kTraceCheck) != 0;
    // An override replaces the position only; the direction worked out above stays. The trace
    // check and the lift from the ground are dropped, as both belong to a point taken from the
    // actor.
    if (TakeSpawnAttackPoint(s.vPosition))
    {
        traceCheck = false;
        atOrigin = false;
    }
    // Must come before the spawn: it makes room for the new instances, which would otherwise be
    // counted themselves.
    LimitInstances(s.uCount, maximum);
    uint32_t handle = 0;
    GetCombatSystem().SpawnProjectiles(handle, actor, s, impact, explode, 0.0f, traceCheck);

    CEntity* spawned = GetEntity(handle);
    if (spawned && atOrigin)
    {
        if (CGameEntity* game = ToGameEntity(spawned))
        {
            if (AsPhysicalEntity(spawned)) game->TimedUpdate(-1.0f, false);
            // A tornado that sticks to its owner is held as the actor's victim.
            if (IsEntityOfClass(spawned, CProjectileTornadoEntity::s_factory) &&
                static_cast<CProjectileTornadoEntity*>(spawned)->SticksToOwner())
                actor->SetVictim(spawned->GetHandle());
            // An entity spawned at the actor's feet may reach into the floor. If its bottom is
            // less than 0.1 above the actor's origin, it is raised until it is 0.2 above: with the
            // origin at 100 and the bottom at 95, it moves up by 5.2.
            const float bottom = spawned->GetBounds()->m_vMin.z;
            if (bottom < actor->GetOrigin().z + 0.1f)
            {
                SVec3 at = spawned->GetOrigin();
                at.z += actor->GetOrigin().z + 0.2f - bottom;
                game->SetOrigin(at);
            }
        }
    }
    if (s.bReplaceModelWithBoltOn) HandOverWeaponModel(actor, spawned);
    return true;
}

// Retires the oldest entities of this name so that count more fit within maximum. A negative
// maximum means no limit, and without an entity name there is nothing to count.
void CCEAtkSpawn::LimitInstances(int32_t count, int32_t maximum)
{
    if (!m_pSpawn || maximum < 0 || m_pSpawn->entity.empty()) return;
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, 0);
    if (!query) return;
    query->CombineNamed(kQueryKeep, m_pSpawn->entity, 0);
    // At most 64 instances are gathered, in slot order, which keeps the list on the stack.
    constexpr int32_t kMax = 64;
    CPhysicalEntity* found[kMax];
    int32_t n = 0;
    for (int32_t slot = 0; slot < CWorld::kSlots && n < kMax; ++slot)
        if (query->GetSet().Test(slot))
            if (CPhysicalEntity* e = AsPhysicalEntity(GetWorld() ? GetWorld()->GetEntityByIndex(slot) : nullptr))
                found[n++] = e;
    ReleaseQuery(query);
    // With 5 alive, a maximum of 4 and 2 to come, the excess is 3: the three oldest go, and 2 + 2
    // makes 4.
    int32_t excess = n - maximum + count;
    // A spawn time of 0 marks an instance retired by an earlier call that is still in the world.
    // It is on its way out, so it does not count.
    for (int32_t i = 0; i < n; ++i)
        if (GetEntitySpawnTime(found[i]) == 0.0f) --excess;
    const float now = GetGameTime();
    for (; excess > 0; --excess)
    {
        CPhysicalEntity* oldest = nullptr;
        float best = 0.0f;
        for (int32_t i = 0; i < n; ++i)
        {
            const float t = GetEntitySpawnTime(found[i]);
            // Skips retired instances and those with a spawn time still ahead. On equal times the
            // later slot wins.
            if (t > 0.0f && t <= now && (!oldest || t <= best))
            {
                oldest = found[i];
                best = t;
            }
        }
        // Nothing left that may be retired: the limit is then exceeded rather than the loop
        // running on without an entity.
        if (!oldest) break;
        // Zeroed before the calls below, so that neither the next pass nor a later shot picks or
        // counts this one again.
        SetEntitySpawnTime(oldest, 0.0f);
        oldest->TryAct(nullptr, 0.0f, false, nullptr);
        oldest->Remove(nullptr, 0.0f, false);
    }
}

// A simpler path than the base version: the actor supplies the launch point and direction, there
// is no aiming by the spawn flags, and no damage records are passed on.
bool CCEAtkSpawnGrenade::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!m_pSpawn || !GetData() || !actor || !request.pAttack) return false;
    SProjectileSpawnData& s = *m_pSpawn;
    s.uFlags = request.bFriendlyFire ? uint8_t(s.uFlags | SProjectileSpawnData::kFriendlyFire)
                                     : uint8_t(s.uFlags & ~SProjectileSpawnData::kFriendlyFire);
    // A name carried by the actor replaces the entity in the record itself. This has to precede
    // LimitInstances, which counts instances by that name.
    if (const char* extra = actor->GetExtraName()) s.entity.Assign(extra);
    if (CActor* target = AsActor(GetEntity(actor->GetTarget())))
        if (target->IsAiControlled() && target->GetTeam() == kFlagTeamHero) target->SayIncoming();
    // Worked on as a copy, so the default hand bone does not become part of the event.
    SAttackOrigin hand = m_bone;
    if (hand.iBone < 0) hand.iBone = 7; // "Bip01 L Hand"
    float speed = 450.0f;
    actor->GetGrenadeLaunch(s.vPosition, s.vDirection, speed, hand);
    s.vAngles = DirectionToAngles(s.vDirection);
    // The launch is fixed: "Speed" does not count, only the animation's pace.
    const float rate = actor->HasAnimatedModel() ? actor->GetAnimRate() : 1.0f;
    // Rounded up to a whole number: a rate of 1.25 gives 562.5, stored as 563.
    s.sSpeed = int16_t(std::ceil(450.0f * rate));
    // Holds only when no character record is found; otherwise "MaxInstances" decides.
    int32_t maximum = 10;
    CActor* who = request.pSponsor ? request.pSponsor : actor;
    if (const SCharacterRecord* record = GetCharacterRecordOf(who))
    {
        // Grenades resolve their values with a charge of 0, so charging the attack does not change
        // them.
        s.uCount = uint8_t(int32_t(ResolveTalentValueRef(s.uCountField, record, 0.0f)) & 0xFF);
        s.fLife = EvalTalentValueFloatFlagged(s.lifeField, record, 0.0f);
        maximum = EvalTalentValueIntFlagged(m_maxInstances, record);
    }
    // The result is not needed: without an override the launch position simply stays.
    TakeSpawnAttackPoint(s.vPosition);
    LimitInstances(s.uCount, maximum);
    uint32_t handle = 0;
    GetCombatSystem().SpawnProjectiles(handle, actor, s, nullptr, nullptr, 30.0f, false);
    if (CGameEntity* game = ToGameEntity(GetEntity(handle)))
        if (AsPhysicalEntity(game)) game->TimedUpdate(-1.0f, false);
    return true;
}

// Zeros stand both for an event without a spawn record and for one with no axis set, so callers
// cannot tell them apart. The kind is tested before the cast.
SVec3 GetSpawnOrbitAxis(const CCombatNodeEvent* event)
{
    if (!event || !event->IsA(EEventKind::CCEAtkSpawn)) return {0.0f, 0.0f, 0.0f};
    const SProjectileSpawnData* s = static_cast<const CCEAtkSpawn*>(event)->GetSpawnRecord();
    return s ? s->vOrbitAxis : SVec3{0.0f, 0.0f, 0.0f};
}

// Resolves the speed from the same field as CCEAtkSpawn::Fire, but without the actor's speed
// factor, so the two can differ. With no actor it is evaluated without stats and at zero charge.
float GetSpawnSpeedFor(const CCombatNodeEvent* event, CActor* actor)
{
    if (!event || !event->IsA(EEventKind::CCEAtkSpawn)) return 0.0f;
    const SProjectileSpawnData* s = static_cast<const CCEAtkSpawn*>(event)->GetSpawnRecord();
    if (!s) return 0.0f;
    return float(EvalTalentValueInt(s->uSpeedField, actor ? actor->GetStatRecord() : nullptr,
                                    actor ? GetChargeLevel(actor) : 0.0f));
}
