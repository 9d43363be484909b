// The game's sound system over the sound library layer, with its accessor.
#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SurfaceMaterials.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileSetReadAhead.h"
#include "fmodex/Fmod.h"
#include "fx/FxManager.h"

namespace
{
FMOD_VECTOR ToFmod(const SVec3& v)
{
    return {v.x, v.y, v.z};
}

// Sounds are known by name from the banks it loaded and created in the sound library the
// first time one is asked for; plays go to the "sfx" and "music" groups, and the plays
// that are kept (PlayAt, PlayAtLimited, music) are instances under handles from 1 that
// are never reused: at most kInstances, of which at most kMaxLimitedSoundInstances limited.
class CSoundSystem final : public ISoundSystem
{
  public:
    // The bank of a character sound ("char/BANK/NAME") into the buffer; false when the name
    // names none.
    static bool BankOf(const char* name, char* bank, size_t size)
    {
        const char* slash = std::strchr(name + 5, '/');
        const size_t length = slash ? size_t(slash - (name + 5)) : 0;
        if (length == 0 || length >= size) return false;
        std::memcpy(bank, name + 5, length);
        bank[length] = 0;
        return true;
    }
    // The bank file GetSoundId reads: only while the sound system is up already (starting
    // it is left to GetSoundId), for a name it does not know, of a bank not tried yet that
    // LoadBank accepts.
    bool QueueSoundReadAhead(CFileSetReadAhead& set, const char* name) override
    {
        if (!name || !*name || !m_pFmod || strncasecmp(name, "char/", 5) != 0 || Find(name) >= 0) return false;
        char bank[kBankLength];
        if (!BankOf(name, bank, sizeof(bank)) || m_iTried >= kTriedBanks || std::strpbrk(bank, "\\:") || std::strstr(bank, ".."))
            return false;
        for (int32_t i = 0; i < m_iTried; ++i)
            if (strcasecmp(m_aszTried[i], bank) == 0) return false;
        char path[96];
        std::snprintf(path, sizeof(path), "data/sounds/%s.xmlb", bank);
        return set.Queue(path);
    }
    bool IsSoundKnown(const char* name) const override { return name && *name && m_pFmod && Find(name) >= 0; }
    // A character sound ("char/BANK/NAME") reads its bank the first time one is asked for.
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        if (!name || !*name || !Ready()) return -1;
        int32_t known = Find(name);
        if (known < 0 && strncasecmp(name, "char/", 5) == 0)
        {
            char bank[kBankLength];
            if (!BankOf(name, bank, sizeof(bank)) || !MarkTried(bank)) return -1;
            LoadBank(bank);
            known = Find(name);
        }
        if (known < 0) return -1;
        SKnown& sound = m_aKnown[known - 1];
        if (!sound.m_pSound)
        {
            // The demo has no audio: the sound's file is named after it and not read.
            // "sounds/NAME.fsb": a name is shorter than kNameLength, so the path always fits.
            char path[kNameLength + 16];
            const size_t length = strnlen(sound.m_szName, kNameLength - 1);
            std::memcpy(path, "sounds/", 7);
            std::memcpy(path + 7, sound.m_szName, length);
            std::memcpy(path + 7 + length, ".fsb", 5);
            FMOD_CREATESOUNDEXINFO info = {};
            info.cbsize = int32_t(sizeof(info));
            const FMOD_MODE mode =
                FMOD_SOFTWARE | FMOD_3D | (sound.m_bLoop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
            if (m_pFmod->createSound(path, mode, &info, &sound.m_pSound) != FMOD_OK) sound.m_pSound = nullptr;
        }
        return known;
    }
    bool HasSound(const char* name) override
    {
        return name && *name && Ready() && (Find(name) >= 0 || GetSoundId(name, 0, 0) >= 0);
    }

