// The routing events: tagged events fired on another actor by chance, one of several at
// random, or later through the entity's scheduled node trigger; the script event; and
// the victim search that picks the actor's victim before firing a success or fail tag.
#include <cmath>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorGrab.h"
#include "characters/CharacterStyles.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatNodeTriggers.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatEventPool.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/KeyIndex.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "script/ScriptSystem.h"

namespace
{
bool Is(const char* key, const char* name)
{
    return EqualsNoCase(key, name);
}

// A node's tagged event as an entity's scheduled trigger: the data is the event's pool
// handle, so a trigger whose style was unloaded in the meantime finds nothing and fires
// nothing.
class CTaggedEventTriggers final : public ICombatNodeTriggers
{
  public:
    // Set only while ScheduleNodeEvent is posting a trigger; the rest of the time it is null and
    // GetTriggerData answers 0.
    CCombatNode* m_pNode = nullptr;
    uint64_t GetTriggerData(int32_t tag) override
    {
        // Tags are kept in one byte and 0 means no tag, so only 1 to 255 can name an event.
        if (!m_pNode || tag <= 0 || tag > 255) return 0;
        const CCombatNodeEvent* event = m_pNode->FindEventByTag(uint8_t(tag));
        // The lookup by tag gives the event but not its index, and the handle is fetched by index,
        // so the list is walked to find the same pointer.
        for (int32_t i = 0; event && i < m_pNode->GetEventCount(); ++i)
            if (m_pNode->GetEvent(i) == event) return m_pNode->GetEventHandle(i);
        return 0;
    }
    void FireTrigger(uint64_t data, CEntity* source, CEntity* target) override
    {
        // The handle is the low 32 bits of the data. The node is taken from the event's owner
        // because m_pNode has long been cleared when a delayed trigger fires.
        CCombatNodeEvent* event = GetCombatEvent(GetCombatStyles().GetEventPool(), uint32_t(data));
        CCombatNode* node = event ? event->GetOwner() : nullptr;
        if (node) node->FireEvent(event, source, AsActor(target));
    }
};
CTaggedEventTriggers g_taggedTriggers;
} // namespace

// Posts the node's event with this tag on the entity, to fire after the delay. The target handle
// comes back in FireTrigger as the actor that acts as sponsor.
bool ScheduleNodeEvent(CGameEntity& entity, CCombatNode* node, int32_t tag, uint32_t target, float delay)
{
    if (!node) return false;
    // The node is lent to the shared trigger object for this one call, so the tag has to be turned
    // into a handle inside PostCombatNodeTrigger. Clearing it afterwards keeps no pointer to a
    // node that may be unloaded.
    g_taggedTriggers.m_pNode = node;
    const bool scheduled = entity.PostCombatNodeTrigger(&g_taggedTriggers, tag, target, delay);
    g_taggedTriggers.m_pNode = nullptr;
    return scheduled;
}

// --- Other event ------------------------------------------------------------------------

bool CCEOtherEvent::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (Is(key, "othernode"))
        m_f.otherNode.Assign(value);
    else if (Is(key, "othertag"))
        m_f.auTags[0] = uint8_t(ParseLeadingInteger(value));
    else if (Is(key, "othertag2"))
        m_f.auTags[1] = uint8_t(ParseLeadingInteger(value));
    else if (Is(key, "othertag3"))
        m_f.auTags[2] = uint8_t(ParseLeadingInteger(value));
    else if (Is(key, "failtag"))
        m_f.uFailTag = uint8_t(ParseLeadingInteger(value));
    else if (Is(key, "chance"))
        ParseTalentValueParam(m_f.chance, value);
    else if (Is(key, "execute_against"))
    {
        // The position in this list is the stored value, and the switch in Execute relies on the
        // same order: victim is 1, target 2, owner 3. An unknown word leaves the earlier choice.
        static constexpr const char* kNames[] = {"self", "victim", "target", "owner"};
        for (uint32_t i = 0; i < 4; ++i)
            if (Is(value, kNames[i])) m_f.uAgainst = i;
    }
    else
        return CCombatNodeEvent::ParseKey(key, value);
    return true;
}

void CCEOtherEvent::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    // The event's settings sit in one struct, so a field added there is copied without a change
    // here.
    if (source && source->IsA(kKind)) m_f = static_cast<const CCEOtherEvent*>(source)->m_f;
}

