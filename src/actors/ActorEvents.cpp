// The actor's events: the three ways of scheduling, the scheduling operations and the
// handlers that belong to the actor itself.
#include <strings.h>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "actors/ActorTeam.h"
#include "actors/BoltOn.h"
#include "Engine/Sound/SoundSystem.h"
#include "combat/nodes/CombatNode.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatSystem.h"
#include "entities/RenderEffects.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/PowerupSystem.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"
#include "script/ConversationSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"
#include "core/data/Strings.h"
#include "game/options/Options.h"
#include "game/tips/TipSystem.h"
#include "online/session/NetPlayManager.h"

namespace
{
CEvent<CActor, EUpdateDamageFlash> g_damageFlash;
CEvent<CActor, EDisableDamageFlash> g_damageFlashOff;
CEvent<CActor, ECheckHealthEnergy> g_healthCheck;
CEvent<CActor, EUpdatePermanentPowerupsSelf> g_ownPowerups;
COnlyOneEvent<CActor, EUpdatePermanentPowerupsTeam> g_teamPowerups;
CEvent<CActor, EFirstReputation> g_firstReputation;
CEvent<CActor, EFirstExtreme> g_firstExtreme;
CEvent<CActor, ERegroupMessage> g_regroupMessage;
uint32_t g_uTeamUpdates = 0;
COnlyOneEventArgs<CActor, EExtendClaws, uint16_t> g_extendClaws;
COnlyOneEventArgs<CActor, ERetractClaws, uint16_t> g_retractClaws;
COnlyOneEventArgs<CActor, ERemoveClaws, uint16_t> g_removeClaws;
// The last claw sounds, one stamp each for all actors.
float g_fLastClawOut = -1.0e9f;
float g_fLastClawIn = -1.0e9f;
constexpr float kClawOutSpacing = 0.33f, kClawInSpacing = 25.0f, kClawRemoveDelay = 0.3f;

// The claw slots of a mask: bit 1 the right claw (bolt-on slot 0, attached at bone 8),
// bit 0 the left (slot 2, bone 7).
struct SClawSlot
{
    uint16_t m_uBit;
    int32_t m_iSlot;
    uint32_t m_uBone;
};
constexpr SClawSlot kClawSlots[] = {{2u, 0, 8u}, {1u, 2, 7u}};

// The claw's animation track, null when its slot holds no animated model.
IRigidAnimCtrl* ClawTrack(CBoltOn* bolt)
{
    IModel* model = bolt && bolt->IsAttached() ? bolt->GetModel() : nullptr;
    IModelIGB* igb = GetLoadedIGB(model);
    return igb ? igb->GetAnimCtrl() : nullptr;
}

float NormalisedTrackTime(const IRigidAnimCtrl& track, float now)
{
    const float duration = track.GetDuration();
    return duration > 0.0f ? track.GetTime(now) / duration : 0.0f;
}

// The claw sounds wait while a conversation runs, the HUD holds play input or the zone
// holds gameplay (combat locked by a script or the "pitfall" mode).
bool ClawSoundsAllowed()
{
    return !GetConversationSystem().IsActive() && GetHud().IsPlayInputAllowed() && !GetMap().IsCombatLocked();
}

// Model tint states of the damage flash.
constexpr int32_t kEffectLevelUp = 15;
// The interruption kind a level-up's node change asks of the current node.
constexpr int32_t kInterruptLevelUp = 6;
constexpr uint32_t kTintPale = 1;
constexpr uint32_t kTintRed = 2;
} // namespace

bool CActor::IsTeamUpdatePending()
{
    return g_teamPowerups.IsPending();
}

uint32_t CActor::GetTeamUpdateCount()
{
    return g_uTeamUpdates;
}

// Reschedule: a delay refused by the scheduler leaves the queued think in force.
bool CActor::ScheduleThink(float delay)
{
    return RescheduleEntityEvent(this, &m_thinkEvent, delay);
}

bool CActor::ScheduleDeadThink(float delay)
{
    return RescheduleEntityEvent(this, &m_deadThinkEvent, delay);
}

bool CActor::ScheduleLevelUpEffect(float delay)
{
    return ScheduleEntityEvent(this, &m_levelUpEvent, delay);
}

bool CActor::StartSkinEffect()
{
    return ScheduleEntityEvent(this, &m_skinEffectEvent, 0.0f);
}

bool CActor::ScheduleFirstReputation(float delay)
{
    if (GetNetPlayManager().HasState(2)) return false;
    return ScheduleEvent(&g_firstReputation, delay);
}

bool CActor::ScheduleFirstMomentum(float delay)
{
    return ScheduleEntityEvent(this, &m_firstMomentumEvent, delay);
}

bool CActor::ScheduleFirstExtreme(float delay)
{
    return ScheduleEvent(&g_firstExtreme, delay);
}

bool CActor::ScheduleRegroupMessage(float delay)
{
    return ScheduleEvent(&g_regroupMessage, delay);
}

void CActor::StartDamageFlash(float delay)
{
    ScheduleEvent(&g_damageFlash, delay);
    ScheduleEvent(&g_damageFlashOff, 2.0f * delay);
}

