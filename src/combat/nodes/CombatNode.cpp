// Combat nodes: their pools, keys, block parse with inheritance, triggers and chains.
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/StyleNameMemo.h"

#include <new>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/AnimIds.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/events/CombatEventPool.h"
#include "combat/events/EventKeyTable.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "combat/nodes/NodeEventWalk.h"
#include "core/HandlePool.h"
#include "core/KeyIndex.h"
#include "core/NumberClamp.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/Values.h"
#include "core/data/XmlbDocument.h"

namespace
{
// The four node pools as one block: nodes go first, since they hold the others' records.
struct SCombatNodePools
{
    // Builds fight moves from style blocks and keeps them in fixed-size pools. A node holds its
    // small values itself and refers by handle to an extra record, a chain record and a linked
    // list of events; the events themselves lie in the style registry's pool. ParseNodeBlock
    // drives the build: an inherited node is copied first, then attributes, templates, triggers,
    // chains and requirements are laid over it in that order. An optional memo spares repeated
    // text lookups. When a pool is full, the value concerned is dropped and the parse goes on.
    CHandlePool<CCombatNode, kCombatNodePoolSize> m_nodes;
    CHandlePool<CCombatNodeExtra, kCombatNodeExtraPoolSize> m_extras;
    CHandlePool<SChainRecord, kChainRecordPoolSize> m_chains;
    EventLinkPool m_links;

    // Members are destroyed in reverse order of declaration, which would take the links, chains
    // and extras before the nodes. Emptying the node pool by hand first lets the nodes give back
    // their records while those pools still stand.
    ~SCombatNodePools() { m_nodes.DestroyAll(); }
};

SCombatNodePools* Pools()
{
    // The result can be null, and the callers here test for it.
    return CPoolSingleton<SCombatNodePools>::Get();
}

// The getters that return a name by pointer point here when there is nothing to return, so
// GetFallback, GetPowerupTag and GetChain never give null and their result can be read without a
// test.
const handle_str<3> kNoName;

// The number beside a name, not its row, is the action: "move" is row 3 but action 4, and "guard"
// is row 4 but action 3. The numbers index a chain record's targets, so a new one must stay below
// kChainActions or SetChainHandle ignores it.
constexpr SNameValue kChainActionTable[] = {{"idle", 0},           {"attack", 1},          {"smash", 2},
                                            {"move", 4},           {"guard", 3},           {"power_attack", 5},
                                            {"power_smash", 6},    {"power_boost", 7},     {"power_vorkan", 8},
                                            {"attack_hold", 9},    {"smash_hold", 10},     {"move_hold", 11},
                                            {"guard_hold", 12},    {"walk", 13},           {"run", 14},
                                            {"sprint", 15},        {"strafeleft", 16},     {"straferight", 17},
                                            {"advance", 18},       {"retreat", 19},        {"groundattack", 22},
                                            {"groundsmash", 23},   {"rollleft", 20},       {"rollright", 21},
                                            {"special", 24},       {"special2", 25},       {"special3", 26},
                                            {"special4", 27},      {"special5", 28},       {"touch", 29},
                                            {"spinleft", 30},      {"spinright", 31},      {"blocking", 32},
                                            {"samepowerhold", 33}, {"samepowerclick", 34}, {nullptr, 0}};

// The closing null row is left out of the count, as it has no name to index.
constexpr int32_t kChainActionRows = int32_t(sizeof(kChainActionTable) / sizeof(kChainActionTable[0])) - 1;
// The action names in table order, and their index, made by the compiler.
constexpr auto kChainActionNames = KeyNamesOf<kChainActionRows>(kChainActionTable, &SNameValue::m_pName);
constexpr TEventKeyTable<kChainActionRows> kChainActionIndex(kChainActionNames.m_ap);

// A node that takes one of these names through its Name key is marked as a finisher.
constexpr const char* kFinisherNames[] = {"attackknockback2", "attackstun_finish", "attacktrip2", "popupattack2"};
constexpr TEventKeyTable<4> kFinisherIndex(kFinisherNames);

// The position in this table is the value stored in the node, so reordering or inserting rows
// changes the meaning of stored types.
const char* const kAITypes[] = {
    "null",   "melee",   "beam",        "projectile", "projectilenear", "rangednolos",        "aoe",
    "health", "energy",  "buff",        "debuff",     "bufftouch",      "debufftouch",        "buffself",
    "rescue", "grenade", "multipleman", "resurrect",  "beamanyrange",   "projectileanyrange", "healteam"};
// Positions 1 and 2 are stored as bits in the low half of the combo byte, and the ranges below go
// into its high half, so the order of both tables matters.
const char* const kAIComboTypes[] = {"null", "start", "end"};
const char* const kAIComboRanges[] = {"null", "melee", "med", "far"};

// The match is exact, case included, unlike the EqualsNoCase tests used elsewhere here. A null
// value matches nothing and gives -1.
template <size_t N> int32_t IndexOfExact(const char* const (&table)[N], const char* value)
{
    for (size_t i = 0; i < N; ++i)
        if (value && strcmp(table[i], value) == 0) return int32_t(i);
    return -1;
}

// Gives a priority from 0 to 7, where "pain" stands for 4 and "uninterruptable" for 7. Numbers
// outside are pulled to the nearest bound, so 12 becomes 7. The value must not be null, as its
// first character is read at once.
int16_t ParsePriority(const char* value)
{
    // A number, the usual value, is neither word.
    if (unsigned(value[0] - '0') >= 10u)
    {
        if (EqualsNoCase(value, "pain")) return 4;
        if (EqualsNoCase(value, "uninterruptable")) return 7;
    }
    const int32_t n = ParseLeadingInteger(value);
    return int16_t(n < 0 ? 0 : n > 7 ? 7 : n);
}

// A plain number as its float bits, or a talent value id with bit 31 set.
uint32_t ParseTalentValueParamFloat(const char* value)
{
    // An id of 0 means that the name is unknown; the text then falls through to the number parse.
    if (value[0] == '%')
        if (const uint16_t id = GetTalentValues().FindValueId(value + 1)) return 0x80000000u | id;
    const float number = float(ParseDecimalNumber(value));
    uint32_t bits;
    memcpy(&bits, &number, sizeof(bits));
    // Bit 31 is also the sign bit of a float, so a negative zero would look like a reference with
    // id 0. It is stored as plain zero instead.
    return bits & 0x7FFFFFFFu ? bits : 0u;
}

// Two integers, or a talent value id with bit 15 set in the first (the second kept).
void ParseTalentValueRange(uint16_t (&range)[2], const char* value)
{
    if (value[0] == '%')
    {
        // Only the first number is replaced by the reference. The second keeps what it held, which
        // for an inheriting node is the copied value.
        if (const uint16_t id = GetTalentValues().FindValueId(value + 1))
        {
            range[0] = uint16_t(id | CTalentValues::kReferenceBit);
            return;
        }
    }
    float second = 0.0f;
    // The second number is 0 before the call, which is what stays when the lookup does not write
    // one.
    const float first = GetValues().GetByName(value, &second);
    range[0] = uint16_t(int32_t(first));
    range[1] = uint16_t(int32_t(second));
}

CombatEventPool& RegistryEvents()
{
    return GetCombatStyles().GetEventPool();
}

void SetBit(uint8_t& flags, uint8_t bit, bool on)
{
    flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}
} // namespace

