// The actors' spoken lines: the one entry that queues a line with the game-wide
// per-category throttle, the speech event that plays it, and the family of "say"
// operations, each with its category, priority, delay and game-wide minimum interval.
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorSounds.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/FightStyle.h"
#include "core/Random.h"
#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"

namespace
{
// One event object carries the lines of every actor. PlaySoundCategory overwrites its value
// immediately before each ScheduleEvent call.
CEventArgs<CActor, ESpeech, CActorSoundDataPack> g_speech;

// Game-wide throttle state, in game seconds; shared by every actor.
struct SSpeechThrottles
{
    // The earliest time at which the next line of a category may start, whichever actor says it.
    // Only the entries above 8 are used.
    float m_afNextAllowed[kSoundCategories] = {};
    float m_fBossTaunt = 0, m_fISeeYou = 0, m_fSight = 0, m_fNoPowerTooHeavy = 0, m_fNoWork = 0, m_fNoWork2 = 0;
    float m_fLowHealth = 0, m_fEpitaph = 0, m_fTauntKnockdown = 0, m_fThrowTaunt = 0, m_fVictory = 0;
    float m_fLevelUp = 0, m_fCantGo = 0, m_fBanter = 0, m_fBanterLine = 0;
    int32_t m_iCantGoCount = 0;
    float m_fCantGoLast = 0;
};
SSpeechThrottles g_throttles;

// True, with the stamp renewed, when more than the interval passed since it.
bool Passed(float& stamp, float interval)
{
    // A refused call leaves the stamp alone, so repeated calls do not push the next line back. The
    // comparison is strict: with a stamp of 100 and an interval of 30, 130 still fails. A fresh
    // stamp of 0 also fails until the game time exceeds the interval.
    const float now = GetGameTime();
    if (!(now > stamp + interval)) return false;
    stamp = now;
    return true;
}

// The user-interface variable "displayflash", which also gates idle banter.
bool DisplayFlashOn()
{
    return GetGameSwitches().bDisplayFlash;
}

// Whether gameplay input is allowed (the HUD's gate).
bool IsPlayInputAllowed()
{
    return GetHud().IsPlayInputAllowed();
}
} // namespace

void ResetSoundThrottle()
{
    g_throttles = SSpeechThrottles{};
}

int32_t GetCantGoCount()
{
    return g_throttles.m_iCantGoCount;
}

int32_t CActor::GetCategorySound(int32_t category) const
{
    int32_t id = -1;
    if (!GetSoundSetEntry(GetActorSoundSet(m_pRecord, m_iSoundSet), category, &id)) return -1;
    return id;
}

// Queues a line and does not test whether the actor has a sound for it: OnEvent looks that up when
// the delay is over. The callers that test HasCategorySound first keep an actor without the sound
// from using up the throttle that all actors share.
void CActor::PlaySoundCategory(int32_t category, int32_t priority, float delay, bool force)
{
    if (category < 0 || category >= kSoundCategories) return;
    const float now = GetGameTime();
    // Categories 0 to 8 pass unthrottled. For the others the start times are kept 3 seconds apart:
    // a line asked for at 10 with delay 0.25 sets next to 13.25, and a second one with the same
    // delay is refused while 13.25 - 0.25 is greater than now, that is, before 13. A forced line
    // skips the test but still moves next.
    if (category > 8)
    {
        float& next = g_throttles.m_afNextAllowed[category];
        if (!force && next - delay > now) return;
        next = now + delay + 3.0f;
    }
    g_speech.m_value = {category, priority};
    ScheduleEvent(&g_speech, delay);
}

void CActor::OnEvent(const ESpeech&, const CActorSoundDataPack& pack)
{
    if (m_iSoundSet < 0 || m_iSoundSet >= kSoundSets) return;
    const int32_t id = GetCategorySound(pack.m_iCategory);
    if (id == -1) return;
    // Categories below 8 play without a place in the world and without their priority; from 8 up
    // the sound belongs to this actor.
    if (pack.m_iCategory < 8)
        GetSoundSystem()->PlaySfx2D(id);
    else
        GetGameSound().PlayEntitySound(m_uHandle, id, pack.m_iPriority);
}

void CActor::SayCategory(int32_t category)
{
    if (HasCategorySound(category)) PlaySoundCategory(category, 2, 0.25f, false);
}

