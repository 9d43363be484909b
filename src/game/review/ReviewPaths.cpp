// The review gallery: reading the item table, unlock and seen bits with the profile-wide
// copy, name matching, item counts, opening items in the viewer or as movies, stepping
// through unlocked items and the side-mission push around a movie.
#include "game/review/ReviewPaths.h"

#include <cstring>

#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"

namespace
{
// The position in this list is the type number, so the order must match EType, and the save block
// and the unlock sets follow it too.
const char* const kTypeNames[CReviewPaths::kTypeCount] = {"load", "cin", "comic", "concept", "stat"};
const float kDefaultDescriptionRect[4] = {256.0f, 192.0f, 231.0f, 173.0f};

bool EqualsNoCase(const char* a, const char* b)
{
    // A missing attribute matches nothing, so callers can pass the result of FindAttribute without
    // a null check.
    return a && b && xmlb::CompareNames(a, b) == 0;
}

// The type of an item element that passes the filters (type and value given, not for
// developers only, meant for this platform, a known type), else -1.
int32_t FilteredItemType(const XmlbNode* item)
{
    const char* type = item->FindAttribute("type");
    if (!type || !item->FindAttribute("value")) return -1;
    if (EqualsNoCase(item->FindAttribute("developer_only"), "true")) return -1;
    const char* platform = item->FindAttribute("platform");
    if (!GetStrings().IsForThisPlatform(platform ? platform : "", false)) return -1;
    for (int32_t i = 0; i < CReviewPaths::kTypeCount; ++i)
        if (EqualsNoCase(type, kTypeNames[i])) return i;
    return -1;
}

// Visits every filtered item with its type and index (a running count per type; items
// beyond the table's 64 per type are dropped) until the visitor returns false.
template <class F> void WalkItems(const XmlbDocument& document, F&& visit)
{
    // Load and FindElement both number items through this walk, which keeps a table slot and its
    // element in step. Indices are positions: "cin", "comic", "cin" become cin 0, comic 0, cin 1,
    // so inserting an item in the middle of the data shifts the meaning of later saved bits.
    const XmlbNode* root = document.GetRoot("Paths");
    if (!root) return;
    int32_t counters[CReviewPaths::kTypeCount] = {};
    for (const XmlbNode* item = root->FindChild("item"); item; item = item->FindNextSibling("item"))
    {
        const int32_t type = FilteredItemType(item);
        if (type < 0) continue;
        const int32_t index = counters[type]++;
        // Goes on instead of stopping, because other types may still have free slots.
        if (index >= CReviewPaths::kItemsPerType) continue;
        if (!visit(type, index, item)) return;
    }
}

// Case-insensitive comparison of two names, each cut at its first '.'.
bool SameNameBeforeDot(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // A dot counts as the end of the text, so "Intro.abc" equals "intro", while "intro" and
        // "introduction" part at the 'd'. Only ASCII letters are folded.
        const char ca = (*a == '.') ? 0 : *a;
        const char cb = (*b == '.') ? 0 : *b;
        const char la = (ca >= 'A' && ca <= 'Z') ? char(ca + 32) : ca;
        const char lb = (cb >= 'A' && cb <= 'Z') ? char(cb + 32) : cb;
        if (la != lb) return false;
        if (!la) return true;
    }
}

void CopyOut(char* out, int32_t length, const char* text)
{
    if (out && length > 0) strcpy_Safe(out, text ? text : "", length);
}

uint64_t ReadSet(const uint8_t* in)
{
    uint64_t set = 0;
    // Starts with the last byte, so in[0] ends up in the lowest bits whatever the byte order of
    // the machine. A first byte of 1 and a last byte of 0x80 give items 0 and 63.
    for (int i = 7; i >= 0; --i)
        set = (set << 8) | in[i];
    return set;
}

void WriteSet(uint8_t* out, uint64_t set)
{
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(set >> (8 * i));
}
} // namespace

CReviewPaths::CReviewPaths() : m_auDataUnlocked{}, m_auUnlocked{}, m_auSeen{}, m_auOwnProfile{}, m_aiCurrent{}
{
    // Unlock writes through this pointer without a check, so it must never be null.
    m_pProfile = m_auOwnProfile;
}

