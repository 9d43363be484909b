// AI attack patterns: named sequences of nodes that move a brain's actor to waypoints,
// press attacks at heroes, test conditions and jump, answer interrupts, play sounds and
// switch the brain (and the boss record) into boss states. The zone's pattern manager
// keeps the templates read from pattern files and character data and the per-brain
// instances, both in fixed pools with generation-tested handles.
#pragma once
#include <cstdint>

#include "ai/patterns/PatternNodes.h"
#include "core/HandleStr.h"

class CActorAIDecision;
class XmlbNode;

constexpr int32_t kPatternSequences = 11;
constexpr int32_t kPatternNodes = 6;
constexpr int32_t kPatternTemplates = 5;
constexpr int32_t kPatternInstances = 20;

// One pattern. An instance copies its template's record, node references included, so the
// nodes (and their state) are the template's, shared by every instance of the pattern.
class CAIPattern
{
  public:
    CAIPattern();
    virtual ~CAIPattern();
    CAIPattern(const CAIPattern&) = delete;
    CAIPattern& operator=(const CAIPattern&) = delete;

    // Takes the template's name, start time, sequences and node references.
    void CopyFrom(const CAIPattern& other);
    BasePatternNode* GetNode(int32_t sequence, int32_t node) const;
    int32_t GetNodeCount(int32_t sequence) const;

    handle_str<3> m_name;
    float m_fStartTime = 0.0f;
    uint32_t m_uSequenceCount = 0;
    int32_t m_aiNodeCounts[kPatternSequences] = {};
    handle_str<3> m_aSequenceNames[kPatternSequences];
    struct SElement
    {
        alignas(8) unsigned char m_storage[kPatternNodeStorage];
        BasePatternNode* m_pNode = nullptr;
    };
    SElement m_aNodes[kPatternSequences][kPatternNodes];
};

class IPatternManager
{
  public:
    virtual uint32_t CreateInstance(handle_str<3> name) = 0;
    virtual void LoadPattern(const char* file, const char* patternName) = 0;
    virtual void FreeInstance(uint32_t instance) = 0;
    virtual void ClearAll() = 0;
    virtual uint32_t Instantiate(const char* patternName) = 0;
    virtual uint32_t ParsePattern(const XmlbNode* element, handle_str<3> name) = 0;
    virtual bool StepPattern(uint32_t instance, int32_t& sequence, int32_t& node, CActorAIDecision* brain) = 0;
    virtual void EnterNode(uint32_t instance, int32_t sequence, int32_t node, CActorAIDecision* brain) = 0;
    virtual void AdvanceNode(uint32_t instance, int32_t sequence, int32_t& node, CActorAIDecision* brain) = 0;
    virtual void JumpToSequence(uint32_t instance, handle_str<3> name, CActorAIDecision* brain) = 0;
    virtual void NoOp() = 0;
    virtual void SetSequence(uint32_t instance, int32_t& sequence, int32_t& node, const char* name,
                             CActorAIDecision* brain) = 0;
    virtual void DispatchInterrupt(uint32_t instance, int32_t sequence, int32_t node, CActorAIDecision* brain) = 0;
    virtual bool IsCurrentNodeFinished(uint32_t instance, int32_t sequence, int32_t node) = 0;
    virtual float GetSequenceStartTime(uint32_t instance) = 0;

  protected:
    ~IPatternManager() = default;
};

class CPatternManager final : public IPatternManager
{
  public:
    CPatternManager();
    // On storage known to be all zero bytes the slots are taken as they lie: a zeroed slot
    // is empty at generation 1, so its pages stay untouched until a pattern uses them.
    explicit CPatternManager(bool storageZeroed);
    ~CPatternManager();
    CPatternManager(const CPatternManager&) = delete;
    CPatternManager& operator=(const CPatternManager&) = delete;

    uint32_t CreateInstance(handle_str<3> name) override;
    // Reads "data/aipatterns/<file>.xmlb" from the zone's data-file cache; a name whose
    // path would not fit is refused and reported.
    void LoadPattern(const char* file, const char* patternName) override;
    void FreeInstance(uint32_t instance) override;
    void ClearAll() override;
    uint32_t Instantiate(const char* patternName) override;
    // Sequences past 11 and nodes past 6 in a sequence are ignored and reported.
    uint32_t ParsePattern(const XmlbNode* element, handle_str<3> name) override;
    bool StepPattern(uint32_t instance, int32_t& sequence, int32_t& node, CActorAIDecision* brain) override;
    void EnterNode(uint32_t instance, int32_t sequence, int32_t node, CActorAIDecision* brain) override;
    void AdvanceNode(uint32_t instance, int32_t sequence, int32_t& node, CActorAIDecision* brain) override;
    void JumpToSequence(uint32_t instance, handle_str<3> name, CActorAIDecision* brain) override;
    void NoOp() override {}
    void SetSequence(uint32_t instance, int32_t& sequence, int32_t& node, const char* name,
                     CActorAIDecision* brain) override;
    void DispatchInterrupt(uint32_t instance, int32_t sequence, int32_t node, CActorAIDecision* brain) override;
    bool IsCurrentNodeFinished(uint32_t instance, int32_t sequence, int32_t node) override;
    float GetSequenceStartTime(uint32_t instance) override;
    uint32_t CreateTemplate(handle_str<3> name);

    // The template of the name (case-insensitive), 0 when none.
    uint32_t FindTemplate(const char* name) const;
    CAIPattern* GetInstance(uint32_t handle);
    CAIPattern* GetTemplate(uint32_t handle);
    int32_t CountInstances() const;
    int32_t CountTemplates() const;

  private:
    struct SSlot
    {
        // Left unset by the constructor on zeroed storage; see CPatternManager(bool).
        CAIPattern* m_pPattern;
        uint32_t m_uGenerationsPast; // the generation less one, so that zero bytes read as 1
        alignas(CAIPattern) unsigned char m_storage[sizeof(CAIPattern)];
        uint32_t Generation() const { return m_uGenerationsPast + 1; }
    };
    // used has bit i set while slot i holds a pattern, so that finding a free slot or a
    // name reads only the slots in use.
    template <int32_t N> static uint32_t Create(SSlot (&slots)[N], uint32_t& used, uint32_t mask, handle_str<3> name);
    template <int32_t N> static CAIPattern* Resolve(SSlot (&slots)[N], uint32_t mask, uint32_t handle);
    template <int32_t N> static void Free(SSlot (&slots)[N], uint32_t& used, uint32_t mask, uint32_t handle);

    // Zero bytes on zeroed storage: no slot in use.
    uint32_t m_uTemplatesUsed;
    uint32_t m_uInstancesUsed;
    SSlot m_aTemplates[kPatternTemplates];
    SSlot m_aInstances[kPatternInstances];
};

// The zone's manager, made on first use.
CPatternManager& GetPatternManager();
bool IsPatternManagerLoaded();
// Destroys every pattern and forgets the manager (the zone tear-down).
void ClearPatterns();
uint32_t FindPatternTemplate(const char* name);
// The path of a pattern file; false (nothing written) when it would not fit in size bytes.
bool MakePatternPath(const char* file, char* out, int32_t size);
