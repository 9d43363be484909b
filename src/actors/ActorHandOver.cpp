// The hand-over of actors between the players and the AI: the player actor and previous
// hero tables, SetPlayerActor, the next-hero search of StartPlayerControl, and the
// possession swap that gives a player an enemy for a while.
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/RichPresence.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

namespace
{
// Kept squared so that it can be compared with a squared distance without a square root.
constexpr float kFaceTargetRangeSq = 360.0f * 360.0f;

// The actor handle driven by each player slot, with 0 for an empty slot. SetPlayerActor keeps a
// live actor from standing in two slots at once.
uint32_t g_auPlayerActors[4] = {};
uint32_t g_auPreviousHeroes[4] = {};

// The possession link of an actor, by world slot and claimed by the actor's handle: the
// partner, the health the possession started with and whether it lasts.
struct SPossession
{
    uint32_t m_uOwner = 0;
    // While a possession lasts, the records of both actors name each other here. SwapPossession
    // checks both directions before it ends one.
    uint32_t m_uPartner = 0;
    float m_fStartHealth = 0.0f;
    bool m_bPossessed = false;
};
SPossession g_aPossessions[CWorld::kSlots];

// The record is reset on first use by a new handle, so an actor does not inherit the possession of
// an earlier one in the same world slot. The const getters come through here too, which means that
// even a query can claim and clear a record.
SPossession& PossessionOf(const CActor& actor)
{
    SPossession& state = g_aPossessions[actor.GetHandle() & CWorld::kIndexMask];
    if (state.m_uOwner != actor.GetHandle())
    {
        state = SPossession();
        state.m_uOwner = actor.GetHandle();
    }
    return state;
}

bool IsLive(uint32_t handle)
{
    return handle != 0 && IsEntityHandleValid(handle);
}
bool IsLivingActor(uint32_t handle)
{
    const CActor* actor = IsLive(handle) ? GetActor(handle) : nullptr;
    return actor && !actor->IsDead();
}

// Hero side: team 29, or an enemy team while the team switch is set.
bool IsOnHeroSide(const CActor& actor)
{
    if (actor.TestFlag(kFlagTeamHero)) return true;
    return actor.TestFlag(kFlagTeamSwitched) &&
           (actor.TestFlag(kFlagTeamEnemy) || actor.TestFlag(kFlagTeamAltEnemy));
}

const char* CharacterName(const CActor& actor)
{
    return actor.GetStatRecord() ? actor.GetCharacter().c_str() : nullptr;
}

class CGamePlayerControlHost final : public IPlayerControlHost
{
  public:
    bool IsControllerActive(int32_t slot) override { return GetMultiplayer().IsControllerActive(slot); }
    void ReportPresence(int32_t slot, const char* definition, int32_t level) override
    {
        IController* controller = GetInput().GetController(slot);
        // Without a controller object the player slot itself serves as the presence index.
        const int32_t index = controller ? controller->GetIndex() : slot;
        CRichPresence& presence = GetRichPresence();
        // The level and the "ingame" text are sent only once the definition has been accepted.
        if (!presence.SetPlayerPresence(index, definition)) return;
        presence.SetPlayerValue(index, level);
        presence.SelectById("ingame");
    }
    void SnapCamera(const SVec3& point) override
    {
        GetCamera().OnHeroChanged(point);
        GetCamera().RequestSnap();
    }
    void MarkHudFrameTime() override { GetHud().MarkFrameTime(0, 0.0f); }
    bool IsCourseActive() override { return GetSimulator().IsCourseActive(); }
    void StartCourseTimer(const char* character) override { GetSimulator().StartEntityTimer(character); }
    void StopCourseTimer(const char* character) override { GetSimulator().StopEntityTimer(character); }
    bool CourseSuppressesCameraSnap() override { return GetSimulator().CourseSuppressesCameraSnap(); }
    int32_t GetPrimaryController() override { return GetInput().GetPrimaryController(); }
};
CGamePlayerControlHost g_gameHost;
IPlayerControlHost* g_pHost = nullptr;
} // namespace

// The pointer is kept and not owned, so the host must outlive its use here. Passing null goes back
// to the built-in host.
void SetPlayerControlHost(IPlayerControlHost* host)
{
    g_pHost = host;
}

IPlayerControlHost& GetPlayerControlHost()
{
    return g_pHost ? *g_pHost : g_gameHost;
}

uint32_t GetPlayerActor(int32_t slot)
{
    return slot >= 0 && slot < 4 ? g_auPlayerActors[slot] : 0;
}

uint32_t GetPreviousHero(int32_t slot)
{
    return slot >= 0 && slot < 4 ? g_auPreviousHeroes[slot] : 0;
}

void ClearPreviousHero(int32_t slot)
{
    if (slot >= 0 && slot < 4) g_auPreviousHeroes[slot] = 0;
}

void ResetPlayerActorTable()
{
    for (int32_t i = 0; i < 4; ++i)
        g_auPlayerActors[i] = g_auPreviousHeroes[i] = 0;
}