// Packs a fraction from 0 to 1 into a byte: 0.5 becomes 127, and DecodeTimeByte gives 127 / 254 =
// 0.5 back. 253 stands for exactly 1, and 255 is never produced because it means unset.
uint8_t EncodeTimeByte(double t)
{
    // Written as a negated comparison so that a NaN also ends up as 0 instead of reaching the
    // cast.
    if (!(t > 0.0)) return 0;
    if (t >= 1.0) return 253;
    // The fraction is cut, not rounded: 0.25 gives 63.5, stored as 63 and read back as about
    // 0.248. Anything from about 0.9961 up lands on 253 and so reads back as 1.
    return uint8_t(float(t) * 254.0f);
}

float DecodeTimeByte(uint8_t b, float unset)
{
    // The caller chooses what an unset time means, since the byte alone cannot say.
    if (b == 255) return unset;
    if (b == 253) return 1.0f;
    return float(b) / 254.0f;
}

// Packs 0 to 30 seconds into a byte at 254 / 30 steps a second. 10 seconds give 84.67, stored as
// 84 and read back as about 9.92; from 30 up the byte is 253, which decodes to exactly 30.
uint8_t EncodeAbortTime(double seconds)
{
    if (!(seconds > 0.0)) return 0;
    if (seconds >= 30.0) return 253;
    return uint8_t(float(seconds) * 8.466666f);
}

float DecodeAbortTime(uint8_t b)
{
    // Here, unlike in DecodeTimeByte, an unset byte has no value of its own and reads as 0.
    if (b == 0 || b == 255) return 0.0f;
    if (b == 253) return 30.0f;
    return float(b) * 30.0f / 254.0f;
}

// The same scheme in 16 bits, for 0 to 100 seconds. 0.2 seconds give 131.07, stored as 131, which
// is the blend time a reset node starts with; 65533 stands for exactly 100.
uint16_t EncodeBlendTime(double seconds)
{
    if (!(seconds > 0.0)) return 0;
    if (seconds >= 100.0) return 65533;
    return uint16_t(float(seconds) * 655.34f);
}

float DecodeBlendTime(uint16_t w)
{
    if (w == 0 || w == 65535) return 0.0f;
    if (w == 65533) return 100.0f;
    return float(w) * 100.0f / 65534.0f;
}

// The index finds a row, and the row gives the action number. On an unknown name the caller's
// number is left alone.
bool LookupChainAction(const char* name, int32_t& action)
{
    const int32_t row = kChainActionIndex.Find(kChainActionNames.m_ap, name);
    if (row < 0) return false;
    action = kChainActionTable[row].m_iValue;
    return true;
}

bool IsFinisherName(const char* name)
{
    return kFinisherIndex.Find(kFinisherNames, name) >= 0;
}

// ---------------------------------------------------------------------------------
// Pools

int32_t TakeCombatNode()
{
    // Gives an index, not a handle, or -1 when there is no pool block or no free slot. The slot is
    // raw storage until the node is constructed in it, so the construction must stay with the
    // take.
    SCombatNodePools* pools = Pools();
    if (!pools) return -1;
    const int32_t index = pools->m_nodes.Take();
    if (index >= 0) new (pools->m_nodes.Slot(index)) CCombatNode();
    return index;
}

CCombatNode* GetCombatNodeAt(int32_t index)
{
    // An index whose slot is not in use gives null, so a released node cannot be reached through
    // its old index until the slot is taken again.
    SCombatNodePools* pools = Pools();
    return pools && pools->m_nodes.IsInUse(index) ? pools->m_nodes.Object(index) : nullptr;
}

void ReleaseCombatNode(int32_t index)
{
    if (SCombatNodePools* pools = Pools()) pools->m_nodes.Release(index);
}

void DestroyCombatNodePools()
{
    CPoolSingleton<SCombatNodePools>::Destroy();
}

int32_t GetCombatNodesUsed()
{
    return Pools() ? Pools()->m_nodes.GetUsedCount() : 0;
}

int32_t GetCombatNodeExtrasUsed()
{
    return Pools() ? Pools()->m_extras.GetUsedCount() : 0;
}

int32_t GetChainRecordsUsed()
{
    return Pools() ? Pools()->m_chains.GetUsedCount() : 0;
}

EventLinkPool* GetEventLinkPool()
{
    SCombatNodePools* pools = Pools();
    return pools ? &pools->m_links : nullptr;
}

// ---------------------------------------------------------------------------------
// Node record

// The members start as ResetNode leaves them; a new node holds no records to free.
CCombatNode::CCombatNode() : m_pHandler(GetDefaultCombatNodeHandler()) {}

// A node owns its extra record, its chain record and its events, and gives all three back.
CCombatNode::~CCombatNode()
{
    FreeExtra();
    FreeChain();
    ClearEvents();
}

// The records must be freed before anything is built on the node again, since the handles are the
// only way to them and are overwritten here. The name, style and handler go too, so a caller that
// wants to keep them must set them afterwards.
void CCombatNode::ResetNode()
{
    FreeExtra();
    FreeChain();
    ClearEvents();
    m_pStyle = nullptr;
    m_pHandler = GetDefaultCombatNodeHandler();
    m_name = handle_str<3>();
    m_iAnimId = -1;
    m_idleChain = handle_str<3>();
    m_iPriority = 0;
    m_iPriorityOverride = 0;
    // 255 leaves both chain times unset, to be decided by whoever decodes them, while the 253
    // below is a real end time of 1.
    m_uStartChainTime = 255;
    m_uEndChainTime = 255;
    m_uEndActionTime = 253;
    m_uTurnRate = 0;
    m_uStartInputTime = 0;
    m_uAbortTime = 0;
    const float one = 1.0f;
    // The play speed is held as raw bits because the same field can carry a talent value id. The
    // bits of 1.0 have bit 31 clear and so read as a plain number.
    memcpy(&m_uPlaySpeed, &one, sizeof(m_uPlaySpeed));
    m_auEnergyPerSecond[0] = m_auEnergyPerSecond[1] = 0;
    // About 0.2 seconds in the encoding of EncodeBlendTime.
    m_uBlendTime = 131;
    m_uAIType = 0;
    m_uAICombo = 0;
    m_uAIReuseTime = 5;
    m_uIcon = 255;
    m_uUserByte = 0;
    m_uFlagsA = 0x21;
    m_uFlagsB = 0x00;
    m_uFlagsC = 0x00;
    m_uFlagsD = 0x40;
}

