// Entity definitions of the current zone: named sets of key/value pairs read from the
// zone's binary-XML entity files, the key reader with typed getters that every entity
// constructor uses, the zone's placed instances, run-time character definitions, and
// spawning entities by definition name.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "entities/DefKey.h"
#include "entities/DefValueTable.h"
#include "entities/EntityBits.h"
#include "quib/map.h"

class CEntity;
class XmlbDocument;
class XmlbNode;

// The key reader. "Found" means present and not empty; out values are written only then.
// Each read first asks the definition's key filter, inline: most keys an entity asks for
// are in no definition, and the filter answers those without a call.
class IEntityDef
{
  public:
    virtual ~IEntityDef() = default;
    virtual bool IsValid() const { return false; }
    virtual const char* GetName() const = 0;
    // The name interned in pool 3.
    virtual handle_str<3> GetNameHandle() const { return MakeHandleStr3(GetName()); }
    // The value when present and not empty, else the default.
    const char* GetString(SDefKey key, const char* def) const
    {
        return MayHaveKey(key) ? ReadString(key, def) : def;
    }
    bool GetInt(SDefKey key, int32_t& out) const { return MayHaveKey(key) && ReadInt(key, out); }
    // Clamped to -32767 .. 32767.
    bool GetShort(SDefKey key, int16_t& out) const { return MayHaveKey(key) && ReadShort(key, out); }
    bool GetFloat(SDefKey key, float& out) const { return MayHaveKey(key) && ReadFloat(key, out); }
    // True when the value is "true", ignoring case.
    bool GetBool(SDefKey key, bool& out) const { return MayHaveKey(key) && ReadBool(key, out); }
    bool GetBoolDefault(SDefKey key, bool def) const
    {
        return MayHaveKey(key) ? ReadBoolDefault(key, def) : def;
    }
    // Three numbers; components that do not parse keep their values.
    bool GetVec3(SDefKey key, float& x, float& y, float& z) const
    {
        return MayHaveKey(key) && ReadVec3(key, x, y, z);
    }
    // Sets the bit when the value is "true" (ignoring case), clears it otherwise.
    bool GetFlagBit(SDefKey key, int bit, SEntityFlags& flags) const
    {
        return MayHaveKey(key) && ReadFlagBit(key, bit, flags);
    }
    virtual uint32_t GetPoolId() const = 0;
    // The stored value, "" when it is empty; null when the key is absent.
    const char* GetRawValue(SDefKey key) const { return MayHaveKey(key) ? ReadRawValue(key) : nullptr; }
    // The stored value even when it is empty (an empty list names nothing); the default only
    // when the key is absent.
    const char* GetStringOrEmpty(SDefKey key, const char* def) const
    {
        const char* value = GetRawValue(key);
        return value ? value : def;
    }

  protected:
    static constexpr uint32_t kKeyFilterBits = 1u << SDefKey::kFilterShift;

    // The key filter: one bit per key the definition may hold, picked by
    // SDefKey::FilterBitOf. A clear bit proves the key absent; a set bit may be another
    // key's. A definition that keeps no filter leaves every bit set.
    bool MayHaveKey(SDefKey key) const
    {
        const uint32_t bit = key.FilterBit();
        return (m_auKeyFilter[bit >> 6] >> (bit & 63)) & 1u;
    }

    // The reads past the filter.
    virtual const char* ReadString(SDefKey key, const char* def) const = 0;
    virtual bool ReadInt(SDefKey key, int32_t& out) const = 0;
    virtual bool ReadShort(SDefKey key, int16_t& out) const = 0;
    virtual bool ReadFloat(SDefKey key, float& out) const = 0;
    virtual bool ReadBool(SDefKey key, bool& out) const = 0;
    virtual bool ReadBoolDefault(SDefKey key, bool def) const = 0;
    virtual bool ReadVec3(SDefKey key, float& x, float& y, float& z) const = 0;
    virtual bool ReadFlagBit(SDefKey key, int bit, SEntityFlags& flags) const = 0;
    // By default the value the zone's definitions hold under this definition's name.
    virtual const char* ReadRawValue(SDefKey key) const;

    uint64_t m_auKeyFilter[kKeyFilterBits / 64] = {~0ull, ~0ull, ~0ull, ~0ull};
    static_assert(kKeyFilterBits == 256, "the filter's initialiser sets every word");
};

class CEntityDef final : public IEntityDef
{
  public:
    // The key filter starts empty: the definition holds no key yet.
    CEntityDef(handle_str<3> name, uint32_t poolId) : m_name(name), m_uPoolId(poolId)
    {
        for (uint64_t& word : m_auKeyFilter)
            word = 0;
    }