bool CActor::ScheduleTeamPowerupUpdate(float delay)
{
    if (m_pRecord && GetGame()->FindPlayerByName(m_pRecord->m_name.c_str()) >= 0)
        return ScheduleEntityEvent(this, &g_teamPowerups, delay);
    if (TestState(kSOwnPowerupUpdatePending)) return false;
    if (!ScheduleEvent(&g_ownPowerups, delay)) return false;
    SetState(kSOwnPowerupUpdatePending, true);
    return true;
}

bool CActor::ScheduleHealthEnergyCheck(float delay)
{
    if (TestState(kSHealthCheckPending)) return false;
    if (!ScheduleEvent(&g_healthCheck, delay)) return false;
    SetState(kSHealthCheckPending, true);
    return true;
}

bool CActor::ScheduleResurrection(float delay, int32_t soundId, float fraction, uint8_t flag, void* node,
                                  bool force)
{
    m_flags.Clear(33);
    PublishFlags();
    // A body on its way out stays: its pending removal and its fade are called off.
    CancelRemove();
    CancelFade();
    if (soundId != -1) GetSoundSystem()->Play3D(soundId, GetOrigin(), 1.0f, 0.0f, 1300.0f, 150.0f);
    CActorResurrectArgs args;
    args.m_pNode = node;
    args.m_fFraction = fraction;
    args.m_uFlags = uint8_t(flag & 1u);
    m_resurrectEvent.SetValue(args);
    if (!IsAiControlled() || m_iPlayerSlot >= 0)
    {
        if (!force && m_fHealth <= -30000.0f) return false;
        SetState(kSResurrectPending, true);
    }
    return ScheduleEvent(&m_resurrectEvent, delay);
}

void CActor::OnEvent(const ELevelUpEffect&)
{
    PlayLevelUpSound();
    if (const uint32_t effect = GetCombatSystem().GetEffectId(kEffectLevelUp))
        PlayEffect(effect, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, nullptr, 0.0f, -1.0f);
    if (TestState(kSLevelUpKeepsNode)) return;
    if (m_pNode && !m_pNode->AllowsInterruption(kInterruptLevelUp, this)) return;
    if (CCombatNode* node = FindNode("levelup")) ChangeNode(node, true, -1);
}

void CActor::OnEvent(const EApplyLeaderPowerup&)
{
    const int32_t index = GetLeaderPowerupIndex();
    if (index >= kLeaderPowerupNone) return;
    if (IPowerupSystem* powerups = GetPowerupSystem())
        powerups->AddPowerupByName(this, GetLeaderPowerupName(index));
}

void CActor::OnEvent(const EResurrection&, const CActorResurrectArgs& args)
{
    SetState(kSResurrectPending, false);
    if (IsUndying() || m_fHealth > 0.0f) return;
    // A game over under way stops it.
    if (GetGame()->GetStateFlag0()) return;
    // A hero asked to wait for its brain's go-ahead (flag bit 0) comes back only once its
    // brain may act (no hold keeps it); until then it tries again every 0.3 s.
    if (GetTeam() == kFlagTeamHero && (args.m_uFlags & 1u) && m_uBrain && !GetAi().QueryBrainTarget(m_uBrain))
    {
        ScheduleResurrection(0.3f, -1, args.m_fFraction, args.m_uFlags, args.m_pNode, false);
        return;
    }
    // No resurrection while a conversation runs.
    if (GetConversationSystem().IsActive()) return;
    if (m_pRecord) SetHealth(m_pRecord->ComputeMaxHealth(false, this, nullptr) * args.m_fFraction);
    m_flags.Clear(1);
    PublishFlags();
    MoveAttached();
    // The given node, else the standing-up ones, leaving whatever the corpse played.
    CCombatNode* node = static_cast<CCombatNode*>(args.m_pNode);
    if (!node) node = FindNode("resurrect_v");
    if (!node) node = FindNode("getuponfront");
    if (node) ChangeNode(node, true, -1);
    ScheduleTeamPowerupUpdate(0.0f);
    StartSkinEffect();
}

void CActor::OnEvent(const EUpdateDamageFlash&)
{
    UpdateModel(kTintRed, kTintPale);
}

void CActor::OnEvent(const EDisableDamageFlash&)
{
    UpdateModel(0, kTintPale | kTintRed);
}

void CActor::OnEvent(const ECheckHealthEnergy&)
{
    SetState(kSHealthCheckPending, false);
    if (!TestState(kSOwnPowerupUpdatePending)) RefreshHealthEnergyLimits();
}

void CActor::OnEvent(const EUpdatePermanentPowerupsSelf&)
{
    SetState(kSOwnPowerupUpdatePending, false);
    if (m_pRecord) m_pRecord->ApplyToActor(this, nullptr);
}

void CActor::OnEvent(const EUpdatePermanentPowerupsTeam&)
{
    ++g_uTeamUpdates;
    CollectPartyActors();
}

