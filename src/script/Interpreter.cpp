// The interpreter's pools, script table, executor, wait queue, signal table and reset.
#include "script/Interpreter.h"

#include <cstring>
#include <new>
#include <strings.h>

#include "core/Memory.h"
#include "core/Report.h"

// Built before the program's entry: only their identity matters.
CIntVariable g_aScriptPlaceholders[18];

namespace
{
// Used both to take and to give back the block, so the two calls have to name the same pool.
constexpr uint32_t kInterpreterPool = 15;

CScriptSystem* g_pScriptSystem = nullptr;
// Whether the interpreter's block came from its game memory pool or the general heap.
bool g_bFromPool = false;

// Texts made before the interpreter exists (none in the game) go to a pool of their own.
CScriptStringPoolOf<256> g_earlyText;
} // namespace

// Placeholders stand in node arguments for variables whose values differ per instance. Entry 0 is
// the owner, 1 the activator and 2 to 17 the sixteen locals; Execute swaps them for the instance's
// own variables.
CIntVariable* GetOwnerPlaceholder()
{
    return &g_aScriptPlaceholders[0];
}
CIntVariable* GetActivatorPlaceholder()
{
    return &g_aScriptPlaceholders[1];
}
CIntVariable* GetLocalPlaceholder(int32_t index)
{
    return index >= 0 && index < 16 ? &g_aScriptPlaceholders[2 + index] : nullptr;
}
// Picks where script text goes at this moment: the running instance's pool if there is one, else
// the interpreter's, else the early pool. The answer changes with m_pCurrent, which is why code
// that makes values for an instance sets that pointer first.
CScriptStringPool& GetCurrentStringPool()
{
    if (!g_pScriptSystem) return g_earlyText;
    if (CScriptInstance* current = g_pScriptSystem->m_pCurrent) return current->m_text;
    return g_pScriptSystem->m_text;
}

// Builds the interpreter on first call, so asking for it is enough to create it;
// IsScriptSystemBuilt answers without that effect. When memory runs out it returns null and the
// next call tries again, so callers have to test the result.
CScriptSystem* GetScriptSystem()
{
    if (!g_pScriptSystem)
    {
        void* block = PoolAllocZeroed(uint32_t(sizeof(CScriptSystem)), kInterpreterPool, "CScriptSystem");
        // Remembered because the block must go back to where it came from: PoolFree for the pool,
        // MemFree for the heap.
        g_bFromPool = block != nullptr;
        if (!block) block = MemAllocZeroed(uint32_t(sizeof(CScriptSystem)));
        if (!block)
        {
            ReportError("GetScriptSystem(): no memory for the script interpreter\n");
            return nullptr;
        }
        g_pScriptSystem = new (block) CScriptSystem();
        // The constructor ran before the pointer was set; intern the binding names in the
        // interpreter's own pool now that it is the current one.
        g_pScriptSystem->Reset();
    }
    return g_pScriptSystem;
}

bool IsScriptSystemBuilt()
{
    return g_pScriptSystem != nullptr;
}

void RegisterBuiltinNatives(CScriptSystem& system);

CScriptSystem::CScriptSystem()
{
    for (CScriptInstance*& slot : m_apWaitSlots)
        slot = nullptr;
    // Clears the compile state before the first script, since AddScript and Reset do so just after
    // a compile or a reset.
    ClearCompileState();
    RegisterBuiltinNatives(*this);
}

CScriptSystem::~CScriptSystem()
{
    m_pCurrent = nullptr;
}

void DestroyScriptSystemObject()
{
    if (!g_pScriptSystem) return;
    CScriptSystem* system = g_pScriptSystem;
    // Reset runs while g_pScriptSystem is still set, so that GetCurrentStringPool gives the
    // interpreter's pool during the clean-up. The pointer is cleared before the destructor, after
    // which GetScriptSystem would build a new object.
    system->Reset();
    g_pScriptSystem = nullptr;
    system->~CScriptSystem();
    if (g_bFromPool)
        PoolFree(system, kInterpreterPool);
    else
        MemFree(system);
}

// ---------------------------------------------------------------------------------------
// Natives

