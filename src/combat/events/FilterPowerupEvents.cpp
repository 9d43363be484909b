// The filter, powerup, possession, AI combo and handler data events, and the per-actor
// values the events leave on actors.
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatActors.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/handlers/LockOnHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "core/KeyIndex.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "core/data/XmlbDocument.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "Engine/Sound/SoundSystem.h"

namespace
{
// One state for each world slot, found by the index bits of an actor's handle. Reach it through
// GetEventActorState, which makes sure that the entry belongs to the actor asked for.
SEventActorState g_aEventStates[CWorld::kSlots];

// The longest walk over an attached list, so that a damaged list cannot loop.
constexpr int32_t kMaxAttachedWalk = 4096;

// True when an attached powerup of the entity is of the definition class.
bool HasPowerupOfClass(CEntity* entity, const char* className)
{
    // Walks the entity's attached list and compares the class names of the definitions, ignoring
    // case. Entries without a valid definition are passed over, and an entity that is no game
    // entity has no powerups.
    CGameEntity* game = ToGameEntity(entity);
    if (!game) return false;
    TAttachedRef at = GetAttachedHead(game);
    for (int32_t walked = 0; walked < kMaxAttachedWalk && at.IsValid(); ++walked)
    {
        const TPowerupRef definition = at.Get()->GetDefinition();
        if (definition.IsValid() && EqualsNoCase(definition.Get()->GetClassName()->c_str(), className))
            return true;
        at = at.Get()->GetNextLink();
    }
    return false;
}

// Health-exempt entities count as alive.
bool IsEntityAlive(CEntity* entity)
{
    // A null or non-physical entity is not alive.
    CPhysicalEntity* physical = combat::AsPhysical(entity);
    if (!physical) return false;
    return physical->IsUndying() || physical->GetHealth() > 0.0f;
}

// The number key read as a tuning value name or a number.
float ValueOf(const char* value)
{
    return GetValues().GetByName(value ? value : "", nullptr);
}
} // namespace

// ---- Per-actor values -------------------------------------------------------------

SEventActorState* GetEventActorState(const CActor* actor)
{
    if (!actor) return nullptr;
    // Slots are reused, so the entry may still hold the values of an earlier actor. The full
    // handle is compared, and on a mismatch the entry starts again from its defaults. A caller
    // should ask again instead of keeping the pointer, since another actor in the same slot resets
    // the entry under it.
    SEventActorState& state = g_aEventStates[actor->GetHandle() & CWorld::kIndexMask];
    if (state.m_uOwner != actor->GetHandle())
    {
        state = SEventActorState();
        state.m_uOwner = actor->GetHandle();
    }
    return &state;
}

// The stored handle must still lead to an actor. Once the leader has left the world the follower
// counts as free again, though the handle itself is not cleared.
bool ActorHasLeader(const CActor* actor)
{
    const SEventActorState* state = GetEventActorState(actor);
    return state && state->m_uLeader && AsActor(GetEntity(state->m_uLeader));
}

// The link is kept on the follower's side alone; the leader's state is not changed. A null leader
// ends the link.
void SetActorLeader(CActor* leader, CActor* follower)
{
    if (SEventActorState* state = GetEventActorState(follower))
        state->m_uLeader = leader ? leader->GetHandle() : 0;
}

// Effects are on by default, and a null actor also counts as enabled.
bool ActorFxEnabled(const CActor* actor)
{
    const SEventActorState* state = GetEventActorState(actor);
    return !state || !state->m_bActorFxDisabled;
}

namespace
{
// The value -1 marks that no loop is running, so a repeated call stops nothing twice. The node is
// cleared with it because StopEventBeamLoop compares against it.
void StopBeamLoop(SEventActorState& state)
{
    if (state.m_iBeamLoopSound != -1) GetSoundSystem()->StopInstance(state.m_iBeamLoopSound);
    state.m_iBeamLoopSound = -1;
    state.m_pBeamNode = nullptr;
}
} // namespace

// Returns -1 for a null event or one that is not a CCESound, so that callers can ask about an
// event of any kind.
int32_t GetResolvedSoundId(const CCombatNodeEvent* event)
{
    if (!event || !event->IsA(EEventKind::CCESound)) return -1;
    return static_cast<const CCESound*>(event)->GetSoundId();
}

// With a node, the loop stops just when that node is the one recorded for it, so leaving another
// node does not cut it off. A null node stops the loop whoever started it.
void StopEventBeamLoop(CActor* actor, const CCombatNode* node)
{
    SEventActorState* state = GetEventActorState(actor);
    if (state && state->m_iBeamLoopSound != -1 && (!node || state->m_pBeamNode == node)) StopBeamLoop(*state);
}

