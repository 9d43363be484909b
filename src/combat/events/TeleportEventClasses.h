// The suspend, teleport and weapon attacks: the hit a telekinetically held victim takes
// from its holder, the teleport family that marks a start, strikes targets, dashes and
// returns, and the attack that fires the actor's weapon. Included by CombatNodeEvent.h.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"

class CActor;
class CCombatNode;
class CEntity;

// An actor's teleport state: where its last mark stood and what the sequence may hit.
struct STeleportMark
{
    static constexpr int32_t kTargets = 10;
    SVec3 vStart = {0.0f, 0.0f, 0.0f};
    // Written by the AI teleporter's attack handler; never written by the events.
    SVec3 vAiDestination = {0.0f, 0.0f, 0.0f};
    CCombatNode* pResumeNode = nullptr;
    float fRange = 0.0f;
    float fForceDistance = 0.0f;
    float fTime = 0.0f;
    uint32_t auTargets[kTargets] = {};
    uint32_t uSequence = 0;
    int16_t sMinDamage = 0;
    int16_t sMaxDamage = 0;
    uint16_t uFlags = 0;
    uint16_t uTargetCount = 0;
};

// The actor's mark, dash index and whether a mark hid it; kept beside the actor by its
// world slot (a fresh actor's are all zero).
STeleportMark& GetTeleportMark(const CActor* actor);
int32_t& GetTeleportDashIndex(const CActor* actor);
// A move interrupted by a hit reaction, or the actor's death, gives back the model and the
// input that a mark with "set_visible" "false" took; a later mark restores as before.
void ReleaseTeleportHiding(CActor* actor);
// The target of the node interface's last teleport leap (0: none).
void SetTeleportLeapTarget(uint32_t handle);
uint32_t GetTeleportLeapTarget();

// The hit pipeline's two uses of a teleport sequence: a victim hit by a teleport attack
// remembers the attacker's sequence, and its repeated hits in one sequence are halved
// unless the mark was a team special's ("IsVorkan").
void RecordTeleportHit(CActor* victim, const CActor* attacker, const SAttackInfo& attack);
bool IsRepeatedTeleportHit(const CActor* victim, const CActor* attacker, const SAttackInfo& attack);

// The hit a suspended victim takes from its holder, and the numbers the telekinesis
// handlers read.
class CCEAtkSuspend : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkSuspend;
    CCEAtkSuspend() : CCEAtk(kKind) {}

    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

    uint16_t GetImpactDamageField() const { return m_uImpactDamage; }
    uint16_t GetHeavinessField() const { return m_uHeaviness; }
    uint16_t GetTkLevelField() const { return m_uTkLevel; }

  private:
    uint16_t m_uImpactDamage = 0;
    uint16_t m_uHeaviness = 0;
    uint16_t m_uTkLevel = 1;
};

class CCEAtkTeleport : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkTeleport;
    // Teleport flag bits.
    static constexpr uint32_t kNoStomp = 0x1;
    static constexpr uint32_t kForceDistance = 0x2;
    static constexpr uint32_t kStartPosNoTarget = 0x4;
    static constexpr uint32_t kRandomFacing = 0x8;
    static constexpr uint32_t kNoTeleportWithoutTarget = 0x10;
    static constexpr uint32_t kNoFailIfNoTarget = 0x20;
    static constexpr uint32_t kTeleportWithVictim = 0x40;
    static constexpr uint32_t kTeleportToVictim = 0x80;
    static constexpr uint32_t kMarked = 0x100;
    static constexpr uint32_t kCheckSolo = 0x200;
    static constexpr uint32_t kAiNoAttack = 0x400;
    static constexpr uint32_t kIsVorkan = 0x800;
    static constexpr uint32_t kNoTargetBosses = 0x1000;
    static constexpr uint32_t kTargetMustBeGrabable = 0x2000;
    static constexpr uint32_t kTargetActorsOnly = 0x4000;

    CCEAtkTeleport() : CCEAtkTeleport(kKind) {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;

    uint32_t GetTeleportFlags() const { return m_uTeleportFlags; }
    float GetForceDistance() const { return m_fForceDistance; }

    // Moves the acting actor: back to the mark, next to its target or to a free spot.
    bool DoTeleport(SAttackRequest& request, bool nearTarget, bool toMark, bool random);
    bool TeleportNearTarget(SAttackRequest& request, uint32_t target);
    // The point becomes the ground point found below it.
    bool TryTeleportTo(SVec3& point, SAttackRequest& request, uint32_t facing, bool face);
    bool TryTeleportOnto(const SVec3& point, SAttackRequest& request, uint32_t facing, bool face);
    int32_t CollectTargets(SAttackRequest& request, uint32_t* handles, int32_t size);
    int32_t QueryTargets(SAttackRequest& request, uint32_t* handles, int32_t first, int32_t size, bool actorsOnly);
    bool AcceptTarget(SAttackRequest& request, CEntity* entity, const STeleportMark& mark);
    // True when the ground below the position is deadly; otherwise the spot is the
    // position's grid cell when nothing of the world lies below.
    bool FindFallbackSpot(CActor* actor, const SVec3& position, SVec3& spot);
    static bool IsSpotOnScreen(const SVec3& point);
    bool IsSpotCramped(const SVec3& point, uint32_t actor);
    static bool IsSegmentBlocked(const SVec3& from, const SVec3& to, uint32_t actor);
    bool IsPathSweepClear(SAttackRequest& request, const SVec3& from, const SVec3& to);
    void TouchAlongPath(SAttackRequest& request, const SVec3& from, const SVec3& to);

  protected:
    explicit CCEAtkTeleport(EEventKind kind) : CCEAtk(kind) {}

    uint32_t m_uTeleportFlags = 0;
    float m_fForceDistance = 0.0f;
    bool m_bClearData = false;
};

