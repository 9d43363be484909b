// Fight-style files: the template collections, the node index and the style's load,
// release and precache.
#include "combat/nodes/FightStyle.h"

#include "actors/Actor.h"

#include <cstring>
#include <new>
#include <strings.h>

#include "app/Client.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "combat/events/EventKeyTable.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/StyleNameMemo.h"
#include "core/KeyIndex.h"
#include "core/Memory.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "game/session/GameObject.h"
#include "render/Model.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometry.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

namespace
{
// The simulator as the style's icon precache asks it.
bool IsSimulatorCourseActive()
{
    return GetSimulator().IsCourseActive();
}

uint32_t g_uNextSerial = 0;
} // namespace

// ---------------------------------------------------------------------------------
// Template collections

namespace
{
// Storage for two collections, taken once and kept until the registry goes: a style's
// collection and the one of the node being read are all that live at once, and taking
// each afresh from the general memory took and gave back a block every time and backed its
// pages anew. A further collection while both are in use takes general memory.
constexpr int32_t kReservedTemplateBlocks = 2;
constexpr size_t kStride =
    (sizeof(CEventTemplates) + alignof(CEventTemplates) - 1) & ~size_t(alignof(CEventTemplates) - 1);
// At least 64 KB: the pools map a zeroed block of that size from the system, whose pages
// are backed only when first written, where a smaller one is cleared (and all its pages
// backed) when it is taken.
constexpr size_t kReserveBytes =
    kStride * kReservedTemplateBlocks > 64 * 1024 ? kStride * kReservedTemplateBlocks : 64 * 1024;
unsigned char* g_pTemplateReserve = nullptr;
bool g_abReserveTaken[kReservedTemplateBlocks] = {};
} // namespace

void ReserveEventTemplates()
{
    // Every member is built by its constructor, and an event slot by the pool when it is
    // taken, so the block is not cleared: its slots are never touched (nor their pages
    // backed) beyond the few events a style defines.
    if (!g_pTemplateReserve)
        g_pTemplateReserve = static_cast<unsigned char*>(PoolAllocAlignedZeroed(
            uint32_t(kReserveBytes), uint16_t(alignof(CEventTemplates)), kPoolPermanentAlias,
            "event templates"));
}

CEventTemplates* CEventTemplates::Create()
{
    ReserveEventTemplates();
    for (int32_t i = 0; g_pTemplateReserve && i < kReservedTemplateBlocks; ++i)
        if (!g_abReserveTaken[i])
        {
            g_abReserveTaken[i] = true;
            return new (g_pTemplateReserve + size_t(i) * kStride) CEventTemplates;
        }
    Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(kPoolGameAlias);
    void* block =
        pool ? pool->allocateAligned(uint32_t(sizeof(CEventTemplates)), alignof(CEventTemplates)) : nullptr;
    return block ? new (block) CEventTemplates : nullptr;
}

void CEventTemplates::Destroy(CEventTemplates* templates)
{
    if (!templates) return;
    templates->~CEventTemplates();
    const unsigned char* at = reinterpret_cast<const unsigned char*>(templates);
    if (g_pTemplateReserve && at >= g_pTemplateReserve &&
        at < g_pTemplateReserve + kStride * kReservedTemplateBlocks)
    {
        g_abReserveTaken[size_t(at - g_pTemplateReserve) / kStride] = false;
        return;
    }
    MemFree(templates);
}

void ReleaseEventTemplateReserve()
{
    PoolFree(g_pTemplateReserve, kPoolPermanentAlias);
    g_pTemplateReserve = nullptr;
    for (bool& taken : g_abReserveTaken)
        taken = false;
}

CEventTemplates::CEventTemplates()
{
    memset(m_auIndex, 0, sizeof(m_auIndex));
}

CEventTemplates::~CEventTemplates()
{
    m_pool.m_slots.DestroyAll();
    m_pool.ForgetLive();
    m_iCount = 0;
}

