// Effect records and bolt-ons as the definitions hold them (keys, copy, equality), and
// what the definitions ask of an attached powerup.
#include "powerups/PowerupObjects.h"

#include <cstdlib>
#include <strings.h>

#include "actors/Actor.h"
#include "combat/AttackInfo.h"
#include "core/Report.h"
#include "core/KeyIndex.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileMgr.h"
#include "characters/TalentValues.h"
#include "entities/GameEntity.h"
#include "fx/FxManager.h"
#include "render/AttachmentBones.h"
#include "entities/World.h"
#include "powerups/Affecter.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupEffects.h"

// A null or empty name passes without a report, as it names no file. The callers here store an
// empty string for a refused name, so the record stays in use without that asset.
bool IsSafePowerupAssetName(const char* key, const char* name)
{
    if (!name || !name[0] || IsSafeGamePath(name)) return true;
    ReportError("powerup %s \"%s\" is refused: a file name must be relative and hold no \"..\"",
                key ? key : "name", name);
    return false;
}

void CFxCoreData::Reset()
{
    // Both strings are copied out first because the assignment below overwrites the whole object.
    // It clears the chain link too, so a caller that still needs the following records must take
    // the link before calling Reset.
    const quib::string_vs<64> sound = m_sound;
    const quib::string_vs<32> entity = m_bolt2Entity;
    *this = CFxCoreData{};
    m_sound = sound;
    m_bolt2Entity = entity;
}

void CFxCoreData::SetEffect(const char* name)
{
    m_effect.assign(name && IsSafePowerupAssetName("effect", name) ? name : "");
}

void CFxCoreData::SetSound(const char* name)
{
    m_sound.assign(name && IsSafePowerupAssetName("sound", name) ? name : "");
}

// A record with a name looks its id up again on every call. One without a name keeps and returns
// the id it has, such as one given by SetEffectId.
uint32_t CFxCoreData::ResolveEffect(uint32_t group)
{
    if (m_effect.c_str()[0]) m_uEffectId = GetFxManager()->GetEffectId(m_effect.c_str(), group);
    return m_uEffectId;
}

// The copy recurses along the chain, so cloning the head yields the whole chain in the same order.
// An invalid reference comes back when the allocation gives no record; further down the chain,
// that ends the copy at that point.
TFxCoreRef CFxCoreData::Clone()
{
    TFxCoreRef copy = GetPowerupAllocation().NewFxCoreData();
    if (!copy.IsValid()) return copy;
    CFxCoreData* other = static_cast<CFxCoreData*>(copy.Get());
    // The sound, second entity, bolt points and never-cycle flag stay at their defaults.
    other->m_effect = m_effect;
    other->m_uBolt = m_uBolt;
    other->m_uBolt2 = m_uBolt2;
    other->m_uEffectId = m_uEffectId;
    other->m_iUse = m_iUse;
    other->m_uCustomIndex = m_uCustomIndex;
    other->m_uFxLevel = m_uFxLevel;
    other->m_uFxLevel2 = m_uFxLevel2;
    other->m_uFlags = uint8_t(m_uFlags & (kShareOwner | kShareShared));
    if (m_next.IsValid()) other->m_next = m_next.Get()->Clone();
    return copy;
}

bool CFxCoreData::Equals(IFxCoreData& otherInterface)
{
    // Names, sound, second bolt and entity, bolt points and flags are not compared.
    const CFxCoreData& other = static_cast<const CFxCoreData&>(otherInterface);
    // The effect counts only through its id, which stays 0 until ResolveEffect or SetEffectId sets
    // it, so this comparison is meant for records whose effects are resolved.
    return m_uEffectId == other.m_uEffectId && m_uBolt == other.m_uBolt && m_iUse == other.m_iUse &&
           m_uCustomIndex == other.m_uCustomIndex && m_uFxLevel == other.m_uFxLevel &&
           m_uFxLevel2 == other.m_uFxLevel2;
}

// The filter matters only while the powerup is shared. Then an owner record passes for the owner's
// copy alone, a shared record for the other copies alone, and a record with neither bit for both.
bool CFxCoreData::PassesShareFilter(bool sharing, bool ownerCopy) const
{
    if (!sharing) return true;
    if (m_uFlags & kShareOwner) return ownerCopy;
    if (m_uFlags & kShareShared) return !ownerCopy;
    return true;
}