void CScriptSystem::RegisterNatives(int32_t count, const TFunctionLookup* rows)
{
    for (int32_t i = 0; rows && i < count; ++i)
    {
        // Once the table is full the remaining rows are dropped without a report, and FindNative
        // gives null for them.
        if (m_natives.full()) return;
        const char* name = rows[i].m_pName;
        if (!name || !name[0]) continue;
        m_natives.insert(handle_str<0>(name), &rows[i]);
    }
}

const TFunctionLookup* CScriptSystem::FindNative(const char* name) const
{
    // Looks the name up as a handle first; a name with no handle cannot be a key of the table, so
    // the search ends there.
    const handle_str<0> key = handle_str<0>::Find(name);
    if (key.empty()) return nullptr;
    const uint32_t at = m_natives.find(key);
    return at == quib::null_index ? nullptr : m_natives.value(at);
}

// ---------------------------------------------------------------------------------------
// Values

void* CScriptSystem::TakeValueSlot()
{
    const int32_t index = m_valueRing.take();
    return index < 0 ? nullptr : m_aValues[index].m_auBytes;
}

CVariable* CScriptSystem::MakeInt(int32_t value)
{
    void* slot = TakeValueSlot();
    return slot ? new (slot) CIntVariable(value) : nullptr;
}

CVariable* CScriptSystem::MakeFloat(float value)
{
    void* slot = TakeValueSlot();
    return slot ? new (slot) CFloatVariable(value) : nullptr;
}

CVariable* CScriptSystem::MakeString(const char* text)
{
    void* slot = TakeValueSlot();
    return slot ? new (slot) CStringVariable(text) : nullptr;
}

// Tolerates pointers that are not pool values: null, placeholders and the storage of game and zone
// variables fall outside m_aValues and are left alone. That lets Execute release a native's result
// without knowing where it came from.
void CScriptSystem::ReleaseValue(CVariable* value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(value);
    const auto* first = m_aValues[0].m_auBytes;
    if (!value || bytes < first || bytes >= first + sizeof(m_aValues)) return;
    const size_t offset = size_t(bytes - first);
    // A pointer into the middle of a slot is not a value. The in_use test after it makes a second
    // release of the same value do nothing.
    if (offset % sizeof(SValueSlot)) return;
    const int32_t index = int32_t(offset / sizeof(SValueSlot));
    if (!m_valueRing.in_use(index)) return;
    value->~CVariable();
    m_valueRing.give(index);
}

// ---------------------------------------------------------------------------------------
// Game and zone variables

CVariable* CScriptSystem::GetGameVar(const char* name)
{
    const handle_str<0> key = handle_str<0>::Find(name);
    if (key.empty()) return nullptr;
    const uint32_t at = m_gameVars.find(key);
    return at == quib::null_index ? nullptr : m_gameVars.value(at);
}

CVariable* CScriptSystem::GetZoneVar(const char* name)
{
    // A name too long to be stored is turned away before the 12-character key is built, so it
    // cannot be taken for a stored one.
    if (!name || strlen(name) > size_t(kVarNameMax)) return nullptr;
    const uint32_t at = m_zoneVars.find(quib::string_vs<12>(name));
    return at == quib::null_index ? nullptr : m_zoneVars.value(at);
}

namespace
{
// A name the variable tables can hold; a longer one is refused and said, so that a script's
// value is not lost without a word.
bool IsVariableName(const char* name)
{
    if (!name || !name[0]) return false;
    if (strlen(name) <= size_t(CScriptSystem::kVarNameMax)) return true;
    ReportError("Script variable \"%s\" not set: a name holds at most %d characters\n", name,
                int(CScriptSystem::kVarNameMax));
    return false;
}
} // namespace

void CScriptSystem::AssignInt(CVariable* variable, int32_t value)
{
    // Goes through a temporary because Assign takes another variable. When the value pool is full
    // the variable keeps its old value.
    if (CVariable* temporary = MakeInt(value))
    {
        variable->Assign(*temporary);
        ReleaseValue(temporary);
    }
}