// Only the pointer is kept: the caller's array needs kTypeCount entries and must outlive its use
// here. Bits already gathered in the previous sets are not carried over.
void CReviewPaths::SetProfileUnlocks(uint64_t* sets)
{
    m_pProfile = sets ? sets : m_auOwnProfile;
}

// Rebuilds the table from the data and clears the game's unlocked and seen bits on the way, so a
// save block has to be read after this call, not before. If the document can't be opened, the
// table stays empty and the result is still true.
bool CReviewPaths::Load()
{
    // OpenData refuses to open a second time, so a document left open by a caller is closed first.
    CloseData();
    OpenData(4);
    Reset();
    for (int32_t type = 0; type < kTypeCount; ++type)
    {
        m_auDataUnlocked[type] = 0;
        for (SItem& item : m_items[type])
            item = SItem();
    }
    if (m_bDataOpen)
    {
        WalkItems(m_document,
                  [this](int32_t type, int32_t index, const XmlbNode* node)
                  {
                      XmlbIterator item;
                      item.InitChild(node, "");
                      SItem& entry = m_items[type][index];
                      entry.m_value.Assign(item.GetString("value", ""));
                      entry.m_uAct = uint8_t(item.GetInt("act", 0));
                      entry.m_uCount = uint8_t(item.GetInt("count", 1));
                      // Seconds become hundredths: 12.5 is stored as 1250. The range check comes
                      // before the cast because 16 bits end at 65535, about 655 seconds; anything
                      // outside, or not a number, becomes 0.
                      const float hundredths = item.GetFloat("duration", 0.0f) * 100.0f;
                      entry.m_uDuration =
                          (hundredths > 0.0f && hundredths < 65536.0f) ? uint16_t(hundredths) : 0;
                      // Items unlocked by the data have their own set, so they reach neither the
                      // save block nor the profile, and ResetUnlocks does not lock them again.
                      if (EqualsNoCase(node->FindAttribute("unlocked"), "true"))
                          m_auDataUnlocked[type] |= uint64_t(1) << index;
                      return true;
                  });
    }
    CloseData();
    return true;
}

bool CReviewPaths::WriteSaveBlock(uint8_t* out, uint32_t size)
{
    if (!out || size < kSaveBlockSize) return false;
    for (int32_t type = 0; type < kTypeCount; ++type)
    {
        WriteSet(out + 8 * type, m_auUnlocked[type]);
        // The seen sets start at 40, after five sets of 8 bytes: type 1 has its unlocked bits at 8
        // and its seen bits at 48.
        WriteSet(out + 40 + 8 * type, m_auSeen[type]);
    }
    return true;
}

bool CReviewPaths::ReadSaveBlock(const uint8_t* in, uint32_t size)
{
    // A short block is refused before any bit changes. A good one replaces the game's sets whole
    // and leaves the profile's alone.
    if (!in || size < kSaveBlockSize) return false;
    for (int32_t type = 0; type < kTypeCount; ++type)
    {
        m_auUnlocked[type] = ReadSet(in + 8 * type);
        m_auSeen[type] = ReadSet(in + 40 + 8 * type);
    }
    return true;
}

// False can mean that the document was already open, not only that loading failed; IsDataOpen
// tells the two apart. A negative pool selects pool 4.
bool CReviewPaths::OpenData(int32_t pool)
{
    if (m_bDataOpen) return false;
    m_bDataOpen = m_document.Load("data/review_paths.xmlb", true, pool < 0 ? 4u : uint32_t(pool), true);
    if (!m_bDataOpen) m_document.Release();
    return m_bDataOpen;
}

bool CReviewPaths::CloseData()
{
    if (!m_bDataOpen) return false;
    m_document.Release();
    m_bDataOpen = false;
    return true;
}

// Keeps the item table, the data's unlocks and the profile sets. The side-mission mark is dropped
// without queueing a pop, so a later PopSideMission does nothing.
void CReviewPaths::Reset()
{
    for (int32_t type = 0; type < kTypeCount; ++type)
    {
        m_auUnlocked[type] = 0;
        m_auSeen[type] = 0;
        m_aiCurrent[type] = 0;
    }
    m_bSideMission = false;
}

