// The game interface of the interpreter: script keys, loading, running, updates, signals,
// the save block of the script variables, variable bits, and the entity hook's adapter.
#include <cstring>

#include "Engine/Sound/ResourcePath.h"
#include "core/Report.h"
#include "core/files/FileMgr.h"
#include "entities/EntityScript.h"
#include "game/map/Map.h"
#include "game/session/SaveStream.h"
#include "render/ResourceCaches.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "script/natives/NativeTables.h"

// Puts a name-based layer over the interpreter that GetScriptSystem gives, doing nothing or
// returning failure when there is none. LoadScript compiles a file or a call text and files it
// under a key; RunScript finds or loads that script, binds an instance to it and either queues it
// or executes it at once. An instance that waits is resumed by Update or Signal. Entity code comes
// in through an adapter that RegisterFunctions installs and DestroyScriptSystem removes.
void DestroyScriptSystemObject();

namespace
{
// Longest call text accepted, without the closing zero; the local copy in LoadScript is one byte
// larger.
constexpr int32_t kInlineMax = 255;

// Entity code reaches the interpreter through its own hook.
class CEntityScriptAdapter final : public IEntityScript
{
  public:
    void LoadScript(const char* name) override { GetPythonGameInterface().LoadScript(name); }
    bool RunScript(const char* name, bool now) override
    {
        return GetPythonGameInterface().RunScript(name, now);
    }
    void SetOwner(const uint32_t* handle) override { GetPythonGameInterface().SetOwner(handle); }
    void SetActivator(const uint32_t* handle) override { GetPythonGameInterface().SetActivator(handle); }
    void ClearOwner() override { GetPythonGameInterface().ClearOwner(); }
    void ClearActivator() override { GetPythonGameInterface().ClearActivator(); }
};
// Holds no state of its own. Its address also serves as a mark by which DestroyScriptSystem knows
// that the hook is still this one.
CEntityScriptAdapter g_entityAdapter;

// An opening parenthesis anywhere makes the name a call text: "open(1)" is compiled as it stands,
// while "open" names a file under scripts/.
bool IsInline(const char* name)
{
    return name && strchr(name, '(') != nullptr;
}

// Bit numbers 1 to 32 name bits 0 to 31; any other number is taken modulo 32.
uint32_t BitMask(int32_t bit)
{
    // Bit 1 gives 1 and bit 32 gives 0x80000000. Bit 33 wraps to 1, and bit 0 wraps to 0x80000000,
    // because the subtraction is masked as unsigned.
    return 1u << (uint32_t(bit - 1) & 31u);
}
} // namespace

// Gives the one form under which scripts are filed, so loading and running must both go through
// it. A null name counts as empty, and a text longer than 271 characters is cut, since strncpy
// alone would leave it without a closing zero.
const char* MakeScriptKey(const char* name, char (&key)[272])
{
    const char* text = name ? name : "";
    if (!IsInline(text)) text = MakeResourcePath(text, "scripts/", ".py");
    strncpy(key, text, sizeof(key) - 1);
    key[sizeof(key) - 1] = 0;
    return key;
}

CPythonGameInterface& GetPythonGameInterface()
{
    static CPythonGameInterface s_interface;
    return s_interface;
}

void DestroyScriptSystem()
{
    // The hook is cleared first, so entity code cannot reach an interpreter that is going away. An
    // adapter installed by someone else is left in place.
    if (GetEntityScript() == &g_entityAdapter) SetEntityScript(nullptr);
    DestroyScriptSystemObject();
}

// Has to run before scripts that use these natives are compiled or run, and before entity code
// expects the hook to work. Without an interpreter the hook is not installed either.
void CPythonGameInterface::RegisterFunctions()
{
    CScriptSystem* system = GetScriptSystem();
    if (!system) return;
    int32_t count = 0;
    const SNativeTable* families = GetNativeFamilies(count);
    for (int32_t i = 0; i < count; ++i)
        system->RegisterNatives(families[i].m_iCount, families[i].m_pRows);
    SetEntityScript(&g_entityAdapter);
}