void CScriptSystem::SetGameVar(const char* name, int32_t value)
{
    if (!IsVariableName(name)) return;
    if (CVariable* existing = GetGameVar(name))
    {
        AssignInt(existing, value);
        return;
    }
    if (m_gameVars.full()) return;
    const handle_str<0> key(name);
    if (key.empty()) return;
    // Inserted with a null value first, because the node index that insert returns decides which
    // storage slot belongs to the name. The slot is set before its address goes into the table.
    const uint32_t at = m_gameVars.insert(key, nullptr);
    if (at == quib::null_index) return;
    m_aGameValues[at].Set(value);
    m_gameVars.value(at) = &m_aGameValues[at];
}

void CScriptSystem::SetZoneVar(const char* name, int32_t value)
{
    if (!IsVariableName(name)) return;
    if (CVariable* existing = GetZoneVar(name))
    {
        AssignInt(existing, value);
        return;
    }
    if (m_zoneVars.full()) return;
    const uint32_t at = m_zoneVars.insert(quib::string_vs<12>(name), nullptr);
    if (at == quib::null_index) return;
    m_aZoneValues[at].Set(value);
    m_zoneVars.value(at) = &m_aZoneValues[at];
}

void CScriptSystem::ClearGameVars()
{
    // Empties the table but not the storage slots. A pointer got from GetGameVar earlier may
    // afterwards stand for a different variable, since slots are used again.
    m_gameVars.clear();
}

void CScriptSystem::ClearZoneVars()
{
    m_zoneVars.clear();
}

// Variables are only added or cleared all together, so node index i is storage slot i.
const char* CScriptSystem::GetGameVarName(int32_t i) const
{
    // Indexes are stable between clears, so a caller can walk from 0 and skip null results.
    if (i < 0 || i >= m_gameVars.size() || !m_gameVars.in_use(uint32_t(i))) return nullptr;
    return m_gameVars.key(uint32_t(i)).c_str();
}

const char* CScriptSystem::GetZoneVarName(int32_t i) const
{
    if (i < 0 || i >= m_zoneVars.size() || !m_zoneVars.in_use(uint32_t(i))) return nullptr;
    return m_zoneVars.key(uint32_t(i)).c_str();
}

void CScriptSystem::ExportGameVars(int32_t* out) const
{
    if (!out) return;
    // Writes kGameVars numbers whatever the table holds, with 0 for unused places, so out needs
    // room for that many.
    for (int32_t i = 0; i < kGameVars; ++i)
    {
        const CVariable* value =
            i < m_gameVars.size() && m_gameVars.in_use(uint32_t(i)) ? m_gameVars.value(uint32_t(i)) : nullptr;
        out[i] = value ? value->AsInt() : 0;
    }
}

void CScriptSystem::ImportGameVars(const int32_t* in)
{
    if (!in) return;
    const int32_t count = m_gameVars.size();
    // Values are matched by position, not by name. The table must hold the same variables in the
    // same order as when they were exported; values beyond the current count are ignored.
    for (int32_t i = 0; i < count && i < kGameVars; ++i)
        if (const char* name = GetGameVarName(i)) SetGameVar(name, in[i]);
}

namespace
{
void WriteRecord(uint8_t* record, const char* name, int32_t value)
{
    // Copies at most 11 characters and no closing zero, so the record must already be zeroed, as
    // WriteVariableBlock does. ReadRecord depends on that zero.
    const size_t length = strnlen(name, 11);
    memcpy(record, name, length);
    const uint32_t bits = uint32_t(value);
    // Highest byte first, so the saved form does not depend on the machine: 258 is stored as 0, 0,
    // 1, 2.
    record[12] = uint8_t(bits >> 24);
    record[13] = uint8_t(bits >> 16);
    record[14] = uint8_t(bits >> 8);
    record[15] = uint8_t(bits);
}

// The name of a record when it holds one ended by a zero inside its 12 bytes.
bool ReadRecord(const uint8_t* record, char (&name)[12], int32_t& value)
{
    // Checks for the zero before copying, because the name is used as a C string afterwards.
    // Twelve bytes with no zero among them make the record invalid.
    if (record[0] == 0 || !memchr(record, 0, 12)) return false;
    memcpy(name, record, 12);
    value = int32_t((uint32_t(record[12]) << 24) | (uint32_t(record[13]) << 16) |
                    (uint32_t(record[14]) << 8) | uint32_t(record[15]));
    return true;
}
} // namespace