void CReviewPaths::ResetUnlocks()
{
    for (int32_t type = 0; type < kTypeCount; ++type)
        m_auUnlocked[type] = m_auSeen[type] = 0;
}

// Sets all 64 bits of the type, empty slots included, in both the game's and the profile's sets.
// Code that steps through items must therefore check for a value as well as for the bit.
bool CReviewPaths::UnlockAll(int32_t type)
{
    if (!IsItem(type, 0)) return false;
    for (int32_t index = 0; index < kItemsPerType; ++index)
        Unlock(type, index);
    return true;
}

int32_t CReviewPaths::FindByName(int32_t type, const char* name) const
{
    if (!IsItem(type, 0) || !name) return -1;
    // The search ends at the first slot without a value, and with duplicate names the lowest index
    // wins.
    for (int32_t index = 0; index < kItemsPerType && !m_items[type][index].m_value.empty(); ++index)
        if (SameNameBeforeDot(m_items[type][index].m_value.c_str(), name)) return index;
    return -1;
}

bool CReviewPaths::UnlockByName(int32_t type, const char* name)
{
    const int32_t index = FindByName(type, name);
    return index >= 0 && Unlock(type, index);
}

bool CReviewPaths::Unlock(int32_t type, int32_t index)
{
    if (!IsItem(type, index)) return false;
    // The 1 is widened before the shift, as an index can reach 63. Writing both sets lets an item
    // won during a game stay unlocked in the gallery when no game is running.
    m_auUnlocked[type] |= uint64_t(1) << index;
    m_pProfile[type] |= uint64_t(1) << index;
    return true;
}

bool CReviewPaths::UsesProfileUnlocks()
{
    return !IsGameStarted();
}

// The data's own unlocks count everywhere. Beyond those, a running game sees just its own set, so
// items from the profile stay locked in it until it unlocks them itself.
bool CReviewPaths::IsUnlocked(int32_t type, int32_t index)
{
    if (!IsItem(type, index)) return false;
    if (Test(m_auDataUnlocked, type, index)) return true;
    return UsesProfileUnlocks() ? Test(m_pProfile, type, index) : Test(m_auUnlocked, type, index);
}

// True only the first time, so a caller can tell a new item from one already seen.
bool CReviewPaths::MarkSeen(int32_t type, int32_t index)
{
    if (!IsItem(type, index) || Test(m_auSeen, type, index)) return false;
    m_auSeen[type] |= uint64_t(1) << index;
    return true;
}

float CReviewPaths::GetDurationByName(int32_t type, const char* name)
{
    const int32_t index = FindByName(type, name);
    return index >= 0 ? GetDuration(type, index) : 0.0f;
}

float CReviewPaths::GetDuration(int32_t type, int32_t index)
{
    return IsItem(type, index) ? float(m_items[type][index].m_uDuration) * 0.01f : 0.0f;
}

// Needs the document open, and so do the group, name, description and skip time that are read
// through it. The node belongs to the document and must not be used after CloseData.
const XmlbNode* CReviewPaths::FindElement(int32_t type, int32_t index) const
{
    const XmlbNode* found = nullptr;
    if (!m_bDataOpen || !IsItem(type, index)) return nullptr;
    WalkItems(m_document,
              [&](int32_t itemType, int32_t itemIndex, const XmlbNode* node)
              {
                  if (itemType == type && itemIndex == index) found = node;
                  return found == nullptr;
              });
    return found;
}

bool CReviewPaths::GetElementText(int32_t type, int32_t index, const char* key, char* out,
                                  int32_t length) const
{
    // Emptied before the lookup, so the caller gets valid text on failure too.
    CopyOut(out, length, "");
    const XmlbNode* node = FindElement(type, index);
    const char* text = node ? node->FindAttribute(key) : nullptr;
    if (!text) return false;
    CopyOut(out, length, text);
    return true;
}

bool CReviewPaths::GetGroup(int32_t type, int32_t index, char* out, int32_t length)
{
    return GetElementText(type, index, "group", out, length);
}

bool CReviewPaths::GetName(int32_t type, int32_t index, char* out, int32_t length)
{
    return GetElementText(type, index, "name", out, length);
}

