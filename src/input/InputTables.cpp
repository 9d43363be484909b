// The input name tables' contents, their lookups, the platform selectors, and the static
// object that builds every table in a fixed order before the program's entry.
#include "input/InputTables.h"

#include "core/Text.h"

#include <cstring>

namespace
{
struct SActionName
{
    const char* m_pszName;
    int m_iAction;
};

// In insertion order: the first name of each action, then the aliases.
constexpr SActionName kActionNames[] = {
    {"MOVE_X", 0},
    {"MOVE_Y", 1},
    {"CAMERA_X", 2},
    {"CAMERA_Y", 3},
    {"ATTACK", 4},
    {"SMASH", 5},
    {"MOVE", 6},
    {"POWER", 7},
    {"GUARD", 8},
    {"TARGET_LOCK", 11},
    {"PANIC", 13},
    {"NEXT", 14},
    {"PREV", 15},
    {"MINI_MAP", 11},
    {"MINI_MAP_TOGGLE", 10},
    {"INC_AGGR", 16},
    {"DEC_AGGR", 17},
    {"MENU", 18},
    {"PAUSE", 19},
    {"MENU_OK", 20},
    {"MENU_BACK", 21},
    {"MENU_ACCEPT", 4},
    {"MENU_SUBTRACT", 8},
    {"MENU_OTHER", 24},
    {"MENU_NEXT", 22},
    {"MENU_PREV", 23},
    {"MENU_DROP", 7},
    {"MENU_DETAILS", 13},
    {"ROLL_LEFT", 25},
    {"ROLL_RIGHT", 26},
    {"SPIN_LEFT", 27},
    {"SPIN_RIGHT", 28},
    {"BLOCK", 12},
    {"DPAD_UP", 14},
    {"DPAD_DN", 15},
    {"DPAD_RT", 16},
    {"DPAD_LF", 17},
    {"NEXT_FS", 16},
    {"PREV_FS", 17},
    {"P1", 14},
    {"P2", 16},
    {"P3", 17},
    {"P4", 15},
    {"MCHEAT", 10},
    {"MCHEAT_SWITCH1", 7},
    {"MCHEAT_SWITCH2", 9},
    {"SOLO", 12},
    {"SCREENGRAB", 9},
    {"MAP_TOGGLE", 10},
};
// The name map has room for 60 entries, so these fit. Change this number together with the list.
static_assert(sizeof(kActionNames) / sizeof(kActionNames[0]) == 49);

// The length is compared as well as the letters, so "WIN" matches but "windows" does not. A null
// name gives false.
bool IsPcPlatform(const char* platform)
{
    return platform && std::strlen(platform) == 3 && StrNCmpNoCase(platform, "win", 3) == 0;
}

// On a miss out keeps its former value, so callers must look at the result first.
template <class Map, class Key, class Value> bool FindIn(const Map& map, const Key& key, Value& out)
{
    const uint32_t at = map.find(key);
    if (at == quib::null_index) return false;
    out = map.value(at);
    return true;
}

// A table built on first use.
template <class T> const T& Table()
{
    // Each type T has its own static object, built by the first call and kept until the program
    // ends. Pointers to it can be held without ownership.
    static const T s_table;
    return s_table;
}

// The k-th value of an action among `count` pairs, in pair order.
template <class Pair, class Value>
bool FindKth(const Pair* pairs, int32_t count, uint32_t action, int32_t k, Value Pair::*member, Value& out)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Only pairs of the wanted action count down k. In the mouse table action 3 gives 7 for k
        // = 0 and 8 for k = 1, and k = 2 returns false.
        if (pairs[i].m_uAction != action) continue;
        if (k-- == 0)
        {
            out = pairs[i].*member;
            return true;
        }
    }
    return false;
}

// Builds every table before the program's entry, in this order.
const bool g_bBuilt = (GetActionNameMap(), Table<CXButtonToControllerButtonName_PC>(),
                       Table<CControllerButtonNameToEngineButtonInfo_PC>(), Table<CXButtonMaskToKeyID_PC>(),
                       Table<CKeyIDToEngineKeyInfo_PC>(), Table<CXButtonToInputID_PC>(),
                       Table<CInputIDToEngineSignalInfo_PC>(), true);
} // namespace

