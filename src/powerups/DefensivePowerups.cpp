// The absorbing, force-field, invulnerable, kill-learning and invisible powerups.
#include "powerups/DefensivePowerups.h"

#include <cmath>
#include <cstdlib>

#include "actors/ActorTeam.h"
#include "characters/CharacterRecord.h"
#include "characters/DamageTypes.h"
#include "combat/AttackInfo.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "entities/kinds/ProjectileEnt.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"
#include "powerups/StatCache.h"
#include "render/AttachmentBones.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

using namespace powerup_carriers;

namespace
{
constexpr int32_t kCustomEffects = 3;
constexpr int32_t kTeamEnemy = 30, kTeamAltEnemy = 31;

bool IsCourseWithText()
{
    return GetSimulator().IsCourseActive() && GetSimulator().GetCourseText();
}

// Another attachment of the entity, besides the one given, whose definition is of the class.
TAttachedRef FindOtherOfClass(const CGameEntity* entity, const TAttachedRef& self, int32_t powerupClass)
{
    for (TAttachedRef at = GetAttachedHead(entity); at.IsValid(); at = at.Get()->GetNextLink())
    {
        if (self.IsValid() && at.Get() == self.Get()) continue;
        const TPowerupRef definition = at.Get()->GetDefinition();
        if (definition.IsValid() && definition.Get()->CastTo(powerupClass)) return at;
    }
    return {};
}

SVec3 CenterOf(const CGameEntity* entity)
{
    SVec3 centre;
    entity->GetCenter(centre);
    return centre;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Absorbing.

CPUAbsorb::CPUAbsorb()
{
    m_chance.fMin = m_chance.fMax = 1.0f;
    EnableTrigger(kPowerupDamage);
    EnableTrigger(kPowerupHurt);
}

bool CPUAbsorb::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    const char* text = value ? value : "";
    if (KeyIs(key, "sponsor"))
        m_bSponsor = IsTrue(value);
    else if (KeyIs(key, "energy"))
        m_bEnergy = IsTrue(value);
    else if (KeyIs(key, "inflicted"))
        m_bInflicted = IsTrue(value);
    else if (KeyIs(key, "critical"))
        m_bCritical = IsTrue(value);
    else if (KeyIs(key, "distribute_to_heroes"))
        m_bDistribute = IsTrue(value);
    else if (KeyIs(key, "chance"))
        ParseTalentValueParam(m_chance, text);
    else if (KeyIs(key, "damagePercent"))
        ParseTalentValueParam(m_damagePercent, text);
    else if (KeyIs(key, "beameffect"))
        m_beamEffect.Assign(text);
    else if (KeyIs(key, "beambolt"))
        m_uBeamBolt = uint16_t(GetBoneIndex(text, nullptr));
    else if (KeyIs(key, "beambolt2"))
        m_uBeamBolt2 = uint16_t(GetBoneIndex(text, nullptr));
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUAbsorb::Precache(int32_t category)
{
    if (!m_beamEffect.empty()) m_uBeamEffectId = GetFxManager()->GetEffectId(m_beamEffect.c_str(), category);
    CPowerup::Precache(category);
}

void CPUAbsorb::CopyFrom(IPowerup& other)
{
    if (CPUAbsorb* source = PowerupCast<CPUAbsorb>(other); source && source != this)
    {
        m_chance = source->m_chance;
        m_damagePercent = source->m_damagePercent;
        m_beamEffect = source->m_beamEffect;
        m_uBeamEffectId = source->m_uBeamEffectId;
        m_uBeamBolt = source->m_uBeamBolt;
        m_uBeamBolt2 = source->m_uBeamBolt2;
        m_bSponsor = source->m_bSponsor;
        m_bEnergy = source->m_bEnergy;
        m_bInflicted = source->m_bInflicted;
        m_bCritical = source->m_bCritical;
        m_bDistribute = source->m_bDistribute;
    }
    CPowerup::CopyFrom(other);
}

void CPUAbsorb::OnDamage(const TAttachedRef& attached, uint32_t, const SAttackInfo* attack)
{
    if (m_bInflicted) React(attached, attack);
}

void CPUAbsorb::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    if (!m_bInflicted) React(attached, attack);
}

void CPUAbsorb::React(const TAttachedRef& attached, const SAttackInfo* attack)
{
    if (!attack || (m_bCritical && !(attack->uDamageMods & kModCritical))) return;
    CActor* source = SourceActor(attached);
    CActor* beneficiary = m_bSponsor ? source : CarrierActor(attached);
    if (!beneficiary) return;
    const float chance = EvaluateTalentValueParamFlagged(m_chance, beneficiary->GetStatRecord(), nullptr, 0.0f);
    if (RandomFloat(true) > chance) return;
    const float charge = ChargeOf(source);
    const float percent = EvaluateTalentValueParamFlagged(m_damagePercent, RecordOf(source), nullptr, charge * charge);
    int16_t amount = int16_t(std::ceil(attack->fDamage * percent));
    if (amount < 1) return;

    CActor* recipients[CGame::kPlayers] = {beneficiary};
    int32_t count = 1;
    if (m_bDistribute)
    {
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t n = GetGameObject().GetHeroes(heroes, -1);
        count = 0;
        for (int32_t i = 0; i < n && i < CGame::kPlayers; ++i)
            if (CActor* hero = ActorOf(heroes[i]); hero && hero->GetHealth() > 0.0f) recipients[count++] = hero;
        if (count > 0) amount = int16_t(amount / count > 1 ? amount / count : 1);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* recipient = recipients[i];
        if (recipient->GetHealth() <= 0.0f) continue;
        if (m_bEnergy)
            recipient->SetEnergy(recipient->GetEnergy() + float(amount));
        else
            recipient->SetHealth(recipient->GetHealth() + float(amount));
        GetHud().ShowDamageNumber(-float(amount), recipient->GetHandle(), attack->hAttacker, m_bEnergy, false,
                                  0, false, false);
    }

    if (!m_uBeamEffectId) return;
    CActor* start = m_bInflicted ? ActorOf(attack->hVictim) : CarrierActor(attached);
    if (!start || start == beneficiary) return;
    const SVec3 from = CenterOf(start), to = CenterOf(beneficiary);
    SFxPlayParams request = {};
    request.m_uTemplateId = m_uBeamEffectId;
    request.m_vPosition = from;
    request.m_vDirection = {to.x - from.x, to.y - from.y, to.z - from.z};
    request.m_uFirstEntity = start->GetHandle();
    request.m_iSecondBone = m_uBeamBolt != 0xFFFF ? int32_t(m_uBeamBolt) : -1;
    request.m_uSecondEntity = m_uBeamBolt2 != 0xFFFF ? beneficiary->GetHandle() : 0;
    request.m_uFirstBone = m_uBeamBolt2 != 0xFFFF ? m_uBeamBolt2 : 0;
    request.m_fLifeOverride = -1.0f;
    request.m_fTimeScale = start->GetAnimTimeScale();
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    GetFxManager()->PlayEffect(request);
}

// ---------------------------------------------------------------------------------------
// Force field.

bool CPUForceField::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    if (KeyIs(key, "effect"))
        m_effect.Assign(value ? value : "");
    else if (KeyIs(key, "fxlevel"))
    {
        const int32_t level = atoi(value ? value : "");
        if (level >= 0 && level < 256) m_uFxLevel = uint8_t(level);
    }
    else
        return CPUSound::ParseKey(key, value);
    return true;
}

