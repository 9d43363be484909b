// The stun, suspension and possession powerups.
#include "powerups/ControlPowerups.h"

#include <cstdlib>

#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "core/data/Strings.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"
#include "powerups/StatCache.h"
#include "ui/hud/Hud.h"

using namespace powerup_carriers;

namespace
{
constexpr uint16_t kTextStunned = 116;
constexpr int32_t kCustomEffects = 3;
constexpr uint32_t kModNoProtection = 0x40000000u;
// A hit whose damage mods have this bit is not taken over by the possessing body.
constexpr uint32_t kModKeepPossession = 0x80000000u;

SPowerupHandle Handle(const TAttachedRef& attached)
{
    return AttachedHandleFromRef(attached);
}

float StunScale(CActor* actor)
{
    return actor->GetFreshStatCache().stunFreezeDefScale;
}

// Whether another attachment than this one on the carrier is a stun.
bool HasOtherStun(CActor* carrier, const TAttachedRef& attached)
{
    for (TAttachedRef at = GetAttachedHead(carrier); at.IsValid();)
    {
        IAttachedPowerup* powerup = at.Get();
        const TAttachedRef next = powerup->GetNextLink();
        const TPowerupRef definition = powerup->GetDefinition();
        if (!definition.IsValid()) break;
        if (powerup != attached.Get() && PowerupCast<CPUStunned>(*definition.Get())) return true;
        at = next;
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Stun.

CPUStunned::CPUStunned()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
}

bool CPUStunned::CanApplyTo(uint32_t target)
{
    CActor* actor = ActorOf(target);
    return actor && StunScale(actor) > 0.0f;
}

void CPUStunned::OnActivate(const TAttachedRef& attached)
{
    if (!attached.IsValid()) return;
    IAttachedPowerup* powerup = attached.Get();
    CActor* carrier = CarrierActor(attached);
    if (!carrier)
    {
        powerup->SetLife(0.01f);
        return;
    }
    if (CCombatNode* current = carrier->GetCurrentNode(); current && current->TestMarks(false)) return;
    CCombatNode* stun = carrier->FindNode("stun");
    if (!stun) return;
    float factor = StunScale(carrier);
    if (factor > 0.0f)
    {
        if (!carrier->IsStunned())
        {
            SVec3 centre;
            carrier->GetCenter(centre);
            const float at[3] = {centre.x, centre.y, centre.z};
            const float colour[3] = {0.9f, 0.9f, 0.9f};
            GetHud().AddScorePopup(GetStrings().Get(kTextStunned), at, colour, 0.5f, false);
        }
        if (carrier->GetTeam() == kFlagTeamHero) factor *= 0.5f;
        carrier->SetStunned(true);
        carrier->TryEnterNode(stun, stun->GetAnimId(), stun->GetPlaySpeed(carrier), 0, false, false, 0);
    }
    const float life = powerup->GetLife() * factor;
    powerup->SetLife(life > 0.01f ? life : 0.01f);
}

void CPUStunned::OnDeactivate(const TAttachedRef& attached)
{
    if (!attached.IsValid()) return;
    CActor* carrier = CarrierActor(attached);
    if (!carrier)
    {
        attached.Get()->SetLife(0.0f);
        return;
    }
    // A second stun still attached keeps the actor stunned until it ends too.
    if (HasOtherStun(carrier, attached)) return;
    carrier->SetStunned(false);
    CCombatNode* current = carrier->GetCurrentNode();
    if (carrier->IsAlive() && current && current == carrier->FindNode("stun"))
        carrier->ChangeNode(carrier->FindNode("idle"), true, -1);
}

// ---------------------------------------------------------------------------------------
// Suspension.

CPUSuspend::CPUSuspend()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupHurt);
    EnableTrigger(kPowerupThink);
}

bool CPUSuspend::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    const char* text = value ? value : "";
    if (KeyIs(key, "minsuspendtime"))
        m_fMinTime = float(atof(text));
    else if (KeyIs(key, "combatnode"))
        m_combatNode.Assign(text);
    else if (KeyIs(key, "endvictimtag"))
        m_uEndVictimTag = uint8_t(atoi(text));
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUSuspend::CopyFrom(IPowerup& other)
{
    if (CPUSuspend* source = PowerupCast<CPUSuspend>(other); source && source != this)
    {
        m_fMinTime = source->m_fMinTime;
        m_combatNode = source->m_combatNode;
        m_uEndVictimTag = source->m_uEndVictimTag;
    }
    CPowerup::CopyFrom(other);
}