void CScriptSystem::WriteVariableBlock(uint8_t* block) const
{
    // Zeroing first marks unused records, which ReadVariableBlock knows by a zero in their first
    // byte.
    memset(block, 0, kVarBlockBytes);
    for (int32_t i = 0; i < m_zoneVars.size() && i < kZoneVars; ++i)
        if (m_zoneVars.in_use(uint32_t(i)))
            WriteRecord(block + 16 * i, m_zoneVars.key(uint32_t(i)).c_str(),
                        m_zoneVars.value(uint32_t(i))->AsInt());
    for (int32_t j = 0; j < m_gameVars.size() && j < kGameVars; ++j)
        if (m_gameVars.in_use(uint32_t(j)))
            WriteRecord(block + 16 * (kZoneVars + j), m_gameVars.key(uint32_t(j)).c_str(),
                        m_gameVars.value(uint32_t(j))->AsInt());
}

void CScriptSystem::ReadVariableBlock(const uint8_t* block)
{
    // Both tables are emptied first, so a variable the block does not name is gone afterwards. If
    // a name occurs twice within one kind, the later record wins.
    ClearZoneVars();
    ClearGameVars();
    char name[12];
    int32_t value = 0;
    int32_t skipped = 0;
    for (int32_t i = 0; i < kZoneVars + kGameVars; ++i)
    {
        const uint8_t* record = block + 16 * i;
        if (!record[0]) continue;
        if (!ReadRecord(record, name, value))
        {
            ++skipped;
            continue;
        }
        if (i < kZoneVars)
            SetZoneVar(name, value);
        else
            SetGameVar(name, value);
    }
    if (skipped)
        ReportError("Script variables: %d saved records without an ended name skipped\n", int(skipped));
}

// ---------------------------------------------------------------------------------------
// Scripts and nodes

CScript* CScriptSystem::AllocScript()
{
    const int32_t index = m_scriptRing.take();
    if (index < 0) return nullptr;
    // Records are reused, so fields are set here and not left to the release.
    CScript* script = &m_aScripts[index];
    script->m_pFirst = nullptr;
    script->m_symbols.clear();
    script->m_iUses = 0;
    script->m_bUnloadPending = false;
    return script;
}

void CScriptSystem::FreeScript(CScript* script)
{
    if (!script || script < m_aScripts || script >= m_aScripts + kScripts) return;
    // The nodes go back first, because they can be reached just through m_pFirst and would stay
    // taken once the record is reused.
    FreeScriptNodes(script);
    script->m_symbols.clear();
    m_scriptRing.give(int32_t(script - m_aScripts));
}

SCommandNode* CScriptSystem::AllocNode()
{
    const int32_t index = m_nodeRing.take();
    if (index < 0) return nullptr;
    SCommandNode* node = &m_aNodes[index];
    // Zeroing gives a null handler, null links and cleared wait and conditional marks. Execute
    // passes over a node without a handler.
    memset(node, 0, sizeof(*node));
    return node;
}

void CScriptSystem::FreeNode(SCommandNode* node)
{
    if (!node || node < m_aNodes || node >= m_aNodes + kNodes) return;
    m_nodeRing.give(int32_t(node - m_aNodes));
}

void CScriptSystem::ReleaseNodeArgs(SCommandNode* node)
{
    // Placeholders are shared by all scripts and are not pool values, so they are skipped. The
    // count is set to 0 so that a second call releases nothing.
    for (int32_t i = 0; i < node->m_iArgCount && i < 6; ++i)
        if (!IsPlaceholder(node->m_apArgs[i])) ReleaseValue(node->m_apArgs[i]);
    node->m_iArgCount = 0;
}

// Frees every node reachable through next and else links, each once.
void CScriptSystem::FreeScriptNodes(CScript* script)
{
    SCommandNode* stack[kNodes];
    int32_t count = 0;
    if (script->m_pFirst) stack[count++] = script->m_pFirst;
    script->m_pFirst = nullptr;
    while (count > 0)
    {
        SCommandNode* node = stack[--count];
        const int32_t index = int32_t(node - m_aNodes);
        // Branches can meet again at a common next node, which is then on the stack twice. The
        // second time it is no longer in use and is skipped.
        if (!m_nodeRing.in_use(index)) continue;
        ReleaseNodeArgs(node);
        // Both links are read before the node goes back to the pool, since its contents are not to
        // be relied on after that.
        SCommandNode* next = node->m_pNext;
        SCommandNode* otherwise = node->m_pElse;
        FreeNode(node);
        if (next && count < kNodes) stack[count++] = next;
        if (otherwise && count < kNodes) stack[count++] = otherwise;
    }
}

