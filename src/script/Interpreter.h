// The script interpreter: compiled scripts of command nodes, running instances with their
// own variables, the wait queue and the signal table, the native function table, the
// value pool, and the game and zone variables that outlive instances.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/free_ring.h"
#include "quib/map.h"
#include "quib/string.h"
#include "script/ScriptValue.h"

class CScriptSystem;

// The argument block a native handler receives.
struct SScriptArgs
{
    CVariable* m_apArgs[6];
    int32_t m_iCount;
};
using ScriptHandler = CVariable* (*)(SScriptArgs* args);

// One native function row: handler, name (exact case), return letter, argument letters.
struct TFunctionLookup
{
    ScriptHandler m_pHandler;
    const char* m_pName;
    const char* m_pReturnType;
    const char* m_pArgTypes;
};

// The argument at the index, null when there is none.
inline CVariable* GetScriptArg(const SScriptArgs* args, int32_t index)
{
    return args && index >= 0 && index < args->m_iCount && index < 6 ? args->m_apArgs[index] : nullptr;
}

// An argument read as the representation a native needs: 0, 0.0 or "" when absent.
inline int32_t GetScriptArgInt(const SScriptArgs* args, int32_t index)
{
    const CVariable* v = GetScriptArg(args, index);
    return v ? v->AsInt() : 0;
}
inline float GetScriptArgFloat(const SScriptArgs* args, int32_t index)
{
    const CVariable* v = GetScriptArg(args, index);
    return v ? v->AsFloat() : 0.0f;
}
inline const char* GetScriptArgText(const SScriptArgs* args, int32_t index)
{
    const CVariable* v = GetScriptArg(args, index);
    return v ? v->AsString() : "";
}

struct SCommandNode
{
    const char* m_pTargetName;
    int32_t m_iTargetSize;
    CVariable* m_apArgs[6];
    int32_t m_iArgCount;
    ScriptHandler m_pHandler;
    SCommandNode* m_pNext;
    SCommandNode* m_pElse;
    uint8_t m_bWait;
    uint8_t m_bConditional;
};

struct TSymbolicVariable
{
    CVariable* m_pPlaceholder;
    int32_t m_iType;
};

class CScript
{
  public:
    SCommandNode* m_pFirst = nullptr;
    quib::map_vs<quib::pstring_vs, TSymbolicVariable, 16> m_symbols;
    // Instances bound to the script; an unload asked for while some remain waits for them.
    int32_t m_iUses = 0;
    bool m_bUnloadPending = false;
};

// Instance variables are keyed by the placeholder standing for them in compiled nodes.
struct SVariableWrapper
{
    const CVariable* m_pPlaceholder = nullptr;
    friend bool operator<(SVariableWrapper a, SVariableWrapper b)
    {
        return a.m_pPlaceholder < b.m_pPlaceholder;
    }
};

class CScriptInstance
{
  public:
    SCommandNode* m_pResume = nullptr;
    CScript* m_pScript = nullptr;
    quib::map_vs<SVariableWrapper, CVariable*, 16> m_variables;
    CScriptStringPoolOf<640> m_text;
    bool m_bRunning = false;
    // Set while the wait queue or the signal table holds the instance.
    bool m_bParked = false;
    // Suspended on the script's last node: resuming it finishes it.
    bool m_bAtEnd = false;

    // The variables again by placeholder index, so that a call finds its arguments
    // without a search.
    CVariable* m_apBound[18] = {};

    CVariable* FindVariable(const CVariable* placeholder);
};

// The eighteen placeholders: owner, activator, and sixteen locals handed out in order.
CIntVariable* GetOwnerPlaceholder();
CIntVariable* GetActivatorPlaceholder();
CIntVariable* GetLocalPlaceholder(int32_t index);
// The placeholders themselves, built before the program's entry.
extern CIntVariable g_aScriptPlaceholders[18];
// 0 owner, 1 activator, 2 to 17 the locals; -1 for any other value. Compared as
// addresses: the end of the array is no object to convert to.
inline int32_t PlaceholderIndex(const CVariable* value)
{
    const auto address = reinterpret_cast<uintptr_t>(static_cast<const void*>(value));
    const auto first = reinterpret_cast<uintptr_t>(static_cast<const void*>(g_aScriptPlaceholders));
    const uintptr_t offset = address - first;
    if (address < first || offset >= sizeof(g_aScriptPlaceholders) || offset % sizeof(CIntVariable))
        return -1;
    return int32_t(offset / sizeof(CIntVariable));
}
inline bool IsPlaceholder(const CVariable* value)
{
    return PlaceholderIndex(value) >= 0;
}

inline CVariable* CScriptInstance::FindVariable(const CVariable* placeholder)
{
    const int32_t index = PlaceholderIndex(placeholder);
    return index >= 0 ? m_apBound[index] : nullptr;
}

