// The event base: common keys, copy, the base answers of the virtual operations, and
// CCEAction's power cost.
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/StyleNameMemo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "combat/events/EventKeyTable.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "core/PlainDecimal.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"

namespace
{
// One row per class, read by kind value, so a name or base is found without an instance of the
// class.
struct SKindInfo
{
    const char* m_pName;
    // The kind one step up the tree; the root row holds its own kind.
    EEventKind m_eBase;
};

// The enum and this table both expand EventClasses.def in the same order, with the root put first
// by hand in each, so a kind's number is its row here.
constexpr SKindInfo kKinds[] = {
    {"CCombatNodeEvent", EEventKind::CCombatNodeEvent},
#define QZT_EVENT(keyword, cls, base) {#cls, EEventKind::base},
#include "combat/events/EventClasses.def"
#undef QZT_EVENT
};
// Catches a missing or extra row only; the order is kept by the shared list.
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == size_t(kEventKindCount));

// Every class of the tree fits one pool slot.
#define QZT_EVENT(keyword, cls, base) static_assert(sizeof(cls) <= kCombatEventSlotSize, #cls " fits a slot");
#include "combat/events/EventClasses.def"
#undef QZT_EVENT
static_assert(sizeof(CCEUse) <= kCombatEventSlotSize && sizeof(CCEStopMovement) <= kCombatEventSlotSize);
} // namespace

// The kind's underlying type is unsigned, so the upper bound is the only one needed; a value past
// the table answers as the root.
EEventKind GetEventBaseKind(EEventKind kind)
{
    return int32_t(kind) < kEventKindCount ? kKinds[int32_t(kind)].m_eBase : EEventKind::CCombatNodeEvent;
}

// Climbs from the kind to its base until it meets the one asked for or runs out at the root. This
// is what guards the static_casts in the CopyFrom methods.
bool EventKindIsA(EEventKind kind, EEventKind base)
{
    // No chain can be longer than the number of kinds, so the bound ends the walk even if the
    // table's bases formed a loop.
    for (int32_t depth = 0; depth < kEventKindCount; ++depth)
    {
        // Compared before the root test, so that the root counts as derived from itself.
        if (kind == base) return true;
        if (kind == EEventKind::CCombatNodeEvent) return false;
        kind = GetEventBaseKind(kind);
    }
    return false;
}

const char* GetEventClassName(EEventKind kind)
{
    return int32_t(kind) < kEventKindCount ? kKinds[int32_t(kind)].m_pName : "";
}

double ParseDecimalNumber(const char* text)
{
    if (!text) return 0.0;
    // Plain decimals, nearly every number of the style files, read without the library.
    double plain = 0.0;
    if (ParsePlainDecimal(text, plain)) return plain;
    char* end = nullptr;
    const double value = strtod(text, &end);
    // Text without a number, and values such as "inf" or "1e999" that are not finite, read as 0,
    // so callers need no test of their own.
    return end == text || !std::isfinite(value) ? 0.0 : value;
}

int32_t ParseLeadingInteger(const char* text)
{
    if (!text) return 0;
    // Up to nine plain digits, nearly every integer of the style files, read directly.
    int32_t digits = 0, value = 0;
    // Nine digits reach at most 999,999,999, so the sum cannot overflow an int32_t.
    while (digits < 9 && unsigned(text[digits] - '0') < 10u)
        value = value * 10 + (text[digits++] - '0');
    // "12abc" ends here with 12. A tenth digit, a sign or leading white space falls through to
    // strtol.
    if (digits > 0 && unsigned(text[digits] - '0') >= 10u) return value;
    char* end = nullptr;
    const long number = strtol(text, &end, 10);
    if (end == text) return 0;
    // Values beyond 32 bits are held at the nearest limit instead of being cut to their low bits.
    return number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : int32_t(number);
}