// Reads the table filled by Load, so unlike GetName it also works while the document is closed.
bool CReviewPaths::GetValue(int32_t type, int32_t index, char* out, int32_t length)
{
    CopyOut(out, length, "");
    if (!IsItem(type, index)) return false;
    const char* value = m_items[type][index].m_value.c_str();
    CopyOut(out, length, value);
    return value[0] != 0;
}

bool CReviewPaths::GetDescription(int32_t type, int32_t index, char* out, int32_t length, float rect[4])
{
    // The default goes in before anything can fail, so OpenItem has a usable rectangle even for an
    // item without a description.
    if (rect) memcpy(rect, kDefaultDescriptionRect, sizeof(kDefaultDescriptionRect));
    if (!GetElementText(type, index, "description", out, length)) return false;
    if (rect)
    {
        XmlbIterator item;
        item.InitChild(FindElement(type, index), "");
        const char* const keys[4] = {"desc_left", "desc_top", "desc_width", "desc_height"};
        // Each side falls back on its own, so an item may give only "desc_top" and keep the other
        // three defaults.
        for (int i = 0; i < 4; ++i)
            rect[i] = item.GetFloat(keys[i], kDefaultDescriptionRect[i]);
    }
    return true;
}

uint32_t CReviewPaths::CountItems(int32_t act, int32_t type, uint32_t* unlocked, const char* filter)
{
    if (unlocked) *unlocked = 0;
    if (!IsItem(type, 0)) return 0;
    uint32_t total = 0;
    for (int32_t index = 0; index < kItemsPerType; ++index)
    {
        const SItem& item = m_items[type][index];
        // Empty slots hold act 255, which keeps them out of the count for the ordinary acts.
        if (item.m_uAct != uint32_t(act)) continue;
        // The whole value must match here, including what follows a dot, unlike in FindByName.
        if (filter && !EqualsNoCase(item.m_value.c_str(), filter)) continue;
        if (type == kTypeConcept)
        {
            char group[64];
            // The group comes from the document, so this exclusion takes effect only while the
            // data is open.
            if (GetGroup(type, index, group, sizeof(group)) && strcmp(group, "zephra") == 0) continue;
        }
        total += item.m_uCount;
        if (unlocked && IsUnlocked(type, index)) ++*unlocked;
    }
    return total;
}

bool CReviewPaths::IsSafeMovieName(const char* name)
{
    if (!name || !name[0]) return false;
    // Read as unsigned, so bytes from 0x80 up are not taken for negative control characters and
    // are accepted.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
        if (*c < 0x20 || *c == 0x7F || *c == '\'' || *c == '"' || *c == '\\' || *c == '(' || *c == ')')
            return false;
    return true;
}

// Does not ask whether the item is unlocked; OpenNext and OpenPrevious do that before they call
// it.
bool CReviewPaths::OpenItem(int32_t type, int32_t index, bool flag)
{
    if (!IsItem(type, index)) return false;
    char value[kValueSize];
    char description[512];
    float rect[4];
    const bool hasValue = GetValue(type, index, value, sizeof(value));
    GetDescription(type, index, description, sizeof(description), rect);
    // All texts are copied to local buffers by now. The document closes even if the item is
    // refused below, so a caller must open it again before the next item to get its description.
    CloseData();
    if (!hasValue) return false;
    // A movie name that could break out of a script call is refused before anything runs.
    if (type == kTypeCinematic && !IsSafeMovieName(value))
    {
        ReportError("Review gallery: movie name refused\n");
        return false;
    }
    // Set only once the item is accepted, so stepping goes on from the last item that really
    // opened.
    m_aiCurrent[type] = index;

    switch (type)
    {
    case kTypeCinematic:
        // The push comes before the movie starts, and does nothing to the mission when no game is
        // running.
        PushSideMission(flag);
        if (m_hooks.m_pfnStartMovie) m_hooks.m_pfnStartMovie(value);
        break;
    case kTypeLoad:
    case kTypeComic:
    case kTypeConcept:
        // The picture is set before the menu opens. The texts and the rectangle live on this stack
        // frame, so the hook must copy whatever it keeps.
        if (m_hooks.m_pfnSetViewImage) m_hooks.m_pfnSetViewImage(value, description, rect, type);
        GetCommand().Execute("openmenu image_viewer");
        break;
    default:
        break;
    }
    return true;
}