// ---- CCEFilterEvent -----------------------------------------------------------------

bool CCEFilterEvent::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    // From here on a missing value reads as empty text, so the comparisons below need no null test
    // of their own.
    if (!value) value = "";
    if (EqualsNoCase(key, "fail_node"))
    {
        // The word "null" clears a fail node, for instance one that came in through CopyFrom.
        if (EqualsNoCase(value, "null"))
            m_failNode = handle_str<3>();
        else
            m_failNode.Assign(value);
        return true;
    }
    if (EqualsNoCase(key, "min_charge"))
    {
        const float charge = float(ParseDecimalNumber(value));
        // Clamped to 0 to 1. Execute skips the charge test for a negative value, so giving this
        // key always switches the test on: -0.5 becomes 0, a test that asks for no charge.
        m_fMinCharge = charge < 0.0f ? 0.0f : charge > 1.0f ? 1.0f : charge;
        return true;
    }
    if (EqualsNoCase(key, "min_health_pct"))
    {
        ParseTalentValueParam(m_minHealth, value);
        return true;
    }
    struct STagKey
    {
        const char* m_pKey;
        uint8_t CCEFilterEvent::*m_pField;
    };
    static const STagKey kTags[] = {{"passtag", &CCEFilterEvent::m_uPassTag},
                                    {"passtag_sponsor", &CCEFilterEvent::m_uSponsorPassTag},
                                    {"failtag", &CCEFilterEvent::m_uFailTag},
                                    {"maxdangerrating", &CCEFilterEvent::m_uMaxDanger}};
    for (const STagKey& tag : kTags)
        if (EqualsNoCase(key, tag.m_pKey))
        {
            // The number is cut to 8 bits: 300 would be stored as 44. For the three tags 0 means
            // that nothing is fired.
            this->*tag.m_pField = uint8_t(ParseLeadingInteger(value));
            return true;
        }
    if (EqualsNoCase(key, "team_filter"))
    {
        // 29 and 30 are compared with GetTeam in PassesBasicTests, where 32 stands for no team
        // test. An unknown word leaves the filter as it was.
        if (EqualsNoCase(value, "hero")) m_uTeam = 29;
        if (EqualsNoCase(value, "enemy")) m_uTeam = 30;
        return true;
    }
    const bool filterTarget = EqualsNoCase(key, "filter_target");
    if (filterTarget || EqualsNoCase(key, "event_target"))
    {
        // Both targets share one byte: the low half says who is tested, the high half who receives
        // the tags and the fail node. With 0x10 stored, a filter target numbered 2 gives 0x12 and
        // an event target numbered 2 gives 0x20. An unknown word changes neither half.
        int32_t who = -1;
        if (EqualsNoCase(value, "self")) who = kSelf;
        if (EqualsNoCase(value, "sponsor")) who = kSponsor;
        if (EqualsNoCase(value, "victim")) who = kVictim;
        if (who >= 0)
            m_uTargets =
                filterTarget ? uint8_t((m_uTargets & 0xF0) | who) : uint8_t((m_uTargets & 0x0F) | (who << 4));
        return true;
    }
    // The place of a name in its list is its bit number, and the tests use the bits as bare masks:
    // "noai" is entry 4, so it sets 0x10. Moving or inserting a name would silently change what
    // existing flags mean.
    static const char* const kFlagsA[] = {"noboss",         "filterhumanoid", "filteractor",
                                          "noactor",        "noai",           "sponsor_cant_have_victim",
                                          "require_victim", "require_owner"};
    static const char* const kFlagsB[] = {"is_stunned",     "is_frozen", "is_slowed", "is_popped_up",
                                          "can_be_grabbed", "is_alive",  "is_flying", "no_possessed"};
    for (uint8_t i = 0; i < 8; ++i)
    {
        if (EqualsNoCase(key, kFlagsA[i])) return SetFlagFromText(m_uFlagsA, uint8_t(1u << i), value);
        if (EqualsNoCase(key, kFlagsB[i])) return SetFlagFromText(m_uFlagsB, uint8_t(1u << i), value);
    }
    if (EqualsNoCase(key, "has_weapon")) return SetFlagFromText(m_uFlagsC, 1, value);
    return CCEAction::ParseKey(key, value);
}