// The text must not be null. Numbers are collected locally and stored only at the end: "1 2"
// returns 2, sets a and b and leaves c as the caller had it.
int32_t ScanThreeFloats(const char* text, float& a, float& b, float& c)
{
    float values[3];
    int32_t count = 0;
    for (const char* p = text; count < 3; ++count)
    {
        // White space as the directives and "%f" skip it.
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;
        if (!*p) break;
        const char* end = nullptr;
        // Starts again from the beginning of the text, not from p; no output has been written yet,
        // so the library's count and stores stand alone.
        if (!ParsePlainDecimal(p, values[count], &end)) return std::sscanf(text, "%f %f %f", &a, &b, &c);
        p = end;
    }
    float* const out[3] = {&a, &b, &c};
    for (int32_t i = 0; i < count; ++i)
        *out[i] = values[i];
    return count > 0 ? count : EOF;
}

bool IsTrueText(const char* text)
{
    return text && EqualsNoCase(text, "true");
}

bool CCombatNodeEvent::ExecuteOnEntity(CEntity* entity, CActor* sponsor)
{
    CActor* actor = AsActor(entity);
    if (!actor) return true;
    Execute(actor, sponsor);
    return false;
}

namespace
{
// Rows start at 0 so that -1 can mean "not a common key"; the block's name has a row too, to be
// told apart from unknown keys.
enum ECommonKey : int32_t
{
    kTime,
    kType,
    kAnimBased,
    kOnlyNonLooped,
    kOnlyLooped,
    kTag,
    kNextEventTag,
    kCritical,
    // Not a common key, and a key no class reads: the block's name.
    kBlockName
};

// The row of a common key or of "name" (whole keys, ignoring case), else -1: the length
// picks the few candidates, so that most keys of a class are told apart at once.
int32_t CommonKeyRow(const char* key)
{
    // The key must not be null. The answer depends on the key's text alone, which lets ParseBlock
    // keep it in the memo. A common key of a new length needs its own case here.
    const size_t length = strlen(key);
    switch (length)
    {
    case 3:
        return IsFoldedKey(key, length, "tag") ? kTag : -1;
    case 4:
        return IsFoldedKey(key, length, "time")   ? kTime
               : IsFoldedKey(key, length, "type") ? kType
               : IsFoldedKey(key, length, "name") ? kBlockName
                                                  : -1;
    case 8:
        return IsFoldedKey(key, length, "critical") ? kCritical : -1;
    case 9:
        return IsFoldedKey(key, length, "animbased") ? kAnimBased : -1;
    case 11:
        return IsFoldedKey(key, length, "only_looped") ? kOnlyLooped : -1;
    case 13:
        return IsFoldedKey(key, length, "next_eventtag") ? kNextEventTag : -1;
    case 15:
        return IsFoldedKey(key, length, "only_non_looped") ? kOnlyNonLooped : -1;
    default:
        return -1;
    }
}
} // namespace

// Attributes are applied in order, so a repeated key's last value stands. Keys nobody knows are
// passed over: the result tells only whether there was an element.
bool CCombatNodeEvent::ParseBlock(const XmlbNode* element)
{
    if (!element) return false;
    const XmlbAttribute* attributes = element->GetAttributes();
    const bool takesKeys = TakesKeys();
    // Null when no memo scope is active; each key's row is then worked out afresh.
    CStyleNameMemo* memo = takesKeys ? CStyleNameMemoScope::Current() : nullptr;
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
    {
        const char* key = attributes[i].m_pszName;
        // No class reads a common key (or the name) on its own, so these go straight to the
        // common parse instead of missing every table of the class first.
        const int32_t row = !key || !takesKeys ? -1
                            : memo             ? memo->Get(CStyleNameMemo::kCommonKey, key, CommonKeyRow)
                                               : CommonKeyRow(key);
        // Common keys get an empty string for a missing value, but ParseKey gets the null itself,
        // so every override must cope with a null value, and with a null key.
        if (row == kBlockName) continue;
        if (row >= 0)
            ApplyCommonKey(row, attributes[i].m_pszValue ? attributes[i].m_pszValue : "");
        else
            ParseKey(key, attributes[i].m_pszValue);
    }
    return true;
}

