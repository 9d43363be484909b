// The game sound's music (calm, combat and override tracks with their transitions), the
// voice slot, the combo voices and the sound debounce.
#include "Engine/Sound/GameSound.h"

#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/IAI.h"
#include "core/Clock.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/Game.h"
#include "input/Input.h"
#include "script/ConversationSystem.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

namespace
{
constexpr const char* kComboVoices[2] = {"common/game/combo_vo1", "common/game/s_combo_vo1"};
// File-wide rather than per object. -1 marks an id that is not held, which is what ReleaseHeld
// tests for.
int32_t g_aiComboVoices[2] = {-1, -1};

// Every deadline and timer here is set and compared with this one reading, so they stay comparable
// with each other.
float Now()
{
    return GetClock().GetSeconds(true);
}

// The pointer is dereferenced without a test, so the sound system has to exist before any method
// that reaches it runs.
ISoundSystem& Sound()
{
    return *GetSoundSystem();
}

// Gates voices twice: when a request comes in, and again when a waiting one is about to start,
// since the answer may have changed in between.
bool PlayInputAllowed()
{
    return GetHud().IsPlayInputAllowed() || (GetGame() && GetGame()->IsVorkanActive());
}
} // namespace

CGameSound& GetGameSound()
{
    static CGameSound s_gameSound;
    return s_gameSound;
}

// ---------------------------------------------------------------------------------------
// Life cycle and tracks

void CGameSound::Init()
{
    // The ids are overwritten without being released, so a repeated Init needs StopAll before it
    // to keep the holds balanced.
    for (int i = 0; i < 2; ++i)
        g_aiComboVoices[i] = Sound().GetSoundId(kComboVoices[i], 0, 0);
    m_iCueIn = m_iCueOut = -1;
    // A no-save zone has no combat music cues.
    if (!GetMap().IsNoSave())
    {
        m_iCueIn = Sound().GetSoundId("music/cues/in", 0, 0);
        m_iCueOut = Sound().GetSoundId("music/cues/out", 0, 0);
    }
}

// Writing -1 back through the reference makes a second call on the same field do nothing, so each
// hold is given back once.
void CGameSound::ReleaseHeld(int32_t& id)
{
    if (id != -1) Sound().ReleaseSound(id);
    id = -1;
}

void CGameSound::StopAll()
{
    // Goes first, so that the music state is cleared before the track ids are released. StopMusic
    // may mark the override as waiting, but its id is released below, and StartMusic resumes an
    // override only while that id is held.
    StopMusic();
    for (int32_t& id : g_aiComboVoices)
        ReleaseHeld(id);
    ReleaseHeld(m_iCueIn);
    ReleaseHeld(m_iCueOut);
    ReleaseHeld(m_iCalmCombat);
    ReleaseHeld(m_iAmbient);
    ReleaseHeld(m_iOverride);
}

void CGameSound::StopMusic()
{
    // Must be read before the state is cleared below. It remembers an override that was playing,
    // fading in or fading out to nothing, so that StartMusic can bring it back.
    if ((m_uState == kStateOverride && m_uTarget == kStateNone) || m_uTarget == kStateOverride)
        m_uFlags |= kOverrideWaiting;
    m_uState = kStateNone;
    Sound().SetMusicState(-1, true);
    m_uFlags &= uint8_t(~(kMusicStarted | kMusicEnabled));
    m_iMusicInstance = -1;
    m_fNextCheck = 0.0f;
    // Also disables the voice slot: PlayEntitySound refuses requests until StartMusic enables it
    // again.
    ResetVoice();
}

bool CGameSound::PlayMusic(const char* name)
{
    if (!name) return false;
    char base[256];
    // A name that holds "music/" anywhere is taken as it is; any other gets the prefix, so "zone"
    // gives "music/zone_c" and "music/zone_a".
    const int n = std::strstr(name, "music/") ? std::snprintf(base, sizeof base, "%s", name)
                                              : std::snprintf(base, sizeof base, "music/%s", name);
    // Leaves room for the two-character suffix and the terminator: the longest base accepted has
    // 253 characters. Failing here, before the releases, keeps the tracks already held.
    if (n < 0 || size_t(n) + 2 >= sizeof base) return false;
    // A second zone's music takes the place of the first: the ids held are given back.
    ReleaseHeld(m_iCalmCombat);
    ReleaseHeld(m_iAmbient);
    char track[260];
    std::snprintf(track, sizeof track, "%s_c", base);
    m_iCalmCombat = Sound().GetSoundId(track, 0, 1);
    std::snprintf(track, sizeof track, "%s_a", base);
    m_iAmbient = Sound().GetSoundId(track, 0, 1);
    // False does not mean that nothing is held: one of the two may have been found, and Update can
    // play either one alone.
    return m_iCalmCombat != -1 && m_iAmbient != -1;
}