class CScriptSystem
{
  public:
    static constexpr int32_t kNatives = 384;
    static constexpr int32_t kTextBytes = 9760;
    static constexpr int32_t kValues = 1104;
    static constexpr int32_t kZoneVars = 32;
    static constexpr int32_t kGameVars = 100;
    static constexpr int32_t kNodes = 608;
    static constexpr int32_t kScripts = 128;
    static constexpr int32_t kSignals = 16;
    static constexpr int32_t kInstances = 30;
    static constexpr int32_t kVarNameMax = 11;
    static constexpr int32_t kVarBlockBytes = 2112;

    CScriptSystem();
    CScriptSystem(const CScriptSystem&) = delete;
    CScriptSystem& operator=(const CScriptSystem&) = delete;
    ~CScriptSystem();

    // Natives.
    void RegisterNatives(int32_t count, const TFunctionLookup* rows);
    const TFunctionLookup* FindNative(const char* name) const;
    int32_t GetNativeCount() const { return m_natives.size(); }

    // Values.
    CVariable* MakeInt(int32_t value);
    CVariable* MakeFloat(float value);
    CVariable* MakeString(const char* text);
    void ReleaseValue(CVariable* value);
    int32_t GetValuesInUse() const { return m_valueRing.used_count(); }
    CScriptStringPool& GetTextPool() { return m_text; }

    // Game and zone variables.
    CVariable* GetGameVar(const char* name);
    CVariable* GetZoneVar(const char* name);
    void SetGameVar(const char* name, int32_t value);
    void SetZoneVar(const char* name, int32_t value);
    void ClearGameVars();
    void ClearZoneVars();
    const char* GetGameVarName(int32_t i) const;
    const char* GetZoneVarName(int32_t i) const;
    int32_t GetGameVarCount() const { return m_gameVars.size(); }
    int32_t GetZoneVarCount() const { return m_zoneVars.size(); }
    void ExportGameVars(int32_t* out) const;
    void ImportGameVars(const int32_t* in);
    // The save block: 32 zone records, then 100 game records of 16 bytes.
    void WriteVariableBlock(uint8_t* block) const;
    void ReadVariableBlock(const uint8_t* block);

    // Compiling.
    CScript* AllocScript();
    void FreeScript(CScript* script);
    SCommandNode* AllocNode();
    void FreeNode(SCommandNode* node);
    // Compiles the text (changed in place) into the script; "\r\n" for files, where a bare
    // line feed also ends a line, "\\n\\r" for inline call texts. A call the native table
    // cannot take (an unknown function, arguments of the wrong number or kind) is reported
    // with the source's name and line, and its line is dropped.
    void CompileText(CScript* script, char* text, const char* separator, const char* source = nullptr);
    void CompileLine(CScript* script, char* line);
    const char* CheckCall(CScript* script, const char* name, SCommandNode* node);
    // True when the compilation since the last AddScript lost a line to a full pool.
    bool CompileHitPoolLimit() const { return m_compile.m_bPoolFull; }
    // The block table of the compilation in progress: per block id its parent and kind
    // (0 open "if" block, 1 open "elif" or "else" block, 2 ended); -1 outside the table.
    int32_t GetCompileBlockCount() const { return m_compile.m_iBlocks; }
    int32_t GetCompileBlockParent(int32_t id) const
    {
        return id >= 0 && id < m_compile.m_iBlocks ? m_compile.m_aBlocks[id].m_iParent : -1;
    }
    int32_t GetCompileBlockKind(int32_t id) const
    {
        return id >= 0 && id < m_compile.m_iBlocks ? m_compile.m_aBlocks[id].m_iKind : -1;
    }
    int32_t GetCompileCurrentBlock() const { return m_compile.m_iStack > 0 ? CurrentBlock() : -1; }
    int32_t GetNodesInUse() const { return m_nodeRing.used_count(); }
    int32_t GetScriptsInUse() const { return m_scriptRing.used_count(); }

    // The script table.
    void AddScript(const char* name, CScript* script);
    CScript* FindScript(const char* name) const;
    void RemoveScript(const char* name);
    int32_t GetScriptCount() const { return m_scripts.size(); }

    // Running.
    CScriptInstance* AllocInstance();
    void BindInstance(CScriptInstance* instance, CScript* script);
    void SetBindings(CScriptInstance* instance, uint32_t owner, uint32_t activator);
    // True when the instance has finished; the caller then frees it.
    bool Execute(CScriptInstance* instance);
    // Gives the instance's variables back and frees its record.
    void FreeInstance(CScriptInstance* instance);
    int32_t GetInstancesInUse() const { return m_instanceRing.used_count(); }
    CScriptInstance* GetCurrentInstance() const { return m_pCurrent; }
    CVariable* GetBinding(int32_t index) const;

