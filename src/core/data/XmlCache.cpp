// The data-file cache: its item pool, loads and lookups through the named handle cache,
// group releases, and the choice of the text, movie and audio languages.
#include "core/data/XmlCache.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "core/ConfigSystem.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileMgr.h"
#include "core/files/FolderArchive.h"

namespace
{
constexpr uint32_t kPermanentGroup = kPoolPermanent;
constexpr uint32_t kFindLoadGroup = kPoolGame;
constexpr int kSettingSize = 256;

// The user's locale name, lower-cased: the first of LC_ALL, LC_MESSAGES and LANG that is set.
void GetUserLocaleName(char (&out)[64])
{
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        locale = getenv(variable);
        if (locale && locale[0]) break;
    }
    FormatString(out, "%s", locale ? locale : "");
    StrLower(out);
}

// One language choice: the default when it is a known language, kept only when the
// allowed list holds it (else "eng"), then replaced by the locale's candidate when the
// list allows that.
void ChooseLanguage(const char* kind, const char* def, const char* allowed, const char* locale,
                    quib::string_vs<CXmlCache::kLanguageSize>& out)
{
    static const char* const kKnown[] = {"eng", "fre", "ger", "ita", "spa"};
    const char* choice = "eng";
    for (const char* known : kKnown)
        if (StrNCmpNoCase(def, known, kSettingSize) == 0) choice = known;
    if (!strstr(allowed, choice))
    {
        ReportError(
            "CXmlCache: the default %s language \"%s\" is not in the allowed list \"%s\"; using eng\n", kind,
            def, allowed);
        choice = "eng";
    }
    const char* candidate = strncmp(locale, "it", 2) == 0 ? "ita" : "eng";
    if (strstr(allowed, candidate)) choice = candidate;
    out = choice;
}
// Whether a key of the name may be the key of some localized name: a localized name is a
// stem without '.', '.' and the suffix; keys compare ignoring case and cut to their length,
// and a long name's key may be a cut localized name's.
bool MayBeLocalizedKey(const char* path, const char* suffix)
{
    // A key is "<group>:<name>": the group as a signed number takes at most 11 characters.
    constexpr size_t kGroupPrefix = 11 + 1;
    const char* dot = strchr(path, '.');
    return strlen(path) + kGroupPrefix >= size_t(kCacheKeySize) || (dot && strcasecmp(dot + 1, suffix) == 0);
}
} // namespace

CXmlCache::CXmlCache()
{
    m_textLanguage = "eng";
    m_localizedSuffix = "engb";
    m_movieLanguage = "eng";
    m_audioLanguage = "eng";
}

void CXmlCache::ChooseLanguages(CConfigSystem& build)
{
    if (!build.IsOpen())
        ReportError(
            "CXmlCache::ChooseLanguages(): the \"build\" settings are not open; the defaults apply\n");
    struct SSetting
    {
        const char* m_pszKey;
        const char* m_pszDefault;
        char m_szValue[kSettingSize];
    } settings[] = {
        {"DefaultTextLanguage", "eng", ""},  {"AllowedTextLanguages", "eng,fre,ger,ita,spa", ""},
        {"DefaultMovieLanguage", "eng", ""}, {"AllowedMovieLanguages", "eng,fre,ger,spa", ""},
        {"DefaultAudioLanguage", "eng", ""}, {"AllowedAudioLanguages", "eng,fre,ger,spa", ""},
    };
    for (SSetting& setting : settings)
    {
        // A set that is not open writes nothing, so the default goes in first.
        strcpy_Safe(setting.m_szValue, setting.m_pszDefault, kSettingSize);
        build.GetString("BUILD", setting.m_pszKey, setting.m_szValue, kSettingSize, setting.m_pszDefault);
        StrLower(setting.m_szValue);
    }
    char locale[64];
    GetUserLocaleName(locale);
    ChooseLanguage("text", settings[0].m_szValue, settings[1].m_szValue, locale, m_textLanguage);
    ChooseLanguage("movie", settings[2].m_szValue, settings[3].m_szValue, locale, m_movieLanguage);
    ChooseLanguage("audio", settings[4].m_szValue, settings[5].m_szValue, locale, m_audioLanguage);
    char suffix[kLanguageSize];
    if (FormatString(suffix, "%sb", m_textLanguage.c_str()) >= 0) m_localizedSuffix = suffix;
    // Held items were counted against the suffix before.
    if (m_items.GetUsedCount() > 0) m_bLocalizedCountLost = true;

    // Films and speech fall back to English when the text is in another language.
    const char* text = m_textLanguage.c_str();
    if (strcmp(m_movieLanguage.c_str(), text) != 0 &&
        (strstr(settings[3].m_szValue, "eng") || strstr(settings[3].m_szValue, "esl")))
        m_movieLanguage = "eng";
    if (strcmp(m_audioLanguage.c_str(), text) != 0 &&
        (strstr(settings[5].m_szValue, "eng") || strstr(settings[5].m_szValue, "esl")))
        m_audioLanguage = "eng";
    m_bLanguagesChosen = true;
}