// The record is looked up by handle each time, with 0 meaning none. Most keys never need one, so
// null is an ordinary answer that callers must expect.
CCombatNodeExtra* CCombatNode::GetExtra() const
{
    SCombatNodePools* pools = m_uExtra ? Pools() : nullptr;
    return pools ? pools->m_extras.Find(m_uExtra) : nullptr;
}

// Returns the record the node already has, or takes and constructs a new one. Null means that the
// pool is full or absent, and the callers then drop the value they meant to store.
CCombatNodeExtra* CCombatNode::MakeExtra()
{
    if (CCombatNodeExtra* extra = GetExtra()) return extra;
    SCombatNodePools* pools = Pools();
    if (!pools) return nullptr;
    const int32_t index = pools->m_extras.Take();
    if (index < 0) return nullptr;
    CCombatNodeExtra* extra = new (pools->m_extras.Slot(index)) CCombatNodeExtra();
    m_uExtra = pools->m_extras.HandleAt(index);
    return extra;
}

void CCombatNode::FreeExtra()
{
    if (m_uExtra)
        if (SCombatNodePools* pools = Pools())
            pools->m_extras.Release(pools->m_extras.IndexOfHandle(m_uExtra));
    // Cleared even when the pools are gone, so the node does not keep a handle to a record it no
    // longer owns.
    m_uExtra = 0;
}

void CCombatNode::FreeChain()
{
    // For chains and links the empty handle is -1, not the 0 used for the extra record.
    if (m_iChain != -1)
        if (SCombatNodePools* pools = Pools())
            pools->m_chains.Release(pools->m_chains.IndexOfHandle(uint32_t(m_iChain)));
    m_iChain = -1;
}

// Frees the events as well as the links, because the list owns them; a pointer to one of these
// events must not be kept across this call. An empty list looks up neither pool.
void CCombatNode::ClearEvents()
{
    EventLinkPool* links = m_iFirstLink != -1 ? GetEventLinkPool() : nullptr;
    CombatEventPool* events = links ? &RegistryEvents() : nullptr;
    for (int32_t at = m_iFirstLink; links && at != -1;)
    {
        SEventLink* link = links->Get(uint32_t(at));
        if (!link) break;
        // The next handle and the event are taken from the link before it is freed, as its
        // contents cannot be relied on afterwards.
        const int32_t next = link->m_iNext;
        FreeCombatEvent(*events, link->m_uEventHandle);
        links->Free(uint32_t(at));
        at = next;
    }
    m_iFirstLink = -1;
}

// Adds the event at the end, so the list keeps document order. On true the node owns the event; on
// false it does not, and the caller must free it, as CopyNode and AddTriggerWithKeys do.
bool CCombatNode::AppendEvent(uint32_t eventHandle)
{
    EventLinkPool* links = GetEventLinkPool();
    // Tested before the walk, so a full pool costs nothing and leaves the list as it was.
    if (!links || links->IsFull()) return false;
    SEventLink* last = nullptr;
    for (int32_t at = m_iFirstLink; at != -1;)
    {
        last = links->Get(uint32_t(at));
        // A broken link ends the attempt, since the true end of the list cannot be found past it.
        if (!last) return false;
        at = last->m_iNext;
    }
    const uint32_t handle = links->Take(eventHandle);
    if (!handle) return false;
    if (last)
        last->m_iNext = int32_t(handle);
    else
        m_iFirstLink = int32_t(handle);
    // An event that holds a critical mode, from its keys or from its template, marks the node.
    if (CCombatNodeEvent* event = GetCombatEvent(RegistryEvents(), eventHandle))
    {
        event->SetOwner(this);
        // The mode is read at this moment, so an event must be fully parsed or copied before it is
        // appended or the mark is missed.
        if (event->GetCriticalMode() != 0) SetHasCriticalEvents(true);
    }
    return true;
}

// Counts links, including one whose event is no longer in its pool, so GetEvent may still give
// null for an index below this count.
int32_t CCombatNode::GetEventCount() const
{
    EventLinkPool* links = GetEventLinkPool();
    int32_t count = 0;
    for (int32_t at = m_iFirstLink; links && at != -1; ++count)
    {
        const SEventLink* link = links->Get(uint32_t(at));
        if (!link) break;
        at = link->m_iNext;
    }
    return count;
}

// Walks from the head for each call. Gives 0 for a negative index, one past the end or a broken
// list.
uint32_t CCombatNode::GetEventHandle(int32_t i) const
{
    EventLinkPool* links = GetEventLinkPool();
    for (int32_t at = m_iFirstLink; links && at != -1 && i >= 0; --i)
    {
        const SEventLink* link = links->Get(uint32_t(at));
        if (!link) break;
        if (i == 0) return link->m_uEventHandle;
        at = link->m_iNext;
    }
    return 0;
}

CCombatNodeEvent* CCombatNode::GetEvent(int32_t i) const
{
    const uint32_t handle = GetEventHandle(i);
    return handle ? GetCombatEvent(RegistryEvents(), handle) : nullptr;
}

CCombatNodeEvent* CCombatNode::FindEventByTag(uint8_t tag) const
{
    int32_t link = 0;
    for (CCombatNodeEvent* event = GetFirstEvent(link); event; event = GetNextEvent(link, link))
        if (event->GetTag() == tag) return event;
    return nullptr;
}

// Each step starts again from the head, so the cost grows with the square of the list length. A
// handle that is on the list but no longer in the event pool still gives null.
CCombatNodeEvent* CCombatNode::FindEventByHandle(uint32_t eventHandle) const
{
    for (int32_t i = 0, n = GetEventCount(); i < n; ++i)
        if (GetEventHandle(i) == eventHandle) return GetEvent(i);
    return nullptr;
}

bool CCombatNode::MeetsRequirements(CActor* actor, bool checkAffordability) const
{
    if (!actor) return false;
    // Requirements live in the extra record, so a node without one has none to evaluate. The last
    // argument tells the evaluation whether the actor is already in this node.
    if (GetExtra() && !GetRequirementsIfAny().EvaluateForActor(actor, 0, actor->GetCurrentNode() == this))
        return false;
    return checkAffordability ? CanAfford(actor) : true;
}

bool CCombatNode::MeetsCharacterRequirements(const SCharacterRecord* record) const
{
    return GetRequirementsIfAny().Evaluate(record, 0);
}

// Only the first stored number counts here. With the reference bit set it is a talent value id:
// 0x8012 is looked up as id 0x0012, and the result depends on the character. Without a record such
// a reference gives 0, while a plain number needs no record.
int32_t CCombatNode::GetEnergyPerSecond(const SCharacterRecord* record) const
{
    const uint16_t first = m_auEnergyPerSecond[0];
    if (!(first & CTalentValues::kReferenceBit)) return first;
    if (!record) return 0;
    const uint16_t id = uint16_t(first & 0x7FFF);
    return int32_t(GetTalentValues().GetValue(record, &id, nullptr, 0.0f));
}

