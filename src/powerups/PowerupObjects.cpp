// Effect records and bolt-ons as the definitions hold them (keys, copy, equality), and
// what the definitions ask of an attached powerup.
#include "powerups/PowerupObjects.h"

#include <strings.h>

#include "combat/AttackInfo.h"
#include "core/data/XmlbDocument.h"
#include "entities/World.h"
#include "powerups/Affecter.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"

TFxCoreRef CFxCoreData::Clone()
{
    TFxCoreRef copy = GetPowerupAllocation().NewFxCoreData();
    if (!copy.IsValid()) return copy;
    CFxCoreData* other = static_cast<CFxCoreData*>(copy.Get());
    other->m_effect = m_effect;
    other->m_bolt = m_bolt;
    other->m_uUse = m_uUse;
    other->m_uCustomIndex = m_uCustomIndex;
    if (m_next.IsValid()) other->m_next = m_next.Get()->Clone();
    return copy;
}

bool CFxCoreData::Equals(IFxCoreData& otherInterface)
{
    CFxCoreData& other = static_cast<CFxCoreData&>(otherInterface);
    return m_uUse == other.m_uUse && m_uCustomIndex == other.m_uCustomIndex &&
           strcasecmp(m_effect.c_str(), other.m_effect.c_str()) == 0 &&
           strcasecmp(m_bolt.c_str(), other.m_bolt.c_str()) == 0 &&
           powerup_chain::Equal(m_next, other.m_next);
}

bool CFxCoreData::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (strcasecmp(key, "effect") == 0)
        m_effect.assign(value ? value : "");
    else if (strcasecmp(key, "bolt") == 0)
        m_bolt.assign(value ? value : "");
    else if (strcasecmp(key, "use") == 0 && value)
    {
        static constexpr const char* kUses[] = {"primary", "activation", "deactivation", "custom"};
        for (int32_t i = 0; i < 4; ++i)
            if (strcasecmp(value, kUses[i]) == 0) m_uUse = uint8_t(i);
    }
    else
        // TODO(powerups): the remaining keys of an effect record come with effect records.
        return false;
    return true;
}

bool CFxCoreData::Parse(const XmlbNode* element)
{
    if (!element) return true;
    const XmlbAttribute* attributes = element->GetAttributes();
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
        ParseKey(attributes[i].m_pszName, attributes[i].m_pszValue);
    return true;
}

TBoltOnRef CPowerupBoltOn::Clone()
{
    TBoltOnRef copy = GetPowerupAllocation().NewPowerupBoltOn();
    if (!copy.IsValid()) return copy;
    CPowerupBoltOn* other = static_cast<CPowerupBoltOn*>(copy.Get());
    other->m_model = m_model;
    other->m_bone = m_bone;
    if (m_next.IsValid()) other->m_next = m_next.Get()->Clone();
    return copy;
}

bool CPowerupBoltOn::Equals(IPowerupBoltOn& otherInterface)
{
    CPowerupBoltOn& other = static_cast<CPowerupBoltOn&>(otherInterface);
    return strcasecmp(m_model.c_str(), other.m_model.c_str()) == 0 &&
           strcasecmp(m_bone.c_str(), other.m_bone.c_str()) == 0 &&
           powerup_chain::Equal(m_next, other.m_next);
}

bool CPowerupBoltOn::Parse(const XmlbNode* element)
{
    if (!element) return true;
    // TODO(powerups): the remaining keys of a bolt-on come with bolt-ons.
    if (const char* model = element->FindAttribute("model")) m_model.assign(model);
    if (const char* bone = element->FindAttribute("bone")) m_bone.assign(bone);
    return true;
}