// Unlike the IsA tests elsewhere, this asks for exactly the same kind before it copies the
// filter's own fields.
void CCEFilterEvent::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAction::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    const CCEFilterEvent* other = static_cast<const CCEFilterEvent*>(source);
    m_failNode = other->m_failNode;
    m_fMinCharge = other->m_fMinCharge;
    m_minHealth = other->m_minHealth;
    m_uPassTag = other->m_uPassTag;
    m_uSponsorPassTag = other->m_uSponsorPassTag;
    m_uFailTag = other->m_uFailTag;
    m_uMaxDanger = other->m_uMaxDanger;
    m_uTeam = other->m_uTeam;
    m_uTargets = other->m_uTargets;
    m_uFlagsA = other->m_uFlagsA;
    m_uFlagsB = other->m_uFlagsB;
    m_uFlagsC = other->m_uFlagsC;
}

// The tests that also work for entities that are not actors. With a team filter set a null entity
// fails, since it has no team to compare. The 0x20 bit of the first flags looks at the sponsor's
// victim, not at the tested entity.
bool CCEFilterEvent::PassesBasicTests(CEntity* entity, CActor* sponsor)
{
    if (m_uTeam != 32 && (!entity || uint32_t(entity->GetTeam()) != m_uTeam)) return false;
    if ((m_uFlagsA & 0x20) && sponsor && AsActor(GetEntity(sponsor->GetVictim()))) return false;
    if ((m_uFlagsB & 0x20) && !IsEntityAlive(entity)) return false;
    return true;
}

// Acts on the outcome of the tests. The event target is worked out from the entity passed in, so a
// victim here is that entity's victim. The result is true for a pass and for a failure alike: it
// says that the event was handled, not that the filter let the entity through.
bool CCEFilterEvent::Resolve(CEntity* entity, CActor* sponsor, bool passed)
{
    CCombatNode* node = GetOwner();
    CEntity* tagOwner = nullptr;
    switch (m_uTargets >> 4)
    {
    case kSelf:
        tagOwner = entity;
        break;
    case kSponsor:
        tagOwner = sponsor;
        break;
    case kVictim:
        if (CActor* actor = AsActor(entity)) tagOwner = GetEntity(actor->GetVictim());
        break;
    default:
        break;
    }
    if (passed)
    {
        // On a pass two tags may fire, one on the event target and one on the sponsor. If the
        // event target is missing, the sponsor's tag still fires.
        if (node && m_uPassTag && tagOwner) node->FireTaggedEvent(m_uPassTag, tagOwner, sponsor);
        if (node && m_uSponsorPassTag && sponsor) node->FireTaggedEvent(m_uSponsorPassTag, sponsor, sponsor);
        return true;
    }
    // The fail tag fires before the node change, while the actor is still in its present node.
    if (node && m_uFailTag && tagOwner) node->FireTaggedEvent(m_uFailTag, tagOwner, sponsor);
    CActor* failActor = AsActor(tagOwner);
    // The fail node is looked up by name among the target actor's own nodes. An actor that has no
    // such node stays where it is.
    if (!m_failNode.empty() && failActor)
        if (CCombatNode* fail = failActor->FindNode(m_failNode)) failActor->ChangeNode(fail, true, -1);
    return true;
}