// Action names ----------------------------------------------------------------------

CActionNameMap& GetActionNameMap()
{
    static CActionNameMap s_map;
    return s_map;
}

// Clearing first makes a repeated call end with the same contents. Interning the names here is
// what lets GetActionId find them later.
void BuildActionNameMap()
{
    CActionNameMap& map = GetActionNameMap();
    map.clear();
    for (const SActionName& entry : kActionNames)
        map.insert(handle_str<0>(entry.m_pszName), entry.m_iAction);
}

// The result 0 is also the id of MOVE_X, so a caller cannot tell an unknown name from that one by
// the number alone.
int32_t GetActionId(const char* name)
{
    char upper[100];
    // At most 99 characters are counted, which leaves room for the terminator in the buffer. A
    // null name has length 0 and ends as an empty string.
    const size_t length = name ? strnlen(name, sizeof(upper) - 1) : 0;
    std::memcpy(upper, name ? name : "", length);
    upper[length] = 0;
    // The names in the table are in capitals, so converting the copy is enough to ignore case.
    StrUpper(upper);
    // A name never interned cannot be in the map, so the lookup stores nothing.
    const CActionNameMap& map = GetActionNameMap();
    const uint32_t at = map.find(handle_str<0>::Find(upper));
    return at == quib::null_index ? 0 : map.value(at);
}

// Gamepad ---------------------------------------------------------------------------

void CXButtonToControllerButtonName::Add(uint32_t action, const char* name)
{
    // Once the table holds 60 pairs, further ones are dropped without a sign. Raise kCapacity
    // before adding that many.
    if (m_iCount < kCapacity) m_aPairs[m_iCount++] = SPair{action, handle_str<0>(name)};
}

bool CXButtonToControllerButtonName::GetButtonName(uint32_t action, int32_t k, handle_str<0>& out) const
{
    return FindKth(m_aPairs, m_iCount, action, k, &SPair::m_name, out);
}

// The names must be spelled as in CControllerButtonNameToEngineButtonInfo_PC, because they are the
// keys of the second lookup. Action 4 gives "A" here, and "A" gives signal 5 there.
CXButtonToControllerButtonName_PC::CXButtonToControllerButtonName_PC()
{
    Add(0, "LEFT STICK X");
    Add(1, "LEFT STICK Y");
    Add(2, "RIGHT STICK X");
    Add(3, "RIGHT STICK Y");
    Add(4, "A");
    Add(6, "Y");
    Add(5, "B");
    Add(7, "RIGHT TRIGGER");
    Add(12, "LEFT BUTTON");
    Add(13, "LEFT TRIGGER");
    Add(11, "RIGHT BUTTON");
    Add(9, "LEFT STICK CLICK");
    Add(10, "RIGHT STICK CLICK");
    Add(8, "X");
    Add(14, "DPAD_UP");
    Add(15, "DPAD_DN");
    Add(16, "DPAD_RT");
    Add(17, "DPAD_LF");
    Add(18, "BACK");
    Add(19, "START");
    // Actions 20 to 24 reuse buttons of earlier actions: START serves 19 and 20, and B serves 5
    // and 21. A button can thus drive two actions.
    Add(20, "START");
    Add(21, "B");
    Add(24, "Y");
    Add(22, "RIGHT BUTTON");
    Add(23, "LEFT BUTTON");
}

bool CControllerButtonNameToEngineButtonInfo::Find(handle_str<0> name, SEngineButton& out) const
{
    return FindIn(m_map, name, out);
}