void CPythonGameInterface::ClearVariables()
{
    if (CScriptSystem* system = GetScriptSystem())
    {
        system->ClearZoneVars();
        system->ClearGameVars();
    }
}

void CPythonGameInterface::StartScript(const char* name)
{
    CScriptSystem* system = GetScriptSystem();
    if (!system) return;
    // A map restored from a save already has its zone variables read back, and clearing them here
    // would lose them.
    if (!GetMap().IsRestoredFromSave()) system->ClearZoneVars();
    LoadScript(name);
    // Queued, not executed: the script body first runs in an Update.
    RunScript(name, false);
}

void CPythonGameInterface::LoadScript(const char* name)
{
    CScriptSystem* system = GetScriptSystem();
    if (!system || !name) return;
    char key[272];
    MakeScriptKey(name, key);
    if (CScript* loaded = system->FindScript(key))
    {
        // Asked for again: an unload still waiting for its instances no longer stands.
        loaded->m_bUnloadPending = false;
        return;
    }
    const bool inlineText = IsInline(name);
    // Checked before a script record is taken, so the refusal has nothing to give back. It also
    // bounds the strcpy below.
    if (inlineText && strlen(name) > size_t(kInlineMax))
    {
        ReportError("Script call text of %d characters refused (at most %d): %.40s...\n", int(strlen(name)),
                    int(kInlineMax), name);
        return;
    }
    CScript* script = system->AllocScript();
    if (!script)
    {
        ReportError("Script \"%s\" not loaded: all script records are in use\n", key);
        return;
    }
    bool empty = true;
    if (inlineText)
    {
        char text[kInlineMax + 1];
        strcpy(text, name);
        empty = text[0] == 0;
        system->CompileText(script, text, "\\n\\r", key);
    }
    else
    {
        void* buffer = nullptr;
        IFileMgr& files = GetFileMgr(false);
        const int32_t size = files.FileLoadMalloc(key, &buffer);
        // When no text comes back the script is still filed below, with no nodes. Later loads then
        // find it at once and do not go to the disk again, and running it does nothing.
        if (size > 0 && buffer)
        {
            empty = false;
            system->CompileText(script, static_cast<char*>(buffer), "\r\n", key);
        }
        else if (size < 0 && !IsSafeGamePath(name))
            // A missing script is common (a zone without one); a name outside the data is not.
            ReportError("Script \"%s\" not loaded: the name is not a path inside the data folder\n", key);
        if (buffer) files.FileFree(buffer);
    }
    // A text that compiled to nothing because a pool was full is not filed, so that a
    // later load can try again.
    if (!empty && !script->m_pFirst && system->CompileHitPoolLimit())
    {
        ReportError("Script \"%s\" not loaded: the interpreter's node or value pool is full\n", key);
        system->FreeScript(script);
        // With null arguments this files nothing and just clears the compile state, so the next
        // compile does not start from this one's leftovers.
        system->AddScript(nullptr, nullptr);
        return;
    }
    // A file that holds only comments or blanks (one cut short, most likely) runs nothing.
    if (!empty && !script->m_pFirst && !inlineText)
        ReportError("Script \"%s\" holds nothing to run: no statement is left in it\n", key);
    // Also ends the compile, because AddScript clears the compile state after filing.
    system->AddScript(key, script);
}

void CPythonGameInterface::UnloadScript(const char* key)
{
    // Takes the finished key, not a bare name: MakeScriptKey is not applied here.
    if (CScriptSystem* system = GetScriptSystem()) system->RemoveScript(key);
}

