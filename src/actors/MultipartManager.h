// Multi-part sets: the parts a character's "Multipart" elements describe, kept in a pool
// of 20 sets by generation handle. The character records make and free the sets; the
// actors dress their models with them.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

class XmlbNode;
class IModel;

class CMultipartManager
{
  public:
    static constexpr int32_t kSets = 20;
    static constexpr int32_t kParts = 6;

    CMultipartManager();

    // A new empty set for a name key; 0 when the pool is full.
    uint32_t CreateEmpty(handle_str<0> name);
    void FreePart(uint32_t handle);
    // Adds the part an element describes to the name's set (made when there is none);
    // the set's handle, or 0 for no element, a full pool or a set of six parts.
    uint32_t ParseDefinition(const XmlbNode* element, handle_str<0> name, bool hero);
    void OnSkinChanged(uint32_t, int32_t) {}
    // Dresses a model with a set (true when both are there); refreshing does it again with
    // the weapon-event parts shown or not.
    // TODO(render): the parts' named nodes are hidden and shown once models have parts.
    bool ApplyToModel(uint32_t handle, IModel* model, bool) const { return model && IsValid(handle); }
    bool RefreshModel(uint32_t handle, IModel* model, bool) const { return model && IsValid(handle); }
    uint32_t FindByName(handle_str<0> name) const;
    bool IsValid(uint32_t handle) const;
    int32_t GetPartCount(uint32_t handle) const;
    int32_t GetUsedCount() const { return m_iUsed; }

  private:
    struct SPart
    {
        bool m_bNonMenuOnly = false;
        bool m_bMenuOnly = false;
        bool m_bWeaponEvent = false;
        handle_str<0> m_aHide[2];
        handle_str<0> m_aShow[2];
    };
    struct SSet
    {
        handle_str<0> m_name;
        SPart m_aParts[kParts];
        int32_t m_iCount = 0;
        bool m_bHero = false;
    };

    SSet m_aSets[kSets];
    uint32_t m_auHandles[kSets];
    bool m_abUsed[kSets] = {};
    uint8_t m_auRing[kSets];
    int32_t m_iHead = 0;
    int32_t m_iUsed = 0;
};

CMultipartManager& GetMultipartManager();
