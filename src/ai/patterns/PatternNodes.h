// The nodes of an AI attack pattern: move to a waypoint, attack a hero, test and jump,
// set a state, a message, an interrupt and a sound. A node flagged fire-once acts once
// per restart of its sequence.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/HandleStr.h"

class CActorAIDecision;
class XmlbNode;
class CAIPattern;

// What a node's Run and Enter act on: the brain, its pattern instance and the manager.
struct SPatternContext
{
    CActorAIDecision* m_pBrain;
    uint32_t m_uInstance;
    CAIPattern* m_pPattern;
};

class BasePatternNode
{
  public:
    enum : uint8_t
    {
        kFinished = 1,
        kFireOnce = 2,
        kArmed = 4,
    };
    virtual ~BasePatternNode() = default;
    virtual bool IsReady() { return true; }
    // True: the pattern moves on to the next node.
    virtual bool Run(const SPatternContext&) { return true; }
    // False: the node runs at once.
    virtual bool Enter(const SPatternContext&) { return true; }
    virtual bool IsFinished() { return (m_uFlags & kFinished) != 0; }
    virtual void Rearm() { m_uFlags = uint8_t(m_uFlags | kArmed); }

    uint32_t GetKind() const { return m_uKind; }
    uint8_t GetFlags() const { return m_uFlags; }
    void SetFireOnce(bool on) { m_uFlags = uint8_t(on ? (m_uFlags | kFireOnce) : (m_uFlags & ~kFireOnce)); }

  protected:
    explicit BasePatternNode(uint32_t kind) : m_uKind(kind) {}
    // The fire-once rule: false when the node must not act now; otherwise it disarms.
    bool TakeShot();

    uint32_t m_uKind;
    uint8_t m_uFlags = kArmed;
};

class CPatternNodeMoveTo final : public BasePatternNode
{
  public:
    CPatternNodeMoveTo(const char* name, float speed, const char* base);
    bool Run(const SPatternContext& c) override;
    bool Enter(const SPatternContext& c) override;
    // The lowest numbered waypoint "wp_<base>NN" (01..32) that exists on walkable ground.
    static bool FindBaseWaypoint(const char* base, char (&out)[32]);

  private:
    uint32_t m_uUnused = 0;
    handle_str<3> m_destination;
    float m_fSpeed;
    handle_str<3> m_base;
};

class CPatternNodeAttack final : public BasePatternNode
{
  public:
    CPatternNodeAttack(uint32_t button1, uint32_t button2, uint32_t choice, float range, float refire);
    bool Run(const SPatternContext& c) override;
    // The hero the node attacks among the players' heroes; 0 when none is in range.
    uint32_t ChooseHero(const CActorAIDecision* brain) const;

  private:
    uint32_t m_uButton1, m_uButton2;
    uint32_t m_uChoice; // 1 a player-controlled hero first, 0 the nearest
    float m_fRange, m_fRefire;
    float m_fNextFire = 0.0f;
};

class CPatternNodeCondition final : public BasePatternNode
{
  public:
    CPatternNodeCondition(uint32_t test, const char* jump, float value);
    bool Run(const SPatternContext& c) override;
    bool Enter(const SPatternContext&) override { return false; }
    float GetCounter() const { return m_fCounter; }

  private:
    uint32_t m_uTest; // 0 repeat, 1 time, 2 height less than
    handle_str<3> m_jump;
    float m_fCounter = 0.0f;
    float m_fValue;
};

class CPatternNodeSetState final : public BasePatternNode
{
  public:
    CPatternNodeSetState(uint32_t name, bool value) : BasePatternNode(6), m_uName(name), m_bValue(value) {}
    bool Run(const SPatternContext& c) override;
    bool Enter(const SPatternContext& c) override { return Run(c); }
    uint32_t GetNameId() const { return m_uName; }
    bool GetValue() const { return m_bValue; }
    // The id of a state name (exact case); 0 ("attackphysents") for any other text.
    static uint32_t FindName(const char* text);

  private:
    uint32_t m_uName;
    bool m_bValue;
};

class CPatternNodeMessage final : public BasePatternNode
{
  public:
    explicit CPatternNodeMessage(const char* value) : BasePatternNode(8), m_value(value) {}
    bool Run(const SPatternContext&) override
    {
        TakeShot();
        return true;
    }

  private:
    handle_str<3> m_value;
};

class CPatternNodeInterrupt final : public BasePatternNode
{
  public:
    CPatternNodeInterrupt(uint32_t kind, const char* jump) : BasePatternNode(9), m_uInterrupt(kind), m_jump(jump) {}
    bool Run(const SPatternContext& c) override;
    bool Enter(const SPatternContext&) override { return false; }

  private:
    uint32_t m_uInterrupt; // 1 "failconfine", 2 "beingattacked", 3 other
    handle_str<3> m_jump;
};

class CPatternNodeSound final : public BasePatternNode
{
  public:
    CPatternNodeSound(uint32_t category, float chance) : BasePatternNode(10), m_uCategory(category), m_fChance(chance) {}
    bool Run(const SPatternContext& c) override;
    // The category said by the last play, -1 before any.
    int32_t GetLastSaid() const { return m_iLastSaid; }

  private:
    uint32_t m_uCategory;
    uint32_t m_uSpread = 1;
    float m_fChance;
    int32_t m_iLastSaid = -1;
};

// Room for the largest node kind.
constexpr size_t kPatternNodeStorage = 48;

// Builds the node an element describes in place; null for a missing "type", another type
// or a missing required attribute.
BasePatternNode* BuildPatternNode(const XmlbNode* element, void* storage);
