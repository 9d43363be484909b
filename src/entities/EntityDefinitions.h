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
class IEntityDef
{
  public:
    virtual ~IEntityDef() = default;
    virtual bool IsValid() const { return false; }
    virtual const char* GetName() const = 0;
    // The name interned in pool 3.
    virtual handle_str<3> GetNameHandle() const { return MakeHandleStr3(GetName()); }
    // The value when present and not empty, else the default.
    virtual const char* GetString(SDefKey key, const char* def) const = 0;
    virtual bool GetInt(SDefKey key, int32_t& out) const = 0;
    // Clamped to -32767 .. 32767.
    virtual bool GetShort(SDefKey key, int16_t& out) const = 0;
    virtual bool GetFloat(SDefKey key, float& out) const = 0;
    // True when the value is "true", ignoring case.
    virtual bool GetBool(SDefKey key, bool& out) const = 0;
    virtual bool GetBoolDefault(SDefKey key, bool def) const = 0;
    // Three numbers; components that do not parse keep their values.
    virtual bool GetVec3(SDefKey key, float& x, float& y, float& z) const = 0;
    // Sets the bit when the value is "true" (ignoring case), clears it otherwise.
    virtual bool GetFlagBit(SDefKey key, int bit, SEntityFlags& flags) const = 0;
    virtual uint32_t GetPoolId() const = 0;
    // The stored value, "" when it is empty; null when the key is absent.
    virtual const char* GetRawValue(SDefKey key) const;
};

class CEntityDef final : public IEntityDef
{
  public:
    CEntityDef(handle_str<3> name, uint32_t poolId) : m_name(name), m_uPoolId(poolId) {}

    bool IsValid() const override { return true; }
    const char* GetName() const override { return m_name.c_str(); }
    const char* GetString(SDefKey key, const char* def) const override;
    bool GetInt(SDefKey key, int32_t& out) const override;
    bool GetShort(SDefKey key, int16_t& out) const override;
    bool GetFloat(SDefKey key, float& out) const override;
    bool GetBool(SDefKey key, bool& out) const override;
    bool GetBoolDefault(SDefKey key, bool def) const override;
    bool GetVec3(SDefKey key, float& x, float& y, float& z) const override;
    bool GetFlagBit(SDefKey key, int bit, SEntityFlags& flags) const override;
    uint32_t GetPoolId() const override { return m_uPoolId; }
    // Most keys an entity asks for are not in its definition: the filter answers those
    // without a name lookup.
    const char* GetRawValue(SDefKey key) const override
    {
        return key.empty() || !MayHaveKey(key.FilterBit()) ? nullptr : LookUpValue(key);
    }
    // Stores a value under this definition's name; false when the value map is full.
    bool SetValue(const char* key, const char* value);
    handle_str<3> GetNameHandle() const override { return m_name; }

    // The key filter: one bit per stored key, picked by SDefKey::FilterBitOf. A clear bit
    // proves the key absent without a lookup; a set bit may be another key's.
    static uint32_t KeyFilterBit(const char* key, uint32_t length)
    {
        return SDefKey::FilterBitOf(key, length);
    }
    void AddToKeyFilter(uint32_t bit) { m_auKeyFilter[bit >> 6] |= 1ull << (bit & 63); }
    // Every bit set: for a definition whose values may predate it.
    void FillKeyFilter();

  private:
    static constexpr uint32_t kKeyFilterBits = 1u << SDefKey::kFilterShift;

    // The value text when present and not empty, else null.
    const char* Found(SDefKey key) const
    {
        const char* value = GetRawValue(key);
        return value && value[0] ? value : nullptr;
    }
    // GetRawValue past the key filter.
    const char* LookUpValue(SDefKey key) const;
    bool MayHaveKey(uint32_t bit) const { return (m_auKeyFilter[bit >> 6] >> (bit & 63)) & 1u; }

    handle_str<3> m_name;
    uint32_t m_uPoolId;
    uint64_t m_auKeyFilter[kKeyFilterBits / 64] = {};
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
    // A new definition, or null when the map is full or the name is defined.
    CEntityDef* AddDef(const char* name, uint32_t poolId);
    void RemoveDef(CEntityDef* def);
    bool ReadEntityKeys(const char* tag, CEntityDef* def, const char* name, const XmlbNode* element,
                        const char* skinFilter);
    bool SetValue(handle_str<3> def, handle_str<3> key, const char* value);
    // SetValue for a caller that holds the definition named def (null: it is looked up).
    bool StoreValue(handle_str<3> def, handle_str<3> key, const char* value, CEntityDef* owner);
    // The same with the value interned already.
    bool StoreValue(handle_str<3> def, handle_str<3> key, handle_str<3> value, CEntityDef* owner);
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

    quib::map_os<handle_str<3>, CEntityDef, kMaxDefs> m_defs;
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