void CScriptSystem::AddScript(const char* name, CScript* script)
{
    // A name already filed keeps its first script. The compile state is cleared even when nothing
    // is filed, which callers use to end a failed load.
    if (name && script && !FindScript(name)) m_scripts.insert(quib::string_vs<256>(name), script);
    ClearCompileState();
}

CScript* CScriptSystem::FindScript(const char* name) const
{
    if (!name) return nullptr;
    const uint32_t at = m_scripts.find(quib::string_vs<256>(name));
    return at == quib::null_index ? nullptr : m_scripts.value(at);
}

void CScriptSystem::RemoveScript(const char* name)
{
    if (!name) return;
    const uint32_t at = m_scripts.find(quib::string_vs<256>(name));
    if (at == quib::null_index) return;
    CScript* script = m_scripts.value(at);
    // An instance still runs or waits in it: the unload waits for the last one.
    if (script->m_iUses > 0)
    {
        script->m_bUnloadPending = true;
        return;
    }
    m_scripts.erase_at(at);
    FreeScript(script);
}

// ---------------------------------------------------------------------------------------
// Instances and the executor

CScriptStringPool& CScriptSystem::PoolFor(CScriptInstance* instance)
{
    if (instance) return instance->m_text;
    return m_text;
}

CScriptInstance* CScriptSystem::AllocInstance()
{
    const int32_t index = m_instanceRing.take();
    if (index < 0) return nullptr;
    // A reused record still has its old contents, so resume point, bindings, text and marks are
    // cleared before it is given out. A leftover m_bAtEnd would make Execute run nothing.
    CScriptInstance* instance = &m_aInstances[index];
    instance->m_pResume = nullptr;
    instance->m_pScript = nullptr;
    instance->m_variables.clear();
    for (CVariable*& bound : instance->m_apBound)
        bound = nullptr;
    instance->m_text.Clear();
    instance->m_bRunning = false;
    instance->m_bParked = false;
    instance->m_bAtEnd = false;
    return instance;
}

void CScriptSystem::BindInstance(CScriptInstance* instance, CScript* script)
{
    if (!instance || !script) return;
    instance->m_pScript = script;
    // Counts this instance as a user until FreeInstance, which keeps RemoveScript from freeing
    // nodes that it may still run.
    ++script->m_iUses;
    CScriptInstance* saved = m_pCurrent;
    // Made current while the values are built, so that GetCurrentStringPool gives this instance's
    // pool. The previous one is put back at the end, as a running script may have started this
    // one.
    m_pCurrent = instance;
    for (uint32_t at = script->m_symbols.begin(); at != quib::null_index; at = script->m_symbols.next(at))
    {
        const TSymbolicVariable& symbol = script->m_symbols.value(at);
        CVariable* value = symbol.m_iType == kScriptFloat    ? MakeFloat(0.0f)
                           : symbol.m_iType == kScriptInt    ? MakeInt(0)
                           : symbol.m_iType == kScriptString ? MakeString("")
                                                             : nullptr;
        if (!value) continue;
        const int32_t index = PlaceholderIndex(symbol.m_pPlaceholder);
        if (index < 0 ||
            instance->m_variables.insert(SVariableWrapper{symbol.m_pPlaceholder}, value) == quib::null_index)
        {
            // A value that did not get into the instance's variables would not be found by
            // FreeInstance, so it goes back here.
            ReleaseValue(value);
            continue;
        }
        instance->m_apBound[index] = value;
    }
    m_pCurrent = saved;
}

void CScriptSystem::SetBindings(CScriptInstance* instance, uint32_t owner, uint32_t activator)
{
    if (!instance) return;
    if (CVariable* variable = instance->FindVariable(GetOwnerPlaceholder()))
        static_cast<CIntVariable*>(variable)->Set(int32_t(owner));
    if (CVariable* variable = instance->FindVariable(GetActivatorPlaceholder()))
        static_cast<CIntVariable*>(variable)->Set(int32_t(activator));
}