bool CGameSound::PlayMusicCue(const char* name)
{
    // Cues by name have no player yet: the name is built and nothing plays.
    char cue[256];
    std::snprintf(cue, sizeof cue, "music/music_cues/%s", name ? name : "");
    return false;
}

bool CGameSound::StartMusic(bool)
{
    m_uFlags |= kMusicEnabled;
    if (!(m_voice.m_uFlags & kVoiceEnabled))
    {
        ResetVoice();
        m_voice.m_uFlags |= kVoiceEnabled;
    }
    // Lets the call be repeated without restarting a track that already plays.
    if (m_uState != kStateNone && Sound().IsPlaying(m_iMusicInstance)) return true;
    if ((m_uFlags & kOverrideWaiting) && m_iOverride != -1)
    {
        m_uState = kStateOverride;
        m_iMusicInstance = Sound().SetMusicState(m_iOverride, true);
        m_uFlags |= kMusicStarted;
        // With state and target both override, a transition left running would take the falling
        // level in ApplyMusicFade and release the track at its end. A transition to another target
        // keeps running, so an override that was fading out still ends.
        if (m_uTarget == kStateOverride) m_uFlags &= uint8_t(~kTransitionRunning);
        return true;
    }
    m_uState = kStateNone;
    m_fNextCheck = 0.0f;
    // With this flag clear, the next Update picks the zone's track and fades it in from nothing.
    m_uFlags &= uint8_t(~kMusicStarted);
    return true;
}

// A name starts an override; null fades the held one out. If a new name is not found, the old
// override's id is already gone and the target stays as it was.
bool CGameSound::SetMusic(const char* name, float seconds)
{
    if (name)
    {
        // The override held before gives its id back, also one that plays or fades in.
        ReleaseHeld(m_iOverride);
        m_iOverride = Sound().GetSoundId(name, 0, 1);
        if (m_iOverride == -1) return false;
        m_uTarget = kStateOverride;
        // The instance has to be set before StartTransition, which adjusts its levels at once.
        m_iMusicInstance = Sound().SetMusicState(m_iOverride, true);
        Sound().PlayMusic2D(m_iCueOut);
        StartTransition(kStateOverride, seconds);
        return true;
    }
    if (m_iOverride == -1) return false;
    // Combat is only the nominal target. When the override has faded out, ApplyMusicFade clears
    // kMusicStarted, and Update then starts the zone's track from nothing towards calm.
    m_uTarget = kStateCombat;
    StartTransition(kStateCombat, seconds);
    return true;
}

// ---------------------------------------------------------------------------------------
// Music per frame

void CGameSound::StartTransition(uint32_t target, float seconds)
{
    m_uTarget = target;
    m_uFlags |= kTransitionRunning;
    m_fTransitionLength = seconds;
    m_fTransitionEnd = Now() + seconds;
    // Applied immediately so the new instance does not wait a frame for its first levels. The
    // state itself changes only when the clock has passed the end, even for a length of 0.
    ApplyMusicFade();
}

void CGameSound::StartMusicTransition(bool combat)
{
    // An override is not disturbed by threat, and a running transition finishes before another may
    // begin.
    if (m_uState == kStateOverride || (m_uFlags & kTransitionRunning)) return;
    if (combat)
    {
        if (m_uState == kStateCombat) return;
        Sound().PlayMusic2D(m_iCueIn);
        StartTransition(kStateCombat, kTransitionSeconds);
        return;
    }
    if (m_uState == kStateCalm) return;
    // The out cue marks the end of combat, so the first fade from nothing to calm goes without it.
    if (m_uState == kStateCombat) Sound().PlayMusic2D(m_iCueOut);
    StartTransition(kStateCalm, kTransitionSeconds);
}