void CCEFilterEvent::Execute(CActor* owner, CActor* sponsor)
{
    // The power cost is not charged here; the node's affordability test counts it.
    if (!owner || !sponsor) return;
    // The owner is tested unless the low half of the targets names the sponsor or the owner's
    // victim.
    CEntity* tested = owner;
    const uint8_t who = m_uTargets & 0x0F;
    if (who == kSponsor) tested = sponsor;
    if (who == kVictim)
    {
        tested = AsActor(GetEntity(owner->GetVictim()));
        if (!tested)
        {
            // A missing victim is a failed test, not a skipped one, so the fail tag and fail node
            // still apply. Resolve is given the owner here and below, not the tested actor: an
            // event target of "self" means the owner even when the victim was tested.
            Resolve(owner, sponsor, false);
            return;
        }
    }
    bool passed = PassesBasicTests(tested, sponsor);
    // An entity that is no actor gets no further than the basic tests, since all that follows
    // reads actor state.
    CActor* t = AsActor(tested);
    if (!t)
    {
        Resolve(owner, sponsor, passed);
        return;
    }
    const SCharacterRecord* record = t->GetStatRecord();
    // This asks for an attached powerup of class "stunned"; t->IsStunned() is a different test,
    // used for another bit below.
    const bool stunned = (m_uFlagsB & 0x01) != 0 && !HasPowerupOfClass(t, "stunned");
    // An entry that is true is a reason to fail, and one is enough. The whole list is evaluated
    // before the loop reads it, so each entry must guard its own pointers. Most are tied to a flag
    // bit, but the danger rating is compared whenever there is a record. Without a record the
    // humanoid and danger tests cannot fail.
    const bool failures[] = {
        (m_uFlagsA & 0x01) && t->IsBoss(),
        (m_uFlagsA & 0x08) != 0,
        (m_uFlagsA & 0x02) && record && (record->m_uFlagsB & kFlagB_NonHumanoid),
        record && record->m_fDangerRating > float(m_uMaxDanger),
        (m_uFlagsA & 0x10) && t->IsAiControlled(),
        (m_uFlagsA & 0x40) && !AsActor(GetEntity(t->GetVictim())),
        (m_uFlagsA & 0x80) && !GetEntity(t->GetOwner()),
        (m_uFlagsB & 0x08) && !t->IsInPopupNode(),
        stunned,
        (m_uFlagsB & 0x02) && !t->IsStunned(),
        (m_uFlagsB & 0x04) && !(t->GetAnimRate() < 1.0f),
        (m_uFlagsB & 0x10) && !t->CanBeGrabbedBy(0, false),
        (m_uFlagsB & 0x40) && !t->IsFlying(),
        (m_uFlagsB & 0x80) && ActorHasLeader(t),
        (m_uFlagsC & 0x01) && t->GetCurrentWeapon() == -1,
    };
    for (bool failure : failures)
        if (failure) passed = false;
    if (m_fMinCharge >= 0.0f)
    {
        // Quantized like a time mark.
        const uint8_t mark = m_fMinCharge == 1.0f ? 254 : uint8_t(ClampToInt<int32_t>(m_fMinCharge * 254.0f));
        const float needed = m_fMinCharge == 1.0f ? 1.0f
                             : mark == 255        ? 0.0f
                             : mark == 253        ? 1.0f
                                                  : float(mark) * 0.003937008f;
        if (needed > GetChargeLevel(sponsor)) passed = false;
    }
    // The threshold is worked out from the sponsor's record but compared with the tested actor's
    // health. It is a fraction: 0.5 fails an actor at 40 of 100, whose fraction is 0.4. Values
    // above 1 are cut to 1 and so ask for full health; 0 or less turns the test off. A maximum of
    // 0 counts as no health.
    float health = EvaluateTalentValueParamFlagged(m_minHealth, sponsor->GetStatRecord(), nullptr, 0.0f);
    if (health > 0.0f)
    {
        if (health > 1.0f) health = 1.0f;
        const float max = t->GetMaxHealth();
        const float fraction = max > 0.0f ? t->GetHealth() / max : 0.0f;
        if (health > fraction) passed = false;
    }
    Resolve(owner, sponsor, passed);
}

// Actors go through the full set of tests in Execute, and false is returned for them whatever the
// outcome. Other entities get the basic tests and Resolve.
bool CCEFilterEvent::ExecuteOnEntity(CEntity* entity, CActor* sponsor)
{
    if (CActor* actor = AsActor(entity))
    {
        Execute(actor, sponsor);
        return false;
    }
    const uint8_t who = m_uTargets & 0x0F;
    // An entity that is no actor has no victim to test, and a sponsor target needs a sponsor; in
    // both cases nothing is fired, not even the fail tag.
    if ((who == kSponsor && !sponsor) || who == kVictim) return false;
    bool passed = PassesBasicTests(entity, sponsor);
    // This bit, "filteractor", takes effect here alone: it rejects entities that are not actors.
    if ((m_uFlagsA & 0x04) && !AsActor(entity)) passed = false;
    return Resolve(entity, sponsor, passed);
}

// ---- CCEPowerup ---------------------------------------------------------------------

namespace
{
bool IsDefaultClass(const TPowerupRef& definition)
{
    return definition.IsValid() && EqualsNoCase(definition.Get()->GetClassName()->c_str(), "default");
}
} // namespace

// The event owns its definition. That is why the code below copies definitions between events and
// never shares a reference: a shared one would be released here while another event still used it.
CCEPowerup::~CCEPowerup()
{
    GetPowerupAllocation().ReleasePowerupDef(m_definition);
}