bool CCombatNodeEvent::ParseKey(const char* key, const char* value)
{
    return ParseCommonKey(key, value);
}

bool CCombatNodeEvent::Precache(bool)
{
    return true;
}

int32_t CCombatNodeEvent::GetAttackType()
{
    return 9;
}

// The kind stays along with the owner, since the object's class was fixed when it was built.
// Overrides call this first, then copy their own fields.
void CCombatNodeEvent::CopyFrom(const CCombatNodeEvent* source)
{
    if (!source) return;
    m_typeKeyword = source->m_typeKeyword;
    m_uTimeMark = source->m_uTimeMark;
    m_uTag = source->m_uTag;
    m_uNextEventTag = source->m_uNextEventTag;
    m_uFlags = source->m_uFlags;
}

float CCombatNodeEvent::GetPowerCost(CActor*)
{
    return 0.0f;
}

float CCombatNodeEvent::GetHealthCost(CActor*)
{
    return 0.0f;
}

bool CCombatNodeEvent::IsPowerAIFree()
{
    return false;
}

bool CCombatNodeEvent::HasPowerCost()
{
    return false;
}

bool CCombatNodeEvent::ParseCommonKey(const char* key, const char* value)
{
    if (!key) return false;
    const int32_t row = CommonKeyRow(key);
    // "name" has a row but belongs to the block, so it is reported as unknown here.
    if (row < 0 || row == kBlockName) return false;
    ApplyCommonKey(row, value ? value : "");
    return true;
}

void CCombatNodeEvent::ApplyCommonKey(int32_t row, const char* value)
{
    // Anything but "true" clears the bit. Since animbased starts set, an event stays so unless the
    // key is given with another value.
    const auto setFlag = [&](uint8_t bit) {
        m_uFlags = IsTrueText(value) ? uint8_t(m_uFlags | bit) : uint8_t(m_uFlags & ~bit);
    };
    switch (row)
    {
    case kTime:
    {
        const float t = float(ParseDecimalNumber(value));
        // 0..1 is scaled to 0..254 and truncated: "0.5" becomes 127, "1" becomes 254. The product
        // never reaches 255, which stays free to mean no time, the mark for values outside the
        // range.
        m_uTimeMark = t >= 0.0f && t <= 1.0f ? uint8_t(t * 254.0f) : kNoTime;
        return;
    }
    case kAnimBased:
        setFlag(kFlagAnimBased);
        return;
    case kOnlyNonLooped:
        setFlag(kFlagOnlyNonLooped);
        return;
    case kOnlyLooped:
        setFlag(kFlagOnlyLooped);
        return;
    case kTag:
        // Only the low eight bits are kept: "300" gives 44.
        m_uTag = uint8_t(ParseLeadingInteger(value));
        return;
    case kNextEventTag:
        m_uNextEventTag = uint8_t(ParseLeadingInteger(value));
        return;
    case kCritical:
    {
        // Begins with the present mode, so an unrecognised value changes nothing.
        int32_t mode = GetCriticalMode();
        if (EqualsNoCase(value, "true") || EqualsNoCase(value, "on_interrupt"))
            mode = 1;
        else if (EqualsNoCase(value, "false"))
            mode = 0;
        else if (EqualsNoCase(value, "on_exit"))
            mode = 2;
        m_uFlags = uint8_t((m_uFlags & ~kCriticalMask) | (mode << kCriticalShift));
        // The node must be set as owner before parsing to learn of the event this way. The node's
        // mark is only ever raised here; "false" on one event leaves it, as another event may need
        // it.
        if (mode != 0 && m_pOwner) m_pOwner->SetHasCriticalEvents(true);
        return;
    }
    default: // "type" names the class, which is made by then.
        return;
    }
}