void CActor::SayCategoryPriority1(int32_t category)
{
    if (HasCategorySound(category)) PlaySoundCategory(category, 1, 1.5f, false);
}

void CActor::SayCategoryForced(int32_t category, float delay)
{
    if (HasCategorySound(category)) PlaySoundCategory(category, 2, delay, true);
}

void CActor::SayBossTaunt()
{
    // The stamp is renewed before health is looked at, so a call made at a quarter of full health
    // or less also uses up the ten seconds.
    if (!Passed(g_throttles.m_fBossTaunt, 10.0f)) return;
    if (m_fHealth > 0.25f * m_fMaxHealth) PlaySoundCategory(31, 2, 1.0f + 2.0f * RandomFloat(false), false);
}

void CActor::SayISeeYou()
{
    if (Passed(g_throttles.m_fISeeYou, 30.0f)) PlaySoundCategory(26, 1, 0.35f, false);
}

void CActor::SayIncoming()
{
    PlaySoundCategory(28, 1, 0.35f, false);
}

void CActor::SaySight()
{
    if (Passed(g_throttles.m_fSight, 20.0f)) PlaySoundCategory(15, 1, 0.5f, false);
}

void CActor::SayNoPower()
{
    if (m_iCurrentWeapon != -1) return;
    // The stamp is shared with SayTooHeavy, so whichever of the two lines comes first silences the
    // other for 2 seconds.
    if (Passed(g_throttles.m_fNoPowerTooHeavy, 2.0f)) PlaySoundCategory(12, 1, 0.25f, false);
}

void CActor::SayTooHeavy()
{
    if (Passed(g_throttles.m_fNoPowerTooHeavy, 2.0f)) PlaySoundCategory(13, 2, 0.25f, false);
}

void CActor::SayNoWork()
{
    if (Passed(g_throttles.m_fNoWork, 2.0f)) PlaySoundCategory(14, 2, 0.25f, false);
}

void CActor::SayNoWork2()
{
    // Same category as SayNoWork but a stamp of its own. The 3 second spacing in PlaySoundCategory
    // still holds between the two.
    if (Passed(g_throttles.m_fNoWork2, 2.0f)) PlaySoundCategory(14, 2, 0.25f, false);
}

void CActor::SayLowHealth()
{
    if (Passed(g_throttles.m_fLowHealth, 30.0f)) PlaySoundCategory(20, 2, 0.05f, false);
}

void CActor::SayEpitaph()
{
    // The default target skips the 30 second stamp and speaks at the higher priority number, but
    // the per-category spacing still applies because force is false.
    if (IsScriptedDefaultTarget())
        PlaySoundCategory(21, 2, 0.25f, false);
    else if (Passed(g_throttles.m_fEpitaph, 30.0f))
        PlaySoundCategory(21, 1, 0.25f, false);
}

void CActor::SayTauntKnockdown()
{
    if (Passed(g_throttles.m_fTauntKnockdown, 20.0f)) PlaySoundCategory(10, 1, 0.85f, false);
}

void CActor::SayThrowTaunt()
{
    // The draw comes first; a failed one leaves the stamp.
    if (!(RandomFloat(false) < 0.1f)) return;
    if (Passed(g_throttles.m_fThrowTaunt, 30.0f)) PlaySoundCategory(29, 1, 0.25f, false);
}

void CActor::SayVictory(bool force)
{
    // A forced line renews the stamp too, so unforced victory lines stay silent for the next 30
    // seconds.
    if (force)
        g_throttles.m_fVictory = GetGameTime();
    else if (!Passed(g_throttles.m_fVictory, 30.0f))
        return;
    PlaySoundCategory(11, 1, 0.75f, force);
}

void CActor::SaySoloBegin()
{
    PlaySoundCategory(22, 2, 0.25f, false);
}

void CActor::SaySoloEnd()
{
    PlaySoundCategory(23, 2, 0.25f, false);
}

void CActor::SayVorkan(bool second)
{
    // At once, past the queue and the throttle.
    OnEvent(ESpeech(), CActorSoundDataPack{second ? 25 : 24, 3});
}