    bool IsValid() const override { return true; }
    const char* GetName() const override { return m_name.c_str(); }
    uint32_t GetPoolId() const override { return m_uPoolId; }
    // Stores a value under this definition's name; false when the value map is full.
    bool SetValue(const char* key, const char* value);
    handle_str<3> GetNameHandle() const override { return m_name; }

    // The key filter's bit of a key stored in this definition.
    static uint32_t KeyFilterBit(const char* key, uint32_t length)
    {
        return SDefKey::FilterBitOf(key, length);
    }
    void AddToKeyFilter(uint32_t bit) { m_auKeyFilter[bit >> 6] |= 1ull << (bit & 63); }
    // Every bit set: for a definition whose values may predate it.
    void FillKeyFilter();

  private:
    const char* ReadString(SDefKey key, const char* def) const override;
    bool ReadInt(SDefKey key, int32_t& out) const override;
    bool ReadShort(SDefKey key, int16_t& out) const override;
    bool ReadFloat(SDefKey key, float& out) const override;
    bool ReadBool(SDefKey key, bool& out) const override;
    bool ReadBoolDefault(SDefKey key, bool def) const override;
    bool ReadVec3(SDefKey key, float& x, float& y, float& z) const override;
    bool ReadFlagBit(SDefKey key, int bit, SEntityFlags& flags) const override;
    const char* ReadRawValue(SDefKey key) const override { return key.empty() ? nullptr : LookUpValue(key); }

    // The value text when present and not empty, else null (past the key filter).
    const char* Found(SDefKey key) const
    {
        const char* value = ReadRawValue(key);
        return value && value[0] ? value : nullptr;
    }
    // The stored value of a key that is not empty.
    const char* LookUpValue(SDefKey key) const;
    // The same by the key pool's look-up, for a key whose handle is not kept.
    [[gnu::noinline]] const char* LookUpValueSlow(SDefKey key) const;

    handle_str<3> m_name;
    uint32_t m_uPoolId;
};

// The placed instances of a zone, in file order.
// One placed entity of a zone file.
struct SEntityInstance
{
    SVec3 m_vPosition;
    SVec3 m_vAngles;
    SVec3 m_vExtentsMin;
    SVec3 m_vExtentsMax;
    handle_str<3> m_type; // lower-cased
    handle_str<3> m_name;
    handle_str<3> m_parent;
};

// A zone's placed entities in file order. Each instance is one record and the count comes
// first, so reading a zone touches only the pages its instances fill.
struct SEntityInstances
{
    static constexpr int kMax = 1024;
    int32_t m_iCount;
    SEntityInstance m_aItems[kMax];
};

class IEntityDefinitions
{
  public:
    virtual ~IEntityDefinitions() = default;
    virtual void LoadDocument(const XmlbDocument& document, const XmlbNode* element, uint32_t poolId,
                              bool validate, uint8_t ignored, const char* skinFilter) = 0;
    virtual void ReadInstances(const XmlbDocument& document, const XmlbNode* element,
                               SEntityInstances& out) = 0;
    virtual void AddCharacterDef(const char* name, const char* className, const char* character,
                                 uint32_t poolId, const char* team, bool validate,
                                 const IEntityDef* source) = 0;
    virtual CEntityDef* FindDef(const char* name) = 0;
    // FindDef of a name already lower-cased (at most 255 characters) and interned.
    virtual CEntityDef* FindDef(handle_str<3> lowerName) = 0;
    virtual void Clear() = 0;
    virtual void ValidateAll() = 0;
    // Null when the pair is absent, "" when its value is empty.
    virtual const char* GetValue(handle_str<3> def, handle_str<3> key) const = 0;
    // Replaces or inserts; false when the value map is full.
    virtual bool SetValue(const char* def, const char* key, const char* value) = 0;
};

class CEntityDefinitions final : public IEntityDefinitions
{
  public:
    static constexpr int kMaxDefs = 275;
    static constexpr int kMaxValues = 3500;
    static constexpr int kMaxDefName = 255;

    CEntityDefinitions() = default;
    // Built on a block that is all zero: the value table's index is clear already.
    explicit CEntityDefinitions(SZeroedStorage zeroed) : m_values(zeroed) {}