// The two marks exclude each other: both arguments true set only the second mark, the first
// argument alone sets the first, and the second argument alone clears both.
void CCombatNode::SetMarks(bool a, bool b)
{
    SetBit(m_uFlagsC, kCMarkB, a && b);
    SetBit(m_uFlagsC, kCMarkA, a && !b);
}

const handle_str<3>* CCombatNode::GetFallback() const
{
    const CCombatNodeExtra* extra = GetExtra();
    return extra ? &extra->m_fallback : &kNoName;
}

void CCombatNode::SetFallback(handle_str<3> name)
{
    // An empty name needs no storage, so clearing the fallback of a node without an extra record
    // does not take one from the pool.
    CCombatNodeExtra* extra = name.empty() ? GetExtra() : MakeExtra();
    if (extra) extra->m_fallback = name;
}

const handle_str<3>* CCombatNode::GetPowerupTag() const
{
    const CCombatNodeExtra* extra = GetExtra();
    return extra ? &extra->m_powerupTag : &kNoName;
}

const char* CCombatNode::GetComboTextStarter() const
{
    const CCombatNodeExtra* extra = GetExtra();
    // Unlike the name getters above, the two combo texts give null when the node has no extra
    // record.
    return extra ? extra->m_comboTextStarter.c_str() : nullptr;
}

const char* CCombatNode::GetComboTextFinisher() const
{
    const CCombatNodeExtra* extra = GetExtra();
    return extra ? extra->m_comboTextFinisher.c_str() : nullptr;
}

bool CCombatNode::IsAirborneMovement() const
{
    const CCombatNodeExtra* extra = GetExtra();
    return extra && (extra->m_uFlags & 1);
}

bool CCombatNode::IsAINoPush() const
{
    const CCombatNodeExtra* extra = GetExtra();
    return extra && (extra->m_uFlags & 2);
}

// For writing: it takes an extra record when the node has none. With that pool full the caller
// gets one set shared by all nodes, so what it writes there is lost and the reference must not be
// kept.
CRequirements& CCombatNode::GetRequirements()
{
    static CRequirements s_empty;
    CCombatNodeExtra* extra = MakeExtra();
    if (extra) return extra->m_requirements;
    // What a caller wrote into the shared set last time does not stay.
    s_empty.Clear();
    return s_empty;
}

// For reading: it takes no record, and its empty set is separate from the writable one above, so
// nothing written there can show up here.
const CRequirements& CCombatNode::GetRequirementsIfAny() const
{
    static const CRequirements s_empty;
    const CCombatNodeExtra* extra = GetExtra();
    return extra ? extra->m_requirements : s_empty;
}

// The idle target sits in the node itself, so a node that chains only on idle takes no chain
// record. An action out of range or a missing record gives the empty name.
const handle_str<3>* CCombatNode::GetChain(int32_t action) const
{
    if (action == 0) return &m_idleChain;
    if (action < 1 || action >= kChainActions || m_iChain == -1) return &kNoName;
    SCombatNodePools* pools = Pools();
    const SChainRecord* record = pools ? pools->m_chains.Find(uint32_t(m_iChain)) : nullptr;
    return record ? &record->m_aTargets[action] : &kNoName;
}

void CCombatNode::SetChainHandle(int32_t action, handle_str<3> name)
{
    if (action == 0)
    {
        m_idleChain = name;
        return;
    }
    if (action < 1 || action >= kChainActions) return;
    SCombatNodePools* pools = Pools();
    if (!pools) return;
    SChainRecord* record = m_iChain != -1 ? pools->m_chains.Find(uint32_t(m_iChain)) : nullptr;
    // A record is taken for the first real target only; an empty name just clears a target in a
    // record that already exists.
    if (!record && !name.empty())
    {
        const int32_t index = pools->m_chains.Take();
        // With the chain pool full the target is dropped without a report, and GetChain goes on
        // giving the empty name for it.
        if (index < 0) return;
        record = new (pools->m_chains.Slot(index)) SChainRecord();
        m_iChain = int32_t(pools->m_chains.HandleAt(index));
    }
    if (record) record->m_aTargets[action] = name;
}

void CCombatNode::SetChain(int32_t action, const char* text)
{
    SetChainHandle(action, handle_str<3>(text));
}

void CCombatNode::ParseChain(const XmlbNode* chain)
{
    ParseChainWith(chain, nullptr);
}

namespace
{
// 0 for a chain's "action", 1 for its "result" (ignoring case), else -1.
int32_t ChainKeyOf(const char* name)
{
    return EqualsNoCase(name, "action") ? 0 : EqualsNoCase(name, "result") ? 1 : -1;
}

// The action number of the name, or -1.
int32_t ChainActionOf(const char* name)
{
    static_assert([] {
        for (const SNameValue& row : kChainActionTable)
            if (row.m_iValue < 0 || row.m_iValue > 127) return false;
        return true;
    }(), "an action number fits the memo's answer");
    int32_t number = -1;
    return LookupChainAction(name, number) ? number : -1;
}
} // namespace

// Without a memo each text is looked up afresh; with one, repeated keys, actions and results are
// answered from earlier lookups. The outcome is meant to be the same either way, so a change to
// one path belongs in the other too.
void CCombatNode::ParseChainWith(const XmlbNode* chain, CStyleNameMemo* memo)
{
    if (!chain) return;
    const char* action = nullptr;
    const char* result = nullptr;
    // A chain of the two keys in this order, the usual one, is read without a search: the
    // searches would find these two. Any other chain is searched for each key.
    const XmlbAttribute* attributes = chain->GetAttributes();
    if (memo && chain->GetAttributeCount() == 2 && attributes[0].m_pszName && attributes[1].m_pszName &&
        memo->Get(CStyleNameMemo::kChainKey, attributes[0].m_pszName, ChainKeyOf) == 0 &&
        memo->Get(CStyleNameMemo::kChainKey, attributes[1].m_pszName, ChainKeyOf) == 1)
    {
        action = attributes[0].m_pszValue;
        result = attributes[1].m_pszValue;
    }
    else
    {
        action = chain->FindAttribute("action");
        result = chain->FindAttribute("result");
    }
    if (!action || !result) return;
    // The word "powers" in both keys is shorthand for four chains: actions 5 to 8, power_attack to
    // power_vorkan, each get the registry's default node name for that action.
    if (EqualsNoCase(action, "powers") && EqualsNoCase(result, "powers"))
    {
        for (int32_t a = 5; a <= 8; ++a)
            SetChainHandle(a, GetCombatStyles().GetDefaultPowerNodeName(a));
        return;
    }
    const int32_t number =
        memo ? memo->Get(CStyleNameMemo::kChainAction, action, ChainActionOf) : ChainActionOf(action);
    // An unknown action is passed over and leaves the other chains alone.
    if (number >= 0) SetChainHandle(number, memo ? memo->GetName(result) : handle_str<3>(result));
}