int32_t CEventTemplates::Probe(const quib::string_vs<32>& name) const
{
    static_assert(kEventTemplateLimit < 255 && kIndexSlots >= 2 * kEventTemplateLimit);
    // The pool holds the templates and the one event being made beside them.
    static_assert(kTemplateEventPoolSize > uint32_t(kEventTemplateLimit));
    const char* text = name.c_str();
    // Names alike ignoring case hash alike; at most half the slots are taken.
    const size_t length = strlen(text);
    int32_t slot = int32_t(CaseFoldedHash(text, length) & uint32_t(kIndexSlots - 1));
    for (; m_auIndex[slot]; slot = (slot + 1) & (kIndexSlots - 1))
        if (EqualsNoCase(Record(m_auIndex[slot] - 1).m_name.c_str(), text)) break;
    return slot;
}

CCombatNodeEvent* CEventTemplates::Find(const char* name, const char** keyword) const
{
    const int32_t slot = Probe(quib::string_vs<32>(name));
    if (!m_auIndex[slot]) return nullptr;
    const CEventTemplate& record = Record(m_auIndex[slot] - 1);
    if (keyword) *keyword = record.m_keyword.c_str();
    return GetCombatEvent(m_pool, record.m_uEvent);
}

bool CEventTemplates::Insert(const CEventTemplate& record)
{
    if (m_iCount >= kEventTemplateLimit) return false;
    const int32_t slot = Probe(record.m_name);
    if (m_auIndex[slot]) return false;
    new (m_records[m_iCount]) CEventTemplate(record);
    m_auIndex[slot] = uint8_t(++m_iCount);
    return true;
}

namespace
{
// The key of an event block's attribute (the whole name, ignoring case), or -1.
int32_t EventBlockKeyOf(const char* name)
{
    // Only a name starting with a key's first letter is measured.
    switch (name[0] | 0x20)
    {
    case 'i':
    case 'n':
    case 'r':
    case 's':
    case 't':
        break;
    default:
        return -1;
    }
    const size_t length = strlen(name);
    switch (length)
    {
    case 3:
        return IsFoldedKey(name, length, "tag") ? SEventBlockKeys::kTag : -1;
    case 4:
        return IsFoldedKey(name, length, "name")   ? SEventBlockKeys::kName
               : IsFoldedKey(name, length, "type") ? SEventBlockKeys::kType
                                                   : -1;
    case 5:
        return IsFoldedKey(name, length, "reset") ? SEventBlockKeys::kReset : -1;
    case 7:
        return IsFoldedKey(name, length, "inherit") ? SEventBlockKeys::kInherit : -1;
    case 11:
        return IsFoldedKey(name, length, "skin_filter") ? SEventBlockKeys::kSkinFilter : -1;
    default:
        return -1;
    }
}
} // namespace

SEventBlockKeys::SEventBlockKeys(const XmlbNode* block, CStyleNameMemo* memo)
{
    static constexpr const char* kNames[kCount] = {"name", "tag", "reset", "skin_filter", "type", "inherit"};
    for (const char*& value : m_apValues)
        value = nullptr;
    if (!block) return;
    // One walk over the attributes instead of a search for each key. A block that names
    // a key twice is searched for each key, so that the same one of the two is read.
    const XmlbAttribute* attributes = block->GetAttributes();
    uint32_t seen = 0;
    bool twice = false;
    for (uint32_t i = 0, count = block->GetAttributeCount(); i < count && !twice; ++i)
    {
        const char* name = attributes[i].m_pszName;
        const int32_t key = !name  ? -1
                            : memo ? memo->Get(CStyleNameMemo::kEventBlockKey, name, EventBlockKeyOf)
                                   : EventBlockKeyOf(name);
        if (key < 0) continue;
        twice = (seen >> key & 1u) != 0;
        seen |= 1u << key;
        m_apValues[key] = attributes[i].m_pszValue;
    }
    if (twice)
        for (int32_t key = 0; key < kCount; ++key)
            m_apValues[key] = block->FindAttribute(kNames[key]);
    // "inherit" is read only by a block without "type".
    if (m_apValues[kType]) m_apValues[kInherit] = nullptr;
}

