// Entity definitions: the key reader, loading definitions and instances from binary-XML
// zone data, run-time character definitions and spawning by definition name.
#include "entities/EntityDefinitions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "actors/Actor.h"
#include "app/Client.h"
#include "core/Memory.h"
#include "core/PlainDecimal.h"
#include "core/Text.h"
#include "core/Shutdown.h"
#include "core/TouchForWrite.h"
#include "core/data/XmlbDocument.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "render/Model.h"

namespace
{
// The definitions, made on first use. GetEntityDefinitions stores to the flag before it
// reads the pointer (see TouchForWrite); the two share 16 bytes, so one page.
struct alignas(16) SDefinitionsRef
{
    bool m_bStored;
    CEntityDefinitions* m_pDefinitions;
};
SDefinitionsRef g_definitions = {};

bool EqualNoCase(const char* a, const char* b)
{
    return a && b && xmlb::CompareNames(a, b) == 0;
}

// Whether element names equal a tag in any case. The compiled document stores each text
// once, so a name met again is answered by its address; a memo lives for one walk of one
// document, whose texts do not move or change meanwhile.
class CTagMemo
{
  public:
    explicit CTagMemo(const char* tag) : m_pszTag(tag) {}
    bool Is(const char* name)
    {
        if (name && name == m_pszMatch) return true;
        if (name && name == m_pszOther) return false;
        const bool match = EqualNoCase(name, m_pszTag);
        (match ? m_pszMatch : m_pszOther) = name;
        return match;
    }