// Makes sure a definition of the right class exists, then lets the event and the definition read
// the same element. The definition has to come first because ParseKey passes keys on to it. A
// block may be read over an event that already has a definition, so a specific class already
// chosen is kept.
bool CCEPowerup::ParseBlock(const XmlbNode* element)
{
    if (!element) return false;
    CPowerupAllocation& powerups = GetPowerupAllocation();
    // A remove tag takes precedence: with one present, a shared tag in the same block is not
    // looked at.
    const char* className = element->FindAttribute("class");
    if (const char* removeTag = element->FindAttribute("remove_tag"))
        m_removeName.Assign(removeTag);
    else if (const char* sharedTag = element->FindAttribute("shared_tag"))
    {
        const TPowerupRef shared = powerups.FindPowerupDef(sharedTag);
        // The shared definition is taken over if this event has none yet or just one of class
        // "default". A more specific definition is not overwritten.
        if (shared.IsValid() && (!m_definition.IsValid() || IsDefaultClass(m_definition)))
        {
            handle_str<0> keyword;
            // The block's own class wins if it names one other than "default"; otherwise the copy
            // gets the class of the shared definition. With class "default" and a shared
            // definition of class "stunned", the copy is made as "stunned".
            if (className && className[0] && !EqualsNoCase(className, "default"))
                keyword.Assign(className);
            else
                keyword = *shared.Get()->GetClassName();
            // A private copy is made so that the keys of this block do not change the shared
            // definition. The old definition is released after the new one is known to be valid,
            // so a failed creation keeps the old one.
            TPowerupRef copy = powerups.CreatePowerupDef(keyword);
            if (copy.IsValid())
            {
                copy.Get()->CopyFrom(*shared.Get());
                powerups.ReleasePowerupDef(m_definition);
                m_definition = copy;
            }
        }
    }
    if (!m_definition.IsValid())
    {
        handle_str<0> keyword;
        keyword.Assign(className && className[0] ? className : "default");
        m_definition = powerups.CreatePowerupDef(keyword);
    }
    else if (className && className[0] && IsDefaultClass(m_definition) && !EqualsNoCase(className, "default"))
    {
        handle_str<0> keyword;
        keyword.Assign(className);
        TPowerupRef made = powerups.CreatePowerupDef(keyword);
        if (made.IsValid())
        {
            made.Get()->CopyFrom(*m_definition.Get());
            powerups.ReleasePowerupDef(m_definition);
            m_definition = made;
        }
    }
    CCombatNodeEvent::ParseBlock(element);
    if (!m_definition.IsValid()) return true;
    // "<style path> <node name>", or "CCEPowerup event <node name or keyword>", cut to the
    // buffer as a formatted write would cut it.
    char source[160];
    const CCombatNode* node = GetOwner();
    const CFightStyle* style = node ? node->GetStyle() : nullptr;
    const char* parts[3] = {"CCEPowerup event ", node ? node->GetName()->c_str() : GetTypeKeyword().c_str(), ""};
    // The style was reached through the node, so the node is not null here. Without a style the
    // third part stays empty and the label ends with the node's name or the type keyword.
    if (style)
    {
        parts[0] = style->GetPathName()->c_str();
        parts[1] = " ";
        parts[2] = node->GetName()->c_str();
    }
    size_t length = 0;
    for (const char* part : parts)
        for (; *part && length + 1 < sizeof(source); ++part)
            source[length++] = *part;
    source[length] = 0;
    m_definition.Get()->ParseBlock(element, source, 0);
    return true;
}

bool CCEPowerup::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (EqualsNoCase(key, "remove_tag"))
    {
        m_removeName.Assign(value ? value : "");
        return true;
    }
    if (EqualsNoCase(key, "time_to_wait_to_process"))
    {
        m_fDelay = float(ParseDecimalNumber(value));
        return true;
    }
    // Both the definition and the base event see the key, since one name may mean something to
    // each of them. The call to the base stands first in its line so that it runs even when the
    // definition has already accepted the key.
    bool known = m_definition.IsValid() && m_definition.Get()->ParseKey(key, value ? value : "");
    known = CCEAction::ParseKey(key, value) || known;
    return known;
}

// Hands the precaching to the definition, with the pool of the owning style or 12 when there is
// none.
bool CCEPowerup::Precache(bool skip)
{
    if (m_definition.IsValid() && !skip)
    {
        const CCombatNode* node = GetOwner();
        const CFightStyle* style = node ? node->GetStyle() : nullptr;
        m_definition.Get()->Precache(int32_t(style ? style->GetPoolId() : 12u));
    }
    return true;
}