void CPUSuspend::OnActivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    CActor* source = SourceActor(attached);
    if (!carrier || !source) return;
    if (carrier->TestFlag(kFlagNoPickup))
    {
        carrier->ScheduleDetachPowerup(Handle(attached), 0.01f);
        attached.Get()->SetLife(0.01f);
        return;
    }
    carrier->SetSuspended(true);
    carrier->SetMovementFactor(0.0f);
    carrier->SetHoverHeight(carrier->GetOrigin().z + kHoverRise);
    CCombatNode* node = m_combatNode.empty() ? carrier->FindNode("idle") : source->FindNode(m_combatNode);
    carrier->ChangeNode(node, true, -1);
}

void CPUSuspend::Update(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier || carrier->TestFlag(kFlagNoPickup)) return;
    const float z = carrier->GetOrigin().z, hover = carrier->GetHoverHeight();
    if (z < hover - kHoverBand)
        carrier->SetVelocity({0.0f, 0.0f, kHoverSpeed});
    else if (z > hover + kHoverBand)
        carrier->SetVelocity({0.0f, 0.0f, -kHoverSpeed});
    // A carrier without a current node has left the suspension's node too.
    CCombatNode* current = carrier->GetCurrentNode();
    if (!current || *current->GetName() != m_combatNode)
        carrier->ScheduleDetachPowerup(Handle(attached), 0.01f);
}

void CPUSuspend::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    if (!attached.IsValid() || !attack) return;
    if (!(GetGameTime() - attached.Get()->GetStartTime() > m_fMinTime)) return;
    if (!(attack->fDamage > 0.0f) || attack->bSilent) return;
    if (CActor* carrier = CarrierActor(attached)) carrier->ScheduleDetachPowerup(Handle(attached), 0.01f);
}

void CPUSuspend::OnDeactivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier) return;
    carrier->SetSuspended(false);
    carrier->SetMovementFactor(1.0f);
    carrier->ChangeNode(carrier->FindNode("idle"), true, -1);
    if (!m_uEndVictimTag) return;
    if (CCombatNode* node = reinterpret_cast<CCombatNode*>(attached.Get()->GetApplyingNode()))
        node->FireTaggedEvent(m_uEndVictimTag, carrier, SourceActor(attached));
}

// ---------------------------------------------------------------------------------------
// Possession.

CPUPossession::CPUPossession()
{
    EnableTrigger(kPowerupDeath);
    EnableTrigger(kPowerupHurt);
    EnableTrigger(kPowerupThink);
}

namespace
{
bool LinkHolds(CActor* carrier)
{
    const uint32_t partner = carrier->GetPossessionPartner();
    return partner && IsEntityHandleValid(partner);
}
} // namespace

void CPUPossession::Release(const TAttachedRef& attached, CActor* carrier)
{
    if (carrier && LinkHolds(carrier)) carrier->SwapPossession(nullptr);
    if (attached.IsValid()) attached.Get()->PlayEffectsFor(kCustomEffects, 1, 0, 0);
}

void CPUPossession::Update(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier || LinkHolds(carrier)) return;
    attached.Get()->PlayEffectsFor(kCustomEffects, 1, 0, 0);
    carrier->ScheduleDetachPowerup(Handle(attached), 0.01f);
}

void CPUPossession::OnDeactivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier || !LinkHolds(carrier)) return;
    Release(attached, carrier);
    carrier->ScheduleDetachPowerup(Handle(attached), 0.01f);
}

void CPUPossession::OnDeath(const TAttachedRef& attached, void*)
{
    OnDeactivate(attached);
}

void CPUPossession::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier || !attack || !(attack->fDamage > carrier->GetHealth())) return;
    const uint32_t partnerHandle = carrier->GetPossessionPartner();
    CActor* partner = partnerHandle && IsEntityHandleValid(partnerHandle) ? GetActor(partnerHandle) : nullptr;
    Release(attached, carrier);
    if (partner && partner != carrier && carrier->GetTeam() == kFlagTeamHero &&
        !(attack->uDamageMods & kModKeepPossession))
    {
        const float maximum = carrier->GetMaxHealth();
        float health =
            partner->GetMaxHealth() > 0.0f ? partner->GetHealth() / partner->GetMaxHealth() * maximum : 0.0f;
        if (health > carrier->GetPossessionStartHealth()) health = carrier->GetPossessionStartHealth();
        if (health > maximum) health = maximum;
        if (health < 1.0f) health = 1.0f;
        carrier->SetHealth(health);
        // The hurt trigger carries the hit's own record: the blow lands on the partner.
        const_cast<SAttackInfo&>(*attack).fDamage = 0.0f;
        SAttackInfo kill;
        ClearAttackInfo(kill);
        kill.fDamage = 1000000.0f;
        kill.iAttackType = 0;
        kill.uDamageType = kDmgDirect;
        kill.uDamageMods = kModKill | kModNoProtection;
        kill.iAttackId = GetCombatSystem().NextAttackId();
        GetCombatSystem().HitVictim(carrier, partner, kill, true);
    }
    carrier->ScheduleDetachPowerup(Handle(attached), 0.01f);
}
