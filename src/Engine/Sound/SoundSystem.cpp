// The sound system's object, life cycle, volumes, listener and per-frame work, and the
// accessors of the game's one sound system.
#include "Engine/Sound/FModSoundSystem.h"
#include "Engine/Sound/GameSound.h"

#include <cmath>
#include <cstring>

#include "app/Client.h"
#include "core/Clock.h"
#include "core/MathUtils.h"
#include "core/data/XmlCache.h"
#include "core/files/FileMgr.h"
#include "fmodex/Fmod.h"
#include "gap/Audio.h"
#include "gap/Thread.h"

namespace
{
constexpr uint32_t kStreamBufferSize = 0x80000; // STREAMING_SOUND_BUFSIZE, raw bytes
constexpr float kMasterScale = 0.3f;
constexpr float kPumpSeconds = 0.16f;
constexpr int64_t kPumpStepNanoseconds = 10'000'000;

// Process-wide: how often Shutdown and UpdateInstances ran.
int32_t g_iShutdowns = 0;
uint32_t g_uUpdateCalls = 0;

float ClampVolume(float volume)
{
    // Not at least 0 (negative or not a number) gives 0.
    if (!(volume >= 0.0f)) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

float RealSeconds()
{
    return GetClock().GetSeconds(false);
}

// The layer's channels play on the game's clock: the fixed step when one is set.
double SteppedSeconds()
{
    return double(GetClock().GetSeconds(true));
}

FMOD_VECTOR ToFmod(const SVec3& v)
{
    return {v.x, v.y, v.z};
}

bool Normalise(SVec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 1e-6f) || !std::isfinite(length)) return false;
    v = {v.x / length, v.y / length, v.z / length};
    return true;
}

void LoadExtraBanksHook()
{
    GetSoundSystem()->LoadExtraBanks();
}
} // namespace

int32_t CheckFmodResult(int32_t result, const char*, int32_t, const char*)
{
    return result;
}

CSoundSystem::CSoundSystem() = default;

CSoundSystem::~CSoundSystem()
{
    m_bDestroying = true;
    Shutdown();
    for (int32_t i = m_iInstances - 1; i >= 0; --i)
        RemoveInstanceAt(i);
    for (int32_t i = m_iSounds - 1; i >= 0; --i)
        RemoveSoundEntry(i);
    for (int32_t i = 0; i < m_iBanks; ++i)
        delete m_apBanks[i];
    m_iBanks = 0;
    if (m_pAudioContext)
    {
        m_pAudioContext->close();
        m_pAudioContext->release();
        m_pAudioContext = nullptr;
    }
}

void CSoundSystem::KeepAlive() const
{
    GetClient()->RenderFrame(0);
}

