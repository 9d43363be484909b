// The events of grabs and interactions: slides toward a target, the victim's half of a
// grab (its node, facing and place), victim throws and releases, the end of an
// interaction move set; the grab, pickup, throw, taunt, moving and self attacks; the
// button-tap sequence and power-button hint events; and the routing events that fire
// tagged events by chance, at random or later, run scripts and pick a victim. Included by
// CombatNodeEvent.h after the attack event classes. Each class keeps its own fields in
// one record, which CopyFrom copies whole.
#pragma once
#include <cstdint>

#include "combat/CombatHandlerData.h"
#include "entities/kinds/ButtonSequence.h"

// --- Slide, interaction and victim events ----------------------------------------------

class CCESlide : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESlide;
    enum : uint8_t
    {
        kNoGravity = 1u << 0,
        kNoPushback = 1u << 1,
        kEnemyNeeded = 1u << 2,
        kTargetVictim = 1u << 3,
        kLockTarget = 1u << 4,
    };
    struct SFields
    {
        float fMovement = 0.0f;
        float fTargetDistance = 0.0f;
        float fTargetDot = 0.7071068f;
        float fLife = 0.0f;
        float fTargetRadius = 0.0f;
        uint8_t uTargetFoundTag = 0;
        uint8_t uFlags = 0;
    };
    CCESlide() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    const SFields& Fields() const { return m_f; }

  private:
    SFields m_f;
};

class CCEVictim : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEVictim;
    enum : uint8_t
    {
        kAttackerFace = 1u << 0,
        kVictimFace = 1u << 1,
        kVictimFacesAway = 1u << 2,
        kUseEventVictim = 1u << 3,
        kUseSponsorNode = 1u << 4,
        kSetOwners = 1u << 5,
        kDoSlideMove = 1u << 6,
        kUseOwner = 1u << 7,
        // Second flag byte.
        kUseFakeBolting = 1u << 0,
        kMotionTrackOffset = 1u << 1,
        kCheckCanBeGrabbed = 1u << 2,
        kEndInteractionOnIdle = 1u << 3,
        kCallInterrupt = 1u << 4,
    };
    struct SFields
    {
        handle_str<3> nodeName;
        handle_str<3> allyNodeName;
        handle_str<3> interaction;
        handle_str<3> nonHumanoidNodeName;
        int32_t iAnim = -1;
        int16_t sForward = -1;
        int16_t sSide = 0;
        int16_t sVertical = 0;
        uint8_t uFailTag = 0;
        uint8_t uFlags = kSetOwners;
        uint8_t uFlags2 = kMotionTrackOffset | kEndInteractionOnIdle | kCallInterrupt;
    };
    CCEVictim() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    const SFields& Fields() const { return m_f; }

  private:
    SFields m_f;
};

class CCEVictimThrow : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEVictimThrow;
    struct SFields
    {
        int8_t iUpDistance = 0;
        int8_t iForwardDistance = 0;
        float fUpVelocity = 0.0f;
        float fForwardVelocity = 0.0f;
        handle_str<3> nodeName;
        handle_str<3> allyNodeName;
        handle_str<3> npcNodeName;
        float fVictimAngle = 0.0f;
        float fOwnerTime = 0.0f;
    };
    CCEVictimThrow() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    const SFields& Fields() const { return m_f; }

  private:
    SFields m_f;
};

class CCEVictimRelease : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEVictimRelease;
    CCEVictimRelease() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    float GetOwnerTime() const { return m_fOwnerTime; }

  private:
    float m_fOwnerTime = 0.0f;
};

class CCEEndInteraction : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEEndInteraction;
    CCEEndInteraction() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    handle_str<3> GetInteractionName() const { return m_name; }

  private:
    handle_str<3> m_name;
};

// --- Grab, pickup, throw, taunt, move and self attacks ----------------------------------

class CCEAtkGrab : public CCEAtkGrapple
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkGrab;
    CCEAtkGrab() : CCEAtkGrapple(kKind) {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;

  private:
    // Stored only; nothing reads it when firing.
    float m_fTargetDistance = 0.0f;
};

class CCEAtkPickup : public CCEAtkGrapple
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkPickup;
    CCEAtkPickup() : CCEAtkGrapple(kKind) {}
    bool Fire(SAttackRequest& request) override;
};

class CCEAtkPickupThrow : public CCEAtkGrapple
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkPickupThrow;
    CCEAtkPickupThrow() : CCEAtkGrapple(kKind) {}
    bool Fire(SAttackRequest& request) override;
};

class CCEAtkThrow : public CCEAtkGrapple
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkThrow;
    enum EDirection : uint32_t
    {
        kForward = 0,
        kBack = 1,
        kLeft = 2,
        kRight = 3,
        kAwayAttacker = 4,
        kTowardAttacker = 5,
        kTowardAttackerLandInFront = 6,
        kTowardAttackerLandBehind = 7,
    };
    struct SFields
    {
        handle_str<3> throwNode;
        STalentFloatPair speed{450.0f, 450.0f};
        uint32_t uImpactDamage = 0;
        STalentFloatPair impactFactor{1.0f, 1.0f};
        STalentFloatPair ownerTime{0.01f, 0.01f};
        bool bFaceThrowDir = true;
        uint32_t uDirection = kForward;
    };
    CCEAtkThrow();
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;
    const SFields& Fields() const { return m_f; }

  private:
    SFields m_f;
};