// Chooses whom the tags are fired on and leaves the chance roll to ExecuteOnEntity. If the chosen
// actor doesn't exist nothing fires, not even the fail tag.
void CCEOtherEvent::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    CActor* target = owner;
    switch (m_f.uAgainst)
    {
    case 1: target = GetActor(owner->GetVictim()); break;
    case 2: target = GetActor(owner->GetTarget()); break;
    case 3: target = GetActor(owner->GetOwner()); break;
    default: break;
    }
    if (target) ExecuteOnEntity(target, sponsor);
}

bool CCEOtherEvent::ExecuteOnEntity(CEntity* entity, CActor* actor)
{
    if (!entity || !actor) return false;
    // With no node named, the tags are looked up in the node this event belongs to; a named node
    // is searched for on the acting actor, not on the entity the event is fired on.
    CCombatNode* node = m_f.otherNode.empty() ? GetOwner() : actor->FindNode(m_f.otherNode);
    if (!node) return false;
    const float chance =
        ResolveTalentValueFloat(m_f.chance, actor->GetStatRecord(), actor->GetChargeProgress(), nullptr);
    // The chance is a fraction: 0.25 succeeds about one time in four, and 0 can't succeed because
    // the roll would have to be below zero.
    if (RandomFloatRange(0.0f, 1.0f, true) < chance)
    {
        node->FireTaggedEvent(m_f.auTags[0], entity, actor);
        // The second and third tags are optional and fire, in order, only when set; all of them
        // hang on the one roll above.
        for (int32_t i = 1; i < 3; ++i)
            if (m_f.auTags[i]) node->FireTaggedEvent(m_f.auTags[i], entity, actor);
    }
    else if (m_f.uFailTag)
        node->FireTaggedEvent(m_f.uFailTag, entity, actor);
    // True says that the node was found and the roll made, not that the roll succeeded.
    return true;
}

// --- Random event -----------------------------------------------------------------------

bool CCERandomEvent::ParseKey(const char* key, const char* value)
{
    // "tag" and one index character, written in lower case; "tag" alone is the common key.
    if (key && std::strlen(key) == 4 && std::strncmp(key, "tag", 3) == 0)
    {
        const int32_t index = ParseLeadingInteger(key + 3);
        // A digit from 5 to 9 is outside the five slots and isn't stored, yet the key still counts
        // as handled and doesn't reach the base parser.
        if (index >= 0 && index <= 4) m_auTags[index] = uint8_t(ParseLeadingInteger(value ? value : ""));
        return true;
    }
    return CCombatNodeEvent::ParseKey(key, value);
}

void CCERandomEvent::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->IsA(kKind))
        std::memcpy(m_auTags, static_cast<const CCERandomEvent*>(source)->m_auTags, sizeof(m_auTags));
}

void CCERandomEvent::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner || !sponsor || !GetOwner()) return;
    // The first zero ends the list, so tags have to be filled from slot 0 without gaps. From 4, 7,
    // 0, 9, 0 the count is 2, and the draw is between 4 and 7.
    int32_t n = 0;
    while (n < 5 && m_auTags[n]) ++n;
    if (n > 0) GetOwner()->FireTaggedEvent(m_auTags[RandomInt(0, n - 1, true)], owner, sponsor);
}

// --- Schedule event ---------------------------------------------------------------------

bool CCEScheduleEvent::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (Is(key, "event"))
        m_uEvent = uint32_t(ParseLeadingInteger(value));
    else if (Is(key, "delay"))
        m_fDelay = float(ParseDecimalNumber(value));
    else
        return CCombatNodeEvent::ParseKey(key, value);
    return true;
}

void CCEScheduleEvent::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEScheduleEvent* other = static_cast<const CCEScheduleEvent*>(source);
    m_uEvent = other->m_uEvent;
    m_fDelay = other->m_fDelay;
}

void CCEScheduleEvent::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner || !sponsor || !GetOwner()) return;
    // Written as a positive range test so that a delay that isn't a number fails it too, along
    // with negative ones and those of 1800 or more.
    if (!(m_fDelay >= 0.0f && m_fDelay < 1800.0f)) return;
    // Only the low eight bits serve as the tag, so 258 schedules tag 2. The sponsor goes in as a
    // handle, since the trigger outlives this call.
    ScheduleNodeEvent(*owner, GetOwner(), int32_t(m_uEvent & 0xFF), sponsor->GetHandle(), m_fDelay);
}

