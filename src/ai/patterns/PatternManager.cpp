// The zone's pattern manager: the template and instance pools, reading patterns from
// files and character data, and stepping a brain through its pattern.
#include "ai/patterns/PatternManager.h"

#include <bit>
#include <cstring>
#include <new>
#include <strings.h>

#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "core/Report.h"
#include "core/data/XmlbDocument.h"
#include "game/session/Game.h"

namespace
{
// Low bits of a handle hold the slot index: 3 bits for 5 templates, 5 bits for 20 instances. The
// slot's generation sits above them, so instance slot 3 at generation 1 gives 3 | 1 * 32 = 35.
// Generations start at 1, which leaves 0 free to mean no pattern.
constexpr uint32_t kTemplateMask = 7;
constexpr uint32_t kInstanceMask = 31;
constexpr uint32_t kPatternPool = 12;

// Raw static storage, so the manager is built by placement new on first use and destroyed by an
// explicit destructor call in ClearPatterns. The pointer below is null whenever no manager stands
// in it.
alignas(CPatternManager) unsigned char s_managerStorage[sizeof(CPatternManager)];
CPatternManager* s_pManager = nullptr;

float Now()
{
    IGame* game = GetGame();
    return game ? game->GetGameTime() : 0.0f;
}
} // namespace

// ----- the pattern record -----

CAIPattern::CAIPattern() : m_fStartTime(Now()) {}

CAIPattern::~CAIPattern()
{
    // Only the nodes built in this record's own storage are destroyed; an instance holds
    // references to its template's.
    for (auto& sequence : m_aNodes)
        for (SElement& element : sequence)
            if (element.m_pNode && static_cast<void*>(element.m_pNode) == static_cast<void*>(element.m_storage))
                element.m_pNode->~BasePatternNode();
}

// The node pointers still aim into the template's storage, so the template must outlive the copy,
// and the destructor's address test leaves those nodes alone. The start time is the template's
// too, replacing the one stamped at construction, until a jump sets a new one.
void CAIPattern::CopyFrom(const CAIPattern& other)
{
    m_name = other.m_name;
    m_fStartTime = other.m_fStartTime;
    m_uSequenceCount = other.m_uSequenceCount;
    for (int32_t s = 0; s < kPatternSequences; ++s)
    {
        m_aiNodeCounts[s] = other.m_aiNodeCounts[s];
        m_aSequenceNames[s] = other.m_aSequenceNames[s];
        for (int32_t n = 0; n < kPatternNodes; ++n)
            m_aNodes[s][n].m_pNode = other.m_aNodes[s][n].m_pNode;
    }
}

BasePatternNode* CAIPattern::GetNode(int32_t sequence, int32_t node) const
{
    // The test is against the array bounds, not the sequence's node count; an element past the
    // count holds a null pointer, so the caller gets null either way.
    if (sequence < 0 || sequence >= kPatternSequences || node < 0 || node >= kPatternNodes) return nullptr;
    return m_aNodes[sequence][node].m_pNode;
}

int32_t CAIPattern::GetNodeCount(int32_t sequence) const
{
    return sequence >= 0 && sequence < kPatternSequences ? m_aiNodeCounts[sequence] : 0;
}

// ----- the pools -----

CPatternManager::CPatternManager() : CPatternManager(false) {}

CPatternManager::CPatternManager(bool storageZeroed)
{
    if (storageZeroed) return;
    m_uTemplatesUsed = 0;
    m_uInstancesUsed = 0;
    for (SSlot& slot : m_aTemplates)
        slot.m_pPattern = nullptr, slot.m_uGenerationsPast = 0;
    for (SSlot& slot : m_aInstances)
        slot.m_pPattern = nullptr, slot.m_uGenerationsPast = 0;
}

CPatternManager::~CPatternManager()
{
    ClearAll();
}