CVariable* CScriptSystem::GetBinding(int32_t index) const
{
    // Reads from the running instance, so outside Execute there is nothing to give and the result
    // is null.
    if (!m_pCurrent || index < 0 || index > 15) return nullptr;
    if (index == 0) return m_pCurrent->FindVariable(GetOwnerPlaceholder());
    if (index == 1) return m_pCurrent->FindVariable(GetActivatorPlaceholder());
    return nullptr;
}

// Does not search the wait queue or the signal table, so the instance must be out of both. Update
// and ResumeSignal remove their entry before executing, which makes the free that follows
// possible.
void CScriptSystem::FreeInstance(CScriptInstance* instance)
{
    if (!instance || instance < m_aInstances || instance >= m_aInstances + kInstances) return;
    const int32_t index = int32_t(instance - m_aInstances);
    if (!m_instanceRing.in_use(index)) return;
    for (uint32_t at = instance->m_variables.begin(); at != quib::null_index;
         at = instance->m_variables.next(at))
        ReleaseValue(instance->m_variables.value(at));
    instance->m_variables.clear();
    for (CVariable*& bound : instance->m_apBound)
        bound = nullptr;
    CScript* script = instance->m_pScript;
    instance->m_pScript = nullptr;
    instance->m_pResume = nullptr;
    instance->m_bParked = false;
    m_instanceRing.give(index);
    // The script pointer was taken before the record went back. At zero users a postponed unload
    // is carried out: the table entry is found by value, because the name is not at hand, and
    // erased before the script is freed.
    if (script && --script->m_iUses <= 0)
    {
        script->m_iUses = 0;
        if (script->m_bUnloadPending)
        {
            for (uint32_t at = m_scripts.begin(); at != quib::null_index; at = m_scripts.next(at))
                if (m_scripts.value(at) == script)
                {
                    m_scripts.erase_at(at);
                    break;
                }
            FreeScript(script);
        }
    }
}

// Returns true when the script has ended and the caller should free the instance. False means
// something still holds it, or it could not be started; an instance already running gives false
// too, so a nested call does not free it under the outer one.
bool CScriptSystem::Execute(CScriptInstance* instance)
{
    if (!instance || !instance->m_pScript || instance->m_bRunning) return false;
    CScriptInstance* saved = m_pCurrent;
    m_pCurrent = instance;
    instance->m_bRunning = true;
    // Cleared before the nodes run, so that after a wait it tells whether this run's native really
    // registered the instance with Schedule or WaitForSignal.
    instance->m_bParked = false;

    // A resumed instance whose wait was its last node has nothing left.
    SCommandNode* node = instance->m_bAtEnd    ? nullptr
                         : instance->m_pResume ? instance->m_pResume
                                               : instance->m_pScript->m_pFirst;
    // Used up once read. If the script runs to its end, no old resume point is left in the
    // instance.
    instance->m_pResume = nullptr;
    instance->m_bAtEnd = false;

    bool finished = true;
    SScriptArgs args;
    while (node)
    {
        if (!node->m_pHandler)
        {
            node = node->m_pNext;
            continue;
        }
        args.m_iCount = node->m_iArgCount;
        for (int32_t i = 0; i < node->m_iArgCount && i < 6; ++i)
        {
            CVariable* arg = node->m_apArgs[i];
            // Looked up on each pass, because nodes are shared by all instances of the script
            // while variables are not. Constants have no match and are passed as they are.
            CVariable* variable = instance->FindVariable(arg);
            args.m_apArgs[i] = variable ? variable : arg;
        }
        CVariable* result = node->m_pHandler(&args);

        if (result && node->m_pTargetName && node->m_pTargetName[0])
        {
            // The target name leads to a placeholder in the script's symbols, and that to this
            // instance's variable. The value is assigned before the result is released below; an
            // unknown name assigns nothing.
            const uint32_t at = instance->m_pScript->m_symbols.find(quib::pstring_vs(node->m_pTargetName));
            if (at != quib::null_index)
                if (CVariable* variable =
                        instance->FindVariable(instance->m_pScript->m_symbols.value(at).m_pPlaceholder))
                    variable->Assign(*result);
        }

        SCommandNode* next = node->m_pNext;
        if (!result)
        {
            // No value: a wait suspends, a condition fails, anything else goes on.
            if (node->m_bWait)
            {
                // A null next is ambiguous on its own, as Execute would take it to mean a start
                // from the first node. m_bAtEnd records that the wait was the last node.
                instance->m_pResume = next;
                instance->m_bAtEnd = next == nullptr;
                finished = false;
                break;
            }
            node = node->m_bConditional ? node->m_pElse : next;
            continue;
        }
        if (node->m_bWait)
        {
            // A wait that gives 0 does not suspend and the script goes straight on; another number
            // suspends it.
            if (!result || result->AsInt() != 0)
            {
                ReleaseValue(result);
                instance->m_pResume = next;
                instance->m_bAtEnd = next == nullptr;
                finished = false;
                break;
            }
        }
        else if (node->m_bConditional)
        {
            // Exactly 1 counts as true. A condition that gives 2 or -1 takes the else branch, just
            // like 0.
            if (!result || result->AsInt() != 1) next = node->m_pElse;
        }
        ReleaseValue(result);
        node = next;
    }

    instance->m_bRunning = false;
    // Put back before returning, so a script run from inside another one leaves the outer instance
    // current.
    m_pCurrent = saved;
    if (!finished && !instance->m_bParked)
    {
        // Nothing holds the instance (the queue or the signal table refused it): it could
        // never resume, so it ends here.
        ReportError("Script instance ended: its wait could not be registered\n");
        finished = true;
    }
    return finished;
}