// --- Script event -----------------------------------------------------------------------

bool IsRunnableScriptText(const char* text)
{
    if (!text || !text[0]) return false;
    // Text with an opening bracket isn't treated as a file name, so the rules for names below
    // don't apply to it.
    if (std::strchr(text, '(')) return true;
    if (std::strstr(text, "..")) return false;
    // Letters, digits, underscores and slashes make up a name: "boss/phase_2" passes, while
    // "boss.py" is refused for its dot.
    for (const char* c = text; *c; ++c)
    {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '/';
        if (!plain) return false;
    }
    return true;
}

bool CCERunScript::ParseKey(const char* key, const char* value)
{
    if (key && Is(key, "script"))
    {
        // A null value empties the script, and Execute then runs nothing.
        m_script.Assign(value ? value : "");
        return true;
    }
    return CCombatNodeEvent::ParseKey(key, value);
}

void CCERunScript::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->IsA(kKind)) m_script = static_cast<const CCERunScript*>(source)->m_script;
}

void CCERunScript::Execute(CActor*, CActor*)
{
    // A file name comes from fight-style data: only a plain script name under "scripts/".
    const char* text = m_script.c_str();
    if (IsRunnableScriptText(text)) GetPythonGameInterface().RunScript(text, false);
}

// --- Victim search ----------------------------------------------------------------------

bool CCEVictimSet::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    // One row per yes or no key, tied to its bit in m_uFlags; a new flag needs only a row here and
    // its test in IsValidVictim.
    static constexpr struct
    {
        const char* m_pKey;
        uint8_t m_uBit;
    } kFlags[] = {{"MustBeActor", kMustBeActor},
                  {"MustBeGrabbable", kMustBeGrabbable},
                  {"LineOfSight", kLineOfSight},
                  {"MustBeOnScreen", kMustBeOnScreen}};
    for (const auto& flag : kFlags)
        if (Is(key, flag.m_pKey))
        {
            // A true text sets the bit and any other clears it, leaving the remaining flags alone,
            // so a later line can undo an earlier one.
            m_uFlags = uint8_t(IsTrueText(value) ? m_uFlags | flag.m_uBit : m_uFlags & ~flag.m_uBit);
            return true;
        }
    if (Is(key, "MaxRange"))
        ParseTalentValueParam16(m_uRange, value);
    else if (Is(key, "SearchAngle"))
        ParseTalentValueParamFloat(m_uSearchAngle, value);
    else if (Is(key, "SelfEventTag"))
        m_uSelfTag = uint8_t(ParseLeadingInteger(value));
    else if (Is(key, "FailEventTag"))
        m_uFailTag = uint8_t(ParseLeadingInteger(value));
    else
        return CCEAction::ParseKey(key, value);
    return true;
}

// The flags are copied as one byte, so a new bit is carried over without a change here, but a new
// field needs its own line.
void CCEVictimSet::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAction::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEVictimSet* other = static_cast<const CCEVictimSet*>(source);
    m_uRange = other->m_uRange;
    m_uSearchAngle = other->m_uSearchAngle;
    m_uSelfTag = other->m_uSelfTag;
    m_uFailTag = other->m_uFailTag;
    m_uFlags = other->m_uFlags;
}