void CGameSound::UpdateMusicIntensity()
{
    const float now = Now();
    IGame* game = GetGame();
    const bool blocked = GetConversationSystem().IsActive() || !GetOptions().GetSwitch(COptions::kMusic) ||
                         m_iCalmCombat == -1 || GetHud().IsCinematic() || GetMap().IsSpecialZone();
    // While blocked, combat music is led back to calm, and pushing the next check on keeps threat
    // from being read for 2 seconds after the last blocked frame in combat.
    if (blocked)
    {
        if (m_uState == kStateCombat)
        {
            if (!(m_uFlags & kTransitionRunning))
            {
                Sound().PlayMusic2D(m_iCueOut);
                StartTransition(kStateCalm, kTransitionSeconds);
            }
            m_fNextCheck = now + kTransitionSeconds;
        }
        return;
    }
    if (now > m_fNextCheck)
    {
        const int32_t controller = GetInput().GetPrimaryController();
        // Without a primary controller there is no actor and threat is not read, but a calm timer
        // already set can still expire below.
        CActor* actor = controller >= 0 ? AsActor(GetEntity(GetPlayerActor(controller))) : nullptr;
        if (actor && game)
        {
            float threat = GetAi().FindBrainThreat(actor->GetBrain());
            // A negative threat ends the whole update, including the calm timer's test below.
            if (threat < 0.0f) return;
            // An active course counts as combat whatever the brain reports, since 2.0 is above the
            // 1.0 needed to enter it.
            if (GetSimulator().IsCourseActive()) threat = 2.0f;
            if (m_uState != kStateCombat)
            {
                if (threat >= 1.0f)
                {
                    StartMusicTransition(true);
                    m_fNextCheck = now + kTransitionSeconds;
                }
            }
            else if (threat < 0.1f)
            {
                // Combat ends only after 15 seconds without threat rising above 0.1. Falling below
                // at 100 s sets the timer to 115; a reading above 0.1 before then sets it back to
                // 0, which means no timer. The gap between 1.0 to enter and 0.1 to leave stops the
                // music from flickering.
                if (m_fCalmTimer == 0.0f) m_fCalmTimer = now + 15.0f;
            }
            else if (threat > 0.1f)
                m_fCalmTimer = 0.0f;
        }
    }
    if (m_fCalmTimer != 0.0f && now > m_fCalmTimer)
    {
        StartMusicTransition(false);
        m_fCalmTimer = 0.0f;
        m_fNextCheck = now + kTransitionSeconds;
    }
}

void CGameSound::ApplyMusicFade()
{
    if (!(m_uFlags & kTransitionRunning)) return;
    float r = m_fTransitionEnd - Now();
    const bool done = r < 0.0f;
    if (done) r = 0.0f;
    // f is the falling level and g the rising one. With a length of 2 s and 0.5 s left, f is 0.25
    // and g 0.75, so a change to calm sets a to 0.75 and b to 0.25. A length of 0 goes straight to
    // f 0 and g 1.
    float f = m_fTransitionLength > 0.0f ? r / m_fTransitionLength : 0.0f;
    float g = 1.0f - f;
    if (g < 0.0f) g = 0.0f;
    // From no state there is nothing to fade out, so f is 0. g was taken before this and still
    // rises.
    if (m_uState < kStateCalm)
        f = 0.0f;
    else if (f > 1.0f)
        f = 1.0f;
    float a, b;
    // The two layers can be mixed apart only when the instance supports it and no override is
    // held; otherwise both pairs share one level.
    if (Sound().IsChannelMix(m_iMusicInstance) && m_iOverride == -1)
    {
        if (m_uTarget == kStateNone)
        {
            a = f;
            b = m_uState == kStateCalm ? 0.0f : f;
        }
        else if (m_uTarget == kStateCalm)
        {
            a = g;
            b = f;
        }
        else
        {
            a = f;
            b = g;
        }
    }
    else if (m_uTarget != kStateNone && m_uState != kStateOverride)
        a = b = g;
    else
        a = b = f;
    // The first stereo pair carries the calm layer, the second the combat layer.
    Sound().AdjustInstance(m_iMusicInstance, a, b);
    if (!done) return;
    // Tests the state being left, so it must come before the target is copied into it. Clearing
    // kMusicStarted makes Update choose the zone's track again.
    if (m_uState == kStateOverride)
    {
        ReleaseHeld(m_iOverride);
        m_uFlags &= uint8_t(~kMusicStarted);
    }
    m_uFlags &= uint8_t(~kTransitionRunning);
    m_uState = m_uTarget;
}