void CPUForceField::Precache(int32_t category)
{
    if (!m_effect.empty()) m_uEffectId = GetFxManager()->GetEffectId(m_effect.c_str(), category);
    CPUSound::Precache(category);
}

void CPUForceField::CopyFrom(IPowerup& other)
{
    if (CPUForceField* source = PowerupCast<CPUForceField>(other); source && source != this)
    {
        m_effect = source->m_effect;
        m_uEffectId = source->m_uEffectId;
        m_uFxLevel = source->m_uFxLevel;
    }
    CPUSound::CopyFrom(other);
}

void CPUForceField::OnTouch(const TAttachedRef& attached, uint32_t other)
{
    CEntity* toucher = GetEntityChecked(other);
    CGameEntity* projectile = toucher && AsProjectileEntity(toucher) ? combat::AsGame(toucher) : nullptr;
    CGameEntity* carrier = CarrierGame(attached);
    if (!projectile || !carrier) return;
    if (m_uEffectId)
    {
        const SVec3 centre = CenterOf(carrier), at = CenterOf(projectile);
        SVec3 dir = {at.x - centre.x, at.y - centre.y, at.z - centre.z};
        const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        if (length > 0.0f) dir = {dir.x / length, dir.y / length, dir.z / length};
        SVec3 half;
        carrier->GetHalfExtents(half);
        SFxPlayParams request = {};
        request.m_uTemplateId = m_uEffectId;
        request.m_vPosition = {centre.x + dir.x * half.x, centre.y + dir.y * half.x, centre.z + dir.z * half.x};
        request.m_vDirection = dir;
        request.m_iSecondBone = -1;
        request.m_uPlayerNumber = m_uFxLevel;
        request.m_fLifeOverride = -1.0f;
        request.m_fTimeScale = carrier->GetAnimTimeScale();
        request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
        GetFxManager()->PlayEffect(request);
    }
    CPUSound::OnTouch(attached, other);
}