namespace
{
// Shows a tip's text in a popup for 0.75 s when no popup is open and the HUD allows play;
// false when the tip has to wait.
bool ShowTimedTip(const char* text)
{
    CPopupDialog& popup = GetPopupDialog();
    if (popup.IsOpen() || !GetHud().IsPlayInputAllowed()) return false;
    popup.ShowTimed(text, 0.75f, 0, false);
    return true;
}
} // namespace

void CActor::OnEvent(const EFirstReputation&)
{
    if (!GetOptions().GetSwitch(COptions::kShowTips) || GetTipSystem().GetSeenCount(37) != 0) return;
    if (!ShowTimedTip(GetTipSystem().GetTipText(37))) ScheduleEvent(&g_firstReputation, 3.0f);
}

void CActor::OnEvent(const EFirstMomentum&)
{
    if (!GetOptions().GetSwitch(COptions::kShowTips)) return;
    if (!ShowTimedTip(GetTipSystem().GetTipText(32))) ScheduleFirstMomentum(1.0f);
}

void CActor::OnEvent(const EFirstExtreme&)
{
    // The tip waits for an open popup to close and for the game's state flag 3.
    if (GetPopupDialog().IsOpen() || !GetHud().IsPlayInputAllowed() || GetGameObject().IsStateFlag3())
    {
        ScheduleEvent(&g_firstExtreme, 2.0f);
        return;
    }
    if (GetOptions().GetSwitch(COptions::kShowTips)) ShowTimedTip(GetTipSystem().GetTipText(33));
}

void CActor::OnEvent(const ERegroupMessage&)
{
    if (GetPopupDialog().IsOpen() || !GetHud().IsPlayInputAllowed())
    {
        ScheduleEvent(&g_regroupMessage, 1.0f);
        return;
    }
    ShowTimedTip(GetStrings().Get(194));
}

bool CActor::IsGrivak() const
{
    const char* name = m_pRecord ? m_pRecord->m_name.c_str() : GetCharacter().c_str();
    return strcasecmp(name, "grivak") == 0;
}

bool CActor::ScheduleExtendClaws(uint16_t mask, float delay)
{
    // Not while the zone holds gameplay.
    if (GetMap().IsCombatLocked() || m_iCurrentWeapon != -1) return false;
    g_extendClaws.SetValue(mask);
    return ScheduleEntityEvent(this, &g_extendClaws, delay);
}

bool CActor::ScheduleRetractClaws(uint16_t mask, float delay)
{
    g_retractClaws.SetValue(mask);
    return ScheduleEntityEvent(this, &g_retractClaws, delay);
}

bool CActor::ScheduleRemoveClaws(uint16_t mask, float delay)
{
    g_removeClaws.SetValue(mask);
    return ScheduleEntityEvent(this, &g_removeClaws, delay);
}

void CActor::OnEvent(const EExtendClaws&, uint16_t mask)
{
    const float now = GetGameTime();
    bool started = false;
    for (const SClawSlot& claw : kClawSlots)
    {
        if (!(mask & claw.m_uBit)) continue;
        CBoltOn* bolt = GetBoltOn(claw.m_iSlot);
        if (!bolt || !bolt->IsAttached()) continue;
        // A claw taken off its bone goes back onto the hand.
        if (!bolt->GetModel()->IsOnBone()) bolt->AttachToBone(GetModel(), claw.m_uBone, nullptr);
        IRigidAnimCtrl* track = ClawTrack(bolt);
        if (track && NormalisedTrackTime(*track, now) < 0.001f)
        {
            track->Play(now, now, 0.0f, 1.0f);
            started = true;
        }
    }
    g_retractClaws.Cancel();
    g_removeClaws.Cancel();
    if (started && ClawSoundsAllowed() && now - g_fLastClawOut > kClawOutSpacing)
    {
        PlaySoundByName("char/grivak_m/claw_out", 0, 0.0f);
        g_fLastClawOut = now;
    }
}

void CActor::OnEvent(const ERetractClaws&, uint16_t mask)
{
    const float now = GetGameTime();
    bool reversed = false;
    for (const SClawSlot& claw : kClawSlots)
    {
        if (!(mask & claw.m_uBit)) continue;
        IRigidAnimCtrl* track = ClawTrack(GetBoltOn(claw.m_iSlot));
        if (!track || !(NormalisedTrackTime(*track, now) > 0.99f)) continue;
        track->PlayReverse(now, now, track->GetDuration(), 1.0f);
        reversed = true;
    }
    if (!reversed) return;
    ScheduleRemoveClaws(mask, kClawRemoveDelay);
    if (ClawSoundsAllowed() && now - g_fLastClawIn > kClawInSpacing)
    {
        PlaySoundByName("char/grivak_m/claw_in", 0, 0.0f);
        g_fLastClawIn = now;
    }
}

void CActor::OnEvent(const ERemoveClaws&, uint16_t mask)
{
    // The claws come off their bones; the slots keep the models for the next extend.
    for (const SClawSlot& claw : kClawSlots)
        if (mask & claw.m_uBit)
            if (CBoltOn* bolt = GetBoltOn(claw.m_iSlot); bolt && bolt->IsAttached()) bolt->DetachModel();
}