void CXmlCache::CheckLanguagesChosen()
{
    if (m_bLanguagesChosen || m_bEarlyUseReported) return;
    m_bEarlyUseReported = true;
    ReportError("CXmlCache: used before the languages were chosen from the \"build\" settings; "
                "\"eng\" applies until then\n");
}

const char* CXmlCache::GetLanguageString()
{
    CheckLanguagesChosen();
    return m_textLanguage.c_str();
}

const char* CXmlCache::GetTextLanguage()
{
    CheckLanguagesChosen();
    return m_localizedSuffix.c_str();
}

const char* CXmlCache::GetMovieLanguage()
{
    CheckLanguagesChosen();
    return m_movieLanguage.c_str();
}

const char* CXmlCache::GetAudioLanguage()
{
    CheckLanguagesChosen();
    return m_audioLanguage.c_str();
}

bool CXmlCache::LocalizedName(const char* name, char (&out)[kNameLimit])
{
    // Written directly rather than formatted: every lookup and load forms this name.
    const char* dot = strchr(name, '.');
    const size_t length = dot ? size_t(dot - name) : strlen(name);
    const char* suffix = GetTextLanguage();
    const size_t suffixLength = strlen(suffix);
    if (length + 1 + suffixLength >= sizeof(out)) return false;
    memcpy(out, name, length);
    out[length] = '.';
    memcpy(out + length + 1, suffix, suffixLength + 1);
    return true;
}

CXmlCache::SItem* CXmlCache::FindItem(const char* name, uint32_t poolId)
{
    // The name is copied once, as far as a key keeps it; each group's "%i:" goes in front
    // of it (a group of three digits or more is formatted whole).
    if (!name) name = "";
    char key[3 + kCacheKeySize];
    const size_t nameLength = strnlen(name, kCacheKeySize - 1);
    memcpy(key + 3, name, nameLength);
    key[3 + nameLength] = 0;
    for (uint32_t group : {poolId, kPermanentGroup})
    {
        const char* text = key + 3;
        if (group < 100)
        {
            char* at = key + 3;
            *--at = ':';
            *--at = char('0' + group % 10);
            if (group >= 10) *--at = char('0' + group / 10);
            text = at;
        }
        else
            text = FormatPoolKeyStatic(group, name);
        const SCacheHandle* entry = FindCacheHandle(GetCacheHandles(), text);
        if (entry && entry->m_pOwner == this)
            if (SItem* item = m_items.Find(entry->m_uHandle)) return item;
        // The permanent group itself is looked at once.
        if (poolId == kPermanentGroup) break;
    }
    return nullptr;
}

CXmlCache::SItem* CXmlCache::Lookup(const char* name, uint32_t poolId, uint8_t* looked)
{
    if (looked) *looked = 0;
    char plain[kNameLimit];
    if (!xmlb::MakeDataPath(name, plain, sizeof(plain))) return nullptr;
    SItem* item = FindItem(plain, poolId);
    if (item) return item;
    if (looked) *looked = kLookedPlain;
    // No localized name is found while the cache holds none (once the languages are chosen,
    // forming the name reports nothing).
    if (!MayHoldLocalized())
    {
        if (looked) *looked |= kLookedLocalized;
        return nullptr;
    }
    char localized[kNameLimit];
    if (strstr(plain, ".xmlb") && LocalizedName(plain, localized))
    {
        item = FindItem(localized, poolId);
        if (looked && !item) *looked |= kLookedLocalized;
    }
    return item;
}

bool CXmlCache::IsLoaded(const char* name, uint32_t poolId)
{
    return Lookup(name, poolId) != nullptr;
}

char* CXmlCache::Find(const char* key, uint32_t& size)
{
    return Find(key, size, nullptr);
}

char* CXmlCache::Find(const char* key, uint32_t& size, SReadAheadPrepared** prepared)
{
    size = 0;
    if (prepared) *prepared = nullptr;
    uint32_t poolId = 0;
    ParsePoolPrefix(key, poolId);
    char name[kPoolKeyBufferSize]; // a longer name than the cache holds is refused below, not cut
    if (!StripPoolPrefix(key, name, sizeof(name))) return nullptr;
    return FindInGroup(name, poolId, size, prepared);
}

char* CXmlCache::FindInGroup(const char* name, uint32_t poolId, uint32_t& size, SReadAheadPrepared** prepared)
{
    // As the key would be read back: a group out of range is group 0, and no name finds
    // nothing. A name too long for a key is too long for the cache as well.
    size = 0;
    if (prepared) *prepared = nullptr;
    if (!name || !name[0]) return nullptr;
    if (poolId >= kPoolPrefixLimit) poolId = 0;
    // A load under the group just looked at need not look for the names again.
    uint8_t looked = 0;
    SItem* item = Lookup(name, poolId, &looked);
    if (!item && !GetFileMgr(false).UseZips())
        item = LoadItem(name, kFindLoadGroup, poolId == kFindLoadGroup ? looked : uint8_t(0));
    if (!item) return nullptr;
    size = item->m_uSize;
    if (prepared && item->m_prepared.m_pMade) *prepared = &item->m_prepared;
    return item->m_pBuffer;
}

