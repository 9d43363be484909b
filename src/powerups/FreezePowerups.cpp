// The freezing and charged powerups.
#include "powerups/FreezePowerups.h"

#include "Engine/Sound/SoundSystem.h"
#include "combat/AttackInfo.h"
#include "combat/nodes/CombatNode.h"
#include "core/Clock.h"
#include "game/session/Game.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"
#include "powerups/StatCache.h"
#include "render/ActorMotion.h"

using namespace powerup_carriers;

namespace
{
// Holds a carrier still until its ice breaks, and sets off a bomb when its carrier dies, is hurt
// or is touched by another side. For the freeze, the carrier's frozen state links the handlers:
// activation sets it, and Shatter clears it and schedules the removal, whichever handler gets
// there first. Removal then leads to OnDeactivate, which may add the after-effect. The charged
// bomb takes its blast from CPUTimeBomb and adds more ways to start it, using the same exploded
// flag on the attachment.
constexpr int32_t kCustomEffects = 3;
constexpr uint32_t kDmgCold = 0x40000u;
constexpr uint32_t kModFinisherMask = 0x78u;
constexpr int32_t kTeamNone = 28;

SPowerupHandle AttachedHandle(const TAttachedRef& attached)
{
    return AttachedHandleFromRef(attached);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Freeze.

CPUFreeze::CPUFreeze()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupHurt);
    EnableTrigger(kPowerupHurtAttempt);
    EnableTrigger(kPowerupThink);
}

bool CPUFreeze::ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    // The after-effect reads the same element as the common parse and is held by this powerup, so
    // copying, precaching and clearing must pass through it too.
    m_afterEffect.Parse(element, inheritFrom, extra);
    return CPowerup::ParseBlock(element, inheritFrom, extra);
}

bool CPUFreeze::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    const char* text = value ? value : "";
    if (KeyIs(key, "sound1"))
        m_sound1.Assign(text);
    else if (KeyIs(key, "sound2"))
        m_sound2.Assign(text);
    else if (KeyIs(key, "user1"))
        ParseTalentValueParamFlagged(m_user1, text);
    else if (KeyIs(key, "die_on_critical"))
        m_bDieOnCritical = IsTrue(value);
    else if (KeyIs(key, "no_shatter_on_damage"))
        m_bNoShatterOnDamage = IsTrue(value);
    else if (KeyIs(key, "shatter_on_finisher"))
        m_bShatterOnFinisher = IsTrue(value);
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUFreeze::Precache(int32_t category)
{
    m_afterEffect.Precache(category);
    // The sound names become ids here. Until then, or with an empty name, the id stays -1 and the
    // play calls skip it.
    if (!m_sound1.empty()) m_iSound1 = GetSoundSystem()->GetSoundId(m_sound1.c_str(), 0, 0);
    if (!m_sound2.empty()) m_iSound2 = GetSoundSystem()->GetSoundId(m_sound2.c_str(), 0, 0);
    CPowerup::Precache(category);
}

void CPUFreeze::ClearAll()
{
    m_afterEffect.Release();
    CPowerup::ClearAll();
}

void CPUFreeze::CopyFrom(IPowerup& other)
{
    if (CPUFreeze* source = PowerupCast<CPUFreeze>(other); source && source != this)
    {
        // The ids are copied along with the names, so an heir of a precached powerup can play its
        // sounds without a precache of its own.
        m_afterEffect.CopyFrom(source->m_afterEffect.Get());
        m_iSound1 = source->m_iSound1;
        m_iSound2 = source->m_iSound2;
        m_sound1 = source->m_sound1;
        m_sound2 = source->m_sound2;
        m_user1 = source->m_user1;
        m_bDieOnCritical = source->m_bDieOnCritical;
        m_bNoShatterOnDamage = source->m_bNoShatterOnDamage;
        m_bShatterOnFinisher = source->m_bShatterOnFinisher;
    }
    CPowerup::CopyFrom(other);
}

float CPUFreeze::GetClassValue(const SCharacterRecord* context)
{
    // user1 is the life given to the after-effect in OnDeactivate, so 0 means there is none.
    return EvaluateTalentValueParamFlagged(m_user1, context, nullptr, 0.0f);
}

bool CPUFreeze::CanApplyTo(uint32_t target)
{
    CActor* actor = ActorOf(target);
    // A target that is not an actor is let through here, but OnActivate does nothing for it.
    return !actor || actor->CanBeAffectedByPowerup(AttachToDead());
}

void CPUFreeze::OnActivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier) return;
    if (m_iSound1 >= 0) GetSoundSystem()->Play3D(m_iSound1, carrier->GetOrigin(), 1.0f, 0.0f, 1300.0f, 150.0f);
    // A carrier without a model is never marked frozen here, and Shatter then has nothing to undo.
    if (carrier->GetModel())
    {
        carrier->StopMovementAndAI();
        // Every motion the model plays stands still where it is until the ice shatters.
        if (CModelActor* model = carrier->GetModelActor()) model->Pause(GetGameTime());
        carrier->SetFrozen(true);
    }
    carrier->UpdateModel(GetRenderFx(), 0);
    const StatCache* cache = carrier->GetStatCache();
    // The carrier's own stats shorten or lengthen the freeze. A carrier without a stat cache keeps
    // the full time.
    const float factor = cache ? cache->stunFreezeDefScale : 1.0f;
    IAttachedPowerup* powerup = attached.Get();
    // A life of -1 has to be left out: scaled by 0.5 it would be -0.5, and the lower limit would
    // turn it into 0.01, ending the freeze almost at once. A life of 4 with the same factor
    // becomes 2.
    if (factor > 0.0f && powerup->GetLife() != -1.0f)
    {
        const float life = powerup->GetLife() * factor;
        powerup->SetLife(life < 0.01f ? 0.01f : life);
    }
}