// Starts the system whenever the audio context opens; volumes of 0 only mute the groups,
// so that a volume raised later is heard. Without an audio context sound is off.
bool CSoundSystem::Init()
{
    if (m_bInitialised) return false;
    m_pAudioContext = Gap::Audio::igAudioContext::instantiateFromPool(nullptr);
    if (m_pAudioContext) m_pAudioContext->addRef();
    KeepAlive();
    if (!m_pAudioContext || !m_pAudioContext->open())
    {
        if (m_pAudioContext)
        {
            m_pAudioContext->release();
            m_pAudioContext = nullptr;
        }
        m_bDisabled = true;
        m_fSoundLevel = 0.0f;
        m_bInitialised = true;
        return true;
    }
    m_bDisabled = false;
    mFMOD = m_pAudioContext->getSoundLibrarySystem();
    KeepAlive();
    FMOD::Null::SetClock(SteppedSeconds);

    CheckFmodResult(mFMOD->createChannelGroup("sfx", &mSfxChannelGroup), __FILE__, __LINE__,
                    "createChannelGroup");
    CheckFmodResult(mFMOD->createChannelGroup("music", &mMusicChannelGroup), __FILE__, __LINE__,
                    "createChannelGroup");
    if (mSfxChannelGroup) mSfxChannelGroup->setVolume(GetSfxVolume());
    if (mMusicChannelGroup) mMusicChannelGroup->setVolume(GetMusicVolume());
    FMOD::ChannelGroup* master = nullptr;
    if (mFMOD->getMasterChannelGroup(&master) == FMOD_OK && master)
    {
        if (mSfxChannelGroup) master->addGroup(mSfxChannelGroup);
        if (mMusicChannelGroup) master->addGroup(mMusicChannelGroup);
        float volume = 1.0f;
        if (master->getVolume(&volume) != FMOD_OK) volume = 1.0f;
        master->setVolume(volume * kMasterScale);
    }
    SetDebugLevel(0);
    CheckFmodResult(mFMOD->setStreamBufferSize(kStreamBufferSize, FMOD_TIMEUNIT_RAWBYTES), __FILE__, __LINE__,
                    "setStreamBufferSize");
    m_bFmodReady = true;
    SetLoadExtraBanksHook(LoadExtraBanksHook);

    if (LoadBankFolder(BuildBankPath("x_common.pak")) && LoadBankFolder(BuildBankPath("x_voice.pak")))
        SetListener({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    m_fSoundLevel = 0.0f;
    m_bInitialised = true;
    return true;
}

// Every shut-down forgets the sounds and instances, whose library objects go with the
// system; only the first of the process releases the channel groups.
void CSoundSystem::Shutdown()
{
    if (!m_bInitialised || m_bDisabled) return;
    for (int32_t slot = 0; slot < 2; ++slot)
        if (m_aszZoneBanks[slot][0])
        {
            UnloadBankFolder(m_aszZoneBanks[slot], false);
            m_aszZoneBanks[slot][0] = 0;
        }
    UnloadBankFolder("x_common.pak", false);
    UnloadBankFolder("x_voice.pak", false);
    ResetAll(false);
    if (++g_iShutdowns == 1 && m_bFmodReady)
    {
        if (mSfxChannelGroup) mSfxChannelGroup->release();
        if (mMusicChannelGroup) mMusicChannelGroup->release();
    }
    m_bFmodReady = false;
    mSfxChannelGroup = nullptr;
    mMusicChannelGroup = nullptr;
    if (GetSoundSystem() == this) SetLoadExtraBanksHook(nullptr);
    if (m_pAudioContext)
    {
        m_pAudioContext->close();
        m_pAudioContext->release();
        m_pAudioContext = nullptr;
    }
    mFMOD = nullptr;
    m_bInitialised = false;
}

void CSoundSystem::SetSfxVolume(float volume)
{
    mSfxVolume = ClampVolume(volume);
    if (mSfxChannelGroup) mSfxChannelGroup->setVolume(mSfxVolume);
}

void CSoundSystem::SetMusicVolume(float volume)
{
    mMusicVolume = ClampVolume(volume);
    if (mMusicChannelGroup) mMusicChannelGroup->setVolume(mMusicVolume);
}

// The up vector is the world's up (z) made square to the forward direction, as the game's
// basis of a direction gives it; a forward that is zero or not finite gets (0, 0, 1).
void CSoundSystem::SetListener(const SVec3& position, const SVec3& forward)
{
    SVec3 direction = forward, side, up = {0.0f, 0.0f, 1.0f};
    if (Normalise(direction))
    {
        BuildBasisFromForward(direction, side, up);
        if (!Normalise(up)) up = {0.0f, 0.0f, 1.0f};
    }
    if (!Off() && mFMOD)
    {
        const FMOD_VECTOR p = ToFmod(position), v = {0.0f, 0.0f, 0.0f}, f = ToFmod(forward), u = ToFmod(up);
        CheckFmodResult(mFMOD->set3DListenerAttributes(0, &p, &v, &f, &u), __FILE__, __LINE__,
                        "set3DListenerAttributes");
    }
    m_vListener = position;
    m_vListenerForward = forward;
}

void CSoundSystem::UpdateInstances(int32_t, float frameTime)
{
    if (Off()) return;
    m_fSoundLevel -= m_fSoundLevel * frameTime;
    Update();
    if ((++g_uUpdateCalls & 1) == 0) return;
    for (int32_t i = 0; i < m_iInstances;)
    {
        FMOD::Channel* channel = m_aInstances[i].m_instance.m_pChannel;
        bool playing = false;
        if (!channel || channel->isPlaying(&playing) != FMOD_OK || !playing)
            RemoveInstanceAt(i);
        else
            ++i;
    }
}

void CSoundSystem::Update()
{
    if (Off() || !m_bFmodReady || !mFMOD) return;
    CheckFmodResult(mFMOD->update(), __FILE__, __LINE__, "update");
}

// The main thread waits between the updates rather than spinning. The layer's channels
// play on the game's clock (SteppedSeconds): under a fixed step that clock stands still
// while the main thread is held here, so real time spent waiting changes nothing for them
// and one update is all the layer can act on.
void CSoundSystem::PumpUpdates()
{
    if (!m_bFmodReady) return;
    if (!PumpWaitsRealTime())
    {
        Update();
        return;
    }
    const float start = RealSeconds();
    for (;;)
    {
        Update();
        if (RealSeconds() - start >= kPumpSeconds) break;
        Gap::Core::igSleepNanoseconds(kPumpStepNanoseconds);
    }
}

bool CSoundSystem::PumpWaitsRealTime() const
{
    return GetClock().GetFixedStep() == 0;
}

void CSoundSystem::SetDebugLevel(int32_t level)
{
    static constexpr uint32_t kLevels[] = {0u, 0xFFFFu, 0x1401u, 0x1402u};
    FMOD_Debug_SetLevel(level >= 0 && level <= 3 ? kLevels[level] : 0u);
}

bool CSoundSystem::LoadExtraBanks()
{
    if (Off()) return true;
    LoadBankFolder(BuildBankPath("x_vce_dlc.pak"));
    return true;
}

// ---------------------------------------------------------------------------------
// The game's one sound system

namespace
{
ISoundSystem* g_pSound = nullptr;

CSoundSystem& DefaultSound()
{
    static CSoundSystem s_sound;
    return s_sound;
}
} // namespace

ISoundSystem* GetSoundSystem()
{
    return g_pSound ? g_pSound : &DefaultSound();
}

void SetSoundSystem(ISoundSystem* system)
{
    g_pSound = system;
}

ISoundSystem* GetDefaultSoundSystem()
{
    return &DefaultSound();
}

int32_t CountLimitedSoundInstances()
{
    return CSoundSystem::CountLimited();
}

const char* GetDefaultSoundName(int32_t id)
{
    return DefaultSound().GetSoundName(id);
}