    void LoadDocument(const XmlbDocument& document, const XmlbNode* element, uint32_t poolId, bool validate,
                      uint8_t ignored, const char* skinFilter) override;
    void ReadInstances(const XmlbDocument& document, const XmlbNode* element, SEntityInstances& out) override;
    void AddCharacterDef(const char* name, const char* className, const char* character, uint32_t poolId,
                         const char* team, bool validate, const IEntityDef* source) override;
    CEntityDef* FindDef(const char* name) override;
    CEntityDef* FindDef(handle_str<3> lowerName) override;
    void Clear() override;
    void ValidateAll() override;
    const char* GetValue(handle_str<3> def, handle_str<3> key) const override;
    bool SetValue(const char* def, const char* key, const char* value) override;
    bool ValidateDef(CEntityDef* def);

    int32_t GetDefCount() const { return m_defs.size(); }
    int32_t GetValueCount() const { return m_values.size(); }

  private:
    friend class CEntityDef;
    // GetValue without the call: the key reader's lookups come here.
    const char* FindValue(handle_str<3> def, handle_str<3> key) const
    {
        if (def.empty() || key.empty()) return nullptr;
        const uint32_t at = m_values.find(def, key);
        return at == quib::null_index ? nullptr : m_values.value(at).c_str();
    }
    // A new definition, or null when the map is full or the name is defined.
    CEntityDef* AddDef(const char* name, uint32_t poolId);
    void RemoveDef(CEntityDef* def);
    bool ReadEntityKeys(const char* tag, CEntityDef* def, const char* name, const XmlbNode* element,
                        const char* skinFilter);
    bool SetValue(handle_str<3> def, handle_str<3> key, const char* value);
    // SetValue for a caller that holds the definition named def (null: it is looked up).
    bool StoreValue(handle_str<3> def, handle_str<3> key, const char* value, CEntityDef* owner);
    // The same with the value interned already; keyBit, when known, is the key's filter bit.
    static constexpr uint32_t kKeyBitUnknown = ~0u;
    bool StoreValue(handle_str<3> def, handle_str<3> key, handle_str<3> value, CEntityDef* owner,
                    uint32_t keyBit = kKeyBitUnknown);
    // Texts of one document interned once each (defined with the loader).
    class CDocumentTexts;
    // Reads an entity element's keys, then the defaults of its enclosing entity elements
    // (innermost first), as a search from the root that met this element first would.
    void ReadElementKeys(CEntityDef* def, const XmlbNode* element, const XmlbNode* const* enclosing,
                         int enclosingCount, CDocumentTexts& texts);
    // Loads the definitions below `element` in one walk; `enclosing` holds the entity
    // elements around it.
    void LoadTree(const XmlbDocument& document, const XmlbNode* element, uint32_t poolId, bool validate,
                  uint8_t ignored, const XmlbNode** enclosing, int enclosingCount, CDocumentTexts& texts);

    // The map slot of a definition by its name handle, through the index below.
    [[gnu::noinline]] uint32_t FindDefAt(handle_str<3> lowerName) const;
    void IndexDef(handle_str<3> lowerName, uint32_t at);
    void ReindexDefs();

    quib::map_os<handle_str<3>, CEntityDef, kMaxDefs> m_defs;
    // The definitions' map slots plus one (0: empty) by name handle, open-addressed at
    // most half full: a look-up by name is one hash and mostly one compare, where the
    // ordered map walks its tree. The map keeps the order the definitions are visited in.
    static constexpr uint32_t kDefIndexSlots = 1024;
    static_assert(kDefIndexSlots >= 2 * kMaxDefs && kMaxDefs < 65535, "the index is at most half full");
    uint16_t m_auDefIndex[kDefIndexSlots] = {};
    CDefValueTable<kMaxValues> m_values;
    // Set once a value is stored for a name with no definition (or a definition is
    // removed with its values kept): a definition added later cannot trust its key filter.
    bool m_bValuesWithoutDef = false;
};

// The definitions, built on first use in game memory; null when that memory is missing.
IEntityDefinitions* GetEntityDefinitions();

// The one-shot flag that admits the next actor spawn whatever the model room.
void SetForceActorSpawn(bool on);
// Creates an entity from a definition: null when the definition is unknown or the entity
// cannot be made. An empty instance name names the entity after its classname.
CEntity* SpawnEntity(const char* defName, const char* instanceName, const SVec3& origin, const SVec3& angles,
                     int16_t stateSlot);
// The same for a definition name lower-cased and interned already (a zone's instance type).
CEntity* SpawnEntity(handle_str<3> lowerDefName, const char* instanceName, const SVec3& origin,
                     const SVec3& angles, int16_t stateSlot);
