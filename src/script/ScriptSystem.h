// The one door through which the game uses scripts: loading and running them by name or
// as inline call text with an owner and an activator, the wait queue's clock, signals,
// the script variables in saves and checkpoints, variable bits, and the routines native
// functions share (entity arguments, named constants, small text and pointer helpers).
#pragma once
#include <cstdint>

#include "quib/string.h"

class CEntity;
class CSaveGameStream;

class IPythonGameInterface
{
  public:
    virtual ~IPythonGameInterface() = default;
    virtual void RegisterFunctions() = 0;
    virtual void ClearVariables() = 0;
    virtual void StartScript(const char* name) = 0;
    virtual void LoadScript(const char* name) = 0;
    virtual void UnloadScript(const char* key) = 0;
    virtual void SetOwner(const uint32_t* handle) = 0;
    virtual void SetActivator(const uint32_t* handle) = 0;
    virtual void ClearOwner() = 0;
    virtual void ClearActivator() = 0;
    virtual void Update(float gameTime) = 0;
    virtual bool Signal(const char* name) = 0;
    virtual bool ReadVariables(CSaveGameStream& stream) = 0;
    virtual bool QueryFlag() = 0;
    virtual bool WriteVariables(CSaveGameStream& stream) = 0;
    virtual int32_t QueryCount() = 0;
    virtual bool RunScript(const char* name, bool now) = 0;
    virtual void Reset() = 0;
    virtual void SetNames(const char* first, const char* second) = 0;
    virtual const char* GetFirstName() = 0;
    virtual const char* GetSecondName() = 0;
    virtual void SetVariableBit(const char* name, int32_t bit, bool on) = 0;
    virtual int32_t TestVariableBit(const char* name, int32_t bit) = 0;
    virtual int32_t CountVariableBits(const char* name) = 0;
    virtual void Idle() = 0;
};

class CPythonGameInterface final : public IPythonGameInterface
{
  public:
    void RegisterFunctions() override;
    void ClearVariables() override;
    // Clears the zone variables unless the map restores a saved zone, then loads the
    // script and queues a run for the next update.
    void StartScript(const char* name) override;
    void LoadScript(const char* name) override;
    void UnloadScript(const char* key) override;
    void SetOwner(const uint32_t* handle) override { m_uOwner = handle ? *handle : 0u; }
    void SetActivator(const uint32_t* handle) override { m_uActivator = handle ? *handle : 0u; }
    void ClearOwner() override { m_uOwner = 0; }
    void ClearActivator() override { m_uActivator = 0; }
    void Update(float gameTime) override;
    bool Signal(const char* name) override;
    bool ReadVariables(CSaveGameStream& stream) override;
    bool QueryFlag() override { return false; }
    bool WriteVariables(CSaveGameStream& stream) override;
    int32_t QueryCount() override { return 0; }
    // True when the script exists and an instance took the run.
    bool RunScript(const char* name, bool now) override;
    void Reset() override;
    void SetNames(const char* first, const char* second) override;
    const char* GetFirstName() override { return m_sFirstName.c_str(); }
    const char* GetSecondName() override { return m_sSecondName.c_str(); }
    void SetVariableBit(const char* name, int32_t bit, bool on) override;
    int32_t TestVariableBit(const char* name, int32_t bit) override;
    int32_t CountVariableBits(const char* name) override;
    void Idle() override {}

    uint32_t GetOwnerId() const { return m_uOwner; }
    uint32_t GetActivatorId() const { return m_uActivator; }

  private:
    uint32_t m_uOwner = 0;
    uint32_t m_uActivator = 0;
    quib::string_vs<64> m_sFirstName;
    quib::string_vs<64> m_sSecondName;
};

CPythonGameInterface& GetPythonGameInterface();
// Destroys the interpreter and takes its entity hook out (client shut-down).
void DestroyScriptSystem();

// The key a script is filed under: inline call text (holding "(") is its own key; a name
// is the path "scripts/" + name + ".py", the prefix and suffix added only when the name
// does not hold them already. At most 271 characters.
const char* MakeScriptKey(const char* name, char (&key)[272]);

// Entity arguments of native functions: a handle written as a number, an alias
// ("_ALL_HEROES_", "_HERO1_" to "_HERO4_", "_ALL_ENEMIES_", "_ACTIVE_HERO_", any case) or
// an instance name.
constexpr int32_t kScriptEntityListSize = 64;
extern CEntity* ScriptEntityList[kScriptEntityListSize];
uint32_t FindScriptEntity(const char* text);
// Fills ScriptEntityList; the count stored.
int32_t FindScriptEntities(const char* text);
// FindScriptEntities with its list copied out as handles, so the caller can walk them
// while it calls code that resolves entities again.
int32_t FindScriptEntityHandles(const char* text, uint32_t (&handles)[kScriptEntityListSize]);

struct SScriptConstant
{
    int32_t m_iValue;
    const char* m_pName;
};
extern const SScriptConstant kBehaviourTeamConstants[4];
extern const SScriptConstant kPlayModeConstants[3];
extern const SScriptConstant kAttackKindConstants[7];
extern const SScriptConstant kObjectiveCommandConstants[7];
// The value of the first entry named so (any case); 0 when none is or count is below 1.
int32_t LookupScriptConstant(int32_t count, const SScriptConstant* table, const char* name);
template <int32_t N> int32_t LookupScriptConstant(const SScriptConstant (&table)[N], const char* name)
{
    return LookupScriptConstant(N, table, name);
}

// Appends when the two lengths add up to less than 512; otherwise the text is unchanged.
void AppendText512(char* text, const char* addition);
// Stores the pointer in the holder and returns the holder.
inline void** AssignPointer(void** holder, void* pointer)
{
    *holder = pointer;
    return holder;
}
// The entity when it is a waypoint entity, null otherwise (also for a stale handle).
CEntity* EntityFromHandleIfKind(const uint32_t* handle);
CEntity* EntityIfKind(CEntity* entity);