// Builds a pattern in a free slot and returns its handle, or 0 when the pool is full. With slots
// 0, 1 and 3 in use (binary 1011), countr_one gives 2, so slot 2 is taken.
template <int32_t N>
uint32_t CPatternManager::Create(SSlot (&slots)[N], uint32_t& used, uint32_t mask, handle_str<3> name)
{
    static_assert(N <= 32, "a slot's bit fits the word");
    // The lowest free slot.
    const int32_t i = std::countr_one(used);
    // A full pool has its low N bits set, so i comes out as N or more. Leaving here also keeps the
    // shift below within the word.
    if (i >= N) return 0;
    SSlot& slot = slots[i];
    slot.m_pPattern = new (slot.m_storage) CAIPattern();
    slot.m_pPattern->m_name = name;
    used |= 1u << i;
    return uint32_t(i) | (slot.Generation() * (mask + 1));
}

// Turns a handle into its pattern, or null for 0, an empty slot or an outdated generation. Once
// instance slot 3 is freed and reused its handle is 67, and the old 35 fails because 35 / 32 is 1
// while the slot is at generation 2.
template <int32_t N> CAIPattern* CPatternManager::Resolve(SSlot (&slots)[N], uint32_t mask, uint32_t handle)
{
    if (!handle) return nullptr;
    const uint32_t index = handle & mask;
    // The template mask lets through indices 5 to 7, which have no slot behind them.
    if (index >= uint32_t(N)) return nullptr;
    SSlot& slot = slots[index];
    return slot.m_pPattern && handle / (mask + 1) == slot.Generation() ? slot.m_pPattern : nullptr;
}

// Freeing a stale or zero handle does nothing, so a second free of the same handle cannot hit the
// slot's next user.
template <int32_t N> void CPatternManager::Free(SSlot (&slots)[N], uint32_t& used, uint32_t mask, uint32_t handle)
{
    CAIPattern* pattern = Resolve(slots, mask, handle);
    if (!pattern) return;
    SSlot& slot = slots[handle & mask];
    pattern->~CAIPattern();
    slot.m_pPattern = nullptr;
    used &= ~(1u << (handle & mask));
    // Storing the current generation as the past count moves the slot on by one, which makes
    // outstanding handles stale. The limit is 27 bits, what an instance handle has left above its
    // 5 index bits; past it the slot returns to generation 1.
    slot.m_uGenerationsPast = slot.Generation() + 1 > 0x7ffffffu ? 0u : slot.Generation();
}

uint32_t CPatternManager::CreateInstance(handle_str<3> name)
{
    return Create(m_aInstances, m_uInstancesUsed, kInstanceMask, name);
}

uint32_t CPatternManager::CreateTemplate(handle_str<3> name)
{
    return Create(m_aTemplates, m_uTemplatesUsed, kTemplateMask, name);
}

CAIPattern* CPatternManager::GetInstance(uint32_t handle)
{
    return Resolve(m_aInstances, kInstanceMask, handle);
}

CAIPattern* CPatternManager::GetTemplate(uint32_t handle)
{
    return Resolve(m_aTemplates, kTemplateMask, handle);
}

void CPatternManager::FreeInstance(uint32_t instance)
{
    Free(m_aInstances, m_uInstancesUsed, kInstanceMask, instance);
}

void CPatternManager::ClearAll()
{
    // Instances first: they refer to their templates' nodes.
    for (uint32_t left = m_uInstancesUsed; left; left &= left - 1)
    {
        // The loop walks a copy of the used word, since Free clears bits in the member. The handle
        // is rebuilt from slot and generation because Free takes nothing else; the shifts 5 here
        // and 3 below must agree with the two masks.
        const int32_t i = std::countr_zero(left);
        Free(m_aInstances, m_uInstancesUsed, kInstanceMask, uint32_t(i) | (m_aInstances[i].Generation() << 5));
    }
    for (uint32_t left = m_uTemplatesUsed; left; left &= left - 1)
    {
        const int32_t i = std::countr_zero(left);
        Free(m_aTemplates, m_uTemplatesUsed, kTemplateMask, uint32_t(i) | (m_aTemplates[i].Generation() << 3));
    }
}

int32_t CPatternManager::CountInstances() const
{
    return std::popcount(m_uInstancesUsed);
}

int32_t CPatternManager::CountTemplates() const
{
    return std::popcount(m_uTemplatesUsed);
}

