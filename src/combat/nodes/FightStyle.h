// Fight styles: a binary-XML file of combat nodes and the event templates they draw on,
// read into a CFightStyle; the template collections (with the shared templates from the
// data-file cache); the index from (style, node name) to node; the style's icon sheet.
#pragma once
#include <cstdint>
#include <new>

#include "combat/events/CombatEventPool.h"
#include "core/HandleStr.h"
#include "quib/map.h"
#include "quib/string.h"
#include "render/Model.h"
#include "ui/hud/ProcIcons.h"

class CCombatNode;
class CFightStyle;
class CFileSetReadAhead;
class CStyleNameMemo;
class IModel;
class XmlbDocument;
class XmlbNode;
struct SCharacterRecord;

inline constexpr const char* kSharedEventTemplatesFile = "data/shared_event_templates.xmlb";
inline constexpr int32_t kEventTemplateLimit = 100;

struct CEventTemplate
{
    quib::string_vs<32> m_name;
    quib::string_vs<32> m_keyword;
    uint32_t m_uEvent = 0;
};

// At most 100 named templates (names compared ignoring case, cut to 31 characters as
// their records hold them) and the scratch pool that holds their events, which have no
// owner node: a pool of 128 slots, since at most one event beside the 100 is live (the one
// being made, kept or freed at once), so that its bookkeeping and first slots share the
// collection's first page. Made as one block of general memory, not cleared: a record is
// written when it is inserted and found through a small hash index, so that a collection
// touches only the records it holds (most hold a few).
class CEventTemplates
{
  public:
    static CEventTemplates* Create();
    static void Destroy(CEventTemplates* templates);

    // The template's event and keyword, or null.
    CCombatNodeEvent* Find(const char* name, const char** keyword) const;
    // False (nothing changes) when the collection is full or holds the name.
    bool Insert(const CEventTemplate& record);
    int32_t GetCount() const { return m_iCount; }
    TemplateEventPool& GetPool() { return m_pool; }

  private:
    static constexpr int32_t kIndexSlots = 256;

    CEventTemplates();
    ~CEventTemplates();
    // The index slot of the name cut to its record's length: its record, or the empty slot
    // where it would go.
    int32_t Probe(const quib::string_vs<32>& name) const;
    const CEventTemplate& Record(int32_t i) const
    {
        return *std::launder(reinterpret_cast<const CEventTemplate*>(m_records[i]));
    }

    int32_t m_iCount = 0;
    // Record number + 1 per slot, 0 for an empty slot.
    uint8_t m_auIndex[kIndexSlots];
    // The pool before the records: the index, the pool's bookkeeping and its first slots
    // share the collection's first page, and its first records the page after the slots.
    TemplateEventPool m_pool;
    alignas(CEventTemplate) unsigned char m_records[kEventTemplateLimit][sizeof(CEventTemplate)];
};

// Takes the storage kept for template collections when it is not yet taken; the registry
// takes it when it is made, so that the first style load maps no memory for it.
void ReserveEventTemplates();
// Frees the storage kept for template collections (none may be live); the registry's
// destruction calls it.
void ReleaseEventTemplateReserve();

// The attributes a template or trigger block is read by, each looked up once ("inherit"
// only without "type", the one case that reads it).
struct SEventBlockKeys
{
    enum : int32_t
    {
        kName,
        kTag,
        kReset,
        kSkinFilter,
        kType,
        kInherit,
        kCount
    };
    const char* m_apValues[kCount];

    // With a memo, the names of the block's attributes are looked up through it.
    explicit SEventBlockKeys(const XmlbNode* block, CStyleNameMemo* memo = nullptr);
    const char* Get(int32_t key) const { return m_apValues[key]; }
};

// Defines a template of the block in `collection` (skin filter of the style's hero).
void ParseEventTemplate(CEventTemplates* collection, CEventTemplates* second, const XmlbNode* block,
                        CFightStyle* style, CStyleNameMemo* memo = nullptr);
// The event of a block whose keys are looked up: made from its "type", or from the template
// named by "inherit" or its name (first collection, then second), owned by the node given.
// Its handle, or 0; `keyword` is the keyword it was made of. Made for the registry's pool
// and a collection's.
template <class EventPool>
uint32_t CreateEventFromKeys(CEventTemplates* first, CEventTemplates* second, const XmlbNode* block,
                             const SEventBlockKeys& keys, EventPool& pool, CCombatNode* owner,
                             const char*& keyword);
// True when the style's hero wears another skin than the block's "skin_filter" (null
// when it has none).
bool IsFilteredBySkinFilter(const char* filter, CFightStyle* style);

// The node index: (style, name) to a node pool slot, 500 entries.
struct CFightStyleNodeKey
{
    const void* m_pStyle;
    int32_t m_iName;