CControllerButtonNameToEngineButtonInfo_PC::CControllerButtonNameToEngineButtonInfo_PC()
{
    static constexpr struct
    {
        const char* m_pszName;
        uint32_t m_uSignal;
    } kButtons[] = {
        {"A", 5},
        {"B", 7},
        {"X", 6},
        {"Y", 4},
        {"RIGHT TRIGGER", 11},
        {"LEFT TRIGGER", 9},
        {"RIGHT BUTTON", 10},
        {"LEFT BUTTON", 8},
        {"RIGHT STICK CLICK", 17},
        {"LEFT STICK CLICK", 14},
        {"BACK", 19},
        {"START", 18},
        {"DPAD_UP", 0},
        {"DPAD_DN", 1},
        {"DPAD_RT", 3},
        {"DPAD_LF", 2},
        {"LEFT STICK X", 12},
        {"LEFT STICK Y", 13},
        {"RIGHT STICK X", 15},
        {"RIGHT STICK Y", 16},
    };
    // The ordinal is the position in the list above, from 0 for A to 19 for RIGHT STICK Y, so
    // reordering the list changes it.
    uint8_t ordinal = 0;
    // Each button gets the same threshold of 0.15, and flags of 0, which means not inverted.
    for (const auto& button : kButtons)
        m_map.insert(handle_str<0>(button.m_pszName), SEngineButton{button.m_uSignal, 0.15f, ordinal++, 0});
}

// Keyboard --------------------------------------------------------------------------

void CXButtonMaskToKeyID::Add(uint32_t action, uint32_t keyId, float value)
{
    // The action's bit is stored beside its number, so action 4 has the bit value 16. The action
    // must stay below 32 for the shift to be valid; the highest used here is 24.
    if (m_iCount < kCapacity) m_aEntries[m_iCount++] = SEntry{action, 1u << action, keyId, value};
}

// The order of the entries is the order of an action's keys. There are 51 of them, which leaves
// nine free places.
CXButtonMaskToKeyID_PC::CXButtonMaskToKeyID_PC()
{
    // Actions 0 to 3 are axes, with keys for both directions: A gives -1 and D gives 1. Each
    // direction has a second entry, filled with kNoKey where no other key is set.
    Add(0, 'A', -1.0f);
    Add(0, kNoKey, -1.0f);
    Add(0, 'D');
    Add(0, kNoKey);
    Add(1, 'W');
    Add(1, kNoKey);
    Add(1, 'S', -1.0f);
    Add(1, kNoKey, -1.0f);
    Add(2, 279);
    Add(2, kNoKey);
    Add(2, 277, -1.0f);
    Add(2, kNoKey, -1.0f);
    Add(3, 280);
    Add(3, kNoKey);
    Add(3, 281, -1.0f);
    Add(3, kNoKey, -1.0f);
    Add(4, '1');
    Add(4, 296);
    Add(6, '3');
    Add(6, ' ');
    Add(5, '2');
    Add(5, 303);
    Add(12, 297);
    Add(12, kNoKey);
    Add(8, '4');
    Add(8, 'E');
    Add(7, 299);
    Add(7, 'P');
    Add(13, 'C');
    Add(13, kNoKey);
    Add(10, 'M');
    Add(11, 301);
    Add(11, kNoKey);
    Add(14, 272);
    Add(14, 282);
    Add(15, 273);
    Add(15, 284);
    Add(16, 275);
    Add(16, 283);
    Add(17, 274);
    Add(17, 285);
    Add(18, 295);
    Add(18, kNoKey);
    Add(19, 294);
    Add(19, kNoKey);
    // From here on the keys repeat those of other actions. 294 also serves action 19, and '2' and
    // 303 also serve action 5, so a changed default there needs the same change here.
    Add(20, 294);
    Add(21, '2');
    Add(21, 303);
    Add(24, ' ');
    Add(22, 295);
    Add(23, 299);
}

void CKeyIDToEngineKeyInfo::Add(uint32_t keyId, uint32_t keyCode)
{
    // The row is the number of successful inserts so far. It grows only when the insert gave an
    // index, so a failed one leaves no gap.
    if (m_map.insert(keyId, SEngineKey{keyCode, 0, m_uRows}) != quib::null_index) ++m_uRows;
}

bool CKeyIDToEngineKeyInfo::Find(uint32_t keyId, SEngineKey& out) const
{
    return FindIn(m_map, keyId, out);
}