    void Play3D(int32_t id, const SVec3& position, float volume, float, float maxDistance,
                float minDistance) override
    {
        const FMOD_VECTOR at = ToFmod(position);
        PlayChannel(id, &at, volume, maxDistance, minDistance, false);
    }
    void PlayAt(int32_t id, const SVec3& position, float volume, float, float maxDistance, float minDistance,
                bool) override
    {
        const FMOD_VECTOR at = ToFmod(position);
        AddInstance(id, PlayChannel(id, &at, volume, maxDistance, minDistance, false), false);
    }
    int32_t PlayAtLimited(int32_t id, const SVec3& position, float volume, float, float maxDistance,
                          float minDistance, bool) override
    {
        if (m_iLimited >= kMaxLimitedSoundInstances || !SoundOf(id) || !HasRoom()) return -1;
        const FMOD_VECTOR at = ToFmod(position);
        return AddInstance(id, PlayChannel(id, &at, volume, maxDistance, minDistance, false), true);
    }
    // The music track: the current one stops, the new one plays on the music group (counted
    // among the limited instances when the flag is set, though never refused for them).
    int32_t PlayMusic(int32_t id, bool limited) override
    {
        if (m_iMusic >= 0) StopInstance(m_iMusic);
        m_iMusic = -1;
        if (SoundOf(id) && HasRoom())
            m_iMusic = AddInstance(id, PlayChannel(id, &m_vListener, 1.0f, 1.0f, -1.0f, true), limited);
        return m_iMusic;
    }
    // Without position: at the listener, unless the effects are silent.
    void PlaySfx2D(int32_t id) override
    {
        if (m_fSfxVolume > 0.0f) PlayChannel(id, &m_vListener, 1.0f, 1.0f, -1.0f, false);
    }
    bool IsPlaying(int32_t handle) override { return FindInstance(handle) != nullptr; }
    void StopInstance(int32_t handle) override
    {
        if (SInstance* instance = FindInstance(handle)) RemoveInstance(*instance, true);
    }

    // Footsteps and the liquid hit by the surface material's sounds ("material/footstep/fs_"
    // and "material/hit/hit_" with the material's name); a material without a sound of its
    // own takes material 0's.
    void PlayFootstepSound(uint8_t material, const SVec3& position, float volume, float maxDistance) override
    {
        Play3D(MaterialSound("material/footstep/fs_", material), position, volume, 0.0f, maxDistance, 150.0f);
    }
    // The material's step effect ("base/material/footstep/fs_" and its name) when the zone
    // loaded it, else material 0's.
    void PlayFootstepEffect(uint8_t material, const SVec3& position, const SVec3& direction) override
    {
        IFxManager* fx = GetFxManager();
        const uint32_t id = fx ? MaterialEffect(*fx, material) : 0;
        if (!id) return;
        SFxRequest request = {};
        request.m_uTemplateId = id;
        request.m_vPosition = position;
        request.m_vDirection = direction;
        request.m_iAttachIndex = -1;
        request.m_fUnset0 = -1.0f;
        request.m_fScale = 1.0f;
        request.m_fValueC = 1.0f;
        request.m_afUnset[0] = request.m_afUnset[1] = request.m_afUnset[2] = -1.0f;
        fx->PlayEffect(request);
    }
    void PlayLiquidHitSound(const SVec3& position, float volume, float maxDistance) override
    {
        PlayDefaultHitSound(position, volume, maxDistance);
    }
    void PlayDefaultHitSound(const SVec3& position, float volume, float maxDistance) override
    {
        Play3D(GetSoundId("material/hit/hit_liquid", 0, 0), position, volume, 0.0f, maxDistance, 150.0f);
    }