void CGameSound::Update()
{
    // Voices and entity sounds run even with music disabled: StopMusic clears kMusicEnabled but
    // may leave a voice fading, which is stopped from here.
    UpdateVoice();
    UpdateEntitySounds();
    if (!(m_uFlags & kMusicEnabled)) return;
    if (!GetClock().IsPaused()) UpdateMusicIntensity();
    ApplyMusicFade();
    if (m_uFlags & kMusicStarted)
    {
        if (m_iOverride != -1 && m_uState != kStateNone && m_iMusicInstance == -1)
            m_iMusicInstance = Sound().SetMusicState(m_iOverride, true);
        return;
    }
    const bool music = GetOptions().GetSwitch(COptions::kMusic);
    // With the music option off, or without the first track, the ambient track plays instead.
    if (music && m_iCalmCombat != -1)
        m_iMusicInstance = Sound().SetMusicState(m_iCalmCombat, true);
    else if (m_iAmbient != -1)
        m_iMusicInstance = Sound().SetMusicState(m_iAmbient, true);
    else
        return;
    // kMusicStarted is still clear here, so the next frame tries again.
    if (m_iMusicInstance == -1) return;
    m_uFlags |= kMusicStarted;
    m_uState = kStateNone;
    if (!(m_uFlags & kTransitionRunning)) StartTransition(kStateCalm, kTransitionSeconds);
}

// ---------------------------------------------------------------------------------------
// The voice slot

void CGameSound::PlayEntitySound(uint32_t entity, int32_t id, int32_t priority)
{
    if (!(m_voice.m_uFlags & kVoiceEnabled) || !PlayInputAllowed()) return;
    ++m_iVoiceRequests;
    m_iLastVoice = id;
    m_uLastVoiceEntity = entity;
    m_iLastVoicePriority = priority;
    // A playing voice is cut only by a different sound of higher priority. With priority 5 playing
    // and 2 waiting, a request of 6 cuts in, 3 replaces the waiting one, and 2 is dropped. An
    // ended voice still counts as playing until UpdateVoice clears it.
    if (m_voice.m_iInstance != -1 && (id == m_voice.m_iSound || priority <= m_voice.m_iPriority))
    {
        if (id != m_voice.m_iPendingSound && priority > m_voice.m_iPendingPriority)
        {
            m_voice.m_iPendingEntity = int32_t(entity);
            m_voice.m_iPendingSound = id;
            m_voice.m_iPendingPriority = priority;
        }
        return;
    }
    StartVoice(entity, id, priority);
}

void CGameSound::StartVoice(uint32_t entity, int32_t id, int32_t priority)
{
    auto forget = [this]
    {
        m_voice.m_iPendingEntity = 0;
        m_voice.m_iPendingSound = -1;
        m_voice.m_iPendingPriority = -1;
    };
    if (!PlayInputAllowed())
    {
        forget();
        return;
    }
    // A new voice cuts the one that plays.
    if (m_voice.m_iInstance != -1) Sound().StopInstance(m_voice.m_iInstance);
    int32_t handle = -1;
    // An entity that is not an actor leaves the handle at -1, so the slot ends up empty although
    // the old voice has been stopped.
    if (CActor* actor = AsActor(GetEntity(entity)))
        handle = actor->GetPlayerIndex() < 0
                     ? Sound().Play(id)
                     : Sound().PlayAt(id, actor->GetOrigin(), 1.0f, 0.0f, 3900.0f, 450.0f, false);
    if (handle != -1)
    {
        m_voice.m_iSound = id;
        m_voice.m_iPriority = priority;
        m_voice.m_iInstance = handle;
        m_voice.m_fFade = 1.0f;
    }
    else
    {
        m_voice.m_iSound = -1;
        m_voice.m_iPriority = -1;
        m_voice.m_iInstance = -1;
        m_voice.m_fFade = 0.0f;
    }
    m_voice.m_uFlags &= uint8_t(~kVoiceFading);
    // The request is dropped whether or not the sound started, so a failing one is not tried every
    // frame.
    forget();
}