// ---------------------------------------------------------------------------------------
// Invulnerability.

CPUInvulnerable::CPUInvulnerable()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
}

void CPUInvulnerable::OnActivate(const TAttachedRef& attached)
{
    CPhysicalEntity* carrier = CarrierPhysical(attached);
    if (!carrier) return;
    // An invulnerability without end that no other such powerup gave stays after this one.
    const bool before = carrier->GetInvulnerableUntil() == -1.0f &&
                        !FindOtherOfClass(carrier, attached, kClassId).IsValid();
    attached.Get()->SetClassFlag(before);
    carrier->SetInvulnerable(-1.0f);
    if (AsActor(carrier)) carrier->UpdateModel(GetRenderFx(), 0);
}

void CPUInvulnerable::OnDeactivate(const TAttachedRef& attached)
{
    CPhysicalEntity* carrier = CarrierPhysical(attached);
    if (!carrier) return;
    const TAttachedRef other = FindOtherOfClass(carrier, attached, kClassId);
    if (other.IsValid())
    {
        // The one that stays takes over the note of what came before.
        if (attached.Get()->GetClassFlag()) other.Get()->SetClassFlag(true);
    }
    else if (!attached.Get()->GetClassFlag())
        carrier->SetInvulnerable(0.0f);
    if (AsActor(carrier)) carrier->UpdateModel(0, GetRenderFx());
}

// ---------------------------------------------------------------------------------------
// Learning the killing categories.

CPUBorgDefense::SRecentKillCategories& CPUBorgDefense::RecentKillCategories()
{
    static SRecentKillCategories s_ring;
    return s_ring;
}

CPUBorgDefense::CPUBorgDefense()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeath);
}

bool CPUBorgDefense::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    if (KeyIs(key, "num_resistances"))
    {
        const int32_t n = atoi(value ? value : "");
        m_iResistances = n >= 1 && n <= 3 ? n : 1;
    }
    else if (KeyIs(key, "combat_node"))
        m_combatNode.Assign(value ? value : "");
    else if (KeyIs(key, "start_tag"))
        m_iStartTag = atoi(value ? value : "");
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUBorgDefense::CopyFrom(IPowerup& other)
{
    if (CPUBorgDefense* source = PowerupCast<CPUBorgDefense>(other); source && source != this)
        m_iResistances = source->m_iResistances;
    CPowerup::CopyFrom(other);
}

