// Hit feedback: the effect and sound tables loaded by name for each zone, the trail
// textures, hit sounds limited to one play per table entry per frame, and the effects and
// sounds of a hit chosen by its damage type, its modifiers and the surface it struck.
#include <cmath>
#include <cstring>

#include "Engine/Sound/ResourcePath.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "Engine/Sound/SoundSystem.h"
#include "app/Client.h"
#include "combat/CombatActors.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "core/Memory.h"
#include "core/Random.h"
#include "core/files/FileSetReadAhead.h"
#include "entities/EntityDefinitions.h"
#include "game/map/Map.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"

using namespace combat;

namespace
{
struct SNamedEntry
{
    const char* m_pszName;
    int32_t m_iEntry;
};

// The number of a row is its index in m_auEffects and must stay below kEffects. Rows that share a
// name stand next to each other because Init and QueueEffectReads compare a name only with the one
// before it. The closing row ends the loops, so its -1 is never used as an index.
const SNamedEntry kEffectNames[] = {
    {"base/hit/hit_blocked", 0},
    {"base/hit/hit_blocked", 1},
    {"base/hit/hit_default", 2},
    {"base/hit/hit_knockback", 3},
    {"base/hit/hit_fire", 4},
    {"base/hit/hit_critical", 5},
    {"base/hit/hit_skid", 6},
    {"base/hit/hit_gib", 7},
    {"base/hit/hit_collide", 8},
    {"base/hit/hit_collide", 9},
    {"base/item/item_use", 10},
    {"base/hit/hit_hardland", 11},
    {"map/common/scr_blinkportal_tele", 12},
    {"base/misc/coop_resurrect", 13},
    {"base/powerup/aura/aura_momentum", 14},
    {"base/misc/misc_levelup", 15},
    {"base/misc/weapon_sparkle", 16},
    {"", -1},
};

// The numbers index m_aiSounds and the per-frame flags, so a new row needs a larger kSounds.
const SNamedEntry kSoundNames[] = {
    {"common/melee/blocked", 0},
    {"common/melee/hit_normal", 1},
    {"common/melee/dmg_knockback", 2},
    {"common/melee/dmg_trip", 3},
    {"common/melee/dmg_popup", 4},
    {"common/melee/dmg_stun", 5},
    {"common/melee/hit_blade", 6},
    {"common/melee/hit_metal", 7},
    {"common/melee/hit_cold", 8},
    {"common/melee/hit_mental", 9},
    {"common/melee/hit_fire", 10},
    {"common/melee/hit_electric", 11},
    {"common/melee/hit_energy", 12},
    {"common/melee/under_momentum", 13},
    {"common/melee/land_body", 14},
    {"common/game/regroup", 15},
    {"common/game/break_shield", 16},
    {"common/melee/momentum_bar", 17},
    {"common/game/levelup", 18},
    {"common/game/levelup_rep", 19},
    {"common/game/finisher_vo1", 20},
    {"common/game/finisher_vo2", 21},
    {"common/game/finisher_vo3", 22},
    {"common/game/finisher_vo4", 23},
    {"common/game/death_gib", 24},
    {"common/game/pick_up_weapon", 25},
    {"common/game/drop_weapon", 26},
    {"common/game/pickup_power", 27},
    {"common/game/pickup_power_double", 28},
    {"", -1},
};

// Effect and sound entries the feedback plays.
enum : int32_t
{
    // These values repeat the numbers in the two tables above; renumbering a row without its
    // constant would play another entry's effect or sound.
    kFxBlocked = 0,
    kFxBlockedHeld = 1,
    kFxDefault = 2,
    kFxKnockback = 3,
    kFxFire = 4,
    kFxLevelUp = 15,
    kSndBlocked = 0,
    kSndHitNormal = 1,
    kSndKnockback = 2,
    kSndTrip = 3,
    kSndPopup = 4,
    kSndStun = 5,
    kSndBlade = 6,
    kSndMetal = 7,
    kSndCold = 8,
    kSndMental = 9,
    kSndFire = 10,
    kSndElectric = 11,
    kSndHeavyHit = 13,
    kSndLevelUp = 18,
    kSndLevelUpRep = 19,
};

// Shared by the load in Init and the loaded test in QueueEffectReads, so both ask about the same
// thing.
constexpr uint32_t kEffectLookupFlags = 12;
const char* const kTrailTexture = "textures/trail2.png";
const char* const kTrailTextureElemental = "textures/trail_elem.png";

void KeepAlive()
{
    GetClient()->RenderFrame(0);
}

bool IsFinite(const SVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The normal normalised; up when its squared length lies outside (low, high], when its
// horizontal part is too small, or when it is not finite.
SVec3 HitDirection(const SVec3& normal, float low, float high)
{
    const SVec3 up = {0.0f, 0.0f, 1.0f};
    // A NaN fails every comparison, so the range tests below would let it through into the result.
    if (!IsFinite(normal)) return up;
    const float l2 = LengthSquared(normal);
    // A positive low limit also keeps the division below from a zero length. {0.3, 0, 0.4} has
    // squared length 0.25 and becomes {0.6, 0, 0.8}; a vertical normal gives up even when it
    // points down, as it has no horizontal part.
    if (l2 < low || l2 > high || normal.x * normal.x + normal.y * normal.y < 0.0001f) return up;
    const float length = std::sqrt(l2);
    return {normal.x / length, normal.y / length, normal.z / length};
}

uint8_t MaterialOf(const SAttackInfo& attack)
{
    // The record's first byte is the material; 0 also stands for an attack without a surface
    // record.
    return attack.pSurface ? attack.pSurface[0] : 0;
}

// The struck surface's own effect and sound for the damage type.
void PlaySurfaceFeedback(const SAttackInfo& attack, const SVec3& direction)
{
    const uint8_t material = MaterialOf(attack);
    if (material == 0) return;
    // This sound does not pass through PlayHitSound, so the once-per-frame flags do not limit it.
    PlayMaterialHitSound(material, attack.uDamageType, attack.vHitPoint, 1.0f, 1300.0f);
    PlayMaterialDamageEffect(material, attack.uDamageType, attack.vHitPoint, direction);
}
} // namespace

// May run again for each zone: a trail texture is loaded only while its handle is 0, but the
// effect ids are looked up anew on every call, and the sound ids on every call with loadSounds.
void CCombatSystem::Init(bool loadSounds)
{
    if (m_uTrail == 0)
    {
        ITexture* texture = nullptr;
        m_uTrail = GetTextureCache().GetHandle(
            GetTextureCache().Load(texture, kTrailTexture, kPoolPermanent, true, true));
        KeepAlive();
    }
    if (m_uTrailElemental == 0)
    {
        ITexture* texture = nullptr;
        m_uTrailElemental = GetTextureCache().GetHandle(
            GetTextureCache().Load(texture, kTrailTextureElemental, kPoolPermanent, true, true));
        KeepAlive();
    }
    // In a non-combat zone only the level-up effect and the two level-up sounds are loaded.
    const bool nonCombat = GetMap().IsNonCombatZone();
    // The effect files the loop below loads are read ahead while it parses earlier ones
    // (those the zone load queued already are refused as queued).
    CFileSetReadAhead readAhead;
    QueueEffectReads(readAhead);
    // An entry of the name the entry before it loaded takes that id: asking again would only
    // find the same template. A name that loaded nothing is asked again.
    const char* lastName = nullptr;
    uint32_t lastId = 0;
    for (const SNamedEntry* e = kEffectNames; e->m_pszName[0]; ++e)
    {
        // Cleared before the zone test, so that an id from an earlier combat zone does not survive
        // into a non-combat one. PlayEffectAt plays nothing for 0.
        m_auEffects[e->m_iEntry] = 0;
        if (nonCombat && e->m_iEntry != kFxLevelUp) continue;
        // The zone's music request is serviced between loads; with no request that is one
        // keep-alive frame.
        KeepAlive();
        // Testing lastId first keeps strcmp away from the null lastName of the first pass. Rows 0
        // and 1 share a name: if row 0 gets id 7, row 1 stores 7 without a lookup; if row 0 gets
        // 0, row 1 asks again.
        const bool again = lastId && std::strcmp(lastName, e->m_pszName) == 0;
        const uint32_t id = again ? lastId : GetFxManager()->GetEffectId(e->m_pszName, kEffectLookupFlags);
        m_auEffects[e->m_iEntry] = id;
        lastName = e->m_pszName;
        lastId = id;
        KeepAlive();
    }
    // Without loadSounds the sound ids keep the values of the last call that loaded them.
    if (!loadSounds) return;
    for (const SNamedEntry* e = kSoundNames; e->m_pszName[0]; ++e)
    {
        m_aiSounds[e->m_iEntry] = -1;
        if (nonCombat && e->m_iEntry != kSndLevelUp && e->m_iEntry != kSndLevelUpRep) continue;
        m_aiSounds[e->m_iEntry] = GetSoundSystem()->GetSoundId(e->m_pszName, 0, 0);
        KeepAlive();
    }
}

void CCombatSystem::QueueEffectReads(CFileSetReadAhead& set) const
{
    // The zone test must stay the same as in Init's effect loop, or files would be queued that
    // Init does not load.
    const bool nonCombat = GetMap().IsNonCombatZone();
    // A name the entry before it queued (or found loaded) is passed over: the set refuses a
    // file it holds, and nothing loads between the two.
    const char* lastName = nullptr;
    for (const SNamedEntry* e = kEffectNames; e->m_pszName[0]; ++e)
    {
        if (nonCombat && e->m_iEntry != kFxLevelUp) continue;
        const bool again = lastName && std::strcmp(lastName, e->m_pszName) == 0;
        lastName = e->m_pszName;
        if (!again && !GetFxManager()->IsEffectLoaded(e->m_pszName, kEffectLookupFlags))
            set.Queue(MakeResourcePath(e->m_pszName, "effects/", ".xmlb"));
    }
}

void CCombatSystem::Reset()
{
    // Only the handles are zeroed, which makes the next Init load both textures again; effect and
    // sound ids stay as they are.
    m_uTrail = 0;
    m_uTrailElemental = 0;
}

void CCombatSystem::BeginFrame()
{
    // Has to run each frame: a flag left set would keep its entry silent from then on.
    for (uint8_t& played : m_auSoundPlayed)
        played = 0;
}

uint32_t CCombatSystem::GetEffectId(int32_t entry) const
{
    return entry >= 0 && entry < kEffects ? m_auEffects[entry] : 0;
}

int32_t CCombatSystem::GetSoundId(int32_t entry) const
{
    return entry >= 0 && entry < kSounds ? m_aiSounds[entry] : -1;
}

bool CCombatSystem::HasSoundPlayed(int32_t entry) const
{
    return entry >= 0 && entry < kSounds && m_auSoundPlayed[entry] != 0;
}

void CCombatSystem::PlayHitSound(int32_t entry, const SAttackInfo* attack, const SVec3& position,
                                 float pitchFactor, float volume)
{
    // A null attack is allowed and counts as not silent. The range tests come before the flag is
    // read, since entry is its index.
    if ((attack && attack->bSilent) || entry < 0 || entry >= kSounds || m_auSoundPlayed[entry]) return;
    // The factor scales a random offset: 1.5 gives -600 to 600 and 2 gives -800 to 800. A factor
    // of 0 draws no random number and leaves the pitch unchanged.
    const float pitch = pitchFactor > 0.0f ? RandomFloatRange(-400.0f, 400.0f, false) * pitchFactor : 0.0f;
    if (m_aiSounds[entry] >= 0)
        GetSoundSystem()->Play3D(m_aiSounds[entry], position, volume, pitch, 1300.0f, 150.0f);
    // Set even when the entry has no sound id, so HasSoundPlayed tells that the sound was asked
    // for this frame, not that it was heard.
    m_auSoundPlayed[entry] = 1;
}

void CCombatSystem::PlayEffectAt(int32_t entry, const SVec3& position, const SVec3& direction, uint32_t level)
{
    const uint32_t effect = GetEffectId(entry);
    if (effect) GetFxManager()->PlayEffect(MakeFxRequest(effect, position, direction, level));
}

bool CCombatSystem::IsPlayerInvolved(uint32_t a, uint32_t b)
{
    // One player-controlled fighter of the two is enough; an id that gives no fighter counts as
    // not a player.
    CPhysicalEntity* first = FighterOf(a);
    CPhysicalEntity* second = FighterOf(b);
    return (first && Actors().IsPlayerControlled(first)) || (second && Actors().IsPlayerControlled(second));
}

// A blocked hit is answered first and returns. Any other hit goes through the heavy-hit sound, the
// attack's own effect, the feedback of its damage type and, only with react, the sounds of its
// modifiers. Several sounds can start for one hit, as each entry has its own flag.
void CCombatSystem::PlayHitReaction(const SAttackInfo& attack, uint32_t victim, bool blocked, bool react,
                                    bool)
{
    const SVec3 dir = HitDirection(attack.vHitNormal, 0.0001f, 1.0f);
    CPhysicalEntity* physical = PhysicalOf(victim);
    if (!physical) return;
    CPhysicalEntity* actor = physical->IsActor() ? physical : nullptr;
    SAttackInfo work;
    // The hit point and surface may be filled in below, so this works on a copy and leaves the
    // caller's record alone.
    work.Assign(attack);
    // A hit point exactly at the world origin is taken as not set and replaced by the victim's
    // centre.
    if (LengthSquared(work.vHitPoint) == 0.0f) physical->GetCenter(work.vHitPoint);
    const bool hasSurface = MaterialOf(work) != 0;
    if (!work.pSurface) work.pSurface = GetSurfaceRecord(0);
    const SVec3& at = work.vHitPoint;

    if (blocked)
    {
        if (actor && (actor->IgnoresDamage() || Actors().IsHoldingBlock(actor)))
        {
            // The effect is turned level and at right angles to the line from attacker to hit
            // point: an offset of (3, 4) gives {-0.8, 0.6, 0}. Without an attacker the offset is
            // zero and the direction is up.
            SVec3 from = at;
            if (CEntity* attacker = GetEntity(work.hAttacker)) attacker->GetCenter(from);
            const float dx = at.x - from.x, dy = at.y - from.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            const SVec3 across =
                length > 0.0001f ? SVec3{-dy / length, dx / length, 0.0f} : SVec3{0.0f, 0.0f, 1.0f};
            // Played whatever react says, unlike the ordinary block effect below.
            PlayEffectAt(kFxBlockedHeld, at, across, work.uFxLevel);
            PlayHitSound(kSndBlocked, &work, at, 0.0f, 1.0f);
            return;
        }
        if (react) PlayEffectAt(kFxBlocked, at, dir, work.uFxLevel);
        // Only a non-actor with a material of its own sounds by that material; everything else
        // uses the common block sound.
        if (actor || !hasSurface)
            PlayHitSound(kSndBlocked, &work, at, 0.0f, 1.0f);
        else
            PlayMaterialHitSound(MaterialOf(work), work.uDamageType, at, 1.0f, 1300.0f);
        return;
    }

    if (actor && IsPlayerInvolved(work.hAttacker, victim))
    {
        const float maximum = actor->GetMaxHealth();
        // Damage 30 against 200 health gives 0.15 and a volume of about 0.2; full volume is
        // reached near 0.75. With no maximum health the ratio is 0, so only a critical is heard.
        // The first request in a frame sets the volume, as later ones are dropped.
        const float ratio = maximum > 0.0f ? work.fDamage / maximum : 0.0f;
        const bool critical = (work.uDamageMods & kModCritical) != 0;
        if (critical || ratio >= 0.1f)
            PlayHitSound(kSndHeavyHit, &work, at, 0.0f, critical ? 1.0f : std::fmin(1.0f, ratio * 1.33f));
    }

    // The effect meant for enemies wins over the general one. It plays without react too, and in
    // addition to the damage type's effect.
    const uint32_t custom = work.iHitEnemyEffect ? work.iHitEnemyEffect : work.iHitEffect;
    if (work.iAttackType != 6 && custom)
    {
        SFxPlayParams request = MakeFxRequest(custom, at, dir, work.uFxLevel);
        request.m_uFirstEntity = victim;
        GetFxManager()->PlayEffect(request);
    }

    const uint32_t type = work.uDamageType;
    // Material feedback is for things that are not actors; an actor's hit never reaches
    // PlaySurfaceFeedback from here.
    const bool surfaceOnly = !actor && hasSurface;
    bool surface = false;
    // The first group that matches decides, so a type of 0x10100 is handled here and its fire bit
    // is ignored. An empty branch further down keeps its type out of the last one, which would add
    // the default effect and sound.
    if (type & 0xf00u)
    {
        if (!(type & kDmgTelekinesis)) PlayHitSound(kSndMental, &work, at, 0.0f, 1.0f);
    }
    else if (type & (0xf000u | 0xff0000u))
    {
        // True for any bit of 0xf000, which then skips the fire, electric and cold tests. Cold
        // sets it afterwards, so a cold hit of attack type 1 or 2 plays both its own sound and the
        // normal hit sound.
        bool magnetic = (type & 0xf000u) != 0;
        if (!magnetic)
        {
            if (type & 0x10000u)
            {
                // The fire effect depends on react, but the sound and the surface feedback do not.
                if (react) PlayEffectAt(kFxFire, at, dir, work.uFxLevel);
                PlayHitSound(kSndFire, &work, at, 0.0f, 1.0f);
                surface = true;
            }
            else if (type & 0x20000u)
                PlayHitSound(kSndElectric, &work, at, 0.0f, 1.0f);
            else if (type & 0x40000u)
            {
                PlayHitSound(kSndCold, &work, at, 0.0f, 1.0f);
                magnetic = true;
            }
        }
        if (magnetic)
        {
            if (work.iAttackType == 1 || work.iAttackType == 2)
                PlayHitSound(kSndHitNormal, &work, at, 1.5f, 1.0f);
            surface = true;
        }
    }
    else if (type & 0xf000000u)
        surface = true;
    else if (type & kDmgBlade)
    {
        PlayEffectAt(kFxDefault, at, dir, work.uFxLevel);
        PlayHitSound(kSndBlade, &work, at, 0.0f, 1.0f);
    }
    else if (type & 0x4u)
    {
    }
    else if (type & 0x10u)
    {
        PlayEffectAt(kFxDefault, at, dir, work.uFxLevel);
        PlayHitSound(kSndMetal, &work, at, 0.0f, 1.0f);
    }
    else if (type & kDmgCrushing)
    {
    }
    else
    {
        // Reached by types that no group above took, 0 included. The material's effect shows even
        // without react, the default one only with it.
        if (surfaceOnly)
            PlayMaterialDamageEffect(MaterialOf(work), type, at, dir);
        else if (react)
            PlayEffectAt(kFxDefault, at, dir, work.uFxLevel);
        PlayHitSound(kSndHitNormal, &work, at, 2.0f, 1.0f);
    }
    // A group only asks for surface feedback; it is played once here, and only for a non-actor
    // whose material is not 0.
    if (surface && surfaceOnly) PlaySurfaceFeedback(work, dir);

    if (!react) return;
    if (work.uDamageMods & kModAutoKnockback)
    {
        // The effect needs an actor and attack type 1 or 2; the sound comes with every automatic
        // knockback.
        if ((work.iAttackType == 1 || work.iAttackType == 2) && actor)
            PlayEffectAt(kFxKnockback, at, dir, work.uFxLevel);
        PlayHitSound(kSndKnockback, &work, at, 0.0f, 1.0f);
    }
    // The modifiers are tested one by one, so a hit with both trip and popup plays both sounds.
    if (work.uDamageMods & kModTrip) PlayHitSound(kSndTrip, &work, at, 0.0f, 1.0f);
    if (work.uDamageMods & kModPopup) PlayHitSound(kSndPopup, &work, at, 0.0f, 1.0f);
    // The actor test has to come before the two calls that use the actor. A victim whose scale is
    // 0 or less, or who is stun proof, makes no stun sound.
    if ((work.uDamageMods & kModStun) && actor && Stats(actor).stunFreezeDefScale > 0.0f &&
        !Actors().IsStunProof(actor))
        PlayHitSound(kSndStun, &work, at, 0.0f, 1.0f);
}

void CCombatSystem::SpawnDamageTypeEffect(SAttackInfo& attack, bool)
{
    if (!attack.pSurface || attack.pSurface[0] == kDefaultSurface) return;
    const SVec3 dir = HitDirection(attack.vHitNormal, 0.01f, 0.99f);
    // The mask holds the low 24 bits except 0x4 and 0x40000. A type of 0x40000 alone goes on to
    // the ice below, 0x40001 takes the surface feedback instead, and 0x4 alone does nothing.
    if (attack.uDamageType & 0xfbfffbu)
    {
        PlaySurfaceFeedback(attack, dir);
        return;
    }
    if (!(attack.uDamageType & 0x40000u)) return;
    // The third angle is drawn from a full turn; the other two stay 0.
    const SVec3 angles = {0.0f, 0.0f, RandomFloatRange(0.0f, kTwoPi, false)};
    // The owner is set only when the spawn gave an entity and that entity is a game entity;
    // otherwise the step is passed over.
    if (CEntity* ice = SpawnEntity("expandIce", "", attack.vHitPoint, angles, 0))
        if (CGameEntity* game = AsGame(ice)) game->SetOwner(attack.hAttacker);
}