class CCEAtkTeleportMarkStart : public CCEAtkTeleport
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkTeleportMarkStart;
    CCEAtkTeleportMarkStart() : CCEAtkTeleport(kKind) {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;
    int8_t GetSetVisible() const { return m_iSetVisible; }

  private:
    int8_t m_iSetVisible = -1;
};

class CCEAtkTeleportStrike : public CCEAtkTeleport
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkTeleportStrike;
    CCEAtkTeleportStrike() : CCEAtkTeleport(kKind) {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;

  private:
    bool m_bRandomFallback = true;
};

class CCEAtkTeleportReturn : public CCEAtkTeleport
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkTeleportReturn;
    CCEAtkTeleportReturn() : CCEAtkTeleport(kKind) {}
    bool Fire(SAttackRequest& request) override;
};

class CCEAtkPostTeleportPunch : public CCEAtkTeleport
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkPostTeleportPunch;
    CCEAtkPostTeleportPunch() : CCEAtkTeleport(kKind) {}
    bool Fire(SAttackRequest& request) override;
};

class CCEAtkTeleportDashPrep : public CCEAtkTeleport
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkTeleportDashPrep;
    CCEAtkTeleportDashPrep() : CCEAtkTeleport(kKind) {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;

  private:
    uint32_t m_uMaxTargets = 0;
};

class CCEAtkTeleportDash : public CCEAtkTeleport
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkTeleportDash;
    static constexpr uint8_t kDashHome = 1u << 0;
    static constexpr uint8_t kDoAttack = 1u << 1;
    static constexpr uint8_t kSetVictimToTarget = 1u << 2;
    static constexpr uint8_t kRotateTarget = 1u << 3;
    CCEAtkTeleportDash() : CCEAtkTeleport(kKind) {}
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool skip) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;
    float GetLife() const { return m_fLife; }

  private:
    uint32_t m_uDashEffect = 0;
    handle_str<3> m_dashEffectName;
    uint32_t m_uFacing = 2;
    float m_fLife = -1.0f;
    uint8_t m_uDashFlags = kDoAttack;
};

// A 32-bit talent field: bit 31 and the id in the low 16 bits, or the number truncated.
void ParseTalentValueParam32(uint32_t& field, const char* text);
int32_t EvalTalentValueInt32(uint32_t field, const SCharacterRecord* record, float charge);

// Fires the actor's weapon definition (or the event's).
class CCEAtkWeapon : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkWeapon;
    CCEAtkWeapon() : CCEAtk(kKind) {}
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool skip) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;
    virtual bool FireWeapon(SAttackRequest& request, int32_t mode);

    int32_t GetWeaponHandle() const { return m_iWeapon; }
    uint8_t GetBoltOnSlot() const { return m_uBoltOnSlot; }

  private:
    int32_t m_iWeapon = -1;
    // The name, looked up again at precache when the weapon loaded after the style.
    handle_str<3> m_weaponName;
    uint8_t m_uBoltOnSlot = 1;
    SAttackOrigin m_bone;
    uint8_t m_uMode = 0;
};
