// The combat-node event: the base of every timed event a combat node fires, its common
// keys, time mark, tag chaining and critical mode; CCEAction, the base of the events that
// cost energy; and the whole class tree, each class told by a kind value.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

class CActor;
class CEntity;
class CCombatNode;
class CFileSetReadAhead;
class XmlbNode;

// One kind per class of the tree, in the order of EventClasses.def.
enum class EEventKind : uint8_t
{
    CCombatNodeEvent,
#define QZT_EVENT(keyword, cls, base) cls,
#include "combat/events/EventClasses.def"
#undef QZT_EVENT
    Count
};
inline constexpr int32_t kEventKindCount = int32_t(EEventKind::Count);

// The kind's base kind; CCombatNodeEvent is its own base.
EEventKind GetEventBaseKind(EEventKind kind);
// True when `kind` is `base` or derives from it.
bool EventKindIsA(EEventKind kind, EEventKind base);
const char* GetEventClassName(EEventKind kind);

// The decimal-number parse of event and node keys: the longest leading decimal number of
// the text, 0 when there is none; and the integer parse: the leading decimal integer.
double ParseDecimalNumber(const char* text);
int32_t ParseLeadingInteger(const char* text);
// "true" in any case.
bool IsTrueText(const char* text);
// What sscanf(text, "%f %f %f", &a, &b, &c) gives and stores (the count converted, EOF for
// a text of white space only): plain decimals apart by white space, the usual value, are
// read without the library, and anything else is scanned by it.
int32_t ScanThreeFloats(const char* text, float& a, float& b, float& c);

class CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCombatNodeEvent;
    static constexpr uint8_t kNoTime = 255;
    static constexpr uint8_t kFlagAnimBased = 1u << 0;
    static constexpr uint8_t kFlagOnlyNonLooped = 1u << 1;
    static constexpr uint8_t kFlagOnlyLooped = 1u << 2;
    static constexpr uint8_t kCriticalShift = 3;
    static constexpr uint8_t kCriticalMask = 3u << kCriticalShift;

    virtual ~CCombatNodeEvent() { m_pOwner = nullptr; }

    // Runs the event for its owner actor with the sponsor's stats.
    virtual void Execute(CActor* owner, CActor* sponsor) = 0;
    // Runs the event on an entity that may not be an actor: an actor runs Execute and
    // gives false; anything else does nothing and gives true.
    virtual bool ExecuteOnEntity(CEntity* entity, CActor* sponsor);
    // Hands every attribute of the element, in stored order, to ParseKey; false for null.
    // No class reads a common key or "name" on its own, so an event that takes keys reads
    // those with ParseCommonKey straight away (and skips "name"), as its ParseKey would.
    virtual bool ParseBlock(const XmlbNode* element);
    // True when the key was known.
    virtual bool ParseKey(const char* key, const char* value);
    // False for an event that takes every key and drops it (an attack without its record).
    virtual bool TakesKeys() const { return true; }
    virtual bool Precache(bool release);
    // Queues on the set the files that Precache(false) will read and no cache holds yet,
    // named as those reads name them; nothing is loaded. A class whose Precache reads
    // files names them here.
    virtual void QueuePrecacheReads(CFileSetReadAhead& /*set*/) const {}
    // 0 to 8 for an attack event, 9 for none.
    virtual int32_t GetAttackType();
    // Copies the common fields and, in derived classes, their own fields when the source
    // is of their class; the owner stays.
    virtual void CopyFrom(const CCombatNodeEvent* source);
    virtual float GetPowerCost(CActor* actor);
    virtual float GetHealthCost(CActor* actor);
    virtual bool IsPowerAIFree();
    virtual bool HasPowerCost();

    // The common keys: "time", "type", "animbased", "only_non_looped", "only_looped",
    // "tag", "critical", "next_eventtag".
    bool ParseCommonKey(const char* key, const char* value);

    EEventKind GetKind() const { return m_eKind; }
    bool IsA(EEventKind base) const { return EventKindIsA(m_eKind, base); }

    CCombatNode* GetOwner() const { return m_pOwner; }
    void SetOwner(CCombatNode* node) { m_pOwner = node; }
    handle_str<3> GetTypeKeyword() const { return m_typeKeyword; }
    void SetTypeKeyword(const char* keyword) { m_typeKeyword.Assign(keyword); }
    void SetTypeKeyword(handle_str<3> keyword) { m_typeKeyword = keyword; }
    uint8_t GetTimeMark() const { return m_uTimeMark; }
    // The mark as a fraction of the animation; -1 for an event without a time. The end
    // mark 254 reads exactly 1.0, which a finished motion's clamped time reaches.
    float GetTime() const
    {
        return m_uTimeMark == kNoTime ? -1.0f : m_uTimeMark == 254 ? 1.0f : float(m_uTimeMark) * 0.003937008f;
    }
    uint8_t GetTag() const { return m_uTag; }
    void SetTag(uint8_t tag) { m_uTag = tag; }
    uint8_t GetNextEventTag() const { return m_uNextEventTag; }
    uint8_t GetFlags() const { return m_uFlags; }
    bool IsAnimBased() const { return (m_uFlags & kFlagAnimBased) != 0; }
    // 0 not critical, 1 fired when the node is interrupted, 2 when it ends or is interrupted.
    uint8_t GetCriticalMode() const { return uint8_t((m_uFlags & kCriticalMask) >> kCriticalShift); }

  protected:
    explicit CCombatNodeEvent(EEventKind kind) : m_eKind(kind) {}

  private:
    // The common key of a row of the common table, with a value that is never null.
    void ApplyCommonKey(int32_t row, const char* value);

    CCombatNode* m_pOwner = nullptr;
    handle_str<3> m_typeKeyword;
    uint8_t m_uTimeMark = 0;
    uint8_t m_uTag = 0;
    uint8_t m_uNextEventTag = 0;
    uint8_t m_uFlags = kFlagAnimBased;
    EEventKind m_eKind;
};