void CGameSound::UpdateVoice()
{
    const float now = Now();
    auto clear = [this]
    {
        m_voice.m_iSound = -1;
        m_voice.m_iPriority = -1;
        m_voice.m_iInstance = -1;
        m_voice.m_fFade = 0.0f;
        m_voice.m_uFlags &= uint8_t(~kVoiceFading);
    };
    // Comes before the enabled test because ResetVoice starts the fade and disables the slot
    // together.
    if ((m_voice.m_uFlags & kVoiceFading) && Sound().IsPlaying(m_voice.m_iInstance))
    {
        // The level only times the stop; the instance's volume stays.
        m_voice.m_fFade -= 4.0f * (now - m_voice.m_fResetTime);
        if (m_voice.m_fFade <= 0.0f)
        {
            Sound().StopInstance(m_voice.m_iInstance);
            clear();
        }
    }
    if (!(m_voice.m_uFlags & kVoiceEnabled)) return;
    if (m_voice.m_iInstance != -1 && !Sound().IsPlaying(m_voice.m_iInstance)) clear();
    // Runs after the clearing above, so a waiting voice starts in the same frame in which the end
    // of the old one is noticed.
    if (m_voice.m_iInstance == -1 && m_voice.m_iPendingSound != -1)
        StartVoice(uint32_t(m_voice.m_iPendingEntity), m_voice.m_iPendingSound, m_voice.m_iPendingPriority);
}

void CGameSound::ResetVoice()
{
    if (m_voice.m_iInstance != -1 && Sound().IsPlaying(m_voice.m_iInstance))
        m_voice.m_uFlags |= kVoiceFading;
    else
    {
        m_voice.m_iSound = -1;
        m_voice.m_iPriority = -1;
        m_voice.m_iInstance = -1;
        m_voice.m_fFade = 0.0f;
        m_voice.m_uFlags &= uint8_t(~kVoiceFading);
    }
    m_voice.m_uFlags &= uint8_t(~kVoiceEnabled);
    m_voice.m_iPendingEntity = 0;
    m_voice.m_iPendingSound = -1;
    m_voice.m_iPendingPriority = -1;
    m_voice.m_fResetTime = Now();
}

// Leaves the waiting request in place, so UpdateVoice can start it next, unlike ResetVoice, which
// drops it.
void CGameSound::StopCurrent()
{
    if (m_voice.m_iInstance != -1) Sound().StopInstance(m_voice.m_iInstance);
    m_voice.m_iSound = -1;
    m_voice.m_iPriority = -1;
    m_voice.m_iInstance = -1;
    m_voice.m_fFade = 0.0f;
    m_voice.m_uFlags &= uint8_t(~kVoiceFading);
}

// ---------------------------------------------------------------------------------------
// Combo voices and action entities

void CGameSound::PlayCue(int32_t index, float ignored)
{
    // Guards the two-entry id array. Despite its name, the second parameter is passed on to
    // Play3D.
    if (index < 0 || index > 1) return;
    Sound().Play3D(g_aiComboVoices[index], {0.0f, 0.0f, 0.0f}, 1.0f, ignored, 1300.0f, 150.0f);
}

void CGameSound::UpdateEntityFxPositions()
{
    // The action entities in world order: each moves its effects to where it stands now.
    IWorld* world = GetWorld();
    if (!world) return;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        if (CActionEntity* action = AsActionEntity(world->GetEntityByIndex(i))) action->UpdateFxPositions();
}

// ---------------------------------------------------------------------------------------
// Debounce

CSoundDebounce& GetSoundDebounce()
{
    static CSoundDebounce s_debounce;
    return s_debounce;
}

bool CSoundDebounce::MayPlay(int32_t id)
{
    const float now = Now();
    int32_t free = -1;
    // The scan does not stop at the first free entry, because the same id may still be active
    // further on.
    for (int32_t i = 0; i < kEntries; ++i)
    {
        // An entry never used is free, also in the first 0.12 s of the clock.
        if (m_aiIds[i] != -1 && m_afTimes[i] > now - kWindow)
        {
            // A refusal does not renew the time. A sound asked for at 1.00, 1.05, 1.10 and 1.15 s
            // starts at 1.00 and again at 1.15.
            if (m_aiIds[i] == id) return false;
        }
        else if (free < 0)
            free = i;
    }
    if (free >= 0)
    {
        m_aiIds[free] = id;
        m_afTimes[free] = now;
    }
    return true;
}

// Needed if the clock starts again from a lower value: old times would then lie ahead of it and
// refuse their ids until it caught up.
void CSoundDebounce::Reset()
{
    for (int32_t i = 0; i < kEntries; ++i)
    {
        m_aiIds[i] = -1;
        m_afTimes[i] = 0.0f;
    }
}