int32_t CFxCoreData::GetShareFilter() const
{
    return (m_uFlags & kShareOwner) ? 1 : (m_uFlags & kShareShared) ? 2 : 0;
}

void CFxCoreData::SetShareFilter(int32_t filter)
{
    // Both share bits are cleared first so that at most one is ever set, while the never-cycle bit
    // survives. With flags 5 (owner and never-cycle), filter 2 gives 4 here and 6 after the next
    // line.
    m_uFlags = uint8_t(m_uFlags & ~(kShareOwner | kShareShared));
    m_uFlags |= filter == 1 ? kShareOwner : filter == 2 ? kShareShared : 0;
}

uint8_t CFxCoreData::GetFxLevel(const SCharacterRecord* record, float charge) const
{
    // Without the reference bit the field is the level itself. With it, the low 15 bits are a
    // talent value id, looked up on each call so that the level follows the character and charge;
    // the result loses its fraction, 2.9 becoming 2.
    if (!(m_uFxLevel & CTalentValues::kReferenceBit)) return uint8_t(m_uFxLevel);
    if (!record) return 0;
    const uint16_t id = uint16_t(m_uFxLevel & 0x7FFF);
    return uint8_t(int32_t(GetTalentValues().GetValue(record, &id, nullptr, charge)));
}

bool CFxCoreData::ParseKey(const char* key, const char* value)
{
    if (!key) return true;
    // An empty string stands in for a null value, so the comparisons and strtol below always get a
    // string.
    if (!value) value = "";
    auto is = [key](const char* name) { return EqualsNoCase(key, name); };
    if (is("effect"))
        SetEffect(value);
    else if (is("bolt"))
        SetBolt(GetBoneIndex(value, nullptr));
    else if (is("bolt2"))
        SetBolt2(GetBoneIndex(value, nullptr));
    else if (is("bolt2ent"))
        SetBolt2Entity(value);
    else if (is("bolt_point"))
        SetBoltPoint(value);
    else if (is("bolt2_point"))
        SetBolt2Point(value);
    else if (is("how_used"))
    {
        static constexpr const char* kUses[] = {"primary", "activation", "deactivation", "custom"};
        // Text that matches none of the four uses leaves the record custom, whereas a record
        // without this key keeps its default, primary.
        m_iUse = kEffectCustom;
        for (int32_t i = 0; i < 4; ++i)
            if (EqualsNoCase(value, kUses[i])) m_iUse = i;
    }
    else if (is("tag"))
        m_uCustomIndex = uint8_t(strtol(value, nullptr, 10));
    else if (is("fxlevel"))
    {
        float second = 0.0f;
        float first = 0.0f;
        const uint16_t id = GetTalentValues().GetValueByName(value, &first, &second);
        // A nonzero id means the text named a talent value, so the id is stored for GetFxLevel and
        // the second level is 0. Otherwise both numbers are literals cut to a whole byte: 3.7 is
        // stored as 3, and 300 as 44.
        m_uFxLevel = id ? uint16_t((id & 0x7FFF) | CTalentValues::kReferenceBit) : uint16_t(uint8_t(int32_t(first)));
        m_uFxLevel2 = id ? 0 : uint8_t(int32_t(second));
    }
    else if (is("sound"))
        SetSound(value);
    else if (is("share_filter"))
        SetShareFilter(EqualsNoCase(value, "owner") ? 1 : EqualsNoCase(value, "shared") ? 2 : 0);
    else if (is("never_cycle"))
        m_uFlags =
            EqualsNoCase(value, "true") ? uint8_t(m_uFlags | kNeverCycle) : uint8_t(m_uFlags & ~kNeverCycle);
    return true;
}

bool CFxCoreData::Parse(const XmlbNode* element)
{
    if (!element) return true;
    const XmlbAttribute* attributes = element->GetAttributes();
    // Attributes are applied in order on top of the record's present values, so a repeated key
    // ends with its last value and a missing key changes nothing.
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
        ParseKey(attributes[i].m_pszName, attributes[i].m_pszValue);
    return true;
}

float CAttachedPrimaryData::GetValue(int32_t slot) const
{
    // Slot -1 maps to index 0 and slot 29 to index 30, the last of the 31 values.
    return slot < kFirstSlot || slot > kLastSlot ? 0.0f : m_afValues[slot - kFirstSlot];
}