bool IsFilteredBySkinFilter(const char* filter, CFightStyle* style)
{
    if (!filter || !style) return false;
    const SCharacterRecord* character = style->GetCharacter();
    if (!character) return false;
    char skin[100];
    character->FormatSkinName(skin, int32_t(sizeof(skin)), -1, false);
    return !EqualsNoCase(skin, filter);
}

namespace
{
// The event of the type keyword, or a copy of the template's event when there is none,
// then the block's keys; its handle, or 0.
template <class EventPool>
uint32_t MakeEvent(CEventTemplates* first, CEventTemplates* second, const XmlbNode* block, const char* name,
                   const char* type, const char* inherit, EventPool& pool, CCombatNode* owner,
                   const char*& keyword)
{
    keyword = type;
    const CCombatNodeEvent* templateEvent = nullptr;
    if (!keyword)
    {
        const char* lookup = inherit ? inherit : name;
        if (first) templateEvent = first->Find(lookup, &keyword);
        if (!templateEvent && second) templateEvent = second->Find(lookup, &keyword);
        if (!templateEvent) keyword = nullptr;
    }
    if (!keyword || !keyword[0]) return 0;
    // A copy of a template takes the template's keyword, the same text already interned.
    const uint32_t handle = templateEvent ? CreateCombatEventStamped(pool, keyword, templateEvent->GetTypeKeyword())
                                          : CreateCombatEvent(pool, keyword);
    CCombatNodeEvent* event = GetCombatEvent(pool, handle);
    if (!event) return 0;
    event->SetOwner(owner);
    if (templateEvent) event->CopyFrom(templateEvent);
    event->ParseBlock(block);
    return handle;
}
} // namespace

template <class EventPool>
uint32_t CreateEventFromKeys(CEventTemplates* first, CEventTemplates* second, const XmlbNode* block,
                             const SEventBlockKeys& keys, EventPool& pool, CCombatNode* owner,
                             const char*& keyword)
{
    keyword = nullptr;
    const char* name = keys.Get(SEventBlockKeys::kName);
    if (!block || !name) return 0;
    return MakeEvent(first, second, block, name, keys.Get(SEventBlockKeys::kType),
                     keys.Get(SEventBlockKeys::kInherit), pool, owner, keyword);
}

template uint32_t CreateEventFromKeys(CEventTemplates*, CEventTemplates*, const XmlbNode*, const SEventBlockKeys&,
                                      CombatEventPool&, CCombatNode*, const char*&);
template uint32_t CreateEventFromKeys(CEventTemplates*, CEventTemplates*, const XmlbNode*, const SEventBlockKeys&,
                                      TemplateEventPool&, CCombatNode*, const char*&);

void ParseEventTemplate(CEventTemplates* collection, CEventTemplates* second, const XmlbNode* block,
                        CFightStyle* style, CStyleNameMemo* memo)
{
    if (!collection || !block) return;
    const SEventBlockKeys keys(block, memo);
    if (IsFilteredBySkinFilter(keys.Get(SEventBlockKeys::kSkinFilter), style)) return;
    CEventTemplate record;
    const char* keyword = nullptr;
    record.m_uEvent = CreateEventFromKeys(collection, second, block, keys, collection->GetPool(), nullptr, keyword);
    if (!record.m_uEvent) return;
    record.m_keyword.assign(keyword);
    record.m_name.assign(keys.Get(SEventBlockKeys::kName));
    // A name already held keeps its first template; the later one is not reachable.
    if (collection->GetCount() >= kEventTemplateLimit || !collection->Insert(record))
        FreeCombatEvent(collection->GetPool(), record.m_uEvent);
}

// ---------------------------------------------------------------------------------
// Node index

CFightStyleNodeIndex& GetNodeIndex()
{
    static CFightStyleNodeIndex s_index;
    return s_index;
}

