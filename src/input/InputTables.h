// The input subsystem's name tables: the action-name map and, per device kind, the
// tables that say which pad button, key or mouse signal drives each logical action.
// Each table is built once, on first use; a static object builds them all in a fixed
// order before the program's entry. Names are interned in string pool 0.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"

// Action names --------------------------------------------------------------------

using CActionNameMap = quib::map_vs<handle_str<0>, int, 60>;

// The map from interned action name to action id; empty until BuildActionNameMap.
CActionNameMap& GetActionNameMap();
// Empties the map and inserts the 49 action names.
void BuildActionNameMap();
// The action id of a name in any case (at most 99 characters are looked at), or 0 when
// the name is not in the map.
int32_t GetActionId(const char* name);

// Gamepad ---------------------------------------------------------------------------

// The button names that drive each action, in the order of the action's inputs.
class CXButtonToControllerButtonName
{
  public:
    static constexpr int32_t kCapacity = 60;
    struct SPair
    {
        uint32_t m_uAction;
        handle_str<0> m_name;
    };

    // The k-th button name of an action; false when the action has fewer than k + 1.
    bool GetButtonName(uint32_t action, int32_t k, handle_str<0>& out) const;
    int32_t GetCount() const { return m_iCount; }
    const SPair& GetPair(int32_t index) const { return m_aPairs[index]; }

  protected:
    void Add(uint32_t action, const char* name);

  private:
    SPair m_aPairs[kCapacity] = {};
    int32_t m_iCount = 0;
};

class CXButtonToControllerButtonName_PC final : public CXButtonToControllerButtonName
{
  public:
    CXButtonToControllerButtonName_PC();
};

// A button name's engine input: its signal, the threshold past which it counts as held,
// its ordinal and flags (bit 0: inverted).
class CControllerButtonNameToEngineButtonInfo
{
  public:
    struct SEngineButton
    {
        uint32_t m_uSignal;
        float m_fThreshold;
        uint8_t m_uOrdinal;
        uint8_t m_uFlags;
    };
    using Map = quib::map_os<handle_str<0>, SEngineButton, 32>;

    // False when the name has no entry.
    bool Find(handle_str<0> name, SEngineButton& out) const;
    const Map& GetMap() const { return m_map; }

  protected:
    Map m_map;
};

class CControllerButtonNameToEngineButtonInfo_PC final : public CControllerButtonNameToEngineButtonInfo
{
  public:
    CControllerButtonNameToEngineButtonInfo_PC();
};

// Keyboard --------------------------------------------------------------------------

// The keys that drive each action, with the value each key gives the action's axis.
class CXButtonMaskToKeyID
{
  public:
    static constexpr int32_t kCapacity = 60;
    // The empty placeholder key.
    static constexpr uint32_t kNoKey = 305;
    struct SEntry
    {
        uint32_t m_uAction;
        uint32_t m_uActionBit;
        uint32_t m_uKeyId;
        float m_fValue;
    };

    int32_t GetCount() const { return m_iCount; }
    const SEntry& GetEntry(int32_t index) const { return m_aEntries[index]; }

  protected:
    void Add(uint32_t action, uint32_t keyId, float value = 1.0f);

  private:
    SEntry m_aEntries[kCapacity] = {};
    int32_t m_iCount = 0;
};

class CXButtonMaskToKeyID_PC final : public CXButtonMaskToKeyID
{
  public:
    CXButtonMaskToKeyID_PC();
};

// A key id's engine key code.
class CKeyIDToEngineKeyInfo
{
  public:
    struct SEngineKey
    {
        uint32_t m_uKeyCode;
        uint32_t m_uSecond;
        uint8_t m_uRow;
    };
    using Map = quib::map_os<unsigned int, SEngineKey, 256>;

    bool Find(uint32_t keyId, SEngineKey& out) const;
    const Map& GetMap() const { return m_map; }

  protected:
    void Add(uint32_t keyId, uint32_t keyCode);

    Map m_map;
    uint8_t m_uRows = 0;
};

class CKeyIDToEngineKeyInfo_PC final : public CKeyIDToEngineKeyInfo
{
  public:
    CKeyIDToEngineKeyInfo_PC();
};

// Mouse -----------------------------------------------------------------------------

// The mouse input ids that drive each action.
class CXButtonToInputID
{
  public:
    static constexpr int32_t kCapacity = 60;
    struct SPair
    {
        uint32_t m_uAction;
        uint32_t m_uInputId;
    };

    // The k-th input id of an action; false when the action has fewer than k + 1.
    bool GetInputId(uint32_t action, int32_t k, uint32_t& out) const;
    int32_t GetCount() const { return m_iCount; }

  protected:
    void Add(uint32_t action, uint32_t inputId);

  private:
    SPair m_aPairs[kCapacity] = {};
    int32_t m_iCount = 0;
};

class CXButtonToInputID_PC final : public CXButtonToInputID
{
  public:
    CXButtonToInputID_PC();
};

struct CEngineSignal
{
    uint32_t m_uSignal;
    uint32_t m_uModifier;
    uint32_t m_uThird;
    int32_t m_iScale;
    uint8_t m_uOrdinal;
};

// A mouse input id's engine signal.
class CInputIDToEngineSignalInfo
{
  public:
    using Map = quib::map_os<unsigned int, CEngineSignal, 32>;

    bool Find(uint32_t inputId, CEngineSignal& out) const;
    const Map& GetMap() const { return m_map; }

  protected:
    Map m_map;
};

class CInputIDToEngineSignalInfo_PC final : public CInputIDToEngineSignalInfo
{
  public:
    CInputIDToEngineSignalInfo_PC();
};

// Platform selection ----------------------------------------------------------------

// The tables of one device kind for a platform name; both null for a platform other
// than "win" (compared without regard to case).
struct SGamepadTables
{
    const CXButtonToControllerButtonName* m_pActionToName;
    const CControllerButtonNameToEngineButtonInfo* m_pNameToButton;
};
struct SKeyboardTables
{
    const CXButtonMaskToKeyID* m_pActionToKey;
    const CKeyIDToEngineKeyInfo* m_pKeyToEngine;
};
struct SMouseTables
{
    const CXButtonToInputID* m_pActionToInput;
    const CInputIDToEngineSignalInfo* m_pInputToSignal;
};

SGamepadTables SelectGamepadTables(const char* platform);
SKeyboardTables SelectKeyboardTables(const char* platform);
SMouseTables SelectMouseTables(const char* platform);