void CCEPowerup::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAction::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    const CCEPowerup* other = static_cast<const CCEPowerup*>(source);
    if (other->m_definition.IsValid())
    {
        // An existing definition is kept and filled with the source's values; one is created, of
        // the source's class, just when this event has none. Either way the two events end up with
        // separate definitions. A source without a definition leaves this one's in place.
        if (!m_definition.IsValid())
            m_definition =
                GetPowerupAllocation().CreatePowerupDef(*other->m_definition.Get()->GetClassName());
        if (m_definition.IsValid()) m_definition.Get()->CopyFrom(*other->m_definition.Get());
    }
    m_removeName = other->m_removeName;
    m_fDelay = other->m_fDelay;
}

void CCEPowerup::Execute(CActor* owner, CActor* sponsor)
{
    CCEAction::Execute(owner, sponsor);
    ExecuteOnEntity(owner, sponsor);
}

namespace
{
// Undying entities always count as alive and never as dead, whatever their health. Healthy means
// exactly at the maximum, so an actor at 99.5 of 100 is damaged. A filter value not listed lets
// the candidate through.
bool PassesApplyFilter(int32_t filter, CActor* candidate)
{
    const float health = candidate->GetHealth();
    const float max = candidate->GetMaxHealth();
    switch (filter)
    {
    case kApplyFilterDamaged:
        return health < max;
    case kApplyFilterHealthy:
        return health == max;
    case kApplyFilterDead:
        return !candidate->IsUndying() && health <= 0.0f;
    case kApplyFilterAlive:
        return candidate->IsUndying() || health > 0.0f;
    default:
        return true;
    }
}
} // namespace

bool CCEPowerup::ExecuteOnEntity(CEntity* entity, CActor* sponsor)
{
    // An event with a remove name does nothing but remove: its definition, if it has one, is not
    // applied. The delay decides between a scheduled removal and an immediate one.
    if (!m_removeName.empty())
    {
        if (CGameEntity* game = ToGameEntity(entity))
        {
            if (m_fDelay > 0.0f)
                game->ScheduleDetachPowerupsByName(m_removeName.c_str(), m_fDelay);
            else
                RemovePowerupsByName(game, m_removeName.c_str());
        }
        return true;
    }
    if (!m_definition.IsValid() || !entity) return false;
    IPowerup* definition = m_definition.Get();
    // Self, held entity and range are independent of each other, so one event can serve all three.
    // The apply count and the apply filter concern the range part alone.
    if (definition->IsApplySelf()) ApplyEventPowerup(this, entity, sponsor);
    if (definition->IsApplyHeld() && sponsor)
        if (CEntity* held = combat::AsPhysical(GetEntity(sponsor->GetHeldEntity())))
            ApplyEventPowerup(this, held, sponsor);
    const int32_t enemyRange = definition->GetApplyEnemy();
    const int32_t allyRange = definition->GetApplyAlly();
    if (enemyRange == kRangeNone && allyRange == kRangeNone) return true;
    const STalentRangeRef* countParam = definition->GetApplyCountParam();
    int32_t count = 0;
    if (countParam->bTalentValue)
    {
        const uint16_t id = countParam->uTalentId;
        const SCharacterRecord* record = sponsor ? sponsor->GetStatRecord() : nullptr;
        // A count given as a talent value needs the sponsor's record. Without one it becomes 0,
        // which means no limit.
        count = record ? int32_t(GetTalentValues().GetValue(record, &id, nullptr, 0.0f)) : 0;
    }
    else
        count = countParam->uFirst;
    // Noted before the loop because 0 has two meanings: at the start it stands for no limit, later
    // for a limit used up. With a count of 2 the loop ends after two candidates; with 0 it runs
    // through all of them. A negative count is a limit that admits nobody.
    const bool limited = count != 0;
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, entity->GetHandle());
    if (!query) return true;
    const int32_t team = entity->GetTeam();
    CActor* source = AsActor(entity);
    CPowerupAllocation& powerups = GetPowerupAllocation();
    if (CStaticOrder* order = CreateOrder(*query, CSortOrder()))
    {
        for (int32_t i = 0; i < order->GetCount() && (!limited || count > 0); ++i)
        {
            CActor* candidate = AsActor(order->GetEntity(i));
            if (!candidate) continue;
            const int32_t other = candidate->GetTeam();
            bool inRange = false;
            // Candidates of the entity's own team are judged by the ally range and others by the
            // enemy range. Team 28 counts as neither, unless the entity is itself on that team.
            if (other == team)
                inRange =
                    allyRange != kRangeNone && powerups.IsInApplyRange(allyRange, source, candidate, false);
            else if (other != 28)
                inRange =
                    enemyRange != kRangeNone && powerups.IsInApplyRange(enemyRange, source, candidate, true);
            if (!inRange || !PassesApplyFilter(definition->GetApplyFilter(), candidate)) continue;
            ApplyEventPowerup(this, candidate, sponsor);
            // The count is spent on a candidate that passed range and filter, even if the chance
            // roll in ApplyEventPowerup then withholds the powerup.
            --count;
        }
        // The order was built from the query, so it is released first; the query is released even
        // when no order could be made.
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    return true;
}