namespace
{
// The first entry of the style's nodes in the index's order, or null_index: the index is
// ordered by style first, so that a style's entries follow one another from there.
uint32_t FirstNodeEntry(const CFightStyleNodeIndex& index, const CFightStyle* style)
{
    uint32_t found = quib::null_index;
    for (uint32_t at = index.root(); at != quib::null_index;)
    {
        const bool before = uintptr_t(index.key(at).m_pStyle) < uintptr_t(style);
        if (!before) found = at;
        at = before ? index.node(at).right : index.node(at).left;
    }
    return found != quib::null_index && index.key(found).m_pStyle == style ? found : quib::null_index;
}
} // namespace

// ---------------------------------------------------------------------------------
// Style

CFightStyle::CFightStyle() : m_uSerial(++g_uNextSerial) {}

CFightStyle::~CFightStyle()
{
    ReleaseContents();
    if (m_pIcons)
    {
        m_pIcons->~CProcIcons();
        MemFree(m_pIcons);
    }
}

CProcIcons* CFightStyle::TakeIcons()
{
    if (!m_pIcons)
        if (void* block = MemAllocZeroed(uint32_t(sizeof(CProcIcons)))) m_pIcons = new (block) CProcIcons();
    return m_pIcons;
}

CCombatNode* CFightStyle::FindNode(handle_str<3> name) const
{
    if (name.empty()) return nullptr;
    const CFightStyleNodeIndex& index = GetNodeIndex();
    const uint32_t at = index.find({this, int32_t(name.value())});
    return at == quib::null_index ? nullptr : GetCombatNodeAt(index.value(at));
}

int32_t CFightStyle::GetNodeCount() const
{
    const CFightStyleNodeIndex& index = GetNodeIndex();
    int32_t count = 0;
    for (uint32_t at = FirstNodeEntry(index, this); at != quib::null_index && index.key(at).m_pStyle == this;
         at = index.next(at))
        ++count;
    return count;
}

bool CFightStyle::RemoveNode(handle_str<3> name)
{
    CFightStyleNodeIndex& index = GetNodeIndex();
    const uint32_t at = index.find({this, int32_t(name.value())});
    if (at == quib::null_index) return false;
    ReleaseCombatNode(index.value(at));
    index.erase_at(at);
    return true;
}

SCharacterRecord* CFightStyle::GetCharacter() const
{
    if (m_uPoolId < 8 || m_uPoolId > 11) return nullptr;
    const handle_str<0> name = GetGameObject().GetPlayerCharacter(int32_t(m_uPoolId - 8));
    return name.empty() ? nullptr : FindOrAddCharacterRecord(name.c_str());
}

bool CFightStyle::IsHeavy(int32_t& damageClass) const
{
    damageClass = m_uDamageClass == 1 ? 2 : 1;
    return m_uDamageClass == 1;
}

bool CFightStyle::ParseStyleKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (EqualsNoCase(key, "animations"))
    {
        m_animationSet.Assign(value);
        return true;
    }
    if (EqualsNoCase(key, "iconfile"))
    {
        m_iconFile.Assign(value);
        return true;
    }
    if (EqualsNoCase(key, "damageClass"))
    {
        if (EqualsNoCase(value, "heavy")) m_uDamageClass = 1;
        return true;
    }
    return false;
}

bool CFightStyle::AddNode(const XmlbNode* block, CEventTemplates* templates, CStyleNameMemo* memo)
{
    CFightStyleNodeIndex& index = GetNodeIndex();
    // A full pool or index refuses the node: a node taken without room would overwrite a
    // live one or never be released.
    if (index.full()) return false;
    const int32_t slot = TakeCombatNode();
    if (slot < 0) return false;
    CCombatNode* node = GetCombatNodeAt(slot);
    node->SetStyle(this);
    node->ParseNodeBlock(block, templates, this, memo);
    // A second node of a name the style holds is never found: it is refused, and the
    // first stays the one found.
    const handle_str<3> name = *node->GetName();
    if (index.insert({this, int32_t(name.value())}, int16_t(slot)) == quib::null_index)
    {
        ReleaseCombatNode(slot);
        return false;
    }
    return true;
}