void CPUBorgDefense::OnDeath(const TAttachedRef& attached, void* argument)
{
    if (const SAttackInfo* attack = static_cast<const SAttackInfo*>(argument))
    {
        SRecentKillCategories& ring = RecentKillCategories();
        const int32_t category = GetDamageCategory(attack->uDamageType);
        bool known = false;
        for (int32_t i = 0; i < m_iResistances; ++i) known = known || ring.Newest(i) == category;
        if (!known && !IsCourseWithText())
        {
            ring.m_iNewest = (ring.m_iNewest + 1) % kRingSize;
            ring.m_aiCategories[ring.m_iNewest] = category;
        }
    }
    CPowerup::OnDeath(attached, argument);
}

void CPUBorgDefense::OnActivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier || m_combatNode.empty()) return;
    CCombatNode* node = carrier->FindNode(m_combatNode);
    const SRecentKillCategories& ring = RecentKillCategories();
    if (!node || ring.Newest(0) == 5) return;
    node->FireTaggedEvent(uint8_t(m_iStartTag), carrier, carrier);
    for (int32_t i = 0; i < m_iResistances; ++i)
        node->FireTaggedEvent(uint8_t(m_iStartTag + 1 + ring.Newest(i)), carrier, carrier);
}

// ---------------------------------------------------------------------------------------
// Invisibility.

CPUInvisible::CPUInvisible()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupHurt);
    EnableTrigger(kPowerupThink);
    SetRemoveOnDeath(true);
}

bool CPUInvisible::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    if (KeyIs(key, "no_think"))
        m_bNoThink = IsTrue(value);
    else if (KeyIs(key, "no_hurt"))
        m_bNoHurt = IsTrue(value);
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUInvisible::CopyFrom(IPowerup& other)
{
    if (CPUInvisible* source = PowerupCast<CPUInvisible>(other); source && source != this)
    {
        m_bNoThink = source->m_bNoThink;
        m_bNoHurt = source->m_bNoHurt;
    }
    CPowerup::CopyFrom(other);
}

void CPUInvisible::OnActivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (carrier && attached.Get()->GetDefinition().IsValid()) carrier->SetModelHidden(true);
}

void CPUInvisible::OnDeactivate(const TAttachedRef& attached)
{
    CGameEntity* carrier = CarrierGame(attached);
    // Another invisible powerup keeps the carrier hidden.
    if (!carrier || FindOtherOfClass(carrier, attached, kClassId).IsValid()) return;
    if (CActor* actor = AsActor(carrier))
        actor->SetModelHidden(false);
    else
        carrier->SetAlpha(1.0f);
}

void CPUInvisible::OnHurt(const TAttachedRef& attached, const SAttackInfo*)
{
    CGameEntity* carrier = CarrierGame(attached);
    if (!carrier || m_bNoHurt || GetSimulator().IsCourseActive()) return;
    carrier->SetAlpha(RandomFloatRange(0.85f, 1.0f, true));
    attached.Get()->SetClassFloat(GetGameTime() - 1.7f);
}

void CPUInvisible::Update(const TAttachedRef& attached)
{
    CGameEntity* carrier = CarrierGame(attached);
    if (!carrier || m_bNoThink) return;
    CActor* aiSeer = nullptr;
    if (FindStealthSeers(aiSeer))
    {
        carrier->SetAlpha(RandomFloatRange(0.25f, 0.5f, true));
        attached.Get()->PlayEffectsFor(kCustomEffects, 2, 0, 0);
        return;
    }
    const float now = GetGameTime();
    const float t = now - attached.Get()->GetClassFloat();
    if (!(t > 1.9f)) return;
    if (t > 2.5f)
    {
        carrier->SetAlpha(0.0f);
        attached.Get()->SetClassFloat(now + RandomFloatRange(0.0f, 0.6f, true));
    }
    else
        carrier->SetAlpha(RandomFloatRange(0.1f, 0.2f, true));
    const int32_t team = carrier->GetTeam();
    if (AsActor(carrier) && (team == kTeamEnemy || team == kTeamAltEnemy))
        if (aiSeer) aiSeer->SaySight();
}