// ---------------------------------------------------------------------------------------
// The wait queue

bool CScriptSystem::Schedule(float due, CScriptInstance* instance)
{
    // Null means the running instance, which is how a native can put its own script to sleep.
    // Outside Execute there is none, and the call fails.
    if (!instance) instance = m_pCurrent;
    if (!instance) return false;
    if (m_iHeapCount >= kInstances) return false;
    const int32_t slot = m_waitRing.take();
    if (slot < 0) return false;
    // The heap holds slot numbers and this table holds the instances, so moving heap entries
    // leaves the instance pointers where they are.
    m_apWaitSlots[slot] = instance;
    instance->m_bParked = true;
    int32_t at = m_iHeapCount++;
    m_aHeap[at] = {due, slot};
    // Moves the new entry up while it is due before its parent, keeping the earliest at index 0.
    // With due times 5 and 8 in the heap, a 3 starts at index 2, compares with index 0 and swaps,
    // giving 3, 8, 5.
    while (at > 0)
    {
        const int32_t parent = (at - 1) / 2;
        if (!(m_aHeap[at].m_fDue < m_aHeap[parent].m_fDue)) break;
        const SHeapEntry swap = m_aHeap[at];
        m_aHeap[at] = m_aHeap[parent];
        m_aHeap[parent] = swap;
        at = parent;
    }
    return true;
}

void CScriptSystem::Update(float gameTime)
{
    // Strictly earlier: an entry due at 5 waits while the time is 5. The test is repeated after
    // each script, so one that schedules itself for a time already past runs again in the same
    // call.
    while (m_iHeapCount > 0 && m_aHeap[0].m_fDue < gameTime)
    {
        const int32_t slot = m_aHeap[0].m_iSlot;
        // The last entry fills the root and then sinks below earlier ones: 3, 8, 5 becomes 5, 8.
        // Entries with equal times do not keep their order; three scheduled as A, B, C for the
        // same time run as A, C, B.
        m_aHeap[0] = m_aHeap[--m_iHeapCount];
        int32_t at = 0;
        for (;;)
        {
            const int32_t left = 2 * at + 1, right = left + 1;
            if (left >= m_iHeapCount) break;
            int32_t child = left;
            if (right < m_iHeapCount && !(m_aHeap[left].m_fDue < m_aHeap[right].m_fDue)) child = right;
            if (!(m_aHeap[child].m_fDue < m_aHeap[at].m_fDue)) break;
            const SHeapEntry swap = m_aHeap[at];
            m_aHeap[at] = m_aHeap[child];
            m_aHeap[child] = swap;
            at = child;
        }
        CScriptInstance* instance = m_apWaitSlots[slot];
        // Slot and heap entry are given up before Execute, so the script can schedule itself again
        // even when the queue was full.
        m_apWaitSlots[slot] = nullptr;
        m_waitRing.give(slot);
        if (instance && Execute(instance)) FreeInstance(instance);
    }
}