    // A bank "NAME" is the document "data/sounds/NAME.xmlb": root "SOUNDBANK", one "sound"
    // element per sound with its "name" (and "loop" "true" for a sound that repeats until
    // stopped) inside the root's "folder", by default "char/NAME/". A missing or damaged
    // bank adds nothing; a full table keeps the names it has.
    bool LoadBank(const char* bank) override
    {
        // The name comes from character data: it names a bank, never a path.
        if (!bank || !*bank || std::strlen(bank) >= size_t(kBankLength) || std::strpbrk(bank, "/\\:") ||
            std::strstr(bank, ".."))
            return false;
        MarkTried(bank);
        char path[96];
        std::snprintf(path, sizeof(path), "data/sounds/%s.xmlb", bank);
        XmlbDocument document;
        if (!document.Load(path, false, 0, false)) return false;
        const XmlbNode* root = document.GetRoot("SOUNDBANK");
        if (!root) return false;
        char folder[kNameLength];
        const char* given = root->FindAttribute("folder");
        const int folderLength = given ? std::snprintf(folder, sizeof(folder), "%s", given)
                                       : std::snprintf(folder, sizeof(folder), "char/%s/", bank);
        if (folderLength < 0 || folderLength >= int(sizeof(folder)) || *folder == '/' ||
            std::strpbrk(folder, "\\:") || std::strstr(folder, ".."))
            return false;
        for (const XmlbNode* sound = root->GetFirstChild(); sound; sound = sound->GetNextSibling())
        {
            const char* name = sound->FindAttribute("name");
            // A sound's name becomes the path of its file: it stays inside the sounds.
            if (!name || !*name || *name == '/' || std::strpbrk(name, "\\:") || std::strstr(name, ".."))
                continue;
            char full[kNameLength];
            const int written = std::snprintf(full, sizeof(full), "%s%s", folder, name);
            if (written <= 0 || written >= int(sizeof(full)) || Find(full) >= 0) continue;
            if (m_iKnown >= kKnownSounds) break;
            m_auKnownHashes[m_iKnown] = CaseFoldedHash(full, size_t(written));
            SKnown& known = m_aKnown[m_iKnown++];
            std::memcpy(known.m_szName, full, size_t(written) + 1);
            const char* loop = sound->FindAttribute("loop");
            known.m_bLoop = loop && (strcasecmp(loop, "true") == 0 || std::strcmp(loop, "1") == 0);
        }
        return true;
    }
    // The names stay in their rows so that ids handed out never name another sound; their
    // library sounds are released, which stops what still plays of them.
    void UnloadBank(const char* bank) override
    {
        if (!bank || !*bank) return;
        char prefix[kNameLength];
        const int written = std::snprintf(prefix, sizeof(prefix), "char/%s/", bank);
        if (written <= 0 || written >= int(sizeof(prefix))) return;
        for (int32_t i = 0; i < m_iKnown; ++i)
            if (strncasecmp(m_aKnown[i].m_szName, prefix, size_t(written)) == 0)
            {
                if (m_aKnown[i].m_pSound) m_aKnown[i].m_pSound->release();
                m_aKnown[i] = SKnown();
                m_auKnownHashes[i] = 0;
            }
    }

    void Init(int32_t) override { Ready(); }
    void Shutdown() override { StopAll(); }
    // The library's update every frame; every second frame the instances whose channel
    // ended are let go.
    void Tick(int32_t, float) override
    {
        if (!m_pFmod) return;
        m_pFmod->update();
        if ((++m_uTicks & 1) == 0) return;
        for (SInstance& instance : m_aInstances)
        {
            if (instance.m_iHandle < 0) continue;
            bool playing = false;
            if (!instance.m_pChannel || instance.m_pChannel->isPlaying(&playing) != FMOD_OK || !playing)
                RemoveInstance(instance, false);
        }
    }
    // Stops every instance at once; the volumes stay as they were.
    // TODO(Engine/Sound): fade the groups out over the seconds before the stop.
    void FadeOutAll(float) override { StopAll(); }
    void SetEffectsVolume(float volume) override
    {
        m_fSfxVolume = Clamp01(volume);
        if (m_pSfx) m_pSfx->setVolume(m_fSfxVolume);
    }
    void SetMusicVolume(float volume) override
    {
        m_fMusicVolume = Clamp01(volume);
        if (m_pMusic) m_pMusic->setVolume(m_fMusicVolume);
    }

    int32_t CountLimited() const { return m_iLimited; }
    const char* GetName(int32_t id) const
    {
        return id >= 1 && id <= m_iKnown ? m_aKnown[id - 1].m_szName : nullptr;
    }