void CActor::SetPlayerSlot(int32_t slot)
{
    m_iPlayerSlot = slot;
}

// Does nothing for an actor the AI already runs. TransferPlayerControl relies on this, because it
// calls here itself and SetPlayerActor then calls again for the same actor. The brain starts last,
// after the target and the player control record are gone.
void CActor::ReturnToAI()
{
    if (IsAiControlled()) return;
    SetTarget(0);
    SetAiControlled(true);
    ReleasePlayerControlRecord();
    GetAi().StartBrain(m_uBrain);
}

// The mirror of ReturnToAI: an actor already under a player is left as it is, so a second call
// cannot turn it to a new target. The face target is optional, and a dead handle, the actor itself
// or one out of range ends the call with control already taken.
void CActor::TakePlayerControl(uint32_t faceTarget)
{
    if (!IsAiControlled()) return;
    SetAiControlled(false);
    GetAi().StopBrain(m_uBrain);
    ScheduleUseSearch(1.0f);
    PushModelTransform();
    if (m_iPlayerSlot >= 0 && m_iPlayerSlot < 4) g_auPreviousHeroes[m_iPlayerSlot] = 0;
    CActor* face = IsLive(faceTarget) ? GetActor(faceTarget) : nullptr;
    if (!face || face == this) return;
    const SVec3 d = {face->GetOrigin().x - m_vOrigin.x, face->GetOrigin().y - m_vOrigin.y,
                     face->GetOrigin().z - m_vOrigin.z};
    // The limit is exclusive and measured in three dimensions. At 300 units the squared distance
    // is 90000, below 129600, so the actor turns; at exactly 360 it does not.
    if (!(d.x * d.x + d.y * d.y + d.z * d.z < kFaceTargetRangeSq)) return;
    SetTarget(faceTarget);
    SetAngles(DirectionToAngles(d));
}

void SetPlayerActor(int32_t slot, uint32_t actor)
{
    if (slot < 0 || slot > 3) return;
    IPlayerControlHost& host = GetPlayerControlHost();
    // A slot without an active controller cannot be given a live actor, but it can still be
    // emptied with 0 or a handle that is no longer valid.
    if (!host.IsControllerActive(slot) && IsLive(actor)) return;
    if (actor != 0)
        if (CEntity* entity = GetEntity(actor))
        {
            const CActor* a = AsActor(entity);
            const int32_t level = a && a->GetStatRecord() ? a->GetStatRecord()->GetEffectiveLevel() : 0;
            // Stands ahead of the check for an unchanged actor, so setting the same actor again
            // refreshes the reported level and does nothing more.
            host.ReportPresence(slot, entity->GetDefName().c_str(), level);
        }
    if (g_auPlayerActors[slot] == actor) return;
    const uint32_t previous = g_auPreviousHeroes[slot];
    const uint32_t old = g_auPlayerActors[slot];
    uint32_t oldTarget = 0;
    if (CActor* oldActor = IsLive(old) ? GetActor(old) : nullptr)
    {
        // Must be read before ReturnToAI, which clears the target. The new actor then faces the
        // enemy that the old one was fighting.
        oldTarget = oldActor->GetTarget();
        oldActor->ReturnToAI();
        if (host.IsCourseActive() && CharacterName(*oldActor)) host.StopCourseTimer(CharacterName(*oldActor));
    }
    g_auPlayerActors[slot] = actor;
    if (CActor* next = IsLive(actor) ? GetActor(actor) : nullptr)
    {
        next->TakePlayerControl(oldTarget);
        if (host.IsCourseActive() && CharacterName(*next)) host.StartCourseTimer(CharacterName(*next));
        if (!host.CourseSuppressesCameraSnap()) host.SnapCamera(next->GetOrigin());
        host.MarkHudFrameTime();
    }
    // The quick-swap target: switching back to the previous hero makes the lead hero (or
    // the one just left, when that is the lead) the next target.
    uint32_t& entry = g_auPreviousHeroes[slot];
    entry = 0;
    const uint32_t lead = GetGameObject().GetLeadHero();
    if (IsLivingActor(previous) && previous == actor)
        entry = (old == lead || old == 0) ? old : (actor == lead ? 0 : lead);
    else if (actor != 0 && IsLivingActor(previous))
        entry = previous;
    if (!IsLive(actor)) return;
    // An actor belongs to one slot, so the other slots forget it. Only their table entries are
    // cleared: the actor is under player control now and must not be sent back to the AI.
    for (int32_t i = 0; i < 4; ++i)
        if (i != slot && g_auPlayerActors[i] == actor) g_auPlayerActors[i] = 0;
}