bool CPythonGameInterface::RunScript(const char* name, bool now)
{
    CScriptSystem* system = GetScriptSystem();
    if (!system || !name) return false;
    char key[272];
    MakeScriptKey(name, key);
    CScript* script = system->FindScript(key);
    if (!script)
    {
        // Passes the key, which LoadScript sends through MakeScriptKey again. The lookup on the
        // next line depends on a finished key coming out unchanged.
        LoadScript(key);
        script = system->FindScript(key);
    }
    if (!script) return false;
    CScriptInstance* instance = system->AllocInstance();
    if (!instance)
    {
        ReportError("Script \"%s\" not run: all %d script instances are in use\n", key,
                    int(CScriptSystem::kInstances));
        return false;
    }
    system->BindInstance(instance, script);
    // The owner and activator are copied into the instance now, so a later SetOwner or ClearOwner
    // does not affect an instance already queued.
    system->SetBindings(instance, m_uOwner, m_uActivator);
    if (!now)
    {
        // Due time 0 makes it ready in the next Update whose game time is above 0. From here the
        // wait queue holds the instance.
        if (!system->Schedule(0.0f, instance))
        {
            ReportError("Script \"%s\" not run: the wait queue is full\n", key);
            system->FreeInstance(instance);
            return false;
        }
        return true;
    }
    // Execute returns false when the script stopped at a wait. The queue or the signal table then
    // holds the instance, and freeing it here would leave them a stale pointer.
    if (system->Execute(instance)) system->FreeInstance(instance);
    return true;
}

void CPythonGameInterface::Update(float gameTime)
{
    if (CScriptSystem* system = GetScriptSystem()) system->Update(gameTime);
}

bool CPythonGameInterface::Signal(const char* name)
{
    CScriptSystem* system = GetScriptSystem();
    return system && system->ResumeSignal(name);
}

void CPythonGameInterface::Reset()
{
    if (CScriptSystem* system = GetScriptSystem()) system->Reset();
}

bool CPythonGameInterface::WriteVariables(CSaveGameStream& stream)
{
    uint8_t block[CScriptSystem::kVarBlockBytes];
    if (CScriptSystem* system = GetScriptSystem())
        system->WriteVariableBlock(block);
    else
        memset(block, 0, sizeof(block));
    return stream.WriteBytes(block, int32_t(sizeof(block)));
}

// The block is read whole before the variables change, so a short stream keeps them.
bool CPythonGameInterface::ReadVariables(CSaveGameStream& stream)
{
    uint8_t block[CScriptSystem::kVarBlockBytes];
    if (!stream.ReadBytes(block, int32_t(sizeof(block)))) return false;
    CScriptSystem* system = GetScriptSystem();
    if (!system) return false;
    system->ReadVariableBlock(block);
    return true;
}

void CPythonGameInterface::SetNames(const char* first, const char* second)
{
    m_sFirstName.assign(first);
    m_sSecondName.assign(second);
}

// A missing variable counts as 0 and is created, even when the bit is being cleared. From 5,
// setting bit 2 gives 7 and clearing bit 1 gives 4.
void CPythonGameInterface::SetVariableBit(const char* name, int32_t bit, bool on)
{
    CScriptSystem* system = GetScriptSystem();
    if (!system) return;
    const CVariable* var = system->GetGameVar(name);
    uint32_t value = var ? uint32_t(var->AsInt()) : 0u;
    value = on ? value | BitMask(bit) : value & ~BitMask(bit);
    system->SetGameVar(name, int32_t(value));
}

int32_t CPythonGameInterface::TestVariableBit(const char* name, int32_t bit)
{
    CScriptSystem* system = GetScriptSystem();
    // Numbers outside 1 to 32 read as unset here, whereas SetVariableBit wraps them: setting bit
    // 33 changes bit 1, yet testing bit 33 gives 0.
    if (!system || bit < 1 || bit > 32) return 0;
    const CVariable* var = system->GetGameVar(name);
    return var && (uint32_t(var->AsInt()) & BitMask(bit)) ? 1 : 0;
}

// Looks the variable up again for each of the 32 bits. A value of 7 gives 3, and a missing
// variable gives 0.
int32_t CPythonGameInterface::CountVariableBits(const char* name)
{
    int32_t count = 0;
    for (int32_t bit = 1; bit <= 32; ++bit)
        count += TestVariableBit(name, bit);
    return count;
}
