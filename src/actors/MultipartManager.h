// Multi-part sets: the parts a character's "Multipart" elements describe, kept in a pool
// of 20 sets by generation handle. The character records make and free the sets; the
// actors dress their models with them.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

class XmlbNode;
class IModel;
class CEntity;
class CModelActor;

// One part of a set: up to two segments it hides and two it shows (each with its
// "_outline" companion), and which models it applies to.
struct SMultipartPart
{
    handle_str<0> m_aHide[2];
    handle_str<0> m_aShow[2];
    bool m_bNonMenuOnly = false;
    bool m_bMenuOnly = false;
    bool m_bWeaponEvent = false;
};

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
    // A copy of a set for an entity (its handle and instance name); 0 for an invalid
    // source or a full pool.
    uint32_t CreatePart(uint32_t source, const CEntity* owner);
    // Dresses a model with a set: hides and shows the parts' segments (with their
    // "_outline" companions) except the weapon parts and those of the other kind of model.
    void ApplyToModel(uint32_t handle, IModel* model, bool menu) const;
    // Switches the weapon parts on (hide names hidden, show names shown) or off.
    void RefreshModel(uint32_t handle, IModel* model, bool on) const;
    uint32_t FindByName(handle_str<0> name) const;
    bool IsValid(uint32_t handle) const;
    int32_t GetPartCount(uint32_t handle) const;
    int32_t GetUsedCount() const { return m_iUsed; }

    // Switches one hide and one show name on the component.
    static void SwitchPair(CModelActor* component, handle_str<0> hide, handle_str<0> show);

  private:
    struct SSet
    {
        handle_str<0> m_name;
        uint32_t m_uOwner = 0;
        SMultipartPart m_aParts[kParts];
        int32_t m_iCount = 0;
        bool m_bHero = false;
    };

    uint32_t TakeRecord();

    SSet m_aSets[kSets];
    uint32_t m_auHandles[kSets];
    bool m_abUsed[kSets] = {};
    uint8_t m_auRing[kSets];
    int32_t m_iHead = 0;
    int32_t m_iUsed = 0;
};

CMultipartManager& GetMultipartManager();
