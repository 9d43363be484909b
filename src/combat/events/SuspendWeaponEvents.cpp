// The suspend attack, fired on a telekinetically held victim by its holder's node, and the
// weapon attack, which fires the actor's weapon definition.
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentValues.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "core/KeyIndex.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "render/AttachmentBones.h"

namespace
{
// The bolt-on slot table (its order is the table's).
int32_t BoltOnSlotOf(const char* name)
{
    // The slot isn't the row position: "ebolton_clawleft" stands second yet gives 2, while
    // "ebolton_weapon" gives 1. Cape, tail and wings share slot 4, so a slot number can't be
    // turned back into one name.
    static const struct
    {
        const char* name;
        int32_t slot;
    } kSlots[] = {{"ebolton_clawright", 0}, {"ebolton_clawleft", 2}, {"ebolton_weapon", 1},
                  {"ebolton_altweapon", 3}, {"ebolton_cape", 4},     {"ebolton_tail", 4},
                  {"ebolton_wings", 4},     {"ebolton_autoanim", 5}, {"ebolton_autoanim2", 6}};
    for (const auto& row : kSlots)
        if (name && EqualsNoCase(name, row.name)) return row.slot;
    // A null name and an unlisted one both end here. The caller must test for -1 before narrowing
    // to uint8_t, where it would turn into 255.
    return -1;
}
} // namespace

bool CCEAtkSuspend::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    // For both talent references the mask keeps bits 8 to 14 of the old value and clears bit 15
    // and the low byte before the parsed reference is merged in. A stored 0x8305 with a parsed
    // 0x0012 becomes 0x0312.
    if (EqualsNoCase(key, "tklevel"))
        m_uTkLevel = uint16_t((m_uTkLevel & 0x7F00u) | ParseTalentValueRef(value));
    else if (EqualsNoCase(key, "heaviness"))
        m_uHeaviness = uint16_t((m_uHeaviness & 0x7F00u) | ParseTalentValueRef(value));
    else if (EqualsNoCase(key, "ImpactDamage"))
        ParseTalentValueParam16(m_uImpactDamage, value);
    else
        return CCEAtk::ParseKey(key, value);
    return true;
}

void CCEAtkSuspend::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtk::CopyFrom(source);
    // The base part is copied before this test, so a source of another kind still passes on its
    // common fields. The cast below relies on the test.
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkSuspend* o = static_cast<const CCEAtkSuspend*>(source);
    m_uImpactDamage = o->m_uImpactDamage;
    m_uHeaviness = o->m_uHeaviness;
    m_uTkLevel = o->m_uTkLevel;
}

void CCEAtkSuspend::Execute(CActor* owner, CActor* sponsor)
{
    if (sponsor && sponsor != owner)
    {
        // The holder hurts the held victim once, with its own stats and without a query.
        SAttackInfo attack;
        ClearAttackInfo(attack);
        SAttackRequest request;
        // The sponsor fills both actor arguments, so the attack is prepared from the holder alone,
        // and the owner comes in only as the victim. With a null owner the attack is still
        // prepared but nobody is hit.
        if (PrepareAttack(this, sponsor, sponsor, attack, request) && owner)
            GetCombatSystem().HitVictim(sponsor, owner, attack, true);
        // Leaving here keeps the ordinary action below from running as well; that route is for an
        // event with no sponsor or whose sponsor is the owner itself.
        return;
    }
    CCEAction::Execute(owner, sponsor);
}

bool CCEAtkWeapon::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    const auto is = [key](const char* name) { return EqualsNoCase(key, name); };
    if (is("weapon"))
    {
        // The name is kept beside the handle because the lookup can give -1; Precache and
        // FireWeapon then search again by name.
        m_weaponName.Assign(value);
        m_iWeapon = GetWeapons().FindWeapon(value);
    }
    else if (is("boltonslot"))
    {
        // A name the table lacks leaves the slot as it was.
        const int32_t slot = BoltOnSlotOf(value);
        if (slot >= 0) m_uBoltOnSlot = uint8_t(slot);
    }
    else if (is("actorbolt"))
    {
        // An unknown bone resets the whole origin, flags included, unlike an unknown bolt-on slot,
        // which changes nothing.
        bool found = false;
        const uint32_t bone = GetBoneIndex(value, &found);
        if (found)
            m_bone.iBone = int32_t(bone);
        else
            m_bone = SAttackOrigin();
    }
    else if (is("mode"))
        m_uMode = uint8_t(ParseLeadingInteger(value));
    else if (!ParseAttackBoneKey(m_bone, key, value))
        return CCEAtk::ParseKey(key, value);
    return true;
}