// ---------------------------------------------------------------------------------
// Keys

bool CCombatNode::ParseNodeKey(const char* key, const char* value)
{
    return ParseNodeKeyWith(key, value, nullptr);
}

// Returns whether the key is known, not whether its value was usable: an unknown AI type or a full
// extra pool still gives true. A null value is read as empty text, so the parsers below need no
// test of their own.
bool CCombatNode::ParseNodeKeyWith(const char* key, const char* value, CStyleNameMemo* memo)
{
    if (!key) return false;
    if (!value) value = "";
    // Each row ties a key to a flag byte and a bit in it through a member pointer, so a new flag
    // needs a row here and no code below.
    struct SFlagKey
    {
        const char* m_pKey;
        uint8_t CCombatNode::*m_pFlags;
        uint8_t m_uBit;
    };
    static constexpr SFlagKey kFlagKeys[] = {
        {"lockchaining", &CCombatNode::m_uFlagsA, kALockChaining},
        {"noncombat", &CCombatNode::m_uFlagsA, kANonCombat},
        {"lockangles", &CCombatNode::m_uFlagsA, kALockAngles},
        {"locktransitionangles", &CCombatNode::m_uFlagsA, kALockTransitionAngles},
        {"sequenced", &CCombatNode::m_uFlagsA, kASequenced},
        {"noslidingagainstworld", &CCombatNode::m_uFlagsA, kANoSlidingAgainstWorld},
        {"noblendanim", &CCombatNode::m_uFlagsA, kANoBlendAnim},
        {"noautoaim", &CCombatNode::m_uFlagsB, kBNoAutoAim},
        {"nodamage", &CCombatNode::m_uFlagsB, kBNoDamage},
        {"lockspeed", &CCombatNode::m_uFlagsB, kBLockSpeed},
        {"makemetaller", &CCombatNode::m_uFlagsB, kBMakeMeTaller},
        {"ongroundfront", &CCombatNode::m_uFlagsB, kBOnGroundFront},
        {"ongroundback", &CCombatNode::m_uFlagsB, kBOnGroundBack},
        {"death", &CCombatNode::m_uFlagsB, kBDeath},
        {"rebound", &CCombatNode::m_uFlagsC, kCRebound},
        {"storepowerbuttons", &CCombatNode::m_uFlagsC, kCStorePowerButtons},
        {"always_target", &CCombatNode::m_uFlagsC, kCAlwaysTarget},
        {"target_only_actors", &CCombatNode::m_uFlagsC, kCTargetOnlyActors},
        {"no_hero_push", &CCombatNode::m_uFlagsD, kDNoHeroPush},
        {"is_power", &CCombatNode::m_uFlagsD, kDPower},
        {"switch_dir_on_end", &CCombatNode::m_uFlagsD, kDSwitchDirOnEnd},
        {"NoFlying", &CCombatNode::m_uFlagsD, kDNoFlying},
        {"aicanuse", &CCombatNode::m_uFlagsD, kDAICanUse},
    };
    struct STimeKey
    {
        const char* m_pKey;
        uint8_t CCombatNode::*m_pByte;
    };
    static constexpr STimeKey kTimeKeys[] = {{"startchaintime", &CCombatNode::m_uStartChainTime},
                                             {"endchaintime", &CCombatNode::m_uEndChainTime},
                                             {"endactiontime", &CCombatNode::m_uEndActionTime},
                                             {"StartInputTime", &CCombatNode::m_uStartInputTime},
                                             {"turnrate", &CCombatNode::m_uTurnRate}};
    // These names are kept in the extra record, so setting one makes the node take a record.
    struct SNameKey
    {
        const char* m_pKey;
        handle_str<3> CCombatNodeExtra::*m_pName;
    };
    static constexpr SNameKey kNameKeys[] = {{"Fallback", &CCombatNodeExtra::m_fallback},
                                             {"ComboTextStarter", &CCombatNodeExtra::m_comboTextStarter},
                                             {"ComboTextFinisher", &CCombatNodeExtra::m_comboTextFinisher},
                                             {"powerup_tag", &CCombatNodeExtra::m_powerupTag}};
    constexpr int32_t kFlagCount = int32_t(sizeof(kFlagKeys) / sizeof(kFlagKeys[0]));
    constexpr int32_t kTimeCount = int32_t(sizeof(kTimeKeys) / sizeof(kTimeKeys[0]));
    constexpr int32_t kNameCount = int32_t(sizeof(kNameKeys) / sizeof(kNameKeys[0]));
    // Rows of the key index: the three tables, then the keys of their own.
    enum : int32_t
    {
        // The tables take consecutive ranges of rows, and the dispatch below relies on this order:
        // it compares the row with the start of the next range. A key of its own needs an entry
        // here before kRowCount, its text in the list below and a case in the switch.
        kRowFlags = 0,
        kRowTimes = kRowFlags + kFlagCount,
        kRowNames = kRowTimes + kTimeCount,
        kRowImpact = kRowNames + kNameCount,
        kRowName,
        kRowHandler,
        kRowDescription,
        kRowInherit,
        kRowAirborne,
        kRowAINoPush,
        kRowIcon,
        kRowPlaySpeed,
        kRowBlendTime,
        kRowAnim,
        kRowPriority,
        kRowPriorityOverride,
        kRowAIReuse,
        kRowAIType,
        kRowAICombo,
        kRowAIComboRange,
        kRowEnergy,
        kRowAbort,
        kRowCount
    };
    // The keys in row order, and their index, made by the compiler.
    static constexpr auto kKeys = [] {
        struct SKeys
        {
            const char* m_ap[kRowCount];
        } rows{};
        // Filled from the same tables that the dispatch reads, so the position of a key and the
        // row it selects cannot drift apart.
        const char** keys = rows.m_ap;
        for (int32_t i = 0; i < kFlagCount; ++i) keys[kRowFlags + i] = kFlagKeys[i].m_pKey;
        for (int32_t i = 0; i < kTimeCount; ++i) keys[kRowTimes + i] = kTimeKeys[i].m_pKey;
        for (int32_t i = 0; i < kNameCount; ++i) keys[kRowNames + i] = kNameKeys[i].m_pKey;
        keys[kRowImpact] = "takeimpactdamage";
        keys[kRowName] = "Name";
        keys[kRowHandler] = "Handler";
        keys[kRowDescription] = "Description";
        keys[kRowInherit] = "inherit";
        keys[kRowAirborne] = "AirborneMovement";
        keys[kRowAINoPush] = "AINoPush";
        keys[kRowIcon] = "icon";
        keys[kRowPlaySpeed] = "PlaySpeed";
        keys[kRowBlendTime] = "BlendTime";
        keys[kRowAnim] = "animenum";
        keys[kRowPriority] = "priority";
        keys[kRowPriorityOverride] = "priority_override";
        keys[kRowAIReuse] = "aireusetime";
        keys[kRowAIType] = "aitype";
        keys[kRowAICombo] = "aicombotype";
        keys[kRowAIComboRange] = "aicomborange";
        keys[kRowEnergy] = "energypersecond";
        keys[kRowAbort] = "abort_time";
        return rows;
    }();
    static constexpr TEventKeyTable<kRowCount> kIndex(kKeys.m_ap);
    static_assert(kRowCount <= 127, "a row fits the memo's answer");
    const auto rowOf = [](const char* name) { return kIndex.Find(kKeys.m_ap, name); };
    // The memo, when given, remembers the row for a key text; the lambda is the lookup it falls
    // back on.
    const int32_t row = memo ? memo->Get(CStyleNameMemo::kNodeKey, key, rowOf) : rowOf(key);
    if (row < 0) return false;
    if (row < kRowTimes)
    {
        const SFlagKey& flag = kFlagKeys[row - kRowFlags];
        // A value that is not true clears the bit, which is how a block switches off a flag it
        // inherited.
        SetBit(this->*flag.m_pFlags, flag.m_uBit, IsTrueText(value));
        return true;
    }
    if (row < kRowNames)
    {
        // All five keys share the encoding for 0 to 1, the turn rate included, so a larger number
        // is stored as 1.
        this->*kTimeKeys[row - kRowTimes].m_pByte = EncodeTimeByte(ParseDecimalNumber(value));
        return true;
    }
    if (row < kRowImpact)
    {
        if (CCombatNodeExtra* extra = MakeExtra())
            extra->*kNameKeys[row - kRowNames].m_pName = memo ? memo->GetName(value) : handle_str<3>(value);
        return true;
    }
    switch (row)
    {
    case kRowImpact:
        // Reversed against the flag table: any text but "false" sets this bit.
        SetBit(m_uFlagsA, kATakesImpactDamage, !EqualsNoCase(value, "false"));
        return true;
    case kRowName:
        m_name = memo ? memo->GetName(value) : handle_str<3>(value);
        if (IsFinisherName(value)) m_uFlagsD |= kDFinisher;
        return true;
    case kRowHandler:
        m_pHandler = GetCombatNodeHandler(value);
        return true;
    // Accepted so that they do not count as unknown keys. The inherit key has already been acted
    // on by ParseNodeBlock, before any attribute is read.
    case kRowDescription:
    case kRowInherit:
        return true;
    case kRowAirborne:
    case kRowAINoPush:
        // Bit 1 is read back by IsAirborneMovement and bit 2 by IsAINoPush.
        if (CCombatNodeExtra* extra = MakeExtra())
            SetBit(extra->m_uFlags, row == kRowAINoPush ? 2 : 1, IsTrueText(value));
        return true;
    case kRowIcon:
        m_uIcon = uint8_t(ParseLeadingInteger(value));
        return true;
    case kRowPlaySpeed:
        m_uPlaySpeed = ParseTalentValueParamFloat(value);
        return true;
    case kRowBlendTime:
        m_uBlendTime = EncodeBlendTime(ParseDecimalNumber(value));
        return true;
    case kRowAnim:
    {
        const auto animIdOf = [](const char* name) {
            // Starts from -1, the same value that a reset node has for no animation.
            int32_t id = -1;
            LookupAnimId(name, id);
            return id;
        };
        m_iAnimId = memo ? memo->GetAnimId(value, animIdOf) : animIdOf(value);
        return true;
    }
    case kRowPriority:
        m_iPriority = ParsePriority(value);
        return true;
    case kRowPriorityOverride:
        m_iPriorityOverride = ParsePriority(value);
        return true;
    case kRowAIReuse:
        // Stored as a signed byte of seconds: a number beyond it takes the nearest bound.
        m_uAIReuseTime = uint8_t(ClampToInt<int8_t>(ParseDecimalNumber(value)));
        return true;
    case kRowAIType:
    {
        const int32_t index = IndexOfExact(kAITypes, value);
        // "null" is row 0 and is stored, so it clears an inherited type; an unknown word leaves
        // that type in place.
        if (index >= 0) m_uAIType = uint8_t(index);
        return true;
    }
    case kRowAICombo:
    {
        const int32_t index = IndexOfExact(kAIComboTypes, value);
        // "start" is 1 and "end" is 2, and they are added to what is there, so a node given both
        // holds 3. "null" and unknown words change nothing.
        if (index > 0) m_uAICombo = uint8_t(m_uAICombo | index);
        return true;
    }
    case kRowAIComboRange:
    {
        const int32_t index = IndexOfExact(kAIComboRanges, value);
        // The range goes into the high half of the byte, clear of the combo type: "end" with "far"
        // gives 2 + 3 * 16 = 0x32.
        if (index > 0) m_uAICombo = uint8_t(m_uAICombo | (index * 16));
        return true;
    }
    case kRowEnergy:
        ParseTalentValueRange(m_auEnergyPerSecond, value);
        // Records that the key was given, which the numbers alone cannot show when they are 0.
        m_uFlagsC |= kCEnergyPerSecond;
        return true;
    case kRowAbort:
        m_uAbortTime = EncodeAbortTime(ParseDecimalNumber(value));
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------
// Block parse

void CCombatNode::CopyNode(const CCombatNode& source)
{
    // The reset below would wipe the source if it were this node.
    if (&source == this) return;
    // Gives back the old records first, so the copy starts with no extra, chain or events of its
    // own and nothing of the former node shows through.
    ResetNode();
    m_pStyle = source.m_pStyle;
    m_name = source.m_name;
    m_uPlaySpeed = source.m_uPlaySpeed;
    m_auEnergyPerSecond[0] = source.m_auEnergyPerSecond[0];
    m_auEnergyPerSecond[1] = source.m_auEnergyPerSecond[1];
    m_uBlendTime = source.m_uBlendTime;
    m_uStartChainTime = source.m_uStartChainTime;
    m_uEndChainTime = source.m_uEndChainTime;
    m_uEndActionTime = source.m_uEndActionTime;
    m_uStartInputTime = source.m_uStartInputTime;
    m_uTurnRate = source.m_uTurnRate;
    m_iAnimId = source.m_iAnimId;
    m_iPriority = source.m_iPriority;
    m_iPriorityOverride = source.m_iPriorityOverride;
    m_uFlagsA = source.m_uFlagsA;
    m_uFlagsB = source.m_uFlagsB;
    // Only part of these two flag bytes is inherited: 0x7C takes bits 2 to 6 of the first and 0x64
    // takes bits 2, 5 and 6 of the second. The other bits keep their reset values.
    m_uFlagsC = uint8_t((m_uFlagsC & ~0x7Cu) | (source.m_uFlagsC & 0x7Cu));
    m_uFlagsD = uint8_t((m_uFlagsD & ~0x64u) | (source.m_uFlagsD & 0x64u));
    m_uAIType = source.m_uAIType;
    m_uAICombo = source.m_uAICombo;
    m_uAIReuseTime = source.m_uAIReuseTime;
    if (const CCombatNodeExtra* from = source.GetExtra())
    {
        // The contents are copied into a record of this node's own; sharing the handle would have
        // both nodes free the same record.
        if (CCombatNodeExtra* to = MakeExtra())
        {
            to->m_comboTextStarter = from->m_comboTextStarter;
            to->m_comboTextFinisher = from->m_comboTextFinisher;
            to->m_powerupTag = from->m_powerupTag;
            to->m_fallback = from->m_fallback;
            to->m_uFlags = from->m_uFlags;
            to->m_requirements.Assign(from->m_requirements);
        }
    }
    m_idleChain = source.m_idleChain;
    SCombatNodePools* pools = Pools();
    if (const SChainRecord* from =
            source.m_iChain != -1 && pools ? pools->m_chains.Find(uint32_t(source.m_iChain)) : nullptr)
    {
        // The node has no chain record yet: the first target set takes one (a fresh record
        // is empty, so the empty targets before it need no writing), and the rest are copied
        // into it at once.
        int32_t action = 1;
        // For a source with targets for actions 2 and 9 the search stops at 2, which takes the
        // record, and the loop below writes 3 and up, with 9 among them.
        while (action < kChainActions && from->m_aTargets[action].empty())
            ++action;
        if (action < kChainActions)
        {
            SetChainHandle(action, from->m_aTargets[action]);
            // Looked up again because the call above may have found the chain pool full; the
            // targets are then left out.
            if (SChainRecord* to = m_iChain != -1 ? pools->m_chains.Find(uint32_t(m_iChain)) : nullptr)
                for (++action; action < kChainActions; ++action)
                    to->m_aTargets[action] = from->m_aTargets[action];
        }
    }
    m_pHandler = source.m_pHandler;
    CombatEventPool& events = RegistryEvents();
    // The source's list link by link (an event missing from the pool is passed over); the
    // links this node takes are its own.
    EventLinkPool* links = source.m_iFirstLink != -1 ? GetEventLinkPool() : nullptr;
    for (int32_t at = source.m_iFirstLink; links && at != -1;)
    {
        const SEventLink* link = links->Get(uint32_t(at));
        if (!link) break;
        // Advanced before the skips below, so that passing over an event moves on to the next link
        // and does not loop on the same one.
        at = link->m_iNext;
        const CCombatNodeEvent* from = GetCombatEvent(events, link->m_uEventHandle);
        if (!from) continue;
        // The copy is made as an event of the same type as the source's, since CopyFrom fills an
        // existing event and cannot choose its type.
        const handle_str<3> keyword = from->GetTypeKeyword();
        const uint32_t handle = CreateCombatEventStamped(events, keyword.c_str(), keyword);
        CCombatNodeEvent* event = GetCombatEvent(events, handle);
        if (!event) continue;
        event->SetOwner(this);
        // Must come before AppendEvent, which reads the critical mode from the event to mark the
        // node.
        event->CopyFrom(from);
        // An event the list cannot take is given back rather than left in the pool.
        if (!AppendEvent(handle)) FreeCombatEvent(events, handle);
    }
    m_uIcon = source.m_uIcon;
}

void CCombatNode::AddTrigger(CEventTemplates* local, CEventTemplates* styleTemplates, const XmlbNode* trigger,
                             CFightStyle* style)
{
    if (!trigger) return;
    AddTriggerWithKeys(local, styleTemplates, trigger, style, SEventBlockKeys(trigger));
}

void CCombatNode::AddTriggerWithKeys(CEventTemplates* local, CEventTemplates* styleTemplates,
                                     const XmlbNode* trigger, CFightStyle* style, const SEventBlockKeys& keys)
{
    // The skin filter is tested first, so a filtered trigger neither changes an existing event nor
    // makes a new one.
    if (IsFilteredBySkinFilter(keys.Get(SEventBlockKeys::kSkinFilter), style)) return;
    if (const char* tag = keys.Get(SEventBlockKeys::kTag))
    {
        // A tag that matches edits that event in place, which lets an inheriting block change one
        // inherited trigger without repeating the rest. The event keeps its position in the list.
        if (CCombatNodeEvent* event = FindEventByTag(uint8_t(ParseLeadingInteger(tag))))
        {
            event->ParseBlock(trigger);
            return;
        }
    }
    // A trigger that names no event of the list makes one, of its name.
    CombatEventPool& events = RegistryEvents();
    const char* keyword = nullptr;
    const uint32_t handle = CreateEventFromKeys(local, styleTemplates, trigger, keys, events, this, keyword);
    // An event that found no room on the list belongs to nobody, so it is freed here.
    if (handle && !AppendEvent(handle)) FreeCombatEvent(events, handle);
    // A type no event has (a misspelt keyword) leaves the move short of the trigger: said, so
    // that a modder learns of it.
    const char* type = keys.Get(SEventBlockKeys::kType);
    EEventKind kind;
    // A missing event alone is no proof of a bad keyword, so the type is looked up again and only
    // an unknown one is reported.
    if (!handle && type && type[0] && !LookupEventKeyword(type, kind))
    {
        const char* path = style ? style->GetPathName()->c_str() : "";
        const char* trig = keys.Get(SEventBlockKeys::kName);
        // Each text is replaced by an empty one when null, because a null for a %s has no defined
        // result.
        ReportError("fight style \"%s\": move \"%s\": trigger \"%s\" has the unknown type \"%s\"; it is left out\n",
                    path ? path : "", m_name.c_str(), trig ? trig : "", type);
    }
}

namespace
{
// The children of a node block that its parse reads, by name (ignoring case).
enum EBlockChild : uint8_t
{
    // These values index SBlockChildren's m_abHas, so a further kind needs a larger array there.
    kChildOther,
    kChildEvent,
    kChildTrigger,
    kChildChain,
    kChildRequire
};

EBlockChild BlockChildKind(const char* name)
{
    if (!name) return kChildOther;
    // Setting bit 0x20 makes an ASCII letter lower case, so one switch on the first letter rules
    // out most names before a full comparison.
    switch (name[0] | 0x20)
    {
    case 'e':
        return EqualsNoCase(name, "event") ? kChildEvent : kChildOther;
    case 't':
        return EqualsNoCase(name, "trigger") ? kChildTrigger : kChildOther;
    case 'c':
        return EqualsNoCase(name, "chain") ? kChildChain : kChildOther;
    case 'r':
        return EqualsNoCase(name, "require") ? kChildRequire : kChildOther;
    default:
        return kChildOther;
    }
}

// The block's children told apart in one walk, for a block of up to kCapacity children;
// a longer block is walked by name for each kind, as it was.
struct SBlockChildren
{
    // A block with exactly 64 children is still listed; the 65th switches the whole block to the
    // walk by name.
    static constexpr int32_t kCapacity = 64;
    const XmlbNode* m_apChildren[kCapacity];
    uint8_t m_auKinds[kCapacity];
    int32_t m_iCount = 0;
    bool m_bListed = true;
    // One entry for each EBlockChild value.
    bool m_abHas[5] = {};

    SBlockChildren(const XmlbNode* block, CStyleNameMemo* memo)
    {
        for (const XmlbNode* child = block->GetFirstChild(); child; child = child->GetNextSibling())
        {
            if (m_iCount == kCapacity)
            {
                // What was gathered so far is not used after this: Has answers true for each kind,
                // and ForEach searches the block itself.
                m_bListed = false;
                return;
            }
            const char* name = child->GetName();
            const EBlockChild kind =
                memo ? EBlockChild(memo->Get(CStyleNameMemo::kBlockChild, name,
                                             [](const char* text) { return int32_t(BlockChildKind(text)); }))
                     : BlockChildKind(name);
            m_apChildren[m_iCount] = child;
            m_auKinds[m_iCount++] = kind;
            m_abHas[kind] = true;
        }
    }
    // Whether the block has a child of the kind; unknown (true) for a block not listed.
    bool Has(EBlockChild kind) const { return !m_bListed || m_abHas[kind]; }
    // Calls the function for each child of the kind in document order.
    template <class F> void ForEach(const XmlbNode* block, EBlockChild kind, const char* name, F&& function) const
    {
        if (m_bListed)
        {
            for (int32_t i = 0; i < m_iCount; ++i)
                if (m_auKinds[i] == kind) function(m_apChildren[i]);
            return;
        }
        for (const XmlbNode* child = block->FindChild(name); child; child = block->FindNextChild(name, child))
            function(child);
    }
};
} // namespace

// Lays a block over the node and does not reset it first, so what the block leaves out stays as it
// was or as inherited. The order of the steps carries the meaning, as later ones build on or
// replace what earlier ones left. False is returned only for a missing block.
bool CCombatNode::ParseNodeBlock(const XmlbNode* block, CEventTemplates* styleTemplates, CFightStyle* style,
                                 CStyleNameMemo* memo)
{
    if (!block) return false;
    const SBlockChildren children(block, memo);
    // The block's own templates, made only for a block that defines some: most define
    // none, and an empty collection finds nothing, as no collection does.
    CEventTemplates* local =
        children.Has(kChildEvent) && block->FindChild("event") ? CEventTemplates::Create() : nullptr;
    // Inheritance comes first because CopyNode resets the node and would wipe anything parsed
    // before it. The parent must already be in the style: if it is not found, nothing is copied
    // and the parse goes on.
    if (const char* inherit = block->FindAttribute("inherit"))
        if (style)
            if (CCombatNode* found = style->FindNode(memo ? memo->GetName(inherit) : handle_str<3>(inherit)))
                CopyNode(*found);
    const XmlbAttribute* attributes = block->GetAttributes();
    // Runs over the copied values, so the block's own name and settings replace those of its
    // parent.
    for (uint32_t i = 0; i < block->GetAttributeCount(); ++i)
        ParseNodeKeyWith(attributes[i].m_pszName, attributes[i].m_pszValue, memo);
    // The templates must be read before the triggers below, which are created from them. Document
    // order between the two kinds therefore does not matter.
    if (local)
        children.ForEach(block, kChildEvent, "event", [&](const XmlbNode* child) {
            ParseEventTemplate(local, styleTemplates, child, style, memo);
        });
    children.ForEach(block, kChildTrigger, "trigger", [&](const XmlbNode* child) {
        const SEventBlockKeys keys(child, memo);
        // Drops the inherited events and those of earlier triggers in this block. The presence of
        // the key is enough, its value is not looked at, and the same trigger may then add an
        // event of its own.
        if (keys.Get(SEventBlockKeys::kReset)) ClearEvents();
        // A trigger with neither a name nor a tag adds nothing; it can only serve as a reset.
        if (keys.Get(SEventBlockKeys::kName) || keys.Get(SEventBlockKeys::kTag))
            AddTriggerWithKeys(local, styleTemplates, child, style, keys);
    });
    // The list walked link by link, up to the first event missing from the pool: once for
    // the highest tag, keeping the events walked, then over those for the untagged ones
    // (again by link when the list is longer than kept).
    constexpr int32_t kKept = 64;
    // The pointers stay good for the second pass, since nothing in between adds or frees an event.
    CCombatNodeEvent* kept[kKept];
    int32_t keptCount = 0;
    bool allKept = true;
    int32_t highest = 0;
    ForEachNodeEvent(*this, [&](CCombatNodeEvent* event) {
        if (event->GetTag() > highest) highest = event->GetTag();
        if (keptCount < kKept)
            kept[keptCount++] = event;
        else
            allKept = false;
    });
    int32_t untagged = 0;
    if (allKept)
    {
        // Untagged events are numbered down from the top, below the room left for the highest tag
        // in use. With a highest tag of 3 the first gets 255 - 4 = 251 and the second 250; with no
        // tags at all they get 254 and 253.
        for (int32_t i = 0; i < keptCount; ++i)
            if (kept[i]->GetTag() == 0) kept[i]->SetTag(uint8_t(255 - (highest + ++untagged)));
    }
    else
        ForEachNodeEvent(*this, [&](CCombatNodeEvent* event) {
            if (event->GetTag() == 0) event->SetTag(uint8_t(255 - (highest + ++untagged)));
        });
    children.ForEach(block, kChildChain, "chain", [&](const XmlbNode* child) { ParseChainWith(child, memo); });
    // Actions 29 and 34 are "touch" and "samepowerclick". The flags are worked out after the
    // chains are read, so inherited targets count as well as the block's own.
    if (!GetChain(29)->empty()) m_uFlagsB |= kBHasTouchChain;
    if (!GetChain(34)->empty()) m_uFlagsC |= kCStorePowerButtons;
    // Without an extra record (its pool full) the requirements read are dropped; they never
    // go into the shared empty set. A block without a "require" child reads none.
    if (children.Has(kChildRequire))
    {
        // Loaded into a set of its own first, so when Load returns false the node keeps the
        // requirements it inherited.
        CRequirements requirements;
        if (requirements.Load(block))
            if (CCombatNodeExtra* extra = MakeExtra()) extra->m_requirements.Assign(requirements);
    }
    // The block's templates serve this one parse. No return lies between their creation and this
    // line, and a new early exit would have to free them too.
    CEventTemplates::Destroy(local);
    return true;
}