// Gives the event's powerup to one target, at once or after the event's delay. Both paths pass on
// the same definition, source handle, node and talent mark, so a new argument has to be added to
// both.
void ApplyEventPowerup(CCEPowerup* event, CEntity* target, CActor* sponsor)
{
    if (!event || !target || !event->GetDefinition().IsValid()) return;
    const TPowerupRef& definition = event->GetDefinition();
    if (sponsor)
    {
        const float chance = definition.Get()->GetApplyChance(sponsor->GetStatRecord());
        // The chance is rolled separately for each target: at 0.25 a roll of 0.4 gives nothing. At
        // 1 or more no random number is drawn, and without a sponsor there is no roll and the
        // powerup is applied.
        if (chance < 1.0f && RandomFloat(true) > chance) return;
    }
    CGameEntity* game = ToGameEntity(target);
    if (!game) return;
    CCombatNode* node = event->GetOwner();
    CPhysicalEntity* physical = combat::AsPhysical(target);
    // The talent mark needs a sponsor and a target both on team 29, a node with the kCTalentType3
    // flag, and a target that is an actor or an undying physical entity.
    const bool targetCounts = AsActor(target) || (physical && physical->IsUndying());
    const bool talent = sponsor && targetCounts && sponsor->GetTeam() == 29 && target->GetTeam() == 29 &&
                        node && (node->GetFlagsC() & CCombatNode::kCTalentType3);
    // A source of 0 stands for a powerup that nobody gave.
    uint32_t source = sponsor ? sponsor->GetHandle() : 0;
    if (event->GetDelay() > 0.0f)
        game->ScheduleAttachPowerup(PowerupHandleFromRef(definition), source, uint64_t(uintptr_t(node)),
                                    talent, event->GetDelay());
    else
        AddPowerup(game, definition, nullptr, source, uintptr_t(node), false, talent, 0.0f);
}

// ---- Possession, AI combo, handler data ---------------------------------------------

bool CCEPossession::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "victim_event_tag"))
    {
        m_uVictimTag = uint8_t(ParseLeadingInteger(value));
        return true;
    }
    if (key && EqualsNoCase(key, "attacker_event_tag"))
    {
        m_uAttackerTag = uint8_t(ParseLeadingInteger(value));
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCEPossession::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    m_uVictimTag = static_cast<const CCEPossession*>(source)->m_uVictimTag;
    m_uAttackerTag = static_cast<const CCEPossession*>(source)->m_uAttackerTag;
}

// The sponsor is the one possessed, and the possessor is the actor recorded as the sponsor's
// owner. Both must be alive and without a leader. The leader link set below therefore also blocks
// a second possession of the same sponsor for as long as the possessor exists.
void CCEPossession::Execute(CActor*, CActor* sponsor)
{
    if (!sponsor || ActorHasLeader(sponsor) || !IsEntityAlive(sponsor)) return;
    CActor* possessor = AsActor(GetEntity(sponsor->GetOwner()));
    if (!possessor || ActorHasLeader(possessor) || !IsEntityAlive(possessor)) return;
    SetActorLeader(possessor, sponsor);
    // Between a player's hero and a foe the two swap bodies: the player steers the sponsor.
    // Two actors of one side keep their bodies (SwapPossession refuses them).
    possessor->SwapPossession(sponsor);
    if (CCombatNode* node = GetOwner())
    {
        // The victim tag goes to the possessed actor and the attacker tag to the possessor; in
        // both events the possessor is named as the sponsor.
        node->FireTaggedEvent(m_uVictimTag, sponsor, possessor);
        node->FireTaggedEvent(m_uAttackerTag, possessor, possessor);
    }
}

bool CCEAICombo::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "aitriggertype"))
    {
        m_uTriggerType = uint32_t(ParseLeadingInteger(value));
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCEAICombo::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->GetKind() == kKind)
        m_uTriggerType = static_cast<const CCEAICombo*>(source)->m_uTriggerType;
}