bool CAttachedPrimaryData::SetValue(int32_t slot, float value)
{
    if (slot < kFirstSlot || slot > kLastSlot) return false;
    m_afValues[slot - kFirstSlot] = value;
    return true;
}

// Resetting the object drops the instance id without freeing the effect, so a running effect must
// be stopped before Init. The result 0 for an invalid reference equals kEffectPrimary and so
// doesn't tell the two apart.
int32_t CAttachedPrimaryFx::Init(const TAttachedRef& attached, const TFxCoreRef& record)
{
    *this = CAttachedPrimaryFx{};
    if (!attached.IsValid() || !record.IsValid()) return 0;
    m_attached = attached;
    m_record = record;
    return record.Get()->GetUse();
}

bool CAttachedPrimaryFx::Equals(IAttachedPrimaryFx& otherInterface)
{
    const CAttachedPrimaryFx& other = static_cast<const CAttachedPrimaryFx&>(otherInterface);
    return SameRef(m_attached, other.m_attached) && m_attached.IsValid() == other.m_attached.IsValid() &&
           SameRef(m_record, other.m_record) && m_record.IsValid() == other.m_record.IsValid();
}

void CAttachedPrimaryFx::Start(CGameEntity* carrier, const TPrimaryFxRef& self)
{
    if (!m_attached.IsValid() || !m_record.IsValid()) return;
    // A replay starts the effect anew: the instance it replaces is freed, not leaked.
    Stop();
    // Instance 0 means that nothing started, in which case no replay is scheduled. A null carrier
    // still gets the effect, but without a replay.
    m_uInstance = m_attached.Get()->PlayEffect(*m_record.Get(), 0, 0);
    if (m_uInstance && carrier)
    {
        // Forced for an actor whose character record is applied: it replays while paused.
        const CActor* target = AsActor(GetEntity(m_attached.Get()->GetTarget()));
        carrier->SchedulePowerupEffect(PrimaryFxHandleFromRef(self), target && target->IsCharacterApplied());
    }
}

void CAttachedPrimaryFx::Stop()
{
    if (m_uInstance) GetFxManager()->FreePrimitive(m_uInstance);
    // Clearing the id makes a second Stop do nothing, so Start can call it whether or not an
    // effect is running.
    m_uInstance = 0;
}

TBoltOnRef CPowerupBoltOn::Clone()
{
    TBoltOnRef copy = GetPowerupAllocation().NewPowerupBoltOn();
    if (!copy.IsValid()) return copy;
    CPowerupBoltOn* other = static_cast<CPowerupBoltOn*>(copy.Get());
    other->m_model = m_model;
    other->m_bolt = m_bolt;
    if (m_next.IsValid()) other->m_next = m_next.Get()->Clone();
    return copy;
}

bool CPowerupBoltOn::ParseKey(const char* key, const char* value)
{
    if (!key) return true;
    if (!value) value = "";
    if (strcasecmp(key, "model") == 0)
        m_model.assign(IsSafePowerupAssetName("model", value) ? value : "");
    else if (strcasecmp(key, "bolt") == 0)
        m_bolt.assign(value);
    return true;
}

bool CPowerupBoltOn::Parse(const XmlbNode* element)
{
    if (!element) return true;
    const XmlbAttribute* attributes = element->GetAttributes();
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
        ParseKey(attributes[i].m_pszName, attributes[i].m_pszValue);
    return true;
}

uint32_t CPowerupBoltOn::GetBoltIndex() const
{
    // The name is looked up on every call, unlike the bolts of an effect record, which ParseKey
    // turns into indices once.
    return GetBoneIndex(m_bolt.c_str(), nullptr);
}

TAttachedBoltOnRef CAttachedBoltOn::Clone()
{
    TAttachedBoltOnRef copy = GetPowerupAllocation().NewAttachedBoltOn(m_definition);
    if (!copy.IsValid()) return copy;
    if (m_next.IsValid()) copy.Get()->SetNext(m_next.Get()->Clone());
    return copy;
}

bool CAttachedBoltOn::Equals(IAttachedBoltOn& otherInterface)
{
    const TBoltOnRef other = otherInterface.GetDefinition();
    // The definitions are matched by reference, not through their own Equals, which returns true
    // for any pair.
    return SameRef(m_definition, other) && m_definition.IsValid() == other.IsValid();
}
