// The sound system accessor with its null sound system.
#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/GameSound.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/data/XmlbDocument.h"

namespace
{
// Knows the sounds of the banks it loaded (their names, no audio), records the last plays
// with their positions, and keeps the limited instances it is asked for, at most
// kMaxLimitedSoundInstances at a time, so that their starts and stops can be followed.
class CNullSoundSystem final : public ISoundSystem
{
  public:
    CNullSoundSystem()
    {
        for (int32_t& id : m_aiLimited)
            id = -1;
    }
    // A character sound ("char/BANK/NAME") reads its bank the first time one is asked for.
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        if (!name || !*name) return -1;
        const int32_t known = Find(name);
        if (known >= 0 || strncasecmp(name, "char/", 5) != 0) return known;
        const char* slash = std::strchr(name + 5, '/');
        char bank[kBankLength];
        const size_t length = slash ? size_t(slash - (name + 5)) : 0;
        if (length == 0 || length >= sizeof(bank)) return -1;
        std::memcpy(bank, name + 5, length);
        bank[length] = 0;
        if (!MarkTried(bank)) return -1;
        LoadBank(bank);
        return Find(name);
    }
    bool HasSound(const char* name) override { return GetSoundId(name, 0, 0) >= 0; }
    void Play3D(int32_t id, const SVec3& position, float, float, float, float) override { Record(id, position); }
    void PlayAt(int32_t id, const SVec3& position, float, float, float, float, bool) override { Record(id, position); }
    void PlaySfx2D(int32_t id) override { Record(id, {0.0f, 0.0f, 0.0f}); }
    // A bank "NAME" is the document "data/sounds/NAME.xmlb": root "SOUNDBANK", one "sound"
    // element per sound with its "name" inside the folder "char/NAME/". A missing or
    // damaged bank adds nothing; a full table keeps the names it has.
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
        for (const XmlbNode* sound = root->GetFirstChild(); sound; sound = sound->GetNextSibling())
        {
            const char* name = sound->FindAttribute("name");
            if (!name || !*name) continue;
            char full[kNameLength];
            const int written = std::snprintf(full, sizeof(full), "char/%s/%s", bank, name);
            if (written <= 0 || written >= int(sizeof(full)) || Find(full) >= 0) continue;
            if (m_iKnown >= kKnownSounds) break;
            std::memcpy(m_aKnown[m_iKnown++].m_szName, full, size_t(written) + 1);
        }
        return true;
    }
    // The names stay in their rows so that ids handed out never name another sound.
    void UnloadBank(const char* bank) override
    {
        if (!bank || !*bank) return;
        char prefix[kNameLength];
        const int written = std::snprintf(prefix, sizeof(prefix), "char/%s/", bank);
        if (written <= 0 || written >= int(sizeof(prefix))) return;
        for (int32_t i = 0; i < m_iKnown; ++i)
            if (strncasecmp(m_aKnown[i].m_szName, prefix, size_t(written)) == 0) m_aKnown[i].m_szName[0] = 0;
    }
    const char* GetName(int32_t id) const { return id >= 1 && id <= m_iKnown ? m_aKnown[id - 1].m_szName : nullptr; }
    int32_t CountPlays() const { return m_iPlays; }
    bool GetPlay(int32_t index, SNullSoundPlay& out) const
    {
        const int32_t kept = m_iPlays < kNullSoundPlays ? m_iPlays : kNullSoundPlays;
        if (index < 0 || index >= kept) return false;
        out = m_aPlays[(m_iPlays - kept + index) % kNullSoundPlays];
        return true;
    }
    void ClearPlays() { m_iPlays = 0; }
    int32_t PlayAtLimited(int32_t id, const SVec3& position, float, float, float, float, bool) override
    {
        if (id < 0) return -1;
        Record(id, position);
        for (int32_t i = 0; i < kMaxLimitedSoundInstances; ++i)
            if (m_aiLimited[i] < 0)
            {
                m_aiLimited[i] = id;
                return i;
            }
        return -1;
    }
    bool IsPlaying(int32_t instance) override
    {
        return instance >= 0 && instance < kMaxLimitedSoundInstances && m_aiLimited[instance] >= 0;
    }
    void StopInstance(int32_t instance) override
    {
        if (instance >= 0 && instance < kMaxLimitedSoundInstances) m_aiLimited[instance] = -1;
    }
    int32_t CountLimited() const
    {
        int32_t n = 0;
        for (int32_t id : m_aiLimited)
            n += id >= 0;
        return n;
    }

  private:
    // Ids start at 1: callers take 0 for no sound.
    int32_t Find(const char* name) const
    {
        for (int32_t i = 0; i < m_iKnown; ++i)
            if (m_aKnown[i].m_szName[0] && strcasecmp(m_aKnown[i].m_szName, name) == 0) return i + 1;
        return -1;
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
    static constexpr int32_t kTriedBanks = 32;
    static constexpr int32_t kBankLength = 65;
    char m_aszTried[kTriedBanks][kBankLength] = {};
    int32_t m_iTried = 0;
    static constexpr int32_t kKnownSounds = 256;
    static constexpr int32_t kNameLength = 96;
    struct SKnown
    {
        char m_szName[kNameLength] = {};
    };
    void Record(int32_t id, const SVec3& position)
    {
        if (id < 0) return;
        m_aPlays[m_iPlays % kNullSoundPlays] = {id, position};
        ++m_iPlays;
    }
    int32_t m_aiLimited[kMaxLimitedSoundInstances];
    SKnown m_aKnown[kKnownSounds];
    int32_t m_iKnown = 0;
    SNullSoundPlay m_aPlays[kNullSoundPlays] = {};
    int32_t m_iPlays = 0;
};

CNullSoundSystem g_nullSound;
ISoundSystem* g_pSound = nullptr;
} // namespace

ISoundSystem* GetSoundSystem()
{
    return g_pSound ? g_pSound : &g_nullSound;
}

void SetSoundSystem(ISoundSystem* system)
{
    g_pSound = system;
}

ISoundSystem* GetNullSoundSystem()
{
    return &g_nullSound;
}

int32_t CountNullSoundLimitedInstances()
{
    return g_nullSound.CountLimited();
}

CGameSound& GetGameSound()
{
    static CGameSound s_gameSound;
    return s_gameSound;
}

const char* GetNullSoundName(int32_t id)
{
    return g_nullSound.GetName(id);
}

int32_t CountNullSoundPlays()
{
    return g_nullSound.CountPlays();
}

bool GetNullSoundPlay(int32_t index, SNullSoundPlay& out)
{
    return g_nullSound.GetPlay(index, out);
}

void ClearNullSoundPlays()
{
    g_nullSound.ClearPlays();
}