    friend bool operator<(const CFightStyleNodeKey& a, const CFightStyleNodeKey& b)
    {
        const uintptr_t x = uintptr_t(a.m_pStyle), y = uintptr_t(b.m_pStyle);
        return x != y ? x < y : a.m_iName < b.m_iName;
    }
};
inline constexpr int32_t kNodeIndexSize = 500;
using CFightStyleNodeIndex = quib::map_vs<CFightStyleNodeKey, int16_t, kNodeIndexSize>;
CFightStyleNodeIndex& GetNodeIndex();

class CFightStyle
{
  public:
    CFightStyle();
    ~CFightStyle();
    CFightStyle(const CFightStyle&) = delete;
    CFightStyle& operator=(const CFightStyle&) = delete;

    uint32_t GetPoolId() const { return m_uPoolId; }
    void SetPoolId(uint32_t id) { m_uPoolId = id; }
    CCombatNode* FindNode(handle_str<3> name) const;
    const handle_str<3>* GetPathName() const { return &m_pathName; }
    void SetPathName(handle_str<3> name) { m_pathName = name; }
    const handle_str<3>* GetAnimationSet() const { return &m_animationSet; }
    void SetAnimationSet(handle_str<3> name) { m_animationSet = name; }
    handle_str<3> GetIconFile() const { return m_iconFile; }
    uint8_t GetIconGrid() const { return m_uIconGrid; }
    const CSafePtr<IModel>* GetIconModel() const { return &m_pIconModel; }
    // The icon quads, null until the style first makes its icon model.
    const CProcIcons* GetIcons() const { return m_pIcons; }
    uint32_t GetIconTexture() const { return m_uIconTexture; }
    bool IsShownByHud() const { return m_uFlags & kShownByHud; }
    void SetShownByHud(bool on)
    {
        m_uFlags = on ? uint8_t(m_uFlags | kShownByHud) : uint8_t(m_uFlags & ~kShownByHud);
    }
    bool IsPrecached() const { return m_uFlags & kPrecached; }
    // Precache (release false) makes the icon model and its sheet ready; release lets them
    // go. Either then runs over every node. A style already in that state is left alone.
    void Precache(bool release);
    // Queues on the set what Precache(false) will read: nothing for a style precached already.
    void QueuePrecacheReads(CFileSetReadAhead& set) const;
    bool RemoveNode(handle_str<3> name);
    // Builds or releases the quads of the style's talent icons.
    void SetTalentIcons(int32_t mode);
    void ReleaseTalentIcons();
    // The hero whose pool (8..11) the style was loaded in, or null.
    SCharacterRecord* GetCharacter() const;
    // Class 2 and true when heavy; class 1 and false otherwise.
    bool IsHeavy(int32_t& damageClass) const;
    int32_t GetNodeCount() const;
    // A number of this style's contents: new when the style is made or emptied, so that
    // style sets holding an emptied style can tell.
    uint32_t GetSerial() const { return m_uSerial; }

    bool ParseStyleKey(const char* key, const char* value);
    bool ParseStyleBody(const XmlbNode* root);
    // Adds one "FightMove" node; false (nothing kept) when the node pool or the node index
    // is full, or when the style already holds a node of that name.
    // The memo, when given, serves the names of the block's document (see CStyleNameMemo).
    bool AddNode(const XmlbNode* block, CEventTemplates* templates, CStyleNameMemo* memo = nullptr);
    // Empties the style: its nodes with their events, its names and its precache.
    void ReleaseContents();

  private:
    void ReleaseIconModel();
    // The icon list, made on first use; null when memory is short.
    CProcIcons* TakeIcons();

    static constexpr uint8_t kShownByHud = 1u << 0;
    static constexpr uint8_t kPrecached = 1u << 1;

    uint32_t m_uPoolId = 12;
    handle_str<3> m_pathName;
    handle_str<3> m_animationSet;
    // Out of line: most styles never show icons, and a style without its 2 KB list keeps
    // the registry's styles within a page or two.
    CProcIcons* m_pIcons = nullptr;
    uint8_t m_uIconGrid = 0;
    CSafePtr<IModel> m_pIconModel;
    uint32_t m_uIconTexture = 0;
    handle_str<3> m_iconFile;
    uint8_t m_uDamageClass = 0;
    uint8_t m_uFlags = 0;
    uint32_t m_uSerial = 0;
};

// Reads the style file (the path without extension) into a fresh or released style.
bool ParseFightStyle(CFightStyle* style, const char* path);
// The same over a loaded document: its root "FightingStyle", "NodeList" or "PowerStyle".
bool ParseFightStyleDocument(CFightStyle* style, const XmlbDocument& document);