// Returns the handle rather than the slot, so template slot 2 at generation 1 comes back as 2 | 1
// << 3 = 10. The shift must follow kTemplateMask.
uint32_t CPatternManager::FindTemplate(const char* name) const
{
    if (!name || !name[0]) return 0;
    for (uint32_t left = m_uTemplatesUsed; left; left &= left - 1)
    {
        const int32_t i = std::countr_zero(left);
        const SSlot& slot = m_aTemplates[i];
        if (strcasecmp(slot.m_pPattern->m_name.c_str(), name) == 0) return uint32_t(i) | (slot.Generation() << 3);
    }
    return 0;
}

// Returns 0 both for an unknown name and for a full instance pool: in the second case the handle
// is 0, GetInstance gives null and the copy is skipped.
uint32_t CPatternManager::Instantiate(const char* patternName)
{
    CAIPattern* source = GetTemplate(FindTemplate(patternName));
    if (!source) return 0;
    const uint32_t handle = CreateInstance(source->m_name);
    if (CAIPattern* instance = GetInstance(handle)) instance->CopyFrom(*source);
    return handle;
}

// ----- reading -----

bool MakePatternPath(const char* file, char* out, int32_t size)
{
    static const char kFolder[] = "data/aipatterns/";
    static const char kExtension[] = ".xmlb";
    if (!file || !out || size <= 0) return false;
    // Folder and extension take 16 and 5 characters without their terminators. With a 256-byte
    // buffer the longest file name is 234: 16 + 234 + 5 = 255, leaving one byte for the final
    // zero.
    const size_t need = sizeof(kFolder) - 1 + std::strlen(file) + sizeof(kExtension) - 1;
    if (need >= size_t(size)) return false;
    std::strcpy(out, kFolder);
    std::strcat(out, file);
    std::strcat(out, kExtension);
    return true;
}

void CPatternManager::LoadPattern(const char* file, const char* patternName)
{
    if (!file || !file[0]) return;
    char path[256];
    if (!MakePatternPath(file, path, int32_t(sizeof(path))))
    {
        ReportError("AI pattern \"%.64s...\": the file name is too long", file);
        return;
    }
    XmlbDocument document;
    if (!document.Load(path, true, kPatternPool, false)) return;
    if (const XmlbNode* root = document.GetRoot("pattern")) ParsePattern(root, handle_str<3>(patternName));
}

uint32_t CPatternManager::ParsePattern(const XmlbNode* element, handle_str<3> name)
{
    // The first definition of a name wins: a later one is not parsed, and the caller gets the
    // existing template's handle. This comes before the null test, so a known name is answered
    // even without an element.
    if (const uint32_t known = FindTemplate(name.c_str())) return known;
    if (!element) return 0;
    const uint32_t handle = CreateTemplate(name);
    CAIPattern* pattern = GetTemplate(handle);
    if (!pattern)
    {
        ReportError("AI pattern \"%s\": no room for another pattern (%d in use)", name.c_str(), kPatternTemplates);
        return 0;
    }
    for (const XmlbNode* sequence = element->FindChild("sequence"); sequence;
         sequence = sequence->FindNextSibling("sequence"))
    {
        // The count doubles as the index of the sequence being filled and is raised only after its
        // nodes are read.
        const uint32_t s = pattern->m_uSequenceCount;
        if (s >= uint32_t(kPatternSequences))
        {
            ReportError("AI pattern \"%s\": sequences past %d are ignored", name.c_str(), kPatternSequences);
            break;
        }
        pattern->m_aSequenceNames[s] = handle_str<3>(sequence->FindAttribute("name"));
        for (const XmlbNode* node = sequence->FindChild("node"); node; node = node->FindNextSibling("node"))
        {
            int32_t& count = pattern->m_aiNodeCounts[s];
            if (count >= kPatternNodes)
            {
                ReportError("AI pattern \"%s\": nodes past %d in sequence %u are ignored", name.c_str(), kPatternNodes,
                            s);
                // Leaves only this sequence's node loop; the sequences that follow are still read.
                break;
            }
            CAIPattern::SElement& slot = pattern->m_aNodes[s][count];
            BasePatternNode* built = BuildPatternNode(node, slot.m_storage);
            // A node that could not be built does not raise the count, so the next one reuses this
            // storage and the built nodes stay contiguous from index 0.
            if (!built) continue;
            const char* fire = node->FindAttribute("fire");
            built->SetFireOnce(fire && std::strcmp(fire, "once") == 0);
            slot.m_pNode = built;
            ++count;
        }
        ++pattern->m_uSequenceCount;
    }
    return handle;
}

