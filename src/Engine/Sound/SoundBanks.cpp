// Sound banks from folder listings, sound ids by name with their zone prefixes and
// reference counts, and the sound paths of the sound code.
#include "Engine/Sound/FModSoundSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <new>
#include <strings.h>

#include "app/Client.h"
#include "core/Report.h"
#include "core/data/XmlCache.h"
#include "fmodex/Fmod.h"
#include "gap/File.h"

namespace
{
// Text from callers and listings names a bank, never a path: nothing that leads out of the
// sound tree.
bool IsPlainName(const char* name)
{
    return name && *name && !std::strpbrk(name, "/\\:") && !std::strstr(name, "..");
}

// Used by both the sort in LoadBankFolder and the search in BankHolds. The two must agree, or the
// binary search misses names that are listed.
int CompareNames(const void* a, const void* b)
{
    return strcasecmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// Copies at most size - 1 characters; false when the text did not fit.
bool CopyText(char* out, size_t size, const char* text)
{
    // Looks at no more than size characters, so a result equal to size means the end was not
    // found. With size 64, 63 characters fit whole and 64 are cut to 63.
    const size_t length = strnlen(text, size);
    if (length >= size)
    {
        std::memcpy(out, text, size - 1);
        out[size - 1] = 0;
        return false;
    }
    std::memcpy(out, text, length + 1);
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------
// The engine objects the sound code names files and lists folders with: made once and kept,
// so that the many sound loads of a zone allocate nothing in the engine's pools.

Gap::Core::igFile* GetSoundFileObject()
{
    // Made on the first call and held by the static pointer, so callers borrow it and must not
    // release it. It is one shared object: each setFileName replaces the name the previous user
    // set.
    static Gap::igSmartPointer<Gap::Core::igFile> s_file =
        Gap::Core::igStandardFile::instantiateFromPool(nullptr);
    return s_file.get();
}

Gap::Core::igFolder* GetSoundFolderObject()
{
    static Gap::igSmartPointer<Gap::Core::igFolder> s_folder = new Gap::Core::igFolder;
    return s_folder.get();
}

// ---------------------------------------------------------------------------------
// Paths

const char* GetPathBaseName(const char* path)
{
    // Every call writes the same buffer, so a caller that needs the name past the next call copies
    // it, as LoadZoneBankSlot does.
    static char s_name[65];
    s_name[0] = 0;
    if (!path) return s_name;
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') start = p + 1;
    // The search starts at the file part, so a dot in a folder name does not count.
    // "sounds/en/t/o/town_m.pak" gives "town_m", and a bare "town_m" comes back unchanged, which
    // lets bank names be passed where a path is expected.
    const char* dot = std::strrchr(start, '.');
    size_t length = dot ? size_t(dot - start) : std::strlen(start);
    if (length >= sizeof(s_name)) length = sizeof(s_name) - 1;
    std::memcpy(s_name, start, length);
    s_name[length] = 0;
    return s_name;
}

const char* ToBackslashes(const char* path)
{
    static char s_path[256];
    CopyText(s_path, sizeof(s_path), path ? path : "");
    for (char* p = s_path; *p; ++p)
        if (*p == '/') *p = '\\';
    return s_path;
}

// Puts the first n letters of the file name in front of it as folders: "sounds/en/town" with n of
// 2 gives "sounds/en/t/o/town". A null path, or a folder part too long for the buffer, gives an
// empty string.
const char* AddLetterFolders(const char* path, int32_t n)
{
    static char s_path[256];
    s_path[0] = 0;
    if (!path) return s_path;
    const char* file = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') file = p + 1;
    size_t length = size_t(file - path);
    if (length >= sizeof(s_path)) return s_path;
    std::memcpy(s_path, path, length);
    for (int32_t i = 0; i < n && file[i]; ++i)
    {
        // Each step adds two characters, and room for the terminator must remain.
        if (length + 2 >= sizeof(s_path)) break;
        s_path[length++] = file[i];
        s_path[length++] = '/';
    }
    const size_t rest = std::strlen(file);
    // The file name is added whole or not at all, so a cut name cannot point at another file.
    if (length + rest < sizeof(s_path))
    {
        std::memcpy(s_path + length, file, rest);
        length += rest;
    }
    s_path[length] = 0;
    return s_path;
}

const char* CSoundSystem::BuildBankPath(const char* name)
{
    static char s_path[256];
    char joined[256];
    std::snprintf(joined, sizeof(joined), "sounds/%s/%s", GetXmlCache().GetAudioLanguage(), name ? name : "");
    // Copied out of AddLetterFolders' buffer into this method's own, so later calls to
    // AddLetterFolders leave the result alone.
    CopyText(s_path, sizeof(s_path), AddLetterFolders(joined, 2));
    return s_path;
}

const char* CSoundSystem::BuildBankFolderPath(const char* name)
{
    static char s_path[256];
    std::snprintf(s_path, sizeof(s_path), "%s.pak", BuildBankPath(name));
    return s_path;
}

const char* CSoundSystem::BuildSoundPath(const char* bank, const char* sound, const char* extension)
{
    static char s_path[256];
    char dotted[kNameSize];
    CopyText(dotted, sizeof(dotted), sound ? sound : "");
    // Reverses what LoadBankFolder did to the file names: the listed sound "hit/wood" is the file
    // "hit.wood.fsb".
    for (char* p = dotted; *p; ++p)
        if (*p == '/') *p = '.';
    // The letter folders come from the bank's name, with '_' for a letter it lacks. With language
    // "en", bank "town", sound "hit/wood" and extension "fsb", the path is
    // "sounds/en/t/o/town.pak/hit.wood.fsb".
    const char first = bank && bank[0] ? bank[0] : '_';
    const char second = bank && bank[0] && bank[1] ? bank[1] : '_';
    std::snprintf(s_path, sizeof(s_path), "sounds/%s/%c/%c/%s.pak/%s.%s", GetXmlCache().GetAudioLanguage(),
                  first, second, bank ? bank : "", dotted, extension ? extension : "");
    return s_path;
}

// Tries the name behind each entry of the comma-separated search path, in order, and returns the
// first regular file. Entries are joined to the name as they stand, so each must bring its own
// trailing separator. The result is a static buffer, null when nothing is found.
const char* FindInSearchPaths(const char* name)
{
    static char s_found[Gap::Core::igFileContext::kPathSize];
    if (!name || !*name) return nullptr;
    char list[Gap::Core::igFileContext::kSearchPathSize];
    Gap::Core::igFileContext::get().getSearchPath(list, sizeof(list));
    Gap::Core::igFile* file = GetSoundFileObject();
    if (!file) return nullptr;
    // The end is tested after the entry is tried, so an empty list still gives one pass with an
    // empty entry, which looks for the name alone.
    for (const char* entry = list;;)
    {
        const char* end = std::strchr(entry, ',');
        const size_t length = end ? size_t(end - entry) : std::strlen(entry);
        char candidate[Gap::Core::igFileContext::kPathSize];
        // Strictly less leaves a character for the terminator; a candidate that is too long is
        // passed over and the next entry is tried.
        if (length + std::strlen(name) < sizeof(candidate))
        {
            std::memcpy(candidate, entry, length);
            std::strcpy(candidate + length, name);
            const char* normalised = file->setFileName(candidate);
            // Looked at without opening: a FIFO in its place would stall the probe.
            struct stat info;
            if (::stat(normalised, &info) == 0 && S_ISREG(info.st_mode))
            {
                // The copy lets the result survive the next use of the shared file object.
                CopyText(s_found, sizeof(s_found), normalised);
                return s_found;
            }
        }
        if (!end) break;
        entry = end + 1;
    }
    return nullptr;
}

void ProbeBaseAudioFile()
{
    char name[64];
    std::snprintf(name, sizeof(name), "%s%s%s", "sounds/", "badaudio", ".wav");
    if (FindInSearchPaths(name)) return;
    char other[80];
    std::snprintf(other, sizeof(other), "..\\pc\\%s", name);
    // The second place is tried before anything is reported, so the error appears only when both
    // lookups fail.
    if (FindInSearchPaths(other)) return;
    ReportError("File \"%s\" is missing from build, this is needed!", name);
}

// ---------------------------------------------------------------------------------
// Banks

CSoundSystem::SBank* CSoundSystem::FindBank(uint32_t id) const
{
    for (int32_t i = 0; i < m_iBanks; ++i)
        if (m_apBanks[i]->m_uId == id) return m_apBanks[i];
    return nullptr;
}

CSoundSystem::SBank* CSoundSystem::FindBankByName(const char* name) const
{
    for (int32_t i = 0; i < m_iBanks; ++i)
        if (strcasecmp(m_apBanks[i]->m_szName, name) == 0) return m_apBanks[i];
    return nullptr;
}

const char* CSoundSystem::GetBankName(uint32_t id) const
{
    const SBank* bank = FindBank(id);
    return bank ? bank->m_szName : "";
}

int32_t CSoundSystem::FindBankId(const char* path) const
{
    // The folders and extension of the path are ignored, so any path ending in the bank's name
    // finds it.
    const SBank* bank = path ? FindBankByName(GetPathBaseName(path)) : nullptr;
    return bank ? int32_t(bank->m_uId) : -1;
}

int32_t CSoundSystem::CountBankNames(int32_t bankId) const
{
    const SBank* bank = FindBank(uint32_t(bankId));
    return bank ? bank->m_iNames : 0;
}

const char* CSoundSystem::GetBankSoundName(int32_t bankId, int32_t index) const
{
    const SBank* bank = FindBank(uint32_t(bankId));
    // The index follows the sorted list, not the folder's order; outside 0 to count - 1 the result
    // is null.
    return bank && index >= 0 && index < bank->m_iNames ? bank->m_aszNames[index] : nullptr;
}

bool CSoundSystem::BankHolds(const SBank& bank, const char* name)
{
    // A name too long for a list row cannot have been listed, so it is refused before the search.
    if (!name || strnlen(name, kNameSize) >= size_t(kNameSize)) return false;
    // The list is one block of rows of kNameSize characters, so the comparison gets a pointer to a
    // row's text and the name itself serves as the key.
    return std::bsearch(name, bank.m_aszNames, size_t(bank.m_iNames), kNameSize, CompareNames) != nullptr;
}

// Banks are kept in id order, so the first that holds the name is the oldest.
CSoundSystem::SBank* CSoundSystem::FindBankOfName(const char* name) const
{
    for (int32_t i = 0; i < m_iBanks; ++i)
        if (BankHolds(*m_apBanks[i], name)) return m_apBanks[i];
    return nullptr;
}

// A bank's name list: the ".fsb" files of its folder (the extension matches with case),
// dots turned into slashes, sorted without regard to case. A missing folder gives a bank
// without names. The 207th bank, names of more than 64 characters and the files beyond
// 512 are refused.
bool CSoundSystem::LoadBankFolder(const char* path)
{
    // With sound off the load counts as done, so callers do not take it for a failure.
    if (Off()) return true;
    if (!path) return false;
    char name[kNameSize];
    CopyText(name, sizeof(name), GetPathBaseName(ToBackslashes(path)));
    // Tested before the limits, so a bank already loaded succeeds even when the table is full. It
    // is not counted twice: one unload removes it however often it was loaded.
    if (FindBankByName(name)) return true;
    if (!IsPlainName(name) || m_iBanks >= kMaxBanks) return false;
    SBank* bank = new (std::nothrow) SBank;
    if (!bank) return false;
    bank->m_uId = m_uNextBankId++;
    std::memcpy(bank->m_szName, name, sizeof(name));
    bank->m_iNames = 0;
    bank->m_iIds = 0;
    // New banks go at the end with a growing id, which keeps the table in the id order
    // FindBankOfName relies on.
    m_apBanks[m_iBanks++] = bank;
    KeepAlive();

    Gap::Core::igFolder* folder = GetSoundFolderObject();
    if (folder && folder->listFiles(path))
        for (int32_t i = 0; i < folder->getFileCount(); ++i)
        {
            const char* file = folder->getFileName(i);
            const char* dot = std::strrchr(file, '.');
            // ".." is refused because its dots would turn into empty path parts: "a..b" would be
            // listed as "a//b".
            if (!dot || std::strcmp(dot, ".fsb") != 0 || std::strstr(file, "..")) continue;
            const size_t length = size_t(dot - file);
            if (length == 0 || length >= size_t(kNameSize) || bank->m_iNames >= kMaxBankNames) continue;
            char* entry = bank->m_aszNames[bank->m_iNames++];
            // "hit.wood.fsb" is listed as "hit/wood"; only the last dot, the one of the extension,
            // is left out.
            for (size_t c = 0; c < length; ++c)
                entry[c] = file[c] == '.' ? '/' : file[c];
            entry[length] = 0;
        }
    // A folder named as a sound file holds no sound: said, and not listed.
    if (folder)
        for (int32_t i = 0; i < folder->getFolderCount(); ++i)
        {
            const char* sub = folder->getFolderName(i);
            const char* dot = std::strrchr(sub, '.');
            if (dot && std::strcmp(dot, ".fsb") == 0)
                ReportError("sound bank \"%s\": \"%s/%s\" is a folder, not a sound file; it is not listed\n",
                            name, path, sub);
        }
    KeepAlive();
    // BankHolds searches by halves, so the list must be sorted before any lookup.
    std::qsort(bank->m_aszNames, size_t(bank->m_iNames), kNameSize, CompareNames);
    KeepAlive();
    return true;
}

// Finds the bank by the path's base name, releases one reference of each sound created from it,
// then frees it. With checkOnly it only tells whether the bank is loaded. A sound that others
// still reference stays in the sound table.
bool CSoundSystem::UnloadBankFolder(const char* path, bool checkOnly)
{
    if (Off() || !path) return false;
    SBank* bank = FindBankByName(GetPathBaseName(path));
    if (!bank) return false;
    if (checkOnly) return true;
    // The ids are copied because ReleaseSound takes them out of the bank's own list while this
    // loop runs; walking that list directly would skip every other id.
    uint32_t ids[kMaxBankIds];
    const int32_t count = bank->m_iIds;
    std::memcpy(ids, bank->m_auIds, sizeof(uint32_t) * size_t(count));
    for (int32_t i = 0; i < count; ++i)
        ReleaseSound(int32_t(ids[i]));
    for (int32_t i = 0; i < m_iBanks; ++i)
        if (m_apBanks[i] == bank)
        {
            delete bank;
            // Closing the gap instead of moving the last bank into it keeps the id order.
            std::memmove(m_apBanks + i, m_apBanks + i + 1, sizeof(SBank*) * size_t(m_iBanks - i - 1));
            m_apBanks[--m_iBanks] = nullptr;
            break;
        }
    return true;
}

bool CSoundSystem::LoadBank(const char* bank)
{
    if (Off()) return true;
    if (!IsPlainName(bank) || std::strlen(bank) >= size_t(kNameSize)) return false;
    return LoadBankFolder(BuildBankFolderPath(bank));
}

bool CSoundSystem::UnloadBank(const char* bank)
{
    if (Off()) return true;
    if (!IsPlainName(bank) || std::strlen(bank) >= size_t(kNameSize)) return false;
    return UnloadBankFolder(BuildBankFolderPath(bank), false);
}

// Empties the slot unless it already holds the named bank. A kept bank keeps its sounds, and the
// LoadBankFolder that follows finds it and returns at once.
void CSoundSystem::UnloadZoneBankSlot(int32_t slot, const char* name)
{
    if (Off() || !m_aszZoneBanks[slot][0] || strcasecmp(m_aszZoneBanks[slot], name) == 0) return;
    UnloadBankFolder(m_aszZoneBanks[slot], false);
    m_aszZoneBanks[slot][0] = 0;
}

bool CSoundSystem::LoadZoneBankSlot(int32_t slot, const char* path)
{
    char name[kNameSize];
    // Copied before the load, which calls GetPathBaseName itself and would overwrite the static
    // buffer.
    CopyText(name, sizeof(name), GetPathBaseName(path));
    UnloadZoneBankSlot(slot, name);
    const bool loaded = LoadBankFolder(path);
    // The slot takes the name only after a successful load, so a slot that is not empty names a
    // bank that was loaded.
    if (loaded) std::memcpy(m_aszZoneBanks[slot], name, sizeof(name));
    return loaded;
}

// Makes the zone current and fills its two bank slots, slot 0 for "_m" and slot 1 for the other
// kind. The old zone's banks go first, so they are gone even when the new name is refused. The
// zone name kept here also steers the lookups in GetSoundId and HasSound.
bool CSoundSystem::LoadZoneBank(const char* zone)
{
    if (Off()) return false;
    for (int32_t slot = 0; slot < 2; ++slot)
        if (m_aszZoneBanks[slot][0])
        {
            UnloadBankFolder(m_aszZoneBanks[slot], false);
            m_aszZoneBanks[slot][0] = 0;
        }
    const size_t length = zone ? strnlen(zone, kNameSize) : 0;
    if (!zone || length >= size_t(kNameSize) || !IsPlainName(zone))
    {
        m_szZone[0] = 0;
        return false;
    }
    std::memcpy(m_szZone, zone, length + 1);
    char path[256];
    // A zone name that already ends in a bank letter loads that one bank: "town_m" fills slot 0
    // and "town_v" slot 1. With another letter, as in "town_x", the code goes on to the pair
    // below.
    if (length > 2 && zone[length - 2] == '_')
    {
        const char last = zone[length - 1];
        std::snprintf(path, sizeof(path), "%s.fsb", BuildBankPath(zone));
        if (last == 'm') return LoadZoneBankSlot(0, path);
        if (last == 'a' || last == 'c' || last == 'v') return LoadZoneBankSlot(1, path);
    }
    std::snprintf(path, sizeof(path), "%s_%c.pak", BuildBankPath(zone), 'm');
    const bool music = LoadZoneBankSlot(0, path);
    std::snprintf(path, sizeof(path), "%s_%c.pak", BuildBankPath(zone), 'v');
    // Both loads run before the results are joined, so a failed first bank does not keep the
    // second from loading.
    const bool voice = LoadZoneBankSlot(1, path);
    return music || voice;
}

// ---------------------------------------------------------------------------------
// Sound ids

CSoundSystem::SSoundEntry* CSoundSystem::FindEntry(int32_t id)
{
    for (int32_t i = 0; i < m_iSounds; ++i)
        if (m_aSounds[i].m_iId == id) return &m_aSounds[i];
    return nullptr;
}

const CSoundSystem::SSoundEntry* CSoundSystem::FindEntry(int32_t id) const
{
    for (int32_t i = 0; i < m_iSounds; ++i)
        if (m_aSounds[i].m_iId == id) return &m_aSounds[i];
    return nullptr;
}

// Returns a table index, not a sound id; the index is good only until an entry is removed.
int32_t CSoundSystem::FindKey(const char* key) const
{
    for (int32_t i = 0; i < m_iSounds; ++i)
        if (strcasecmp(m_aSounds[i].m_szKey, key) == 0) return i;
    return -1;
}

// The pointer leads into the sound table, and RemoveSoundEntry moves later entries down, so it
// must not be kept across a release.
CSound* CSoundSystem::SoundOf(int32_t id)
{
    SSoundEntry* entry = id == -1 ? nullptr : FindEntry(id);
    return entry ? &entry->m_sound : nullptr;
}

const CSound* CSoundSystem::FindSound(int32_t id) const
{
    const SSoundEntry* entry = FindEntry(id);
    return entry ? &entry->m_sound : nullptr;
}

uint32_t CSoundSystem::GetReferences(int32_t id) const
{
    const CSound* sound = FindSound(id);
    return sound ? sound->m_uReferences : 0;
}

const char* CSoundSystem::GetSoundName(int32_t id) const
{
    const SSoundEntry* entry = FindEntry(id);
    return entry ? entry->m_szKey : nullptr;
}

bool CSoundSystem::IsSoundKnown(const char* name) const
{
    return name && *name && !m_bDisabled && strnlen(name, kKeySize) < size_t(kKeySize) && FindKey(name) >= 0;
}

// The sound of the name found in the bank, under the next id; -1 when it cannot be made
// (the 513th sound of the bank among them).
int32_t CSoundSystem::CreateSound(SBank& bank, const char* nameInBank, const char* key, bool music)
{
    if (bank.m_iIds >= kMaxBankIds || m_iSounds >= kMaxSounds) return -1;
    // The slot just past the last entry is filled first and counted only once the load succeeds. A
    // failure therefore leaves the table, the ids and the bank as they were.
    SSoundEntry& entry = m_aSounds[m_iSounds];
    entry.m_sound = CSound();
    entry.m_sound.mFMOD = mFMOD;
    entry.m_sound.m_ParentChannelGroup = music ? mMusicChannelGroup : mSfxChannelGroup;
    entry.m_sound.m_MusicChannelGroup = mMusicChannelGroup;
    if (!entry.m_sound.Load(BuildSoundPath(bank.m_szName, nameInBank, "fsb"))) return -1;
    if (m_bPrintSoundLoads && entry.m_sound.m_Sound)
    {
        uint32_t length = 0;
        entry.m_sound.m_Sound->getLength(&length, FMOD_TIMEUNIT_RAWBYTES);
    }
    const int32_t id = int32_t(m_uNextSoundId++);
    entry.m_iId = id;
    CopyText(entry.m_szKey, sizeof(entry.m_szKey), key);
    ++m_iSounds;
    bank.m_auIds[bank.m_iIds++] = uint32_t(id); // ids only grow: the list stays ascending
    // This is the reference of the caller that asked for the sound; GetSoundId adds one for each
    // later ask.
    entry.m_sound.AddRef();
    return id;
}

// Finds or creates the sound and adds one reference, which the caller gives back with
// ReleaseSound. The order is: the table of known sounds, the zone's two banks, any bank that holds
// the key, and last the name without its zone prefix.
int32_t CSoundSystem::GetSoundId(const char* name, int32_t, int32_t music)
{
    if (Off() || !name || !*name) return -1;
    char key[kKeySize];
    char fallback[kKeySize] = {};
    // Keys longer than 63 characters would be cut and could alias another sound.
    if (!CopyText(key, sizeof(key), name)) return -1;
    for (char* p = key; *p; ++p)
        if (*p == '\\') *p = '/';
    // These names get the zone in front, so that each zone has its own version. In zone "town",
    // "zone_sh/door" becomes the key "town/zone_sh/door", and the plain name is kept as the
    // fallback.
    if (m_szZone[0] && (strncasecmp(key, "death_style", 11) == 0 || strncasecmp(key, "zone_sh", 7) == 0))
    {
        std::memcpy(fallback, key, sizeof(key));
        char prefixed[kKeySize * 2 + 2];
        std::snprintf(prefixed, sizeof(prefixed), "%s/%s", m_szZone, fallback);
        if (!CopyText(key, sizeof(key), prefixed)) return -1;
    }
    const int32_t known = FindKey(key);
    if (known >= 0)
    {
        m_aSounds[known].m_sound.AddRef();
        return m_aSounds[known].m_iId;
    }
    // Comes after the lookup, so a full table still hands out the sounds it already holds.
    if (m_iSounds >= kMaxSounds) return -1;

    // A name "zone/sound" of the current zone is looked for in the zone's two banks.
    if (const char* slash = std::strchr(name, '/'))
    {
        const size_t before = size_t(slash - name);
        // Length and text must both match, so in zone "town" neither "town2/door" nor "tow/door"
        // counts as the zone's. The bank is then asked for the part after the slash, "door".
        if (before < size_t(kNameSize - 1) && m_szZone[0] && std::strlen(m_szZone) == before &&
            std::strncmp(name, m_szZone, before) == 0)
            for (int32_t slot = 0; slot < 2; ++slot)
            {
                SBank* bank = m_aszZoneBanks[slot][0] ? FindBankByName(m_aszZoneBanks[slot]) : nullptr;
                if (!bank || !BankHolds(*bank, slash + 1)) continue;
                const int32_t id = CreateSound(*bank, slash + 1, key, music != 0);
                // When the sound cannot be made from the first slot, the second is still tried.
                if (id >= 0) return id;
            }
    }
    if (SBank* bank = FindBankOfName(key)) return CreateSound(*bank, key, key, music != 0);
    // Loaded under its plain name but stored under the prefixed key, so the next ask in this zone
    // finds it in the table, and another zone makes its own entry.
    if (fallback[0])
        if (SBank* bank = FindBankOfName(fallback)) return CreateSound(*bank, fallback, key, music != 0);
    return -1;
}

// Answers from the bank lists alone: no file is opened, no sound is made and no reference is
// taken.
bool CSoundSystem::HasSound(const char* name)
{
    if (Off() || !name || !*name) return false;
    if (const char* slash = std::strchr(name, '/'))
    {
        const size_t before = size_t(slash - name);
        if (before < size_t(kNameSize - 1) && m_szZone[0] && std::strlen(m_szZone) == before &&
            std::strncmp(name, m_szZone, before) == 0)
            for (int32_t slot = 0; slot < 2; ++slot)
            {
                const SBank* bank = m_aszZoneBanks[slot][0] ? FindBankByName(m_aszZoneBanks[slot]) : nullptr;
                if (bank && BankHolds(*bank, slash + 1)) return true;
            }
    }
    return FindBankOfName(name) != nullptr;
}

void CSoundSystem::RemoveSoundEntry(int32_t index)
{
    // Released before the shift, which overwrites this entry. The later entries keep their library
    // sounds, as only the structures move; the old copy left past the end is replaced by
    // CreateSound.
    m_aSounds[index].m_sound.Release();
    for (int32_t i = index + 1; i < m_iSounds; ++i)
    {
        m_aSounds[i - 1].m_iId = m_aSounds[i].m_iId;
        std::memcpy(m_aSounds[i - 1].m_szKey, m_aSounds[i].m_szKey, sizeof(m_aSounds[i].m_szKey));
        m_aSounds[i - 1].m_sound = m_aSounds[i].m_sound;
    }
    --m_iSounds;
}

// Drops one reference. At the last one it removes the instances that play the sound, then the
// sound, then its id in the bank. False means only that the id is unknown.
bool CSoundSystem::ReleaseSound(int32_t id)
{
    KeepAlive();
    int32_t index = -1;
    for (int32_t i = 0; i < m_iSounds && index < 0; ++i)
        if (m_aSounds[i].m_iId == id) index = i;
    if (index < 0) return false;
    if (m_aSounds[index].m_sound.DropRef() > 0) return true;
    // Instances still playing the sound lose it with its library sound.
    for (int32_t i = m_iInstances - 1; i >= 0; --i)
        if (m_aInstances[i].m_instance.m_iSoundId == id) RemoveInstanceAt(i);
    // The index is still right here, as removing instances does not move sounds.
    RemoveSoundEntry(index);
    for (int32_t b = 0; b < m_iBanks; ++b)
    {
        SBank& bank = *m_apBanks[b];
        for (int32_t i = 0; i < bank.m_iIds; ++i)
            if (bank.m_auIds[i] == uint32_t(id))
            {
                // Removing in place keeps the list ascending.
                std::memmove(bank.m_auIds + i, bank.m_auIds + i + 1,
                             sizeof(uint32_t) * size_t(bank.m_iIds - i - 1));
                --bank.m_iIds;
                KeepAlive();
                break;
            }
    }
    return true;
}

void CSoundSystem::ResetAll(bool)
{
    if (Off()) return;
    StopAll(false);
    for (int32_t i = m_iInstances - 1; i >= 0; --i)
        RemoveInstanceAt(i);
    // Goes by the table, not by reference counts: ids handed out earlier find nothing afterwards.
    // Running from the end means no entry has to be shifted.
    for (int32_t i = m_iSounds - 1; i >= 0; --i)
        RemoveSoundEntry(i);
    // The banks and their name lists stay, so the sounds can be created again without listing
    // folders.
    for (int32_t i = 0; i < m_iBanks; ++i)
        m_apBanks[i]->m_iIds = 0;
    if (!m_bDestroying)
    {
        Update();
        PumpUpdates();
    }
}