void CPUFreeze::Shatter(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    // The frozen state makes this run once. The detachment scheduled below leads to OnDeactivate,
    // which calls Shatter again and is stopped here.
    if (!carrier || !carrier->IsFrozen()) return;
    if (m_iSound2 >= 0) carrier->PlaySound(m_iSound2, 1.0f);
    carrier->ScheduleDetachPowerup(AttachedHandle(attached), 0.01f);
    attached.Get()->PlayEffectsFor(kCustomEffects, 1, 0, 0);
    carrier->SetFrozen(false);
    // The arguments are the reverse of those in OnActivate: the effect bits set there are cleared
    // here.
    carrier->UpdateModel(0, GetRenderFx());
    if (CModelActor* model = carrier->GetModelActor())
    {
        CCombatNode* node = carrier->GetCurrentNode();
        // It goes on from where it stood, at the speed its node gives.
        model->Resume(GetGameTime(), node ? node->GetPlaySpeed(carrier) : 1.0f);
    }
}

void CPUFreeze::OnDeactivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier) return;
    // A freeze that simply ran out still has its ice, so it is broken here before the after-effect
    // is considered.
    Shatter(attached);
    IAttachedPowerup* powerup = attached.Get();
    if (!powerup->GetDefinition().IsValid() || !SourceActor(attached)) return;
    const float value = GetClassValue(SourceRecord(attached));
    // A dead carrier gets no after-effect, and neither does one whose freeze ends while the clock
    // is paused. Writing the test as not greater than 0 also turns away a value that is not a
    // number.
    if (IsDeadActor(carrier) || !attached.IsValid() || !(value > 0.0f) || !m_afterEffect.Get().IsValid() ||
        GetClock().IsPaused())
        return;
    TAttachedRef added;
    uint32_t source = powerup->GetSource();
    AddPowerup(carrier, m_afterEffect.Get(), &added, source, 0, false, false, 0.0f);
    // The evaluated value replaces the after-effect's own life: a user1 of 3 makes it last 3
    // seconds on the game clock.
    if (added.IsValid()) added.Get()->SetLife(value);
}

void CPUFreeze::Update(const TAttachedRef& attached)
{
    // Death is noticed on the next think, so a carrier does not stay frozen once it is dead.
    if (IsDeadActor(CarrierActor(attached))) Shatter(attached);
}

void CPUFreeze::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier || !attack || attack->bSilent) return;
    // A critical hit can kill the frozen carrier outright, unless it is a default target.
    if (m_bDieOnCritical && !combat::Actors().IsDefaultTarget(carrier) && (attack->uDamageMods & kModCritical))
    {
        SAttackInfo blow;
        ClearAttackInfo(blow);
        blow.hAttacker = attack->hAttacker;
        // Twice the remaining health, so 80 health gives a blow of 160.
        blow.fDamage = 2.0f * carrier->GetHealth();
        blow.iAttackType = 1;
        blow.uDamageType = kDmgPhysical;
        blow.uDamageMods = 0;
        // If this blow comes back through OnHurt, the silent mark stops it at the first check, so
        // it cannot cause another blow.
        blow.bSilent = 1;
        carrier->ReceiveDamage(blow, false, false, false);
    }
    // The cold test compares the whole type. Damage that mixes cold with another type still breaks
    // the ice.
    if (m_bNoShatterOnDamage || attack->uDamageType == kDmgCold) return;
    // This has to come before Shatter, which clears the frozen state tested here. An after-effect
    // already present is taken off, and OnDeactivate can then add a new one with its full life.
    if (carrier->IsFrozen() && m_afterEffect.Get().IsValid()) RemovePowerupsByDef(carrier, m_afterEffect.Get(), true);
    Shatter(attached);
}

void CPUFreeze::OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack)
{
    // This comes at the attempt stage and does not look at damage, so a finisher breaks the ice
    // even with no_shatter_on_damage set.
    if (m_bShatterOnFinisher && attached.IsValid() && attack && (attack->uDamageMods & kModFinisherMask))
        Shatter(attached);
}

// ---------------------------------------------------------------------------------------
// Charged.

CPUCharged::CPUCharged()
{
    // These come on top of the triggers the time bomb's constructor enabled, so the charge also
    // still goes off when it ends.
    EnableTrigger(kPowerupDeath);
    EnableTrigger(kPowerupHurt);
    EnableTrigger(kPowerupTouch);
}

void CPUCharged::OnDeath(const TAttachedRef& attached, void* argument)
{
    // Detonate sets the flag tested here. Being hurt and then dying from the same hit therefore
    // gives one explosion, not two.
    if (CarrierGame(attached) && attached.IsValid() && !attached.Get()->GetClassFlag()) Detonate(attached);
    CPowerup::OnDeath(attached, argument);
}

void CPUCharged::OnHurt(const TAttachedRef& attached, const SAttackInfo*)
{
    // Unlike the plain time bomb, the hit need not be lethal: the damage is not compared with the
    // carrier's health.
    OnDeath(attached, nullptr);
}

void CPUCharged::OnTouch(const TAttachedRef& attached, uint32_t other)
{
    CActor* carrier = CarrierActor(attached);
    CActor* toucher = ActorOf(other);
    // Every touch by an enemy actor sets it off, exploded or not.
    if (!carrier || !toucher || !attached.IsValid()) return;
    CActor* source = SourceActor(attached);
    const int32_t team = toucher->GetTeam();
    // The side is judged against the source, not the carrier. With a source on team 29, a toucher
    // on 29 is ignored and one on 30 sets it off. Without a source, a toucher on any team but
    // kTeamNone does.
    if ((source && team == source->GetTeam()) || team == kTeamNone) return;
    Detonate(attached);
}