  private:
    const char* m_pszTag;
    const char* m_pszMatch = nullptr;
    const char* m_pszOther = nullptr;
};

// Copies at most 255 characters, lower-cased: measured first, then a word at a time. The
// copy's length.
size_t LowerCopy(char (&buffer)[CEntityDefinitions::kMaxDefName + 1], const char* text)
{
    const size_t n = text ? strnlen(text, CEntityDefinitions::kMaxDefName) : 0;
    size_t at = 0;
    for (; at + 8 <= n; at += 8)
    {
        uint64_t word;
        std::memcpy(&word, text + at, 8);
        word = FoldCaseWord(word);
        std::memcpy(buffer + at, &word, 8);
    }
    for (; at < n; ++at)
    {
        const char c = text[at];
        buffer[at] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    buffer[n] = 0;
    return n;
}

// MakeHandleStr3 and handle_str<3>::Find of a text whose length is known (an empty text
// has the empty handle).
handle_str<3> InternMeasured(const char* text, size_t length)
{
    return handle_str<3>::FromValue(length ? InternString(GetStringPool<3>(), text, int32_t(length + 1))
                                           : 0u);
}
handle_str<3> FindMeasured(const char* text, size_t length)
{
    return handle_str<3>::FromValue(length ? FindStringHandle(GetStringPool<3>(), text, int32_t(length + 1))
                                           : 0u);
}

const char* FindAttribute(const XmlbNode* element, const char* name)
{
    return element ? element->FindAttribute(name) : nullptr;
}

void ReleaseDefinitions()
{
    if (!g_definitions.m_pDefinitions) return;
    g_definitions.m_pDefinitions->~CEntityDefinitions();
    PoolFree(g_definitions.m_pDefinitions, kPoolPermanentAlias);
    g_definitions.m_pDefinitions = nullptr;
}

// Up to `count` numbers separated by white space, as sscanf with "%f %f ..." reads them:
// the numbers before the first that does not parse are stored, the rest keep their values.
void ParseFloats(const char* text, float* out, int count)
{
    for (int i = 0; text && i < count; ++i)
    {
        char* end = nullptr;
        const float value = PlainDecimalOrStrtof(text, &end);
        if (end == text) return;
        out[i] = value;
        text = end;
    }
}

// Pool-3 handles of constant key names by the name's address, and the factories of class
// names by the address of their text in pool 3, for the pool generation in which they were
// found: emptied when the generation changes and with the definitions. Only a stored name
// is kept, since one that is absent may be stored later.
struct SKeyHandles
{
    static constexpr int kSlots = 256;
    static constexpr int kClassSlots = 256;
    uint32_t m_uGeneration;
    const char* m_apTexts[kSlots];
    uint32_t m_auHandles[kSlots];
    const char* m_apClassTexts[kClassSlots];
    IEntityFactory* m_apFactories[kClassSlots];
};
SKeyHandles g_keyHandles;

void ForgetKeyHandles(uint32_t generation)
{
    std::memset(g_keyHandles.m_apTexts, 0, sizeof(g_keyHandles.m_apTexts));
    std::memset(g_keyHandles.m_apClassTexts, 0, sizeof(g_keyHandles.m_apClassTexts));
    g_keyHandles.m_uGeneration = generation;
}

// The cache entries of the current pool generation.
SKeyHandles& KeyHandles(const StringPool3* pool)
{
    if (pool->m_uGeneration != g_keyHandles.m_uGeneration) ForgetKeyHandles(pool->m_uGeneration);
    return g_keyHandles;
}

uint32_t AddressSlot(const char* text, uint32_t bits)
{
    return uint32_t((uint64_t(reinterpret_cast<uintptr_t>(text)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// FindEntityFactory of a stored value's text (a definition's "classname"): a stored text
// stays where it is, so within a generation its address names one factory.
IEntityFactory* FindFactoryOfStoredText(const char* text)
{
    if (!text) return FindEntityFactory(text);
    SKeyHandles& cache = KeyHandles(GetStringPool<3>());
    const uint32_t slot = AddressSlot(text, 8);
    if (cache.m_apClassTexts[slot] != text)
    {
        cache.m_apFactories[slot] = FindEntityFactory(text);
        cache.m_apClassTexts[slot] = text;
    }
    return cache.m_apFactories[slot];
}

// handle_str<3>::Find of the key with its length and hash as measured.
uint32_t FindKeyHandle(SDefKey key)
{
    StringPool3* pool = GetStringPool<3>();
    const int32_t size = int32_t(key.length() + 1);
    if (!key.IsConstant()) return FindStringHandleHashed(pool, key.c_str(), size, key.PoolHash());
    SKeyHandles& cache = KeyHandles(pool);
    const uint32_t slot = AddressSlot(key.c_str(), 8);
    if (cache.m_apTexts[slot] == key.c_str()) return cache.m_auHandles[slot];
    const uint32_t handle = FindStringHandleHashed(pool, key.c_str(), size, key.PoolHash());
    if (handle)
    {
        cache.m_apTexts[slot] = key.c_str();
        cache.m_auHandles[slot] = handle;
    }
    return handle;
}

void ParseVec3(const char* text, SVec3& v)
{
    float xyz[3] = {v.x, v.y, v.z};
    ParseFloats(text, xyz, 3);
    v = {xyz[0], xyz[1], xyz[2]};
}
} // namespace

// ---- key reader ----

const char* IEntityDef::ReadRawValue(SDefKey key) const
{
    IEntityDefinitions* defs = GetEntityDefinitions();
    if (!defs || !IsValid()) return nullptr;
    const handle_str<3> keyName = handle_str<3>::Find(key.c_str());
    if (keyName.empty()) return nullptr;
    return defs->GetValue(handle_str<3>::Find(GetName()), keyName);
}

const char* CEntityDef::LookUpValueSlow(SDefKey key) const
{
    if (!g_definitions.m_pDefinitions && !GetEntityDefinitions()) return nullptr;
    const uint32_t handle = FindKeyHandle(key);
    // A name never stored is no definition's key.
    return handle ? g_definitions.m_pDefinitions->FindValue(m_name, handle_str<3>::FromValue(handle))
                  : nullptr;
}

const char* CEntityDef::LookUpValue(SDefKey key) const
{
    // Most reads are of a constant key whose handle FindKeyHandle has kept: that path
    // makes no call, so it saves no registers; everything else goes the long way.
    const CEntityDefinitions* defs = g_definitions.m_pDefinitions;
    if (!defs || !handle_str_detail::g_abBuilt[3] || !key.IsConstant()) [[unlikely]]
        return LookUpValueSlow(key);
    const StringPool3& pool = handle_str_detail::g_pool3;
    const uint32_t slot = AddressSlot(key.c_str(), 8);
    if (pool.m_uGeneration != g_keyHandles.m_uGeneration || g_keyHandles.m_apTexts[slot] != key.c_str())
        [[unlikely]]
        return LookUpValueSlow(key);
    if (m_name.empty()) return nullptr;
    const uint32_t at = defs->m_values.find(m_name, handle_str<3>::FromValue(g_keyHandles.m_auHandles[slot]));
    if (at == quib::null_index) return nullptr;
    const uint32_t value = defs->m_values.value(at).value();
    return value ? GetPoolText(&pool, value) : "";
}

void CEntityDef::FillKeyFilter()
{
    for (uint64_t& word : m_auKeyFilter)
        word = ~0ull;
}

const char* CEntityDef::ReadString(SDefKey key, const char* def) const
{
    const char* value = Found(key);
    return value ? value : def;
}

bool CEntityDef::ReadInt(SDefKey key, int32_t& out) const
{
    const char* value = Found(key);
    if (!value) return false;
    const long n = std::strtol(value, nullptr, 10);
    out = n > INT32_MAX ? INT32_MAX : (n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n));
    return true;
}

bool CEntityDef::ReadShort(SDefKey key, int16_t& out) const
{
    int32_t n = 0;
    if (!ReadInt(key, n)) return false;
    out = static_cast<int16_t>(n > 32767 ? 32767 : (n < -32767 ? -32767 : n));
    return true;
}

bool CEntityDef::ReadFloat(SDefKey key, float& out) const
{
    const char* value = Found(key);
    if (!value) return false;
    out = PlainDecimalOrStrtof(value, nullptr);
    return true;
}

bool CEntityDef::ReadBool(SDefKey key, bool& out) const
{
    const char* value = Found(key);
    if (!value) return false;
    out = EqualNoCase(value, "true");
    return true;
}

bool CEntityDef::ReadBoolDefault(SDefKey key, bool def) const
{
    bool value = def;
    ReadBool(key, value);
    return value;
}

bool CEntityDef::ReadVec3(SDefKey key, float& x, float& y, float& z) const
{
    const char* value = Found(key);
    if (!value) return false;
    SVec3 v = {x, y, z};
    ParseVec3(value, v);
    x = v.x;
    y = v.y;
    z = v.z;
    return true;
}

bool CEntityDef::ReadFlagBit(SDefKey key, int bit, SEntityFlags& flags) const
{
    bool on = false;
    if (!ReadBool(key, on)) return false;
    flags.Assign(bit, on);
    return true;
}

bool CEntityDef::SetValue(const char* key, const char* value)
{
    // The name is this definition's key in the map, lower-cased and interned already, so
    // the value goes in under it as the store by name would put it.
    if (!GetEntityDefinitions()) return false;
    return g_definitions.m_pDefinitions->StoreValue(m_name, MakeHandleStr3(key), value, this);
}

// ---- the definitions ----

const char* CEntityDefinitions::GetValue(handle_str<3> def, handle_str<3> key) const
{
    return FindValue(def, key);
}

bool CEntityDefinitions::SetValue(handle_str<3> def, handle_str<3> key, const char* value)
{
    return StoreValue(def, key, value, nullptr);
}

bool CEntityDefinitions::StoreValue(handle_str<3> def, handle_str<3> key, const char* value,
                                    CEntityDef* owner)
{
    if (def.empty() || key.empty()) return false;
    return StoreValue(def, key, MakeHandleStr3(value), owner);
}

bool CEntityDefinitions::StoreValue(handle_str<3> def, handle_str<3> key, handle_str<3> value,
                                    CEntityDef* owner, uint32_t keyBit)
{
    if (def.empty() || key.empty()) return false;
    // Most values are new: insert first (one search), and only when the pair is already
    // there (or the map is full) look it up to overwrite it.
    if (m_values.insert(def, key, value) == quib::null_index)
    {
        const uint32_t at = m_values.find(def, key);
        // A full value map refuses the value rather than losing it silently elsewhere.
        if (at == quib::null_index) return false;
        m_values.set_value(at, value);
        return true;
    }
    if (!owner)
    {
        const uint32_t at = FindDefAt(def);
        if (at != quib::null_index) owner = &m_defs.value(at);
    }
    if (!owner)
        m_bValuesWithoutDef = true;
    else if (keyBit != kKeyBitUnknown)
        owner->AddToKeyFilter(keyBit);
    else
    {
        const char* text = key.c_str();
        owner->AddToKeyFilter(CEntityDef::KeyFilterBit(text, StrLen(text)));
    }
    return true;
}

bool CEntityDefinitions::SetValue(const char* def, const char* key, const char* value)
{
    char lower[kMaxDefName + 1];
    const size_t length = LowerCopy(lower, def);
    return SetValue(InternMeasured(lower, length), MakeHandleStr3(key), value);
}

CEntityDef* CEntityDefinitions::AddDef(const char* name, uint32_t poolId)
{
    char lower[kMaxDefName + 1];
    const handle_str<3> key = InternMeasured(lower, LowerCopy(lower, name));
    if (key.empty()) return nullptr;
    // Refused (nothing built) when the name is defined or the map is full.
    const uint32_t at = m_defs.insert(key, key, poolId);
    if (at == quib::null_index) return nullptr;
    IndexDef(key, at);
    CEntityDef* def = &m_defs.value(at);
    if (m_bValuesWithoutDef) def->FillKeyFilter();
    return def;
}

void CEntityDefinitions::RemoveDef(CEntityDef* def)
{
    // Its values stay in the map, for a definition of the same name made later.
    if (def && m_defs.erase(def->GetNameHandle()))
    {
        m_bValuesWithoutDef = true;
        ReindexDefs();
    }
}

namespace
{
constexpr uint32_t kDefIndexBits = 10;

uint32_t DefIndexSlot(handle_str<3> name)
{
    return uint32_t((uint64_t(name.value()) * 0x9E3779B97F4A7C15ull) >> (64 - kDefIndexBits));
}
} // namespace

uint32_t CEntityDefinitions::FindDefAt(handle_str<3> lowerName) const
{
    static_assert(kDefIndexSlots == 1u << kDefIndexBits);
    for (uint32_t slot = DefIndexSlot(lowerName);; slot = (slot + 1) & (kDefIndexSlots - 1))
    {
        const uint32_t entry = m_auDefIndex[slot];
        if (!entry) return quib::null_index;
        if (m_defs.value(entry - 1).GetNameHandle() == lowerName) return entry - 1;
    }
}

void CEntityDefinitions::IndexDef(handle_str<3> lowerName, uint32_t at)
{
    uint32_t slot = DefIndexSlot(lowerName);
    while (m_auDefIndex[slot])
        slot = (slot + 1) & (kDefIndexSlots - 1);
    m_auDefIndex[slot] = static_cast<uint16_t>(at + 1);
}

void CEntityDefinitions::ReindexDefs()
{
    std::memset(m_auDefIndex, 0, sizeof(m_auDefIndex));
    for (uint32_t at = m_defs.begin(); at != quib::null_index; at = m_defs.next(at))
        IndexDef(m_defs.value(at).GetNameHandle(), at);
}

CEntityDef* CEntityDefinitions::FindDef(const char* name)
{
    char lower[kMaxDefName + 1];
    return FindDef(FindMeasured(lower, LowerCopy(lower, name)));
}

CEntityDef* CEntityDefinitions::FindDef(handle_str<3> lowerName)
{
    if (lowerName.empty()) return nullptr;
    const uint32_t at = FindDefAt(lowerName);
    return at == quib::null_index ? nullptr : &m_defs.value(at);
}

void CEntityDefinitions::Clear()
{
    m_defs.clear();
    std::memset(m_auDefIndex, 0, sizeof(m_auDefIndex));
    m_values.clear();
    m_bValuesWithoutDef = false;
    ForgetKeyHandles(g_keyHandles.m_uGeneration);
}

bool CEntityDefinitions::ValidateDef(CEntityDef* def)
{
    if (!def) return false;
    const char* className = def->GetString("classname", nullptr);
    if (!className) return true;
    IEntityFactory* factory = FindFactoryOfStoredText(className);
    return !factory || factory->Validate(def);
}

void CEntityDefinitions::ValidateAll()
{
    for (uint32_t at = m_defs.begin(); at != quib::null_index; at = m_defs.next(at))
    {
        GetClient()->RenderFrame(0);
        ValidateDef(&m_defs.value(at));
    }
}

bool CEntityDefinitions::ReadEntityKeys(const char* tag, CEntityDef* def, const char* name,
                                        const XmlbNode* element, const char* skinFilter)
{
    if (!element) return false;
    const bool filtered = skinFilter && skinFilter[0];
    for (const XmlbNode* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        const bool tagged = EqualNoCase(child->GetName(), tag);
        const char* childName = FindAttribute(child, "name");
        if (tagged && childName && std::strcmp(childName, name) == 0)
        {
            const char* skin = FindAttribute(child, "skin_filter");
            if (!filtered || !skin || EqualNoCase(skin, skinFilter))
            {
                const XmlbAttribute* attributes = child->GetAttributes();
                for (uint32_t i = 0; i < child->GetAttributeCount(); ++i)
                    SetValue(def->GetNameHandle(), MakeHandleStr3(attributes[i].m_pszName),
                             attributes[i].m_pszValue);
                return true;
            }
        }
        if (!child->GetFirstChild() || !ReadEntityKeys(tag, def, name, child, nullptr)) continue;
        if (tagged)
        {
            // An enclosing element gives defaults to the definitions nested in it.
            const XmlbAttribute* attributes = child->GetAttributes();
            for (uint32_t i = 0; i < child->GetAttributeCount(); ++i)
            {
                const handle_str<3> key = MakeHandleStr3(attributes[i].m_pszName);
                if (!GetValue(def->GetNameHandle(), key))
                    SetValue(def->GetNameHandle(), key, attributes[i].m_pszValue);
            }
        }
        return true;
    }
    return false;
}

// The handles of a document's texts by address. The compiled document stores each text
// once, so a name or value met again is found here without hashing it; the table lives
// for one load of one document, whose texts do not move or change meanwhile.
class CEntityDefinitions::CDocumentTexts
{
  public:
    handle_str<3> Intern(const char* text) { return Intern(text, kUnmeasured); }
    // The same for a text of a known length (kUnmeasured: measured here when needed).
    static constexpr size_t kUnmeasured = ~size_t(0);
    handle_str<3> Intern(const char* text, size_t length)
    {
        const uint32_t slot =
            uint32_t((uint64_t(reinterpret_cast<uintptr_t>(text)) * 0x9E3779B97F4A7C15ull) >> 56);
        if (text && m_apTexts[slot] == text) return m_aHandles[slot];
        const handle_str<3> handle =
            length == kUnmeasured ? MakeHandleStr3(text) : InternMeasured(text, length);
        // Only a stored text is kept: one that did not fit is tried again each time.
        if (!handle.empty())
        {
            m_apTexts[slot] = text;
            m_aHandles[slot] = handle;
        }
        return handle;
    }

    // Intern of an attribute name, with the key filter bit of the stored key.
    handle_str<3> InternKey(const char* text, uint32_t& bit)
    {
        const uint32_t slot =
            uint32_t((uint64_t(reinterpret_cast<uintptr_t>(text)) * 0x9E3779B97F4A7C15ull) >> 56);
        if (text && m_apKeyTexts[slot] == text)
        {
            bit = m_auKeyBits[slot];
            return m_aKeyHandles[slot];
        }
        // Measured once for the handle and the bit: the stored key is the text itself.
        const size_t length = text ? StrLen(text) : 0;
        const handle_str<3> handle = Intern(text, length);
        if (handle.empty()) return handle;
        bit = CEntityDef::KeyFilterBit(text, uint32_t(length));
        m_apKeyTexts[slot] = text;
        m_aKeyHandles[slot] = handle;
        m_auKeyBits[slot] = bit;
        return handle;
    }

    // The "entity" tag of the document's elements.
    CTagMemo m_entity{"entity"};

  private:
    static constexpr int kSlots = 256;
    const char* m_apTexts[kSlots] = {};
    handle_str<3> m_aHandles[kSlots];
    static constexpr int kKeySlots = 256;
    const char* m_apKeyTexts[kKeySlots] = {};
    handle_str<3> m_aKeyHandles[kKeySlots];
    uint32_t m_auKeyBits[kKeySlots];
};

void CEntityDefinitions::ReadElementKeys(CEntityDef* def, const XmlbNode* element,
                                         const XmlbNode* const* enclosing, int enclosingCount,
                                         CDocumentTexts& texts)
{
    const handle_str<3> name = def->GetNameHandle();
    const XmlbAttribute* attributes = element->GetAttributes();
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
    {
        // The key is interned before the value, and the value only for a usable key.
        uint32_t bit = 0;
        const handle_str<3> key = texts.InternKey(attributes[i].m_pszName, bit);
        if (name.empty() || key.empty()) continue;
        StoreValue(name, key, texts.Intern(attributes[i].m_pszValue), def, bit);
    }
    for (int level = enclosingCount - 1; level >= 0; --level)
    {
        const XmlbNode* outer = enclosing[level];
        const XmlbAttribute* defaults = outer->GetAttributes();
        for (uint32_t i = 0; i < outer->GetAttributeCount(); ++i)
        {
            uint32_t bit = 0;
            const handle_str<3> key = texts.InternKey(defaults[i].m_pszName, bit);
            if (name.empty() || key.empty()) continue;
            // A default goes in only where the key is not set yet: one insert, refused
            // when the pair is present; the value is interned only once it is taken.
            const uint32_t at = m_values.insert(name, key, handle_str<3>());
            if (at != quib::null_index)
            {
                m_values.set_value(at, texts.Intern(defaults[i].m_pszValue));
                def->AddToKeyFilter(bit);
            }
            else if (m_values.full() && !GetValue(name, key))
                StoreValue(name, key, defaults[i].m_pszValue, def); // refused as before
        }
    }
}

namespace
{
// Entity elements nested deeper than this are loaded by searching from the root.
constexpr int kMaxEnclosing = 32;
} // namespace

void CEntityDefinitions::LoadTree(const XmlbDocument& document, const XmlbNode* element, uint32_t poolId,
                                  bool validate, uint8_t ignored, const XmlbNode** enclosing,
                                  int enclosingCount, CDocumentTexts& texts)
{
    for (const XmlbNode* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        const bool tagged = texts.m_entity.Is(child->GetName());
        if (tagged)
            if (const char* name = FindAttribute(child, "name"))
                // The first element of a name in document order makes its definition;
                // the search from the root would find this same element.
                if (CEntityDef* def = AddDef(name, poolId))
                {
                    ReadElementKeys(def, child, enclosing, enclosingCount, texts);
                    if (validate) ValidateDef(def);
                }
        if (!child->GetFirstChild()) continue;
        if (!tagged)
            LoadTree(document, child, poolId, validate, ignored, enclosing, enclosingCount, texts);
        else if (enclosingCount < kMaxEnclosing)
        {
            enclosing[enclosingCount] = child;
            LoadTree(document, child, poolId, validate, ignored, enclosing, enclosingCount + 1, texts);
        }
        else
            LoadDocument(document, child, poolId, validate, ignored, nullptr);
    }
}

void CEntityDefinitions::LoadDocument(const XmlbDocument& document, const XmlbNode* element, uint32_t poolId,
                                      bool validate, uint8_t ignored, const char* skinFilter)
{
    if (!element) return;
    const bool filtered = skinFilter && skinFilter[0];
    if (element == document.GetRootNode() && !filtered)
    {
        // The whole document without a skin filter: one walk instead of a search from the
        // root for every definition.
        const XmlbNode* enclosing[kMaxEnclosing];
        CDocumentTexts texts;
        LoadTree(document, element, poolId, validate, ignored, enclosing, 0, texts);
        return;
    }
    for (const XmlbNode* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        if (EqualNoCase(child->GetName(), "entity"))
        {
            const char* skin = FindAttribute(child, "skin_filter");
            if (filtered && skin && !EqualNoCase(skin, skinFilter)) continue;
            const char* name = FindAttribute(child, "name");
            if (name)
                if (CEntityDef* def = AddDef(name, poolId))
                {
                    if (!ReadEntityKeys("entity", def, name, document.GetRootNode(), skinFilter))
                        RemoveDef(def);
                    else if (validate)
                        ValidateDef(def);
                }
        }
        if (child->GetFirstChild()) LoadDocument(document, child, poolId, validate, ignored, nullptr);
    }
}

namespace
{
// The attributes an instance is read from, as FindAttribute gives them.
struct SInstanceKeys
{
    const char* m_apValues[5] = {};
    const char* Extents() const { return m_apValues[0]; }
    const char* Name() const { return m_apValues[1]; }
    const char* Orient() const { return m_apValues[2]; }
    const char* Parent() const { return m_apValues[3]; }
    const char* Pos() const { return m_apValues[4]; }
};

// The instance keys of an element in one pass over its attributes while they stand in
// strictly ascending order, where the binary search of each lookup has its one match;
// attributes out of that order are left to the lookups themselves.
void FindInstanceKeys(const XmlbNode* item, SInstanceKeys& keys)
{
    static constexpr const char* kNames[] = {"extents", "name", "orient", "parent", "pos"};
    const XmlbAttribute* attributes = item->GetAttributes();
    const uint32_t count = item->GetAttributeCount();
    auto fold = [](const char* text)
    { return unsigned(uint8_t(text[0])) - 'A' < 26u ? uint8_t(text[0]) + 32u : uint8_t(text[0]); };
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* name = attributes[i].m_pszName;
        // Names whose first letters differ once folded are in the order of those letters.
        const unsigned before = i > 0 ? fold(attributes[i - 1].m_pszName) : 0u;
        const unsigned first = fold(name);
        if (i > 0 && (before > first ||
                      (before == first && xmlb::CompareNames(attributes[i - 1].m_pszName, name) >= 0)))
        {
            for (int k = 0; k < 5; ++k)
                keys.m_apValues[k] = item->FindAttribute(kNames[k]);
            return;
        }
        // A name equal to a key in any case starts with its folded first letter.
        int k = -1;
        switch (first)
        {
        case 'e':
            k = 0;
            break;
        case 'n':
            k = 1;
            break;
        case 'o':
            k = 2;
            break;
        case 'p':
            k = fold(name + 1) == 'a' ? 3 : 4;
            break;
        default:
            break;
        }
        if (k >= 0 && xmlb::CompareNames(name, kNames[k]) == 0) keys.m_apValues[k] = attributes[i].m_pszValue;
    }
}

// The instances below the element, in document order; the memos answer its element names.
void ReadInstancesBelow(const XmlbNode* element, SEntityInstances& out, CTagMemo& entinst, CTagMemo& inst)
{
    for (const XmlbNode* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        const char* type = entinst.Is(child->GetName()) ? FindAttribute(child, "type") : nullptr;
        if (type)
        {
            char lower[CEntityDefinitions::kMaxDefName + 1];
            const size_t typeLength = LowerCopy(lower, type);
            // The type is interned with the first instance of it, once.
            handle_str<3> typeHandle;
            bool interned = false;
            for (const XmlbNode* item = child->GetFirstChild(); item && out.m_iCount < SEntityInstances::kMax;
                 item = item->GetNextSibling())
            {
                if (!inst.Is(item->GetName())) continue;
                SEntityInstance& placed = out.m_aItems[out.m_iCount++];
                if (!interned)
                {
                    typeHandle = InternMeasured(lower, typeLength);
                    interned = true;
                }
                placed.m_type = typeHandle;
                SInstanceKeys keys;
                FindInstanceKeys(item, keys);
                float extents[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
                ParseFloats(keys.Extents(), extents, 6);
                placed.m_vExtentsMin = {extents[0], extents[1], extents[2]};
                placed.m_vExtentsMax = {extents[3], extents[4], extents[5]};
                // Without "pos" the position keeps the first extents corner.
                placed.m_vPosition = placed.m_vExtentsMin;
                ParseVec3(keys.Pos(), placed.m_vPosition);
                placed.m_vAngles = {0.0f, 0.0f, 0.0f};
                ParseVec3(keys.Orient(), placed.m_vAngles);
                const char* name = keys.Name();
                placed.m_name = MakeHandleStr3(name ? name : type);
                placed.m_parent = MakeHandleStr3(keys.Parent());
            }
        }
        if (child->GetFirstChild() && out.m_iCount < SEntityInstances::kMax)
            ReadInstancesBelow(child, out, entinst, inst);
    }
}
} // namespace

void CEntityDefinitions::ReadInstances(const XmlbDocument&, const XmlbNode* element, SEntityInstances& out)
{
    if (!element) return;
    CTagMemo entinst("entinst");
    CTagMemo inst("inst");
    ReadInstancesBelow(element, out, entinst, inst);
}

void CEntityDefinitions::AddCharacterDef(const char* name, const char* className, const char* character,
                                         uint32_t poolId, const char* team, bool validate,
                                         const IEntityDef* source)
{
    CEntityDef* def = AddDef(name, poolId);
    if (!def) return;
    def->SetValue("name", name);
    def->SetValue("character", character);
    def->SetValue("classname", className);
    if (!source || !source->GetString("monster_team", nullptr)) def->SetValue("team", team);
    if (source)
    {
        // The source's "monster_" keys, each stored without the prefix.
        struct SMonsterKey
        {
            SDefKey m_source;
            const char* m_key;
        };
#define MONSTER_KEY(key)                                                                                     \
    {                                                                                                        \
        "monster_" key, key                                                                                  \
    }
#define MONSTER_EVENT_KEYS(event)                                                                            \
    MONSTER_KEY(event "script"), MONSTER_KEY(event "soundloop"), MONSTER_KEY(event "sound"),                 \
        MONSTER_KEY(event "soundradius"), MONSTER_KEY(event "soundvolume"), MONSTER_KEY(event "effect")
        static constexpr SMonsterKey kKeys[] = {MONSTER_KEY("weapon"),
                                                MONSTER_KEY("grenade"),
                                                MONSTER_KEY("team"),
                                                MONSTER_KEY("undying"),
                                                MONSTER_KEY("bossundying"),
                                                MONSTER_KEY("deathspawn"),
                                                MONSTER_KEY("deathtargets"),
                                                MONSTER_KEY("actspawn"),
                                                MONSTER_KEY("acttargets"),
                                                MONSTER_KEY("actdelay"),
                                                MONSTER_KEY("actinactivedelay"),
                                                MONSTER_KEY("actrescheduledelay"),
                                                MONSTER_KEY("actrescheduledelaymin"),
                                                MONSTER_KEY("actcountremove"),
                                                MONSTER_KEY("actcountdisable"),
                                                MONSTER_KEY("actcountact"),
                                                MONSTER_KEY("actonuse"),
                                                MONSTER_KEY("actontouch"),
                                                MONSTER_KEY("actondamage"),
                                                MONSTER_KEY("actonrecover"),
                                                MONSTER_KEY("actondeath"),
                                                MONSTER_KEY("actonremove"),
                                                MONSTER_KEY("actmustface"),
                                                MONSTER_KEY("startenabled"),
                                                MONSTER_KEY("toggleonact"),
                                                MONSTER_KEY("togglestarton"),
                                                MONSTER_KEY("actmatchteam"),
                                                MONSTER_KEY("actleader"),
                                                MONSTER_KEY("firstact"),
                                                MONSTER_KEY("aggression"),
                                                MONSTER_KEY("covergroup"),
                                                MONSTER_KEY("guarddistance"),
                                                MONSTER_KEY("aipattern"),
                                                MONSTER_KEY("covergoto"),
                                                MONSTER_KEY("fleedistance"),
                                                MONSTER_KEY("willflee"),
                                                MONSTER_KEY("noaidisable"),
                                                MONSTER_KEY("skinindex"),
                                                MONSTER_KEY("hinttype"),
                                                MONSTER_KEY("spawnexactlocation"),
                                                MONSTER_KEY("skin"),
                                                MONSTER_KEY("aiforceranged"),
                                                MONSTER_KEY("nopickup"),
                                                MONSTER_KEY("nodistancecull"),
                                                MONSTER_KEY("description"),
                                                MONSTER_KEY("removeondeath"),
                                                MONSTER_KEY("aitype"),
                                                MONSTER_KEY("aitype_runtime"),
                                                MONSTER_KEY("aitype_patrolspeed"),
                                                MONSTER_KEY("leader"),
                                                MONSTER_KEY("leaderpowerup"),
                                                MONSTER_KEY("aialertrange"),
                                                MONSTER_KEY("nomutate"),
                                                MONSTER_KEY("forcemutate"),
                                                MONSTER_KEY("persistent"),
                                                MONSTER_KEY("removedelay"),
                                                MONSTER_KEY("nofadeondeath"),
                                                MONSTER_KEY("nokillz"),
                                                MONSTER_KEY("nopush"),
                                                MONSTER_KEY("rangedfreemove"),
                                                MONSTER_KEY("rangedholdpos"),
                                                MONSTER_KEY("fxlevel"),
                                                MONSTER_KEY("randompickups"),
                                                MONSTER_KEY("smartoutreplacementscript"),
                                                MONSTER_EVENT_KEYS("act"),
                                                MONSTER_EVENT_KEYS("spawn"),
                                                MONSTER_EVENT_KEYS("death"),
                                                MONSTER_EVENT_KEYS("xdeath"),
                                                MONSTER_EVENT_KEYS("pain")};
#undef MONSTER_EVENT_KEYS
#undef MONSTER_KEY
        for (const SMonsterKey& key : kKeys)
            if (const char* value = source->GetString(key.m_source, nullptr)) def->SetValue(key.m_key, value);
    }
    if (validate) ValidateDef(def);
}

IEntityDefinitions* GetEntityDefinitions()
{
    TouchForWrite(g_definitions.m_bStored);
    if (!g_definitions.m_pDefinitions)
    {
        void* memory =
            PoolAllocAlignedZeroed(sizeof(CEntityDefinitions), 16, kPoolPermanentAlias, "EntityDefinitions");
        if (!memory) return nullptr;
        // Built on the zeroed block: the containers set up their own bookkeeping, the value
        // index is clear already and value slots are written only when used.
        g_definitions.m_pDefinitions = new (memory) CEntityDefinitions(SZeroedStorage{});
        RegisterShutdownCallback(ReleaseDefinitions);
    }
    return g_definitions.m_pDefinitions;
}

namespace
{
bool g_bForceActorSpawn = false;
} // namespace

void SetForceActorSpawn(bool on)
{
    g_bForceActorSpawn = on;
}

namespace
{
CEntity* SpawnFromDef(CEntityDef* def, const char* instanceName, const SVec3& origin, const SVec3& angles,
                      int16_t stateSlot)
{
    GetClient()->RenderFrame(0);
    if (!def) return nullptr;
    const char* className = def->GetString("classname", nullptr);
    GetClient()->RenderFrame(0);
    const char* name = instanceName && instanceName[0] ? instanceName : className;
    if (className && std::strcmp(className, "actor") == 0)
    {
        // Actors need a skinned model: refused unless more than 9 still fit or a forced
        // spawn (a minion) was asked for.
        if (GetModelRoom(GetActorModelPolicy()) <= 9 && !g_bForceActorSpawn)
        {
            CActor::ProcessAllActors(false, false);
            return nullptr;
        }
        g_bForceActorSpawn = false;
    }
    GetClient()->RenderFrame(0);
    IEntityFactory* factory = FindFactoryOfStoredText(className);
    GetClient()->RenderFrame(0);
    // The actor made here is placed by OnSpawned below.
    CActor::SetPlacementFollows(factory == &CActor::s_factory);
    CEntity* entity = factory ? factory->Create(name, def, origin, angles) : nullptr;
    CActor::SetPlacementFollows(false);
    if (!entity) return nullptr;
    GetClient()->RenderFrame(0);
    entity->SetStateSlot(stateSlot);
    entity->OnSpawned();
    return entity;
}
} // namespace

CEntity* SpawnEntity(const char* defName, const char* instanceName, const SVec3& origin, const SVec3& angles,
                     int16_t stateSlot)
{
    IEntityDefinitions* defs = GetEntityDefinitions();
    return SpawnFromDef(defs ? defs->FindDef(defName) : nullptr, instanceName, origin, angles, stateSlot);
}

CEntity* SpawnEntity(handle_str<3> lowerDefName, const char* instanceName, const SVec3& origin,
                     const SVec3& angles, int16_t stateSlot)
{
    IEntityDefinitions* defs = GetEntityDefinitions();
    return SpawnFromDef(defs ? defs->FindDef(lowerDefName) : nullptr, instanceName, origin, angles,
                        stateSlot);
}