CKeyIDToEngineKeyInfo_PC::CKeyIDToEngineKeyInfo_PC()
{
    static constexpr uint32_t kSpecialCodes[] = {144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154,
                                                 155, 156, 157, 158, 159, 129, 131, 128, 130, 132, 133,
                                                 136, 137, 134, 135, 172, 173, 174, 175, 176, 177, 178,
                                                 179, 180, 181, 182, 183, 27,  9,   13};
    // Ids follow from the position in the list: 41 codes take 256 to 296. Id 294 is position 38,
    // which is code 27. A code put in the middle would shift every later id, and with it the keys
    // named in CXButtonMaskToKeyID_PC.
    uint32_t keyId = 256;
    for (uint32_t code : kSpecialCodes)
        Add(keyId++, code);
    // Letters, the space and digits use their character value both as id and as key code, so the
    // binding table can name them as 'A' or '1'.
    for (uint32_t letter = 'A'; letter <= 'Z'; ++letter)
        Add(letter, letter);
    Add(' ', ' ');
    for (uint32_t digit = '0'; digit <= '9'; ++digit)
        Add(digit, digit);
    // These ids carry on after the 41 above but are written out one by one, so they do not move
    // when the list grows. A longer list would run into them.
    Add(297, 202);
    Add(298, 203);
    Add(299, 204);
    Add(300, 205);
    Add(301, 200);
    Add(302, 201);
    Add(303, 8);
    // The placeholder has an entry of its own, so a lookup of an empty binding succeeds like that
    // of a real key and gives code 7.
    Add(CXButtonMaskToKeyID::kNoKey, 7);
}

// Mouse -----------------------------------------------------------------------------

void CXButtonToInputID::Add(uint32_t action, uint32_t inputId)
{
    if (m_iCount < kCapacity) m_aPairs[m_iCount++] = SPair{action, inputId};
}

bool CXButtonToInputID::GetInputId(uint32_t action, int32_t k, uint32_t& out) const
{
    return FindKth(m_aPairs, m_iCount, action, k, &SPair::m_uInputId, out);
}

// Action 3 is the only one with two inputs, 7 and 8, which GetInputId returns for k = 0 and k = 1.
// The ids are resolved by CInputIDToEngineSignalInfo.
CXButtonToInputID_PC::CXButtonToInputID_PC()
{
    Add(3, 7);
    Add(3, 8);
    Add(2, 2);
    Add(4, 1);
    Add(5, 3);
}

bool CInputIDToEngineSignalInfo::Find(uint32_t inputId, CEngineSignal& out) const
{
    return FindIn(m_map, inputId, out);
}

CInputIDToEngineSignalInfo_PC::CInputIDToEngineSignalInfo_PC()
{
    for (uint32_t inputId = 1; inputId <= 10; ++inputId)
    {
        // Input ids start at 1 and signals at 0. Input 7 becomes signal 6, the only one with scale
        // -1, while input 8 becomes signal 7 with scale 1.
        const uint32_t signal = inputId - 1;
        m_map.insert(inputId,
                     CEngineSignal{signal, 0, 0, signal == 6 ? -1 : 1, static_cast<uint8_t>(signal)});
    }
}

// Platform selection ----------------------------------------------------------------

SGamepadTables SelectGamepadTables(const char* platform)
{
    // Both pointers are null together, so testing one of them is enough before use.
    if (!IsPcPlatform(platform)) return {nullptr, nullptr};
    return {&Table<CXButtonToControllerButtonName_PC>(),
            &Table<CControllerButtonNameToEngineButtonInfo_PC>()};
}

// The two tables are used one after the other: action 19 gives key id 294 in the first, and 294
// gives key code 27 in the second.
SKeyboardTables SelectKeyboardTables(const char* platform)
{
    if (!IsPcPlatform(platform)) return {nullptr, nullptr};
    return {&Table<CXButtonMaskToKeyID_PC>(), &Table<CKeyIDToEngineKeyInfo_PC>()};
}

SMouseTables SelectMouseTables(const char* platform)
{
    if (!IsPcPlatform(platform)) return {nullptr, nullptr};
    return {&Table<CXButtonToInputID_PC>(), &Table<CInputIDToEngineSignalInfo_PC>()};
}