// ---------------------------------------------------------------------------------------
// Signals

bool CScriptSystem::WaitForSignal(const char* name, CScriptInstance* instance)
{
    if (!instance) instance = m_pCurrent;
    if (!instance || !name || !name[0]) return false;
    // One waiter per name: a second script waiting for the same signal is refused, and Execute
    // then ends it with a report.
    if (m_signals.full() || HasSignalWaiter(name)) return false;
    int32_t size = 0;
    // The table key points at text in the instance's own pool, because the caller's name may not
    // last as long as the wait. The entry must therefore be erased before that pool is cleared.
    const char* key = PoolFor(instance).Push(name, size);
    if (!size) return false;
    if (m_signals.insert(quib::pstring_vs(key), instance) == quib::null_index)
    {
        PoolFor(instance).Pop(size);
        return false;
    }
    // Set last, so a refused wait leaves the mark false and Execute can tell that nothing holds
    // the instance.
    instance->m_bParked = true;
    return true;
}

bool CScriptSystem::HasSignalWaiter(const char* name)
{
    return name && m_signals.find(quib::pstring_vs(name)) != quib::null_index;
}

bool CScriptSystem::ResumeSignal(const char* name)
{
    if (!name) return false;
    const uint32_t at = m_signals.find(quib::pstring_vs(name));
    if (at == quib::null_index) return false;
    CScriptInstance* instance = m_signals.value(at);
    // Erased before the script runs, so it can wait for the same name again, and so no entry is
    // left behind if the instance is freed.
    m_signals.erase_at(at);
    if (instance && Execute(instance)) FreeInstance(instance);
    return true;
}

// ---------------------------------------------------------------------------------------

void CScriptSystem::Reset()
{
    // A native asking for a reset while its own instance runs would free the records in
    // use: refuse it.
    if (m_pCurrent)
    {
        ReportError("CScriptSystem::Reset(): refused while a script instance runs\n");
        return;
    }
    // Tables that point into the pools are emptied before the rings hand the records out again.
    // Game and zone variables are not touched, so they outlive a reset; ClearGameVars and
    // ClearZoneVars empty them.
    m_signals.clear();
    m_scripts.clear();
    m_instanceRing.reset();
    for (CScriptInstance& instance : m_aInstances)
    {
        instance.m_variables.clear();
        for (CVariable*& bound : instance.m_apBound)
            bound = nullptr;
        instance.m_pScript = nullptr;
        instance.m_pResume = nullptr;
        instance.m_bRunning = false;
        instance.m_bParked = false;
    }
    m_waitRing.reset();
    for (CScriptInstance*& slot : m_apWaitSlots)
        slot = nullptr;
    m_iHeapCount = 0;
    m_scriptRing.reset();
    for (CScript& script : m_aScripts)
    {
        script.m_pFirst = nullptr;
        script.m_symbols.clear();
        script.m_iUses = 0;
        script.m_bUnloadPending = false;
    }
    m_nodeRing.reset();
    // Values are built in raw slots, so the ones in use need their destructors called by hand.
    // This has to happen before the ring is reset, as the ring is what tells which slots hold a
    // value.
    for (int32_t i = m_valueRing.next_in_use(0); i < kValues; i = m_valueRing.next_in_use(i + 1))
        reinterpret_cast<CVariable*>(m_aValues[i].m_auBytes)->~CVariable();
    m_valueRing.reset();
    m_text.Clear();
    m_pCurrent = nullptr;
    int32_t size = 0;
    // The names are pushed again after the clear, because the earlier pointers led into text that
    // is now gone.
    m_pOwnerName = m_text.Push("_OWNER_", size);
    m_pActivatorName = m_text.Push("_ACTIVATOR_", size);
    ClearCompileState();
}