  private:
    static constexpr int32_t kInstances = 89;
    static constexpr int32_t kTriedBanks = 32;
    static constexpr int32_t kBankLength = 65;
    static constexpr int32_t kKnownSounds = 350;
    static constexpr int32_t kNameLength = 96;
    struct SKnown
    {
        char m_szName[kNameLength] = {};
        bool m_bLoop = false;
        FMOD::Sound* m_pSound = nullptr;
    };
    struct SInstance
    {
        int32_t m_iHandle = -1;
        FMOD::Channel* m_pChannel = nullptr;
        bool m_bLimited = false;
    };

    static float Clamp01(float v) { return v >= 0.0f ? (v > 1.0f ? 1.0f : v) : 0.0f; }

    // The library system with its two groups under the master group, and the common bank,
    // made on first use.
    bool Ready()
    {
        if (m_pFmod) return true;
        if (FMOD::System_Create(&m_pFmod) != FMOD_OK)
        {
            m_pFmod = nullptr;
            return false;
        }
        m_pFmod->createChannelGroup("sfx", &m_pSfx);
        m_pFmod->createChannelGroup("music", &m_pMusic);
        if (m_pSfx) m_pSfx->setVolume(m_fSfxVolume);
        if (m_pMusic) m_pMusic->setVolume(m_fMusicVolume);
        FMOD::ChannelGroup* master = nullptr;
        if (m_pFmod->getMasterChannelGroup(&master) == FMOD_OK && master)
        {
            if (m_pSfx) master->addGroup(m_pSfx);
            if (m_pMusic) master->addGroup(m_pMusic);
            float volume = 1.0f;
            if (master->getVolume(&volume) != FMOD_OK) volume = 1.0f;
            master->setVolume(volume * 0.3f);
        }
        FMOD_Debug_SetLevel(0);
        m_pFmod->setStreamBufferSize(0x80000, FMOD_TIMEUNIT_RAWBYTES);
        LoadBank("x_common");
        return true;
    }
    // Ids start at 1: callers take 0 for no sound.
    int32_t Find(const char* name) const
    {
        // Names that compare alike without case hash alike: only rows of the name's hash
        // are compared.
        const uint32_t hash = CaseFoldedHash(name, std::strlen(name));
        for (int32_t i = 0; i < m_iKnown; ++i)
            if (m_auKnownHashes[i] == hash && m_aKnown[i].m_szName[0] &&
                strcasecmp(m_aKnown[i].m_szName, name) == 0)
                return i + 1;
        return -1;
    }
    FMOD::Sound* SoundOf(int32_t id) const
    {
        return id >= 1 && id <= m_iKnown ? m_aKnown[id - 1].m_pSound : nullptr;
    }
    // False when the bank was tried before (or no room is left to note it).
    bool MarkTried(const char* bank)
    {
        for (int32_t i = 0; i < m_iTried; ++i)
            if (strcasecmp(m_aszTried[i], bank) == 0) return false;
        if (m_iTried >= kTriedBanks) return false;
        std::snprintf(m_aszTried[m_iTried++], kBankLength, "%s", bank);
        return true;
    }
    int32_t MaterialSound(const char* prefix, uint8_t material)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "%s%s", prefix, GetMaterialName(material));
        const int32_t id = HasSound(name) ? GetSoundId(name, 0, 0) : -1;
        return id >= 0 || material == 0 ? id : MaterialSound(prefix, 0);
    }
    static uint32_t MaterialEffect(IFxManager& fx, uint8_t material)
    {
        constexpr uint32_t kZoneGroup = 12;
        char name[64];
        std::snprintf(name, sizeof(name), "base/material/footstep/fs_%s", GetMaterialName(material));
        if (fx.IsEffectLoaded(name, kZoneGroup)) return fx.GetEffectId(name, kZoneGroup);
        return material == 0 ? 0u : MaterialEffect(fx, 0);
    }
    // Starts the sound on a free channel of its group at the position; distances are set
    // unless the minimum is -1 or the maximum exactly 1. Null when nothing plays.
    FMOD::Channel* PlayChannel(int32_t id, const FMOD_VECTOR* at, float volume, float maxDistance,
                               float minDistance, bool music)
    {
        FMOD::Sound* sound = SoundOf(id);
        FMOD::Channel* channel = nullptr;
        if (!sound || m_pFmod->playSound(FMOD_CHANNEL_FREE, sound, true, &channel) != FMOD_OK || !channel)
            return nullptr;
        channel->setChannelGroup(music ? m_pMusic : m_pSfx);
        channel->setVolume(volume);
        if (at) channel->set3DAttributes(at, nullptr);
        if (minDistance != -1.0f && maxDistance != 1.0f)
            channel->set3DMinMaxDistance(minDistance > 0.0f ? minDistance : 0.0f,
                                         maxDistance > 0.0f ? maxDistance : 0.0f);
        channel->setPaused(false);
        return channel;
    }
    bool HasRoom() const
    {
        for (const SInstance& instance : m_aInstances)
            if (instance.m_iHandle < 0) return true;
        return false;
    }
    // Keeps the play as an instance; -1 (and the channel stopped) when none was played or
    // no instance is free.
    int32_t AddInstance(int32_t id, FMOD::Channel* channel, bool limited)
    {
        if (!SoundOf(id)) return -1;
        const int32_t handle = int32_t(m_uNextHandle++);
        if (!channel) return -1;
        for (SInstance& instance : m_aInstances)
            if (instance.m_iHandle < 0)
            {
                instance.m_iHandle = handle;
                instance.m_pChannel = channel;
                instance.m_bLimited = limited;
                m_iLimited += limited;
                return handle;
            }
        channel->stop();
        return -1;
    }
    SInstance* FindInstance(int32_t handle)
    {
        if (handle < 0) return nullptr;
        for (SInstance& instance : m_aInstances)
            if (instance.m_iHandle == handle) return &instance;
        return nullptr;
    }
    void RemoveInstance(SInstance& instance, bool stop)
    {
        if (stop && instance.m_pChannel) instance.m_pChannel->stop();
        m_iLimited -= instance.m_bLimited;
        if (instance.m_iHandle == m_iMusic) m_iMusic = -1;
        instance = SInstance();
    }
    void StopAll()
    {
        for (SInstance& instance : m_aInstances)
            if (instance.m_iHandle >= 0) RemoveInstance(instance, true);
    }

    FMOD::System* m_pFmod = nullptr;
    FMOD::ChannelGroup* m_pSfx = nullptr;
    FMOD::ChannelGroup* m_pMusic = nullptr;
    // Until the options set them, both groups play at full volume.
    float m_fSfxVolume = 1.0f;
    float m_fMusicVolume = 1.0f;
    FMOD_VECTOR m_vListener = {-10000.0f, -10000.0f, -10000.0f};
    SInstance m_aInstances[kInstances];
    int32_t m_iLimited = 0;
    int32_t m_iMusic = -1;
    uint32_t m_uNextHandle = 1;
    uint32_t m_uTicks = 0;
    char m_aszTried[kTriedBanks][kBankLength] = {};
    int32_t m_iTried = 0;
    SKnown m_aKnown[kKnownSounds];
    // The case-folded hash of each row's name (CaseFoldedHash).
    uint32_t m_auKnownHashes[kKnownSounds] = {};
    int32_t m_iKnown = 0;
};

CSoundSystem g_sound;
ISoundSystem* g_pSound = nullptr;
} // namespace

ISoundSystem* GetSoundSystem()
{
    return g_pSound ? g_pSound : &g_sound;
}

void SetSoundSystem(ISoundSystem* system)
{
    g_pSound = system;
}

ISoundSystem* GetDefaultSoundSystem()
{
    return &g_sound;
}

int32_t CountLimitedSoundInstances()
{
    return g_sound.CountLimited();
}

const char* GetDefaultSoundName(int32_t id)
{
    return g_sound.GetName(id);
}

CGameSound& GetGameSound()
{
    static CGameSound s_gameSound;
    return s_gameSound;
}