// ----- running -----

bool CPatternManager::StepPattern(uint32_t instance, int32_t& sequence, int32_t& node, CActorAIDecision* brain)
{
    // A handle that no longer resolves ends the step quietly. The result is true on each path, so
    // it does not tell whether the node moved on.
    CAIPattern* pattern = GetInstance(instance);
    if (!pattern) return true;
    const SPatternContext context = {brain, instance, pattern};
    BasePatternNode* current = pattern->GetNode(sequence, node);
    // While Run returns false the indices are left alone by this method, and the same node runs
    // again on the next step.
    if (!current || !current->Run(context)) return true;
    // The node may have jumped: the indices are the brain's as they stand now.
    node = node + 1 >= pattern->GetNodeCount(sequence) ? 0 : node + 1;
    // Past the last node the index wraps, so in a sequence of 3 nodes 2 goes to 0 and the sequence
    // repeats. The new node is entered now but first run on a later step; Enter's result is not
    // used here, unlike in AdvanceNode.
    if (BasePatternNode* next = pattern->GetNode(sequence, node)) next->Enter(context);
    return true;
}

void CPatternManager::EnterNode(uint32_t instance, int32_t sequence, int32_t node, CActorAIDecision* brain)
{
    CAIPattern* pattern = GetInstance(instance);
    if (!pattern) return;
    if (BasePatternNode* current = pattern->GetNode(sequence, node)) current->Enter({brain, instance, pattern});
}

// Moves on without running the current node, with the same wrap as StepPattern. If the new node's
// Enter returns false, it is run at once, and that step may move the index once more.
void CPatternManager::AdvanceNode(uint32_t instance, int32_t sequence, int32_t& node, CActorAIDecision* brain)
{
    CAIPattern* pattern = GetInstance(instance);
    if (!pattern) return;
    node = node + 1 >= pattern->GetNodeCount(sequence) ? 0 : node + 1;
    BasePatternNode* current = pattern->GetNode(sequence, node);
    if (current && !current->Enter({brain, instance, pattern})) StepPattern(instance, sequence, node, brain);
}

void CPatternManager::JumpToSequence(uint32_t instance, handle_str<3> name, CActorAIDecision* brain)
{
    // Cleared before the lookups, so a pending interrupt is dropped even when the instance or the
    // sequence name is not found.
    if (brain) brain->mPatternInterrupt = 0;
    CAIPattern* pattern = GetInstance(instance);
    if (!pattern || !brain) return;
    for (uint32_t s = 0; s < pattern->m_uSequenceCount && s < uint32_t(kPatternSequences); ++s)
    {
        // Names are compared by handle value, not by text. The loop does not stop at a match: if
        // two sequences share a name, both are entered in turn and the brain is left at the later
        // one.
        if (pattern->m_aSequenceNames[s].value() != name.value()) continue;
        pattern->m_fStartTime = Now();
        // Rearming reaches the template's shared nodes, so it also applies to the other instances
        // of the same pattern.
        for (int32_t n = 0; n < pattern->m_aiNodeCounts[s]; ++n)
            if (BasePatternNode* each = pattern->GetNode(int32_t(s), n)) each->Rearm();
        // The brain's position is set before the first node is entered, so code reached from Enter
        // already sees the new sequence and node.
        brain->mPatternSequence = int32_t(s);
        brain->mPatternNode = 0;
        if (BasePatternNode* first = pattern->GetNode(int32_t(s), 0)) first->Enter({brain, instance, pattern});
    }
}

// The two index references go unused, as JumpToSequence writes the position through the brain. The
// state is set before the jump, so a state chosen by the first node's Enter is not overwritten by
// 1.
void CPatternManager::SetSequence(uint32_t instance, int32_t&, int32_t&, const char* name, CActorAIDecision* brain)
{
    if (brain) brain->SetState(1);
    JumpToSequence(instance, handle_str<3>::Find(name), brain);
}