// Finds the next hero for a slot and hands it over, returning its handle or 0 when none is
// eligible. Each pass accepts one player index, so every candidate with index 0 is tried before
// any with index 1. With candidates in world slots 3, 7 and 12 of the same index, a current actor
// in 7 leads to 12 and one in 12 wraps round to 3.
uint32_t StartPlayerControl(int32_t teamFlag, int32_t slot)
{
    IWorld* world = GetWorld();
    if (!world || slot < 0 || slot > 3) return 0;
    const uint32_t current = g_auPlayerActors[slot];
    for (int32_t pass = 0; pass < 4; ++pass)
    {
        // The actors of the team flag in the query's order (world slots); the first eligible
        // one after the current actor is taken, else the first before it.
        CActor* fallback = nullptr;
        CActor* taken = nullptr;
        bool metCurrent = false;
        for (int32_t i = 0; i < CWorld::kSlots && !taken; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor || !actor->TestFlag(teamFlag)) continue;
            // The current actor is met only if it carries the team flag, since the filter above
            // comes first. Otherwise the first eligible actor becomes the fallback. The current
            // actor itself is skipped and so is never returned.
            if (actor->GetHandle() == current)
            {
                metCurrent = true;
                continue;
            }
            if (actor->IsDead() || !actor->IsAiControlled() || actor->GetPlayerIndex() != pass) continue;
            if (metCurrent)
                taken = actor;
            else if (!fallback)
                fallback = actor;
        }
        if (taken)
        {
            // The slot is stored first because TakePlayerControl, reached through SetPlayerActor,
            // reads it from the actor.
            taken->SetPlayerSlot(slot);
            SetPlayerActor(slot, taken->GetHandle());
            return taken->GetHandle();
        }
        if (fallback)
        {
            fallback->SetPlayerSlot(slot);
            SetPlayerActor(slot, fallback->GetHandle());
            // This path moves the camera even where a course keeps it.
            GetPlayerControlHost().SnapCamera(fallback->GetOrigin());
            return fallback->GetHandle();
        }
    }
    return 0;
}

uint32_t CActor::GetPossessionPartner() const
{
    return PossessionOf(*this).m_uPartner;
}

bool CActor::IsPossessed() const
{
    return PossessionOf(*this).m_bPossessed;
}

float CActor::GetPossessionStartHealth() const
{
    return PossessionOf(*this).m_fStartHealth;
}

// Starts or ends a possession, whichever fits the records. A null argument means the recorded
// partner and fails when that one is gone. Exactly one of the two must be on the hero side, and it
// must hold a player slot.
bool CActor::SwapPossession(CActor* other)
{
    const uint32_t partner = PossessionOf(*this).m_uPartner;
    if (!other)
    {
        other = IsLive(partner) ? GetActor(partner) : nullptr;
        if (!other) return false;
    }
    const bool thisHero = IsOnHeroSide(*this), otherHero = IsOnHeroSide(*other);
    if (thisHero == otherHero) return false;
    CActor& hero = thisHero ? *this : *other;
    CActor& enemy = thisHero ? *other : *this;
    // A partner handle that is no longer valid does not count, so an actor whose partner vanished
    // can start a new possession. With a live partner only the matching pair may go on, and the
    // call then ends their possession.
    const bool ending = IsLive(partner);
    if (ending && (partner != other->GetHandle() || PossessionOf(*other).m_uPartner != GetHandle()))
        return false;
    if (hero.m_iPlayerSlot == -1) return false;
    // Control runs from the hero side to the enemy side in both cases. The first swap also
    // exchanged the teams, so at the end the possessed enemy is the one on the hero side and
    // control goes back to the original hero.
    hero.TransferPlayerControl(&enemy, ending);
    return true;
}

void CActor::TransferPlayerControl(CActor* to, bool ending)
{
    if (!to) return;
    const int32_t slot = m_iPlayerSlot;
    to->m_iPlayerSlot = slot;
    m_iPlayerSlot = -1;
    // Both hand-overs are done here, before SetPlayerActor. Its own calls to ReturnToAI and
    // TakePlayerControl then return at once, which leaves it the table, the course timers and the
    // camera. With 0 as face target the new body keeps its facing.
    ReturnToAI();
    to->TakePlayerControl(0);
    PossessionOf(*this).m_bPossessed = !ending;
    PossessionOf(*to).m_bPossessed = !ending;
    SetPlayerActor(slot, to->GetHandle());
    SetTeam(kFlagTeamEnemy);
    to->SetTeam(kFlagTeamHero);
    // Actors held by either of the two are let go, and both drop their own links, so no hold
    // carries on across the change of sides.
    for (CActor* actor : {this, to})
    {
        if (CActor* linked = GetActor(actor->GetVictim()))
        {
            linked->SetOwner(0);
            linked->SetVictim(0);
        }
        actor->SetOwner(0);
        actor->SetVictim(0);
    }
    if (ending)
    {
        PossessionOf(*this).m_uPartner = 0;
        PossessionOf(*to).m_uPartner = 0;
        return;
    }
    PossessionOf(*this).m_uPartner = to->GetHandle();
    PossessionOf(*to).m_uPartner = GetHandle();
    // Only the body being left has its health recorded, and only when a possession starts, since
    // the ending path has already returned.
    PossessionOf(*this).m_fStartHealth = m_fHealth;
}