    // Waits. False when the request cannot be held (queue or table full, a name that has a
    // waiter already); null means the current instance.
    bool Schedule(float due, CScriptInstance* instance);
    void Update(float gameTime);
    bool WaitForSignal(const char* name, CScriptInstance* instance);
    bool ResumeSignal(const char* name);
    int32_t GetQueuedCount() const { return m_iHeapCount; }
    int32_t GetSignalCount() const { return m_signals.size(); }
    bool HasSignalWaiter(const char* name);

    void Reset();

  private:
    struct SBlock
    {
        int32_t m_iParent;
        int32_t m_iKind;
    };
    struct SLink
    {
        SCommandNode* m_pNode;
        int32_t m_iBlock;
    };
    struct SCompileState
    {
        SBlock m_aBlocks[64];
        int32_t m_iBlocks;
        int32_t m_aiStack[32];
        int32_t m_iStack;
        SLink m_aNext[32];
        int32_t m_iNext;
        SLink m_aElse[32];
        int32_t m_iElse;
        int32_t m_iLocals;
        bool m_bPoolFull;
        // The text being compiled, for reports: its name and the current line (1 on).
        const char* m_pSource;
        int32_t m_iLine;
        // Lines that cannot be read (cut short, a call inside a call): the first one's
        // number and why, and how many; reported once when the text is compiled.
        int32_t m_iUnreadLine;
        const char* m_pUnreadReason;
        int32_t m_iUnreadCount;
    };
    struct SHeapEntry
    {
        float m_fDue;
        int32_t m_iSlot;
    };
    struct SValueSlot
    {
        alignas(8) unsigned char m_auBytes[24];
    };
    static_assert(sizeof(CStringVariable) <= sizeof(SValueSlot) &&
                  sizeof(CFloatVariable) <= sizeof(SValueSlot) && sizeof(CIntVariable) <= sizeof(SValueSlot));

    void ClearCompileState();
    int32_t CurrentBlock() const { return m_compile.m_aiStack[m_compile.m_iStack - 1]; }
    // Resolves (or with apply false only counts) the pending links that a node compiled
    // in the current block fills.
    int32_t ResolveLinks(SCommandNode* node, bool elseLinks, bool apply);
    bool BlockResolves(int32_t block, bool elseLinks) const;
    void FreeScriptNodes(CScript* script);
    void ReleaseNodeArgs(SCommandNode* node);
    void FinishInstance(CScriptInstance* instance);
    void* TakeValueSlot();
    int32_t ScriptCompileCheck(CScript* script, const char* name, SCommandNode* node);
    void ReportRefusedCall(const char* name, const SCommandNode* node) const;
    CScriptStringPool& PoolFor(CScriptInstance* instance);
    // Sets an existing variable through a temporary value, as any assignment does; with
    // the value pool full the variable keeps its value.
    void AssignInt(CVariable* variable, int32_t value);

    quib::map_vs<handle_str<0>, const TFunctionLookup*, kNatives> m_natives;
    CScriptStringPoolOf<kTextBytes> m_text;
    SValueSlot m_aValues[kValues];
    quib::free_ring<kValues> m_valueRing;
    CIntVariable m_aZoneValues[kZoneVars];
    CIntVariable m_aGameValues[kGameVars];
    SCommandNode m_aNodes[kNodes];
    quib::free_ring<kNodes> m_nodeRing;
    CScript m_aScripts[kScripts];
    quib::free_ring<kScripts> m_scriptRing;
    quib::map_vs<quib::string_vs<12>, CVariable*, kZoneVars> m_zoneVars;
    quib::map_vs<handle_str<0>, CVariable*, kGameVars> m_gameVars;
    quib::map_vs<quib::string_vs<256>, CScript*, kScripts> m_scripts;
    quib::map_vs<quib::pstring_vs, CScriptInstance*, kSignals> m_signals;
    CScriptInstance m_aInstances[kInstances];
    quib::free_ring<kInstances> m_instanceRing;
    CScriptInstance* m_apWaitSlots[kInstances];
    quib::free_ring<kInstances> m_waitRing;
    SHeapEntry m_aHeap[kInstances];
    int32_t m_iHeapCount = 0;
    SCompileState m_compile;
    CScriptInstance* m_pCurrent = nullptr;
    const char* m_pOwnerName = "";
    const char* m_pActivatorName = "";

    friend CScriptStringPool& GetCurrentStringPool();
};

// The interpreter, built on first use.
CScriptSystem* GetScriptSystem();
// True when the interpreter has been built (and not destroyed since).
bool IsScriptSystemBuilt();