// An event that costs its actor energy.
class CCEAction : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAction;
    static constexpr uint16_t kTalentValueBit = 0x8000;
    static constexpr uint8_t kActionPowerAIFree = 1u << 0;
    static constexpr uint8_t kActionHasPowerCost = 1u << 1;

    CCEAction() : CCEAction(kKind) {}

    // Pays the cost, evaluated with the sponsor's talent values, from the owner's energy.
    void Execute(CActor* owner, CActor* sponsor) override;
    // "powerusage" and "poweraifree", then the common keys.
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    float GetPowerCost(CActor* actor) override;
    bool IsPowerAIFree() override { return (m_uActionFlags & kActionPowerAIFree) != 0; }
    bool HasPowerCost() override { return (m_uActionFlags & kActionHasPowerCost) != 0; }

    // The field: a literal 0..32767, or a talent value id with bit 15 set.
    uint16_t GetPowerUsage() const { return m_uPowerUsage; }

  protected:
    explicit CCEAction(EEventKind kind) : CCombatNodeEvent(kind) {}

  private:
    uint16_t m_uPowerUsage = 0;
    uint8_t m_uActionFlags = 0;
};

// Uses the object the owner's use search found.
class CCEUse : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEUse;
    CCEUse() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
};

// Stops the owner's movement.
class CCEStopMovement : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEStopMovement;
    CCEStopMovement() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
};

#include "combat/events/AttackEventClasses.h"
#include "combat/events/SpawnEventClasses.h"
#include "combat/events/TeleportEventClasses.h"
#include "combat/events/AppearanceEventClasses.h"

// The grab, victim, button-tap, hint and routing events.
#include "combat/events/VictimEventClasses.h"
// The filter, powerup, heal, resurrection, actor-state and team-special events.
#include "combat/events/StateEventClasses.h"

// Starts the tapped chain lightning: the owner's chain is emptied, allowed "numtargets"
// + 1 links, takes its first victim and fires the node's event tagged 50 on it; its one
// flag limits the victims to actors. Its Execute lives with the tapped-lightning handler.
class CCEBrannocLightningInit : public CCELightningData
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEBrannocLightningInit;
    CCEBrannocLightningInit() : CCELightningData(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;

    // "targetactorsonly", then the keys of its base.
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool IsTargetActorsOnly() const { return m_uTargetActorsOnly != 0; }

  private:
    uint8_t m_uTargetActorsOnly = 0;
};

// The largest class of the tree must fit a 128-byte pool slot (the largest takes 104):
// a pool's events lie 32 to a page, so that a style's few hundred events back half the
// pages slots of twice the size would.
inline constexpr size_t kCombatEventSlotSize = 128;