bool CCEAtkWeapon::Precache(bool skip)
{
    const bool base = CCEAtk::Precache(skip);
    // Missing data fails the precache whatever the base returned, and it's tested before the skip.
    if (!GetData()) return false;
    if (skip) return base;
    if (m_iWeapon == -1 && !m_weaponName.empty()) m_iWeapon = GetWeapons().FindWeapon(m_weaponName.c_str());
    // A weapon that still can't be found is no failure: the base result is returned and FireWeapon
    // tries the name again.
    if (CWeaponInfo* weapon = m_iWeapon != -1 ? GetWeapons().GetWeapon(m_iWeapon) : nullptr)
        weapon->Precache(GetEventPoolId());
    return base;
}

void CCEAtkWeapon::CopyFrom(const CCombatNodeEvent* source)
{
    // Only the common fields and the weapon's own: no power cost, no attack record.
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkWeapon* o = static_cast<const CCEAtkWeapon*>(source);
    m_iWeapon = o->m_iWeapon;
    m_weaponName = o->m_weaponName;
    m_uBoltOnSlot = o->m_uBoltOnSlot;
    m_bone = o->m_bone;
    m_uMode = o->m_uMode;
}

bool CCEAtkWeapon::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (actor && request.pAttack && actor->GetTeam() == kFlagTeamHero && request.pAttack->fDamage == 0.0f)
    {
        float high = 0.0f;
        // The call returns the lower bound and writes the upper one through the pointer. The roll
        // goes into the request's own attack record, from which FireWeapon copies the damage, so
        // it must come first.
        const float low = GetValues().GetByIndex(2, &high); // "DMGS4"
        request.pAttack->fDamage = RandomFloatRange(low, high, true);
    }
    return FireWeapon(request, m_uMode);
}

bool CCEAtkWeapon::FireWeapon(SAttackRequest& request, int32_t mode)
{
    CActor* actor = request.pActor;
    if (!actor) return true;
    // A named weapon that the weapon table did not hold when the event was precached is
    // looked up when it first fires, so that the attack is not lost for the session.
    if (actor->GetCurrentWeapon() == -1 && m_iWeapon == -1 && !m_weaponName.empty())
    {
        m_iWeapon = GetWeapons().FindWeapon(m_weaponName.c_str());
        if (CWeaponInfo* named = m_iWeapon != -1 ? GetWeapons().GetWeapon(m_iWeapon) : nullptr)
            named->Precache(GetEventPoolId());
    }
    // The actor's current weapon wins over the event's: with 7 in hand and 3 in the event, 7
    // fires; with -1 in hand, 3 does.
    const int32_t handle = actor->GetCurrentWeapon() != -1 ? actor->GetCurrentWeapon() : m_iWeapon;
    CWeaponInfo* weapon = handle != -1 ? GetWeapons().GetWeapon(handle) : nullptr;
    if (!weapon) return true;
    // Both structures live on this stack frame and the context points at the data, so those
    // pointers are good only until this method returns.
    SWeaponAttackData data;
    SWeaponFireContext context;
    if (const SAttackInfo* attack = request.pAttack)
    {
        data.fDamage = attack->fDamage;
        data.sKnockback = attack->sKnockback;
        data.uDamageType = attack->uDamageType;
        data.uFlags = attack->uDamageMods;
        data.iAttackId = attack->iAttackId;
        data.iAttackType = attack->iAttackType;
        data.uVictimEventTag = attack->uVictimEventTag;
        data.hNodeName = attack->hNodeName;
        data.hStyleName = attack->hStyleName;
        context.pAttack = &data;
    }
    // An origin with a negative bone and no flags is passed as null, meaning the event names no
    // origin of its own.
    weapon->Fire(actor, mode, m_uBoltOnSlot, m_bone.iBone >= 0 || m_bone.uFlags ? &m_bone : nullptr, &context, false);
    return true;
}
