// The data-file cache: whole data files kept in memory under a precache group, so that a
// later document load reads them from memory and a group can be dropped at once. It also
// holds the text, movie and audio languages, chosen from the "build" settings at start-up.
#pragma once
#include <cstdint>

#include "core/HandlePool.h"
#include "core/data/CacheHandles.h"
#include "core/files/ArchiveReadAhead.h"
#include "quib/string.h"

class CConfigSystem;

class IXmlCache
{
  public:
    virtual ~IXmlCache() = default;
    // True when the file (".xmlb" added to a name without '.') is held under the group or
    // the permanent group 3, as itself or as its localized variant.
    virtual bool IsLoaded(const char* name, uint32_t poolId) = 0;
    // The buffer of a "%i:%s" key (group, name) and its size; on a miss, loads the file
    // under group 4 unless the file manager serves zips.
    virtual char* Find(const char* key, uint32_t& size) = 0;
    // The cached buffer (file bytes and a 0) of the file, its localized variant preferred,
    // loading it under the group when neither that group nor group 3 holds it; null when
    // the file is missing or empty or the cache or the name index is full.
    virtual char* Load(const char* name, uint32_t poolId, uint32_t& size) = 0;
    // The text language ("eng"), the suffix of localized files ("engb"), the movie and the
    // audio language.
    virtual const char* GetLanguageString() = 0;
    virtual const char* GetTextLanguage() = 0;
    virtual const char* GetMovieLanguage() = 0;
    virtual const char* GetAudioLanguage() = 0;
};

class CXmlCache : public ICacheBase, public IXmlCache
{
  public:
    static constexpr uint32_t kItemCount = 256;
    static constexpr int kNameLimit = 128; // names of at most 127 characters
    static constexpr int kLanguageSize = 16;

    CXmlCache();

    // Chooses the languages from the "build" settings, section "BUILD". Start-up calls it
    // right after it opens "build"; a use of the cache before it is an error that is
    // reported, and the defaults ("eng") hold until it runs.
    void ChooseLanguages(CConfigSystem& build);
    bool LanguagesChosen() const { return m_bLanguagesChosen; }

    void ReleaseHandle(uint32_t handle, uint32_t poolId) override;
    void ReleaseGroup(uint32_t poolId) override;
    bool IsLoaded(const char* name, uint32_t poolId) override;
    char* Find(const char* key, uint32_t& size) override;
    // The same, with what the read-ahead prepared from the buffer's bytes (see
    // SetArchiveReadAheadPreparer), kept with the buffer: null when nothing was.
    char* Find(const char* key, uint32_t& size, SReadAheadPrepared** prepared);
    // The same for the key of the name under the group, without forming the key.
    char* FindInGroup(const char* name, uint32_t poolId, uint32_t& size, SReadAheadPrepared** prepared);
    char* Load(const char* name, uint32_t poolId, uint32_t& size) override;
    const char* GetLanguageString() override;
    const char* GetTextLanguage() override;
    const char* GetMovieLanguage() override;
    const char* GetAudioLanguage() override;

    int32_t GetUsedCount() const { return m_items.GetUsedCount(); }

  private:
    // A cached file: its bytes and a terminating 0, from the pool of its group.
    struct SItem
    {
        char* m_pBuffer;
        uint32_t m_uSize;
        SReadAheadPrepared m_prepared; // what a read-ahead worker made of the bytes
        bool m_bLocalized;             // filed under a name a localized lookup may find
    };

    // What a lookup found missing under its group: the plain name, the localized variant.
    static constexpr uint8_t kLookedPlain = 1;
    static constexpr uint8_t kLookedLocalized = 2;

    // Load's item, or null; looked tells which names a lookup under this group has just
    // found missing, so that they are not looked for again.
    SItem* LoadItem(const char* name, uint32_t poolId, uint8_t looked = 0);
    // The item filed under the group (or group 3) for a name, or null.
    SItem* FindItem(const char* name, uint32_t poolId);
    // The lookup of IsLoaded and Find: the name, then its localized variant; looked (when
    // given) tells which of them were found missing.
    SItem* Lookup(const char* name, uint32_t poolId, uint8_t* looked = nullptr);
    // name cut at its first '.', then "." and the localized-file suffix; false when too long.
    bool LocalizedName(const char* name, char (&out)[kNameLimit]);
    // Items filed under a name whose key may be a localized name's are counted, so that
    // lookups skip the localized name while the cache holds none.
    bool MayHoldLocalized() const
    {
        return !m_bLanguagesChosen || m_bLocalizedCountLost || m_iLocalizedHeld > 0;
    }
    void CheckLanguagesChosen();

    // Handles: the item index in the low 8 bits, a generation in steps of 256 above.
    CHandlePool<SItem, kItemCount> m_items;

    quib::string_vs<kLanguageSize> m_textLanguage;
    quib::string_vs<kLanguageSize> m_localizedSuffix;
    quib::string_vs<kLanguageSize> m_movieLanguage;
    quib::string_vs<kLanguageSize> m_audioLanguage;
    int32_t m_iLocalizedHeld = 0;       // held items with m_bLocalized
    bool m_bLocalizedCountLost = false; // items were held when the suffix was chosen
    bool m_bLanguagesChosen = false;
    bool m_bEarlyUseReported = false;
};

CXmlCache& GetXmlCache();