bool CReviewPaths::PushSideMission(bool flag)
{
    // The mark prevents a second push: a movie opened while one is pending only clears the link
    // names, and one PopSideMission undoes the whole series.
    if (!m_bSideMission && IsGameStarted())
    {
        GetCommand().Execute("pushsidemission");
        m_bSideMission = true;
    }
    else if (m_bSideMission && m_hooks.m_pfnClearLinkNames)
    {
        m_hooks.m_pfnClearLinkNames();
    }
    if (flag && m_hooks.m_pfnSetScreenSeenFlag) m_hooks.m_pfnSetScreenSeenFlag(1);
    return true;
}

bool CReviewPaths::PopSideMission()
{
    if (!m_bSideMission) return false;
    // Queued rather than executed at once, yet the mark clears now, so a second call before the
    // queue runs returns false.
    GetCommand().Queue("popsidemission");
    m_bSideMission = false;
    return true;
}

void CReviewPaths::SetHooks(const SReviewPathsHooks& hooks)
{
    if (hooks.m_pfnIsGameStarted) m_hooks.m_pfnIsGameStarted = hooks.m_pfnIsGameStarted;
    if (hooks.m_pfnStartMovie) m_hooks.m_pfnStartMovie = hooks.m_pfnStartMovie;
    if (hooks.m_pfnSetViewImage) m_hooks.m_pfnSetViewImage = hooks.m_pfnSetViewImage;
    if (hooks.m_pfnClearLinkNames) m_hooks.m_pfnClearLinkNames = hooks.m_pfnClearLinkNames;
    if (hooks.m_pfnSetScreenSeenFlag) m_hooks.m_pfnSetScreenSeenFlag = hooks.m_pfnSetScreenSeenFlag;
}

bool CReviewPaths::OpenNext(int32_t type)
{
    if (!IsItem(type, 0)) return false;
    const int32_t current = m_aiCurrent[type];
    int32_t index = current;
    // Walks forward and wraps to 0 at the first empty slot. With five items, 1 and 3 unlocked and
    // 3 current, it passes 4 and 0 and opens 1. Coming back to the current item means there is no
    // other to show; the step count bounds the loop in any case.
    for (int32_t step = 0; step <= kItemsPerType; ++step)
    {
        ++index;
        if (index >= kItemsPerType || m_items[type][index].m_value.empty()) index = 0;
        if (index == current) return false;
        if (!m_items[type][index].m_value.empty() && IsUnlocked(type, index))
            return OpenItem(type, index, false);
    }
    return false;
}

bool CReviewPaths::OpenPrevious(int32_t type)
{
    if (!IsItem(type, 0)) return false;
    // The last filled slot is where a step below 0 lands. With last 4, current 0 and only 0 and 3
    // unlocked, the walk passes 4 and opens 3.
    int32_t last = -1;
    for (int32_t index = 0; index < kItemsPerType; ++index)
        if (!m_items[type][index].m_value.empty()) last = index;
    if (last < 0) return false;
    const int32_t current = m_aiCurrent[type];
    int32_t index = current;
    for (int32_t step = 0; step <= kItemsPerType; ++step)
    {
        --index;
        if (index < 0 || m_items[type][index].m_value.empty()) index = last;
        if (index == current) return false;
        // No test for a value is needed, since the line that wraps has already replaced an empty
        // slot with the last filled one.
        if (IsUnlocked(type, index)) return OpenItem(type, index, false);
    }
    return false;
}

float CReviewPaths::GetSkipTime(int32_t type, const char* name)
{
    // An unknown name gives index -1, which FindElement turns into null, so it ends as 0 just like
    // an item without a skip time.
    const XmlbNode* node = FindElement(type, FindByName(type, name));
    if (!node) return 0.0f;
    XmlbIterator item;
    item.InitChild(node, "");
    return item.GetFloat("skiptime", 0.0f);
}

CReviewPaths& GetReviewPaths()
{
    // Built on the first call and shared by all callers, so hooks and profile sets installed
    // through one reference hold for the rest.
    static CReviewPaths paths;
    return paths;
}
