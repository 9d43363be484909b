// The review gallery: the bonus items of "data/review_paths.xmlb" (loading pictures,
// cinematics, comic covers, concept art, statues) with their unlock and seen bits, the
// viewer and movie opening, the side-mission push around a movie and the save block.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/data/XmlbDocument.h"

// What the gallery asks of the systems around it. Each hook may be left null: then no
// game counts as started, movies and the image viewer do nothing.
struct SReviewPathsHooks
{
    bool (*m_pfnIsGameStarted)() = nullptr;
    // Starts a cinematic; the movie name is an argument, never part of script text.
    bool (*m_pfnStartMovie)(const char* movie) = nullptr;
    // Hands a picture to the image viewer with its description, the description's
    // rectangle (left, top, width, height) and the item type as the viewer's flags.
    void (*m_pfnSetViewImage)(const char* value, const char* description, const float rect[4],
                              int32_t type) = nullptr;
    // Clears the map's previous link name (a movie opened while a side mission is pushed).
    void (*m_pfnClearLinkNames)() = nullptr;
    void (*m_pfnSetScreenSeenFlag)(int32_t value) = nullptr;
};

class IReviewPaths
{
  public:
    virtual ~IReviewPaths() = default;
    virtual bool Load() = 0;
    virtual bool WriteSaveBlock(uint8_t* out, uint32_t size) = 0;
    virtual bool ReadSaveBlock(const uint8_t* in, uint32_t size) = 0;
    virtual bool OpenData(int32_t pool) = 0;
    virtual bool CloseData() = 0;
    virtual void Reset() = 0;
    virtual bool UnlockAll(int32_t type) = 0;
    virtual bool UnlockByName(int32_t type, const char* name) = 0;
    virtual bool Unlock(int32_t type, int32_t index) = 0;
    virtual bool UsesProfileUnlocks() = 0;
    virtual bool IsUnlocked(int32_t type, int32_t index) = 0;
    virtual bool MarkSeen(int32_t type, int32_t index) = 0;
    virtual float GetDurationByName(int32_t type, const char* name) = 0;
    virtual float GetDuration(int32_t type, int32_t index) = 0;
    virtual bool GetGroup(int32_t type, int32_t index, char* out, int32_t length) = 0;
    virtual bool GetName(int32_t type, int32_t index, char* out, int32_t length) = 0;
    virtual bool GetValue(int32_t type, int32_t index, char* out, int32_t length) = 0;
    virtual bool GetDescription(int32_t type, int32_t index, char* out, int32_t length, float rect[4]) = 0;
    virtual uint32_t CountItems(int32_t act, int32_t type, uint32_t* unlocked, const char* filter) = 0;
    virtual bool OpenItem(int32_t type, int32_t index, bool flag) = 0;
    virtual bool PushSideMission(bool flag) = 0;
    virtual bool OpenNext(int32_t type) = 0;
    virtual bool OpenPrevious(int32_t type) = 0;
    virtual bool PopSideMission() = 0;
    virtual float GetSkipTime(int32_t type, const char* name) = 0;
};

class CReviewPaths : public IReviewPaths
{
  public:
    static constexpr int kTypeCount = 5;
    static constexpr int kItemsPerType = 64;
    static constexpr uint32_t kSaveBlockSize = 80;
    static constexpr int kValueSize = 128;
    enum EType : int32_t
    {
        kTypeLoad = 0,
        kTypeCinematic = 1,
        kTypeComic = 2,
        kTypeConcept = 3,
        kTypeStatue = 4,
    };

    struct SItem
    {
        handle_str<0> m_value;
        uint8_t m_uAct = 255; // 255: no item in the slot
        uint8_t m_uCount = 1;
        uint16_t m_uDuration = 0; // hundredths of a second
    };

    CReviewPaths();

    bool Load() override;
    // 80 bytes: the five unlock sets, then the five seen sets, 8 bytes each, little-endian.
    bool WriteSaveBlock(uint8_t* out, uint32_t size) override;
    bool ReadSaveBlock(const uint8_t* in, uint32_t size) override;
    bool OpenData(int32_t pool) override;
    bool CloseData() override;
    void Reset() override;
    // A new game: the game's own unlocked and seen bits clear; the profile's stay.
    void ResetUnlocks();
    bool UnlockAll(int32_t type) override;
    bool UnlockByName(int32_t type, const char* name) override;
    bool Unlock(int32_t type, int32_t index) override;
    bool UsesProfileUnlocks() override;
    bool IsUnlocked(int32_t type, int32_t index) override;
    bool MarkSeen(int32_t type, int32_t index) override;
    float GetDurationByName(int32_t type, const char* name) override;
    float GetDuration(int32_t type, int32_t index) override;
    bool GetGroup(int32_t type, int32_t index, char* out, int32_t length) override;
    bool GetName(int32_t type, int32_t index, char* out, int32_t length) override;
    bool GetValue(int32_t type, int32_t index, char* out, int32_t length) override;
    bool GetDescription(int32_t type, int32_t index, char* out, int32_t length, float rect[4]) override;
    uint32_t CountItems(int32_t act, int32_t type, uint32_t* unlocked, const char* filter) override;
    bool OpenItem(int32_t type, int32_t index, bool flag) override;
    bool PushSideMission(bool flag) override;
    bool OpenNext(int32_t type) override;
    bool OpenPrevious(int32_t type) override;
    bool PopSideMission() override;
    float GetSkipTime(int32_t type, const char* name) override;

    // The item index whose value matches the name before its first '.', or -1.
    int32_t FindByName(int32_t type, const char* name) const;
    const SItem& GetItem(int32_t type, int32_t index) const { return m_items[type][index]; }
    int32_t GetCurrentIndex(int32_t type) const { return IsItem(type, 0) ? m_aiCurrent[type] : -1; }
    bool IsDataOpen() const { return m_bDataOpen; }

    // The five profile-wide unlock sets that the options record keeps; null goes back to
    // the gallery's own sets.
    void SetProfileUnlocks(uint64_t* sets);
    // Installs the hooks the set names; a hook it leaves null keeps the one installed
    // before, so that the game, the menus and the script each install their own.
    void SetHooks(const SReviewPathsHooks& hooks);

    // True when a movie name may be handed to the script's movie start: not empty and
    // free of quotes, backslashes, parentheses and control characters.
    static bool IsSafeMovieName(const char* name);

  private:
    static bool IsItem(int32_t type, int32_t index)
    {
        return uint32_t(type) < uint32_t(kTypeCount) && uint32_t(index) < uint32_t(kItemsPerType);
    }
    static bool Test(const uint64_t* sets, int32_t type, int32_t index) { return (sets[type] >> index) & 1; }
    bool IsGameStarted() const { return m_hooks.m_pfnIsGameStarted && m_hooks.m_pfnIsGameStarted(); }
    // The element of an item in the open document, chosen with the filters of Load.
    const XmlbNode* FindElement(int32_t type, int32_t index) const;
    bool GetElementText(int32_t type, int32_t index, const char* key, char* out, int32_t length) const;

    uint64_t m_auDataUnlocked[kTypeCount];
    uint64_t m_auUnlocked[kTypeCount];
    uint64_t m_auSeen[kTypeCount];
    uint64_t m_auOwnProfile[kTypeCount];
    uint64_t* m_pProfile;
    SItem m_items[kTypeCount][kItemsPerType];
    int32_t m_aiCurrent[kTypeCount];
    bool m_bSideMission = false;
    bool m_bDataOpen = false;
    XmlbDocument m_document;
    SReviewPathsHooks m_hooks;
};

CReviewPaths& GetReviewPaths();