// Gathers entities in range and in front of the owner, nearest first, picks the first valid actor
// or else the first valid object, then fires the matching tag.
void CCEVictimSet::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner || !sponsor) return;
    IEntityFactory* kind = (m_uFlags & kMustBeActor) ? static_cast<IEntityFactory*>(&CActor::s_factory)
                                                     : static_cast<IEntityFactory*>(&CPhysicalEntity::s_factory);
    CStaticQuery* query = CreateQueryOfType(kind, owner->GetHandle());
    if (!query) return;
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    // With friendly fire on, this filter is left out, so the search isn't limited to those the
    // owner may attack.
    if (!GetGameSwitches().bFriendlyFire) CCombatSystem::AddAttackTargetFilters(*query, owner);
    // Range and angle are scaled by the sponsor's record but by the owner's charge, as the two
    // actors can differ.
    const SCharacterRecord* record = sponsor->GetStatRecord();
    const float charge = owner->GetChargeProgress();
    const float range = float(EvalTalentValueInt(m_uRange, record, charge));
    const float angle = EvalTalentValueFloat(m_uSearchAngle, record, charge);
    query->FilterSphere(owner->GetOrigin(), range, 0, false);
    // The search angle is in degrees and the cone wants a cosine: 60 degrees gives 0.5. A smaller
    // angle gives a larger cosine and a narrower cone.
    query->FilterCone(owner->GetOrigin(), AnglesToDirection({0.0f, 0.0f, owner->GetAngles().z}), 1.0f,
                      std::cos(angle * 0.017453292f), 7);
    // Handles are copied out so that the query can be released before IsValidVictim opens queries
    // of its own; each handle is resolved again before use.
    uint32_t candidates[CWorld::kSlots];
    int32_t count = 0;
    if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(owner->GetOrigin(), 7)))
    {
        for (int32_t i = 0; i < order->GetCount() && count < int32_t(CWorld::kSlots); ++i)
            if (CEntity* entity = order->GetEntity(i)) candidates[count++] = entity->GetHandle();
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    // An actor wins over an object even when it is farther away. For crate, barrel, actor from
    // near to far, the crate is remembered, the barrel passed over and the actor chosen; without
    // the actor it would be the crate.
    uint32_t choice = 0, object = 0;
    for (int32_t i = 0; i < count && !choice; ++i)
    {
        CEntity* candidate = GetEntity(candidates[i]);
        if (!candidate || !IsValidVictim(this, owner, candidate)) continue;
        if (AsActor(candidate))
            choice = candidates[i];
        else if (!object)
            object = candidates[i];
    }
    if (!choice) choice = object;
    // Done before the tag fires, so events under the success tag already see the new victim. When
    // nothing was found the earlier victim stays in place.
    if (choice) owner->SetVictim(choice);
    const uint8_t tag = choice ? m_uSelfTag : m_uFailTag;
    // The tag is looked up in the node the owner is in now, which needn't be the node that holds
    // this event.
    if (tag && owner->GetCurrentNode()) owner->GetCurrentNode()->FireTaggedEvent(tag, owner, sponsor);
}

// Goes through the tests set in the event's flags and stops at the first failure. The line of
// sight test comes after the simpler ones because it needs a query and a trace.
bool IsValidVictim(const CCEVictimSet* event, CActor* actor, CEntity* candidate)
{
    if (!event || !actor || !candidate || candidate == actor) return false;
    CPhysicalEntity* physical = AsPhysicalEntity(candidate);
    // Only physical entities have health to check; one at zero still counts when it is undying.
    if (physical && physical->GetHealth() <= 0.0f && !physical->IsUndying()) return false;
    const uint8_t flags = event->GetVictimFlags();
    if ((flags & CCEVictimSet::kMustBeOnScreen) && !GetCamera().ProjectPoint(candidate->GetOrigin(), 40.0f, nullptr))
        return false;
    CActor* candidateActor = AsActor(candidate);
    if ((flags & CCEVictimSet::kMustBeActor) && !candidateActor) return false;
    if (flags & CCEVictimSet::kLineOfSight)
    {
        SVec3 from, to;
        actor->GetCenter(from);
        candidate->GetCenter(to);
        CStaticQuery* query = CreateQueryAll(actor->GetHandle());
        if (!query) return false;
        const uint32_t hit = query->TraceSegment(from, to, {1.0f, 1.0f, 1.0f});
        // Meeting the candidate itself doesn't block the view, but another entity or the world
        // does. A trace that meets nothing at all counts as clear.
        const bool blocked = (hit && hit != candidate->GetHandle()) || query->HasWorldHit();
        ReleaseQuery(query);
        if (blocked) return false;
    }
    if (flags & CCEVictimSet::kMustBeGrabbable)
    {
        // For actors the answer is left to their own grab check, while objects are refused when
        // flagged against pickup or already being carried.
        if (candidateActor)
            return candidateActor->CanBeGrabbedBy(actor->GetHandle(), false);
        if (candidate->TestFlag(kFlagNoPickup) || (GetGrabBits(candidate->GetHandle()) & grab_state::kCarried))
            return false;
    }
    return true;
}
