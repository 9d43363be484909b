// The registry of loaded fight styles (at most 32, each loaded once under its lower-cased
// path), the event pool of every loaded node, the standard node names, and the per-actor
// style set of six layers that resolves node names and chains.
#pragma once
#include <cstdint>

#include "combat/events/CombatEventPool.h"
#include "combat/nodes/FightStyle.h"
#include "core/HandleStr.h"
#include "quib/map.h"

class CActor;
class CCombatNode;
class CFileSetReadAhead;
struct SCharacterRecord;

inline constexpr int32_t kCombatStyleLimit = 32;
inline constexpr int32_t kStandardNodeNameCount = 78;
inline constexpr int32_t kStyleLayers = 6;
// The style a node reference without a style name means.
inline constexpr const char* kDefaultFightStylePath = "data/fightstyles/fs_default";

// The standard node names, interned once per name pool generation.
enum EStandardNodeName : int32_t
{
    kNodeIdle,
    kNodeWalk,
    kNodeJog,
    kNodeRun,
    kNodeSprint,
    kNodeJumpLoop = 8,
    kNodeKnockbackStart = 32,
    kNodeKnockFwdStart = 36,
    kNodePopupStart = 41,
    kNodeBlock = 43,
    kNodeDeathGen = 44,
    kNodePain = 45,
    kNodePainStun = 46,
    kNodeTrip = 52,
    kNodeAirSpin = 54,
    kNodeJump = 59,
};
// The handle of standard name i (0..77); empty outside.
handle_str<3> GetStandardNodeName(int32_t i);
// The text of standard name i, whether interned or not.
const char* GetStandardNodeNameText(int32_t i);

class CCombatStyles
{
  public:
    using StyleMap = quib::map_os<int32_t, CFightStyle, kCombatStyleLimit>;

    CCombatStyles();
    ~CCombatStyles();
    CCombatStyles(const CCombatStyles&) = delete;
    CCombatStyles& operator=(const CCombatStyles&) = delete;

    void Init() { InitStandardNodeNames(); }
    void InitStandardNodeNames();
    void Clear();
    CFightStyle* FirstStyle();
    CFightStyle* NextStyle();
    CFightStyle* FindStyle(const char* name);
    // The style of the path, loaded when new (null with 32 loaded or when the file does
    // not parse); flags 1 reads a loaded style again.
    CFightStyle* LoadStyle(uint32_t poolId, const char* path, uint32_t flags);
    bool UnloadStyle(const char* name);
    void UnloadAllStyles();
    CombatEventPool& GetEventPool() { return m_events; }
    handle_str<3> GetDefaultPowerNodeName(int32_t action) const;
    void PrecacheAll();
    // Queues on the set what PrecacheAll will read, style by style in its order.
    void QueuePrecacheReads(CFileSetReadAhead& set);
    void ReleaseAll();
    // The talent icon geometry of every style, built and released zone by zone.
    void BuildTalentIcons();
    void ReleaseTalentIcons();
    int32_t GetStyleCount() const { return m_styles.size(); }
    // True while the style is loaded and has not been emptied since `serial`.
    bool IsLive(const CFightStyle* style, uint32_t serial) const;
    // Calls the function for every style in key order.
    template <class F> void ForEachStyle(F&& function)
    {
        for (uint32_t at = m_styles.begin(); at != quib::null_index; at = m_styles.next(at))
            function(m_styles.value(at));
    }

  private:
    void DestroyAt(uint32_t at);

    StyleMap m_styles;
    uint32_t m_uCursor = quib::null_index;
    handle_str<3> m_aDefaultPowerNames[4];
    CombatEventPool m_events;
};

// The registry, made on first use; DestroyCombatStyles frees it at shut-down.
CCombatStyles& GetCombatStyles();

// One actor's six layers: 0 shared nodes, 1 shared combat nodes, 2 the talents' style, 3
// the character's style, 4 its power style, 5 an override; searched from 5 down to the
// stop layer. A layer whose style was unloaded or reloaded reads as empty.
struct SStyleSet
{
    CFightStyle* m_apLayers[kStyleLayers] = {};
    uint32_t m_auSerials[kStyleLayers] = {};
    uint32_t m_uStopLayer = 6;

    SStyleSet() = default;
    explicit SStyleSet(SCharacterRecord* record);
};

void ResetStyleSet(SStyleSet& set);
void InitStyleSetForCharacter(SStyleSet& set, SCharacterRecord* record);
void SetStyleLayerFromRecord(SStyleSet& set, int32_t layer, SCharacterRecord* record, uint32_t flags);
void SetStyleLayerByName(SStyleSet& set, int32_t layer, const char* name, uint32_t flags);
void LoadStyleLayer(SStyleSet& set, int32_t layer, SCharacterRecord* record, const char* name,
                    uint32_t flags);
void SetStyleLayer(SStyleSet& set, int32_t layer, CFightStyle* style);
CFightStyle* GetStyleLayer(SStyleSet& set, int32_t layer);
void SetStopLayer(SStyleSet& set, uint32_t layer);
int32_t StyleSetLayerOf(SStyleSet& set, const CFightStyle* style);

// Nodes tried on one fallback walk.
struct SVisitedNodes
{
    static constexpr int32_t kCapacity = 6;
    const CCombatNode* m_apNodes[kCapacity] = {};
    int32_t m_iCount = 0;

    bool Contains(const CCombatNode* node) const;
    bool Full() const { return m_iCount >= kCapacity; }
};
// The node of the name in the highest layer that has a usable one: a node whose
// requirements fail for the actor gives way to its fallback, then to lower layers.
CCombatNode* FindNodeByName(SStyleSet& set, handle_str<3> name, CActor* actor, SVisitedNodes* visited);
// The same search with a character record's requirements, for callers without an actor.
CCombatNode* FindNodeForRecord(SStyleSet& set, handle_str<3> name, const SCharacterRecord* record);
// The node chained for an action; the default power node names of actions 5..8 stand for
// the character's power in that slot (the record is the actor's, or the one given).
CCombatNode* FindChainedNode(SStyleSet& set, const CCombatNode* node, int32_t action, CActor* actor,
                             const SCharacterRecord* record = nullptr);