namespace
{
// Whether an element's name is the key (ignoring case), as a search for the key by name
// finds it: the elements of one name share one text of the document, so that a name met
// last time is told by its address and only another one is compared.
struct SChildNameTest
{
    const char* m_pKey;
    const char* m_pSame = nullptr;
    const char* m_pOther = nullptr;

    bool operator()(const char* name)
    {
        if (name && name == m_pSame) return true;
        if (name && name == m_pOther) return false;
        const bool same = xmlb::CompareNames(name, m_pKey) == 0;
        (same ? m_pSame : m_pOther) = name;
        return same;
    }
};
} // namespace

bool CFightStyle::ParseStyleBody(const XmlbNode* root)
{
    if (!root) return false;
    CEventTemplates* templates = CEventTemplates::Create();
    if (!templates) return false;
    XmlbDocument shared;
    // The names of both documents, which stay loaded until the parse is done.
    CStyleNameMemo memo;
    const CStyleNameMemoScope memoScope(memo);
    if (shared.Load(kSharedEventTemplatesFile, true, 4, false))
        if (const XmlbNode* events = shared.GetRoot("Events"))
        {
            SChildNameTest isEvent{"event"};
            for (const XmlbNode* child = events->GetFirstChild(); child; child = child->GetNextSibling())
                if (isEvent(child->GetName()))
                    ParseEventTemplate(templates, templates, child, nullptr, &memo);
        }
    SChildNameTest isEvent{"event"};
    for (const XmlbNode* child = root->GetFirstChild(); child; child = child->GetNextSibling())
        if (isEvent(child->GetName())) ParseEventTemplate(templates, templates, child, this, &memo);
    SChildNameTest isMove{"FightMove"};
    for (const XmlbNode* child = root->GetFirstChild(); child; child = child->GetNextSibling())
        if (isMove(child->GetName())) AddNode(child, templates, &memo);
    CEventTemplates::Destroy(templates);
    shared.Release();
    return true;
}

void CFightStyle::ReleaseContents()
{
    m_uSerial = ++g_uNextSerial;
    // Actors let go of the nodes (and charge events) that are about to be destroyed.
    CActor::ForgetNodesOfAllActors(this);
    if (m_pIconModel && IsShownByHud())
    {
        GetHud().DetachModel(m_pIconModel, false);
        SetShownByHud(false);
    }
    m_pathName = handle_str<3>();
    m_animationSet = handle_str<3>();
    Precache(true);
    CFightStyleNodeIndex& index = GetNodeIndex();
    for (uint32_t at = index.begin(); at != quib::null_index;)
    {
        const uint32_t next = index.next(at);
        if (index.key(at).m_pStyle == this)
        {
            ReleaseCombatNode(index.value(at));
            index.erase_at(at);
        }
        at = next;
    }
}