void CCEAICombo::Execute(CActor* owner, CActor*)
{
    // The owner's brain hears that a combo point was reached: its team combo restarts.
    if (owner) GetAi().RestartTeamCombo(owner->GetBrain(), m_uTriggerType);
}

bool CCELightningData::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "numtargets"))
    {
        // The range is kept as parsed, because its number can depend on the character;
        // GetNumTargets resolves it against the record it is given.
        m_uNumTargets = ParseTalentValueRange(value);
        return true;
    }
    if (key && EqualsNoCase(key, "usebothhands"))
    {
        m_bBothHands = IsTrueText(value);
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCELightningData::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    m_uNumTargets = static_cast<const CCELightningData*>(source)->m_uNumTargets;
    m_bBothHands = static_cast<const CCELightningData*>(source)->m_bBothHands;
}

int32_t CCELightningData::GetNumTargets(const SCharacterRecord* record) const
{
    return ResolveTalentValueInt(m_uNumTargets, record, 0.0f, nullptr);
}

bool CCESetChargeData::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (EqualsNoCase(key, "chargetime"))
    {
        // The value may be the name of a tuning value as well as a number. This one stays a float,
        // while the three keys below are stored as 16-bit integers.
        m_fChargeTime = ValueOf(value);
        return true;
    }
    struct SIntKey
    {
        const char* m_pKey;
        int16_t CCESetChargeData::*m_pField;
    };
    static const SIntKey kKeys[] = {{"knockback", &CCESetChargeData::m_sKnockback},
                                    {"damage", &CCESetChargeData::m_sDamage},
                                    {"chargespeed", &CCESetChargeData::m_sChargeSpeed}};
    for (const SIntKey& entry : kKeys)
        if (EqualsNoCase(key, entry.m_pKey))
        {
            const float number = ValueOf(value);
            // The limits are tested on the float, before the conversion, since converting a float
            // that does not fit the integer type is undefined. 40000 is stored as 32767, and -2.7
            // loses its fraction and becomes -2.
            this->*entry.m_pField = int16_t(number > 32767.0f    ? 32767
                                            : number < -32768.0f ? -32768
                                                                 : int32_t(number));
            return true;
        }
    return ParseCommonKey(key, value);
}

void CCESetChargeData::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    const CCESetChargeData* other = static_cast<const CCESetChargeData*>(source);
    m_sKnockback = other->m_sKnockback;
    m_sDamage = other->m_sDamage;
    m_fChargeTime = other->m_fChargeTime;
    m_sChargeSpeed = other->m_sChargeSpeed;
}

// Copies the event's values into the actor's state, where they stay after the event is over: until
// another such event overwrites them or the slot passes to a new actor.
void CCESetChargeData::Execute(CActor* owner, CActor*)
{
    SEventActorState* state = GetEventActorState(owner);
    if (!state) return;
    state->m_sChargeDamage = m_sDamage;
    state->m_sChargeKnockback = m_sKnockback;
    state->m_fChargeTime = m_fChargeTime;
    state->m_sChargeSpeed = m_sChargeSpeed;
}

bool CCESetConstantBeamData::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (EqualsNoCase(key, "setbeam"))
    {
        m_bBeam = IsTrueText(value);
        return true;
    }
    // The interval and its random part accept tuning value names, as the charge time does.
    if (EqualsNoCase(key, "timeinterval"))
    {
        m_fInterval = ValueOf(value);
        return true;
    }
    if (EqualsNoCase(key, "intervalrandom"))
    {
        m_fIntervalRandom = ValueOf(value);
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCESetConstantBeamData::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    const CCESetConstantBeamData* other = static_cast<const CCESetConstantBeamData*>(source);
    m_bBeam = other->m_bBeam;
    m_fInterval = other->m_fInterval;
    m_fIntervalRandom = other->m_fIntervalRandom;
}

// One event kind both starts and ends the beam: with "setbeam" true the loop sound is started,
// otherwise it is stopped. The intervals are written in both cases, so an event that ends the beam
// also replaces the earlier timing.
void CCESetConstantBeamData::Execute(CActor* owner, CActor*)
{
    SEventActorState* state = GetEventActorState(owner);
    if (!state) return;
    state->m_bBeam = m_bBeam;
    state->m_fBeamInterval = m_fInterval;
    state->m_fBeamIntervalRandom = m_fIntervalRandom;
    // The loop keeps its instance so that leaving the node or dying can stop it.
    if (m_bBeam)
        StartLockOnLoopSound(owner, false);
    else
        StopLockOnLoopSound(owner);
}