// Offers the interrupt to the sequence's nodes of kind 9 in order, wherever the brain currently
// stands, and stops at the first whose Run returns true.
void CPatternManager::DispatchInterrupt(uint32_t instance, int32_t sequence, int32_t, CActorAIDecision* brain)
{
    CAIPattern* pattern = GetInstance(instance);
    if (!pattern) return;
    const SPatternContext context = {brain, instance, pattern};
    for (int32_t n = 0; n < pattern->GetNodeCount(sequence); ++n)
    {
        BasePatternNode* each = pattern->GetNode(sequence, n);
        if (each && each->GetKind() == 9 && each->Run(context)) return;
    }
}

bool CPatternManager::IsCurrentNodeFinished(uint32_t instance, int32_t sequence, int32_t node)
{
    CAIPattern* pattern = GetInstance(instance);
    BasePatternNode* current = pattern ? pattern->GetNode(sequence, node) : nullptr;
    // A missing instance or node counts as finished, so a brain does not wait on a node that is
    // not there.
    return !current || current->IsFinished();
}

// Gives the time of the instance's last jump, or its template's creation time if it has not jumped
// yet; 0 for a handle that does not resolve.
float CPatternManager::GetSequenceStartTime(uint32_t instance)
{
    CAIPattern* pattern = GetInstance(instance);
    return pattern ? pattern->m_fStartTime : 0.0f;
}

// ----- the zone's manager -----

CPatternManager& GetPatternManager()
{
    // The static storage is zero until the first manager is built in it.
    static bool storageUsed = false;
    if (!s_pManager)
    {
        // After a tear-down the storage holds the old manager's bytes, so later managers must
        // reset the slots themselves. Generations then start again at 1, and an old handle could
        // match a new pattern, so handles must not be kept across ClearPatterns.
        s_pManager = new (s_managerStorage) CPatternManager(!storageUsed);
        storageUsed = true;
    }
    return *s_pManager;
}

bool IsPatternManagerLoaded()
{
    return s_pManager != nullptr;
}

void ClearPatterns()
{
    if (!s_pManager) return;
    // The destructor empties both pools through ClearAll; the pointer is cleared afterwards so
    // that the next GetPatternManager builds afresh.
    s_pManager->~CPatternManager();
    s_pManager = nullptr;
}

uint32_t FindPatternTemplate(const char* name)
{
    // Asks the pointer directly, so a lookup does not create a manager just to find it empty.
    return s_pManager ? s_pManager->FindTemplate(name) : 0u;
}

// ----- the brain's and the AI system's ways in -----

void CActorAIDecision::StepPattern()
{
    // mPatternState is the instance handle, 0 when the brain has no pattern. The indices go in by
    // reference, so a jump made inside a node's Run is seen by the step in progress.
    if (mPatternState && IsPatternManagerLoaded())
        GetPatternManager().StepPattern(mPatternState, mPatternSequence, mPatternNode, this);
}

void CActorAIDecision::EnterPatternNode()
{
    if (mPatternState && IsPatternManagerLoaded())
        GetPatternManager().EnterNode(mPatternState, mPatternSequence, mPatternNode, this);
}

bool CActorAIDecision::IsPatternNodeBusy()
{
    return mPatternState && IsPatternManagerLoaded() &&
           !GetPatternManager().IsCurrentNodeFinished(mPatternState, mPatternSequence, mPatternNode);
}

// Creates the manager if needed. The handle comes from a fresh lookup, so a failed load gives 0
// unless a template of that name was already there.
uint32_t CAi::LoadPattern(const char* file, const char* patternName)
{
    CPatternManager& manager = GetPatternManager();
    manager.LoadPattern(file, patternName);
    return manager.FindTemplate(patternName);
}

void CAi::SetPatternSequence(AIBrainHandle brain, const char* sequence)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b) return;
    if (!IsPatternManagerLoaded())
    {
        // Without a manager there is no sequence to jump to, but the brain still gets the state
        // that SetSequence would have set.
        b->SetState(1);
        return;
    }
    GetPatternManager().SetSequence(b->mPatternState, b->mPatternSequence, b->mPatternNode, sequence, b);
}