void CActor::PlayLevelUpSound()
{
    const float now = GetGameTime();
    float& stamp = g_throttles.m_fLevelUp;
    // Only the spoken line renews the stamp, so the short sound can repeat in between. With a
    // stamp of 100, a call at 100.3 does nothing, calls at 101 and 102 each play the sound, and
    // one at 105.5 plays it, tries the line and sets the stamp to 105.5.
    if (now > stamp + 0.5f) PlaySound(GetCombatSystem().GetSoundId(18), 1.0f);
    if (now > stamp + 5.0f)
    {
        if (HasCategorySound(30)) PlaySoundCategory(30, 3, 2.0f, false);
        stamp = now;
    }
}

void CActor::SaySuperDropYell(bool force)
{
    const float now = GetGameTime();
    // Zero means the clock has not started. The first call starts it, so an unforced yell needs a
    // later call more than 0.35 seconds on; kFormYellSaid then blocks repeats until something
    // clears it.
    if (Extras().m_fYellStart == 0.0f) Extras().m_fYellStart = now;
    if (TestForm(kFormYellSaid)) return;
    const int32_t id = GetCategorySound(9);
    if (id == -1) return;
    if (now - Extras().m_fYellStart > 0.35f || force)
    {
        PlaySound(id, 1.0f);
        SetForm(kFormYellSaid, true);
    }
}

void CActor::SayCantGo()
{
    const CFightStyle* layer5 = GetOverrideStyle();
    if (layer5 && layer5->GetPathName() &&
        std::strstr(layer5->GetPathName()->c_str(), "data/fightstyles/interact_pushpull"))
    {
        g_throttles.m_iCantGoCount = 0;
        return;
    }
    const float now = GetGameTime();
    int32_t& count = g_throttles.m_iCantGoCount;
    // The count grows by one a call and starts again after a gap of more than a second, or while
    // combat is less than 3 seconds old. The line needs 120 calls in such a run, which is about
    // two seconds at sixty calls a second.
    if (now - g_throttles.m_fCantGoLast > 1.0f) count = 0;
    if (now - Extras().m_fLastCombatTime < 3.0f && Extras().m_fLastCombatTime > 0.0f) count = 0;
    ++count;
    g_throttles.m_fCantGoLast = now;
    if (count < 120) return;
    if (now > g_throttles.m_fCantGo + 5.0f)
    {
        if (HasCategorySound(27)) PlaySoundCategory(27, 2, 0.0f, false);
        g_throttles.m_fCantGo = now;
    }
    // The run starts over even when the 5 second interval held the line back, so another 120 calls
    // are needed.
    count = 0;
}

void CActor::TryIdleBanter()
{
    if (!DisplayFlashOn()) return;
    const bool inputAllowed = IsPlayInputAllowed();
    if (inputAllowed && IsAiControlled()) return;
    bool tried = false;
    if (GetGameTime() > g_throttles.m_fBanter + 60.0f) tried = SayBanter();
    // Setting the stamp up to 15 seconds ahead spaces banter 60 to 75 seconds apart. While input
    // is blocked, every call that gets here moves the stamp, so banter waits at least 60 seconds
    // after the last such call.
    if (!inputAllowed || tried) g_throttles.m_fBanter = GetGameTime() + RandomFloatRange(0.0f, 15.0f, false);
}

// The result says whether there was somebody to talk to, not whether a line was heard: a category
// out of range, or one without a sound, still returns true and so makes TryIdleBanter renew its
// stamp.
bool CActor::SayBanter()
{
    if (!m_pRecord || !GetCharacters().IsPlayable(int16_t(m_pRecord->m_uTableIndex))) return false;
    CActor* chosen = nullptr;
    int32_t n = 0;
    float p = 1.0f;
    for (int32_t i = 0; i < CGame::kPlayers; ++i)
    {
        CActor* other = GetActor(GetGame()->GetPlayerHeroName(i));
        if (!other || other == this || other->IsDead()) continue;
        ++n;
        p /= float(n);
        // The first is taken; each later one replaces it when the draw beats 1/n!.
        if (!chosen || RandomFloat(false) > p) chosen = other;
    }
    const float now = GetGameTime();
    if (!chosen)
    {
        g_throttles.m_fBanterLine = now;
        return false;
    }
    const int32_t category = GetBanterCategoryOfDefinition(chosen->GetDefName().c_str());
    if (category >= kSoundCategories) return true;
    if (HasCategorySound(category)) PlaySoundCategory(category, 1, 0.15f, false);
    g_throttles.m_fBanterLine = now;
    return true;
}