// GetPowerCost is virtual, so a derived class's own cost is charged. A null sponsor makes this
// class's cost 0, but ApplyEnergyCost is still called.
void CCEAction::Execute(CActor* owner, CActor* sponsor)
{
    // The owner pays; ApplyEnergyCost stamps the last energy use the regeneration reads.
    if (owner) owner->ApplyEnergyCost(GetPowerCost(sponsor));
}

bool CCEAction::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "powerusage"))
    {
        if (!value) value = "";
        uint16_t field = 0;
        bool named = false;
        if (value[0] == '%')
        {
            // Id 0 means the name was not found; the field is then 0 and the event counts as free.
            // Id 5 is stored as 0x8005.
            const uint16_t id = GetTalentValues().FindValueId(value + 1);
            named = id != 0;
            field = named ? uint16_t(id | kTalentValueBit) : 0;
        }
        else
        {
            // A literal keeps to 0..32767: below that bit 15 would name a talent value.
            float number = 0.0f;
            GetTalentValues().GetValueByName(value, &number, nullptr);
            const float clamped = number < 0.0f ? 0.0f : number > 32767.0f ? 32767.0f : number;
            field = uint16_t(int32_t(clamped));
        }
        const double literal = ParseDecimalNumber(value);
        // Decided from the text rather than the truncated field, so "0.5" still marks a cost. A
        // named value always does, since its amount is known only when evaluated for an actor.
        const bool cost = named || (value[0] != '%' && literal > 0.0);
        m_uPowerUsage = field;
        m_uActionFlags = cost ? uint8_t(m_uActionFlags | kActionHasPowerCost)
                              : uint8_t(m_uActionFlags & ~kActionHasPowerCost);
        return true;
    }
    if (key && EqualsNoCase(key, "poweraifree"))
    {
        m_uActionFlags = IsTrueText(value) ? uint8_t(m_uActionFlags | kActionPowerAIFree)
                                           : uint8_t(m_uActionFlags & ~kActionPowerAIFree);
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCEAction::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    // A source of another branch of the tree gives its common fields only; the test must come
    // before the cast.
    if (!source || !source->IsA(kKind)) return;
    const CCEAction* action = static_cast<const CCEAction*>(source);
    m_uPowerUsage = action->m_uPowerUsage;
    // The mask 3 covers the two action flags; other bits of the target are kept.
    m_uActionFlags = uint8_t((m_uActionFlags & ~3u) | (action->m_uActionFlags & 3u));
}

float CCEAction::GetPowerCost(CActor* actor)
{
    if (!actor) return 0.0f;
    // The field is evaluated at each call, so a cost named by a talent value follows the record of
    // the actor passed in.
    return float(EvalTalentValueInt(m_uPowerUsage, GetCharacterRecordOf(actor), 0.0f));
}

// Derives from the plain event, not CCEAction, so it charges no energy; the sponsor plays no part.
void CCEUse::Execute(CActor* owner, CActor*)
{
    if (owner) owner->UseObject();
}

void CCEStopMovement::Execute(CActor* owner, CActor*)
{
    if (owner) owner->StopMovement();
}

// Its own key is tried first and all others go down to the base class, which keeps the lightning
// keys and the common keys working.
bool CCEBrannocLightningInit::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "targetactorsonly"))
    {
        m_uTargetActorsOnly = IsTrueText(value) ? 1 : 0;
        return true;
    }
    return CCELightningData::ParseKey(key, value);
}

void CCEBrannocLightningInit::CopyFrom(const CCombatNodeEvent* source)
{
    CCELightningData::CopyFrom(source);
    // A source that is only a CCELightningData has no such flag, so the present one is kept.
    if (source && source->IsA(kKind))
        m_uTargetActorsOnly = static_cast<const CCEBrannocLightningInit*>(source)->m_uTargetActorsOnly;
}