char* CXmlCache::Load(const char* name, uint32_t poolId, uint32_t& size)
{
    const SItem* item = LoadItem(name, poolId);
    size = item ? item->m_uSize : 0;
    return item ? item->m_pBuffer : nullptr;
}

CXmlCache::SItem* CXmlCache::LoadItem(const char* name, uint32_t poolId, uint8_t looked)
{
    char path[kNameLimit];
    if (!xmlb::MakeDataPath(name, path, sizeof(path))) return nullptr;
    IFileMgr& files = GetFileMgr(false);
    char localized[kNameLimit];
    const bool hasLocalized =
        !strstr(path, ".navb") && !strstr(path, ".boyb") && LocalizedName(path, localized);
    // A held copy answers without asking the file manager: a held localized file exists,
    // and a held plain file was loaded when its localized variant was absent (the data
    // files do not change while the game runs).
    SItem* item = hasLocalized && !(looked & kLookedLocalized) && MayHoldLocalized()
                      ? FindItem(localized, poolId)
                      : nullptr;
    if (!item && !(looked & kLookedPlain)) item = FindItem(path, poolId);
    if (item) return item;
    // The language variant and the file read are looked for with one look at the base folder.
    Gap::Core::igDiskLookScope look;
    if (hasLocalized && files.FileExists(localized)) strcpy_Safe(path, localized, sizeof(path));
    CCacheHandleMap* index = GetCacheHandles();
    if (m_items.IsFull() || IsCacheHandleMapFull(index)) return nullptr;

    // A file that a whole-file load would expand from a packed archive is sized and read
    // from its entry, found once; any other goes through the manager's size and load. An
    // entry that does not read is loaded through the manager, as its load would do.
    SFolderArchiveEntry entry;
    const bool archived = FindArchivedFileEntry(path, entry);
    const int64_t entrySize = archived ? FolderArchiveEntrySize(entry) : -1;
    const int32_t fileSize = !archived               ? files.FileSize(path)
                             : entrySize > INT32_MAX ? -1
                                                     : int32_t(entrySize);
    if (fileSize <= 0) return nullptr;
    if (fileSize > kMaxDataFileSize)
    {
        ReportError("data file \"%s\" has %d bytes, more than a data file may have (%d); it is not read\n",
                    path, int(fileSize), int(kMaxDataFileSize));
        return nullptr;
    }
    // A finished read-ahead becomes the group's block as it is, with what the worker made of
    // it; anything else is read into a new block, not cleared, since the file fills all but
    // the terminator.
    Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(poolId);
    CReadAheadPreparedScope aheadScope;
    char* buffer = archived ? reinterpret_cast<char*>(FolderArchiveAdoptReadAhead(entry, pool, uint32_t(fileSize)))
                            : nullptr;
    SReadAheadPrepared prepared = aheadScope.Take(buffer);
    if (!buffer)
    {
        buffer = pool ? static_cast<char*>(pool->allocate(uint32_t(fileSize) + 1)) : nullptr;
        if (!buffer) return nullptr;
        if (!(archived && FolderArchiveReadInto(entry, buffer, uint32_t(fileSize))) &&
            files.FileLoad(path, buffer, fileSize) != fileSize)
        {
            PoolFree(buffer, poolId);
            return nullptr;
        }
        buffer[fileSize] = 0;
    }

    const int32_t at = m_items.Take();
    const bool underLocalized = MayBeLocalizedKey(path, m_localizedSuffix.c_str());
    item = new (m_items.Slot(at)) SItem{buffer, uint32_t(fileSize), prepared, underLocalized};
    if (!AddCacheHandle(index, path, poolId, this, m_items.HandleAt(at)))
    {
        m_items.Release(at);
        // What was prepared goes first: a worker may still be preparing the bytes.
        prepared.Release();
        PoolFree(buffer, poolId);
        return nullptr;
    }
    if (item->m_bLocalized) ++m_iLocalizedHeld;
    return item;
}

void CXmlCache::ReleaseHandle(uint32_t handle, uint32_t poolId)
{
    // A stale handle names no item; releasing advances the item's generation.
    SItem* item = m_items.Find(handle);
    if (!item) return;
    // What was prepared goes first: a worker may still be preparing the bytes.
    item->m_prepared.Release();
    PoolFree(item->m_pBuffer, poolId);
    if (item->m_bLocalized) --m_iLocalizedHeld;
    m_items.Release(m_items.IndexOfHandle(handle));
}

void CXmlCache::ReleaseGroup(uint32_t poolId)
{
    ReleaseCacheHandles(GetCacheHandles(), poolId, this);
}

CXmlCache& GetXmlCache()
{
    static CXmlCache cache;
    return cache;
}