class CCEAtkTaunt : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkTaunt;
    CCEAtkTaunt() : CCEAtk(kKind) {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;

  private:
    STalentFloatPair m_life{0.0f, 0.0f};
    bool m_bCloseRange = false;
};

class CCEAtkMove : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkMove;
    CCEAtkMove() : CCEAtk(kKind) {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;

  private:
    float m_fMoveTime = 0.0f;
};

class CCEAtkSelf : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkSelf;
    // The damage mod of a self attack that kills.
    static constexpr uint32_t kModKill = 0x200000;
    CCEAtkSelf() : CCEAtk(kKind) {}
    // The owner is the victim and the sponsor the attacker.
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ExecuteOnEntity(CEntity* entity, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;

  private:
    void PlayHitEffect(const SAttackRequest& request, CEntity* victim, const SVec3& at, const SVec3& direction);
    float m_fTargetHealthShare = -1.0f;
    bool m_bNoTeamCheck = false;
};

// --- Per-attacker grapple records ---------------------------------------------------------

// The attacker's record, made on first use (the table's oldest gives way when full).
CGrappleAttackerData* GetGrappleAttackerData(TCombatHandlerData<CGrappleAttackerData, 4>& table,
                                             const uint32_t* attacker);
void RemoveGrappleAttackerData(TCombatHandlerData<CGrappleAttackerData, 4>& table, uint32_t attacker);

// --- Button-tap and power-hint events ----------------------------------------------------

CButtonTapData* GetButtonTapData(TCombatHandlerData<CButtonTapData, 4>& table, uint32_t actor);
// The sequence's tap value as a number 0..100.
float ReadButtonTapPercent(const SButtonSequence* sequence);
// Drops the sequence from every record that points at it (its owner goes away).
void ForgetButtonSequence(const SButtonSequence* sequence);

class CCETapSequenceData : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCETapSequenceData;
    CCETapSequenceData() : CCombatNodeEvent(kKind) {}
    ~CCETapSequenceData() override;
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseBlock(const XmlbNode* element) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    const SButtonSequence& GetSequence() const { return m_sequence; }
    int32_t GetChallengeType() const { return m_iType; }
    handle_str<3> GetChallengeName() const { return m_challenge; }

  private:
    SButtonSequence m_sequence;
    int32_t m_iType = SButtonSequence::kSequence;
    handle_str<3> m_challenge;
};

class CCEPowerButtonHint : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEPowerButtonHint;
    CCEPowerButtonHint() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    float GetLife() const { return m_fLife; }
    uint32_t GetButton() const { return m_uButton; }
    uint32_t GetButtonKind() const { return m_uKind; }

  private:
    float m_fLife = -1.0f;
    uint32_t m_uButton = kNoButtonAction;
    uint32_t m_uKind = 0;
};
// The action of the power whose name the current node's name holds; 30 for none.
uint32_t FindNodePowerButton(CActor* actor);


// --- Event chaining, victim and script events --------------------------------------------

class CCEOtherEvent : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEOtherEvent;
    struct SFields
    {
        handle_str<3> otherNode;
        uint8_t auTags[3] = {0, 0, 0};
        uint8_t uFailTag = 0;
        STalentFloatPair chance{1.0f, 1.0f};
        uint32_t uAgainst = 0;
    };
    CCEOtherEvent() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ExecuteOnEntity(CEntity* entity, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    SFields m_f;
};

class CCERandomEvent : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCERandomEvent;
    CCERandomEvent() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint8_t m_auTags[5] = {};
};

class CGameEntity;
// Schedules the node's event of the tag on the entity, fired after the delay with the
// target as its actor; false when the node has no such event or the scheduler refuses.
bool ScheduleNodeEvent(CGameEntity& entity, CCombatNode* node, int32_t tag, uint32_t target, float delay);

class CCEScheduleEvent : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEScheduleEvent;
    CCEScheduleEvent() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint32_t m_uEvent = 100;
    float m_fDelay = 0.1f;
};

class CCERunScript : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCERunScript;
    CCERunScript() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    handle_str<3> GetScript() const { return m_script; }

  private:
    handle_str<3> m_script;
};
// A script text fight-style data may run: an inline call (holding "(") as it stands, or a
// plain name of letters, digits, '_' and '/' without "..".
bool IsRunnableScriptText(const char* text);

class CCEVictimSet : public CCEAction
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEVictimSet;
    enum : uint8_t
    {
        kMustBeActor = 1u << 0,
        kMustBeGrabbable = 1u << 1,
        kLineOfSight = 1u << 2,
        kMustBeOnScreen = 1u << 3,
    };
    CCEVictimSet() : CCEAction(kKind) {}
    // Picks the victim; the power cost is only the node's affordability check's.
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    uint8_t GetVictimFlags() const { return m_uFlags; }

  private:
    uint16_t m_uRange = 60;
    // 30 degrees as a float literal.
    uint32_t m_uSearchAngle = 0x41F00000u;
    uint8_t m_uSelfTag = 0;
    uint8_t m_uFailTag = 0;
    uint8_t m_uFlags = kMustBeActor | kMustBeGrabbable | kLineOfSight;
};
bool IsValidVictim(const CCEVictimSet* event, CActor* actor, CEntity* candidate);