void CFightStyle::Precache(bool release)
{
    // A precached style whose icon model went with a clear of the models (a zone load)
    // makes it again with the icons it holds.
    if (!release && IsPrecached() && m_pIconModel.GetHandle() && !m_pIconModel)
    {
        CreateModel(m_pIconModel, GetProceduralModelPolicy());
        if (!m_pIconModel || !m_pIcons || !SetProcModelGenerator(m_pIconModel, m_pIcons, m_uIconTexture))
            ReleaseIconModel();
        return;
    }
    // A style already in the asked state is left alone.
    if (!release && !IsPrecached())
    {
        if (IsSimulatorCourseActive() && m_iconFile.empty()) m_iconFile.Assign("textures/ui/talent_icons");
        if (!m_pIconModel) CreateModel(m_pIconModel, GetProceduralModelPolicy());
        // The sheet is the one the style's package made resident (or a permanent one).
        ITexture* sheet = nullptr;
        if (m_pIconModel && !m_uIconTexture && !m_iconFile.empty() &&
            GetTextureCache().IsLoaded(FormatPoolKeyStatic(m_uPoolId, m_iconFile.c_str())))
            m_uIconTexture = GetTextureCache().GetHandle(
                GetTextureCache().GetTexture(sheet, FormatPoolKeyStatic(m_uPoolId, m_iconFile.c_str())));
        if (!sheet) sheet = GetTextureCache().FindByHandle(m_uIconTexture);
        CProcIcons* icons = m_pIconModel && m_uIconTexture ? TakeIcons() : nullptr;
        if (icons && SetProcModelGenerator(m_pIconModel, icons, m_uIconTexture))
        {
            // Cells of 64 × 64 pixels: the high four bits count the columns less one, the
            // low four the rows less one.
            const uint32_t width = sheet ? sheet->GetWidth() : 0, height = sheet ? sheet->GetHeight() : 0;
            if (width >= 64 && height >= 64)
                m_uIconGrid = uint8_t(((width / 64 - 1) & 15) << 4 | ((height / 64 - 1) & 15));
            icons->SetLayout(m_uIconGrid);
        }
        else
            ReleaseIconModel();
        // A keep-alive frame for the window while styles with animation sets get ready.
        if (!m_animationSet.empty()) GetClient()->RenderFrame(0);
        m_uFlags |= kPrecached;
    }
    else if (release && IsPrecached())
    {
        ReleaseIconModel();
        m_uFlags &= uint8_t(~kPrecached);
    }
    else
        return;
    const CFightStyleNodeIndex& index = GetNodeIndex();
    for (uint32_t at = FirstNodeEntry(index, this); at != quib::null_index && index.key(at).m_pStyle == this;
         at = index.next(at))
        if (CCombatNode* node = GetCombatNodeAt(index.value(at))) node->Precache(release);
}

void CFightStyle::QueuePrecacheReads(CFileSetReadAhead& set) const
{
    if (IsPrecached()) return;
    const CFightStyleNodeIndex& index = GetNodeIndex();
    for (uint32_t at = FirstNodeEntry(index, this); at != quib::null_index && index.key(at).m_pStyle == this;
         at = index.next(at))
        if (const CCombatNode* node = GetCombatNodeAt(index.value(at))) node->QueuePrecacheReads(set);
}

void CFightStyle::ReleaseIconModel()
{
    if (m_pIconModel)
    {
        ClearProcModelGenerators(m_pIconModel);
        ReleaseModel(m_pIconModel);
    }
    m_pIconModel = nullptr;
    m_uIconTexture = 0;
}

void CFightStyle::SetTalentIcons(int32_t)
{
    // Nothing is built ahead: the icon list is immediate. The HUD's input maps add each
    // shown node's icon to it while they draw (CHudInputMap::DrawEntry), and the icon
    // model's next generation draws and frees them.
}

void CFightStyle::ReleaseTalentIcons()
{
    if (m_pIcons) m_pIcons->Clear();
}

bool ParseFightStyleDocument(CFightStyle* style, const XmlbDocument& document)
{
    if (!style) return false;
    const XmlbNode* root = document.GetRoot("FightingStyle");
    if (!root) root = document.GetRoot("NodeList");
    if (!root) root = document.GetRoot("PowerStyle");
    if (root)
    {
        const XmlbAttribute* attributes = root->GetAttributes();
        for (uint32_t i = 0; i < root->GetAttributeCount(); ++i)
            style->ParseStyleKey(attributes[i].m_pszName, attributes[i].m_pszValue);
    }
    return style->ParseStyleBody(root);
}

bool ParseFightStyle(CFightStyle* style, const char* path)
{
    if (!style || !path) return false;
    XmlbDocument document;
    if (!document.Load(path, false, 4, false)) return false;
    const bool result = ParseFightStyleDocument(style, document);
    document.Release();
    return result;
}
