// The keyboard controller: its key tables, the per-frame update, the glyph table and the
// bindable-controls table.
#include "input/KeyboardController.h"

#include <cstdio>

#include "core/Clock.h"
#include "gap/Window.h"
#include "input/Input.h"

namespace
{
// The table is searched in both directions: GetKeyGlyph goes from key to glyph, FormatGlyphLabel
// from glyph to key. The first matching row wins, so for glyph 269, which several keys share, the
// row order decides which key the label is built from.
struct SGlyph
{
    uint32_t m_uGlyph;
    uint32_t m_uKey;
};

// Row 0 is the answer when no other row matches.
constexpr SGlyph kGlyphs[] = {
    {0, 0},     {360, 1},   {361, 2},   {362, 3},   {269, 7},   {355, 144}, {352, 145}, {353, 146},
    {354, 147}, {349, 148}, {350, 149}, {351, 150}, {345, 151}, {346, 152}, {347, 153}, {356, 154},
    {357, 155}, {348, 156}, {344, 157}, {343, 158}, {342, 159}, {337, 129}, {338, 131}, {339, 128},
    {340, 130}, {331, 132}, {332, 133}, {335, 136}, {336, 137}, {333, 134}, {334, 135}, {257, 172},
    {258, 173}, {259, 174}, {260, 175}, {261, 176}, {262, 177}, {263, 178}, {264, 179}, {265, 180},
    {266, 181}, {267, 182}, {268, 183}, {256, 27},  {286, 9},   {299, 13},  {301, 65},  {319, 66},
    {317, 67},  {303, 68},  {289, 69},  {304, 70},  {305, 71},  {306, 72},  {294, 73},  {307, 74},
    {308, 75},  {309, 76},  {321, 77},  {320, 78},  {295, 79},  {296, 80},  {287, 81},  {290, 82},
    {302, 83},  {291, 84},  {293, 85},  {318, 86},  {288, 87},  {316, 88},  {292, 89},  {315, 90},
    {328, 32},  {282, 48},  {273, 49},  {274, 50},  {275, 51},  {276, 52},  {277, 53},  {278, 54},
    {279, 55},  {280, 56},  {281, 57},  {313, 202}, {325, 203}, {326, 204}, {330, 205}, {327, 200},
    {329, 201}, {285, 8},   {300, 20},  {311, 39},  {272, 96},  {322, 44},  {283, 45},  {323, 46},
    {324, 47},  {310, 59},  {284, 61},  {297, 91},  {314, 92},  {298, 93},  {341, 184}, {269, 185},
    {270, 186}, {271, 187}, {269, 206}, {269, 207}, {269, 208},
};
static_assert(sizeof(kGlyphs) / sizeof(kGlyphs[0]) == 109);

struct SBindableRow
{
    int32_t m_iAction;
    uint32_t m_uLabel;
};

// Rows of one action must stay next to each other, because GetRowSlot recognises an action's
// second row by comparing it with the row just before. Actions 0 to 3 have two rows and the others
// one.
constexpr SBindableRow kRows[CKeyboardController::kBindableRows] = {
    {0, 11060},  {0, 11061},  {1, 11062},  {1, 11063},  {2, 11064}, {2, 11065}, {3, 11066}, {3, 11067},
    {4, 1300},   {5, 1301},   {6, 1303},   {8, 1302},   {12, 1304}, {7, 1306},  {13, 1307}, {14, 11029},
    {15, 11030}, {16, 11031}, {17, 11032}, {10, 11023}, {11, 1305}, {18, 3647}, {19, 3648},
};

bool IsAction(int32_t action)
{
    return action >= 0 && action < IController::kActions;
}
} // namespace

CKeyboardController::CKeyboardController()
{
    m_iIndex = -1;
    // The members start zeroed, but 0 would pass as a key code, since Update skips only negative
    // ones. Filling both tables with -1 leaves a controller without a mapping with no keys to
    // read.
    for (int32_t a = 0; a < kActions; ++a)
        for (int32_t s = 0; s < kSlots; ++s)
            m_aiCustom[a][s] = m_aiDefault[a][s] = -1;
}

const int32_t (&CKeyboardController::Table() const)[IController::kActions][CKeyboardController::kSlots]
{
    return m_iBindingSet == 1 ? m_aiCustom : m_aiDefault;
}

int32_t CKeyboardController::GetIndex() const
{
    return GetInput().GetKeyboardPlayer();
}

uint32_t CKeyboardController::GetActionIcon(int32_t action) const
{
    return IsAction(action) ? m_auGlyph[action] : 0;
}

uint32_t CKeyboardController::GetKeyGlyph(int32_t key)
{
    for (int32_t row = 1; row < int32_t(sizeof(kGlyphs) / sizeof(kGlyphs[0])); ++row)
        if (int32_t(kGlyphs[row].m_uKey) == key) return kGlyphs[row].m_uGlyph;
    return kGlyphs[0].m_uGlyph;
}

bool CKeyboardController::FormatGlyphLabel(uint32_t glyph, char* out, int32_t size)
{
    if (!out || size <= 0 || glyph == 0) return false;
    int32_t key = -1;
    // The key found in the first row with this glyph picks the name. Glyph 301 gives key 65 and
    // the label [A]; glyph 355 gives key 144, which is 144 - 143 = 1 and becomes [F1].
    for (int32_t row = 1; row < int32_t(sizeof(kGlyphs) / sizeof(kGlyphs[0])) && key < 0; ++row)
        if (kGlyphs[row].m_uGlyph == glyph) key = int32_t(kGlyphs[row].m_uKey);
    if (key < 0) return false;
    // Engine key codes: the named keys, the function keys, the keypad digits; letters,
    // digits and marks stand for themselves.
    static constexpr struct
    {
        int32_t m_iKey;
        const char* m_pName;
    } kNames[] = {{8, "Backspace"}, {9, "Tab"},         {13, "Enter"},  {20, "Caps Lock"}, {27, "Esc"},
                  {32, "Space"},    {128, "Left"},      {129, "Up"},    {130, "Right"},    {131, "Down"},
                  {132, "Page Up"}, {133, "Page Down"}, {134, "End"},   {135, "Home"},     {136, "Insert"},
                  {137, "Delete"},  {200, "Shift"},     {201, "Shift"}, {202, "Ctrl"},     {203, "Ctrl"},
                  {204, "Alt"},     {205, "Alt"}};
    char name[16] = {};
    for (const auto& entry : kNames)
        if (entry.m_iKey == key) std::snprintf(name, sizeof(name), "%s", entry.m_pName);
    if (!name[0] && key >= 144 && key < 156) std::snprintf(name, sizeof(name), "F%d", int(key - 143));
    if (!name[0] && key >= 172 && key < 182) std::snprintf(name, sizeof(name), "Num %d", int(key - 172));
    if (!name[0] && key > 32 && key < 127 && key != '$' && key != '|' && key != '~' && key != '#')
        std::snprintf(name, sizeof(name), "%c", char(key));
    if (!name[0]) std::snprintf(name, sizeof(name), "Key %d", int(key));
    std::snprintf(out, size_t(size), "[%s]", name);
    return true;
}

int32_t CKeyboardController::GetRowAction(int32_t row)
{
    return row >= 0 && row < kBindableRows ? kRows[row].m_iAction : kActions;
}

uint32_t CKeyboardController::GetRowLabel(int32_t row)
{
    return row >= 0 && row < kBindableRows ? kRows[row].m_uLabel : 0;
}

// Turns a slot of an options row into a key slot of the action. Rows 0 and 1 both have action 0,
// so slot 0 of row 1 becomes key slot 2. Row 0 has no row before it, and a row out of range leaves
// the slot as it is.
int32_t CKeyboardController::GetRowSlot(int32_t row, int32_t slot)
{
    const bool second = row > 0 && row < kBindableRows && kRows[row - 1].m_iAction == kRows[row].m_iAction;
    return second ? slot + 2 : slot;
}

void CKeyboardController::SetBindingSet(int32_t set)
{
    if (set != 0 && set != 1) return;
    m_iBindingSet = set;
    // Glyphs are cached per action from the table in use, so they must be rebuilt after the switch
    // or the icons would still show the other set's keys.
    for (int32_t a = 0; a < kActions; ++a)
        UpdateGlyph(a);
}

int32_t CKeyboardController::GetKey(int32_t action, int32_t slot) const
{
    if (!IsAction(action)) return 0;
    if (slot < 0 || slot >= kSlots) return -1;
    return Table()[action][slot];
}

float CKeyboardController::GetKeyValue(int32_t action, int32_t slot) const
{
    return IsAction(action) && slot >= 0 && slot < kSlots ? m_afValue[action][slot] : 0.0f;
}

// The write goes to the custom table whichever set is in use, so under set 0 the glyph stays that
// of the default key. The slot's m_afValue is not touched: a new key on an axis action keeps the
// value the mapping gave that slot.
void CKeyboardController::SetKey(int32_t action, int32_t slot, int32_t key)
{
    if (IsAction(action) && slot >= 0 && slot < kSlots)
    {
        m_aiCustom[action][slot] = key;
        UpdateGlyph(action);
    }
    m_bRebindLock = true;
}

void CKeyboardController::UpdateGlyph(int32_t action)
{
    const int32_t first = Table()[action][0];
    // With slots {7, 65} the first holds the empty key, so slot 1 decides and the glyph is 301. A
    // first slot of -1 is not passed over and gives glyph 0.
    const int32_t key = first == kEmptyKey ? Table()[action][1] : first;
    m_auGlyph[action] = GetKeyGlyph(key);
}

// Rebuilds both tables by joining action to key id and key id to engine key code. Custom bindings
// are overwritten, so they have to be set again after this call. If either source table is
// missing, the slots stay -1 and the glyphs become 0.
void CKeyboardController::LoadMapping(const char* platform)
{
    for (int32_t a = 0; a < kActions; ++a)
        for (int32_t s = 0; s < kSlots; ++s)
        {
            m_aiCustom[a][s] = -1;
            m_afValue[a][s] = 0.0f;
        }
    m_tables = SelectKeyboardTables(platform);
    if (m_tables.m_pActionToKey && m_tables.m_pKeyToEngine)
        for (int32_t i = 0; i < m_tables.m_pActionToKey->GetCount(); ++i)
        {
            const CXButtonMaskToKeyID::SEntry& entry = m_tables.m_pActionToKey->GetEntry(i);
            CKeyIDToEngineKeyInfo::SEngineKey key;
            if (entry.m_uAction >= uint32_t(kActions) || !m_tables.m_pKeyToEngine->Find(entry.m_uKeyId, key))
                continue;
            // An action's entries fill its slots in table order; a fifth one finds none free and
            // is dropped. Key and value must land at the same index, since Update reads them as a
            // pair.
            for (int32_t s = 0; s < kSlots; ++s)
                if (m_aiCustom[entry.m_uAction][s] == -1)
                {
                    m_aiCustom[entry.m_uAction][s] = int32_t(key.m_uKeyCode);
                    m_afValue[entry.m_uAction][s] = entry.m_fValue;
                    break;
                }
        }
    // After a load both sets hold the same keys until SetKey changes the custom one. The glyph
    // comes after the copy because it may be read from the default table.
    for (int32_t a = 0; a < kActions; ++a)
    {
        for (int32_t s = 0; s < kSlots; ++s)
            m_aiDefault[a][s] = m_aiCustom[a][s];
        UpdateGlyph(a);
    }
}

uint32_t CKeyboardController::GetDeviceActions(const Gap::Display::igKeyboardInputDevice* device) const
{
    uint32_t actions = 0;
    if (!device) return actions;
    // Actions 0 to 3 are axes and are left out. The bound of 32 keeps the shift within the width
    // of the mask.
    for (int32_t a = 4; a < kActions && a < 32; ++a)
        for (int32_t s = 0; s < kSlots; ++s)
        {
            const int32_t key = Table()[a][s];
            if (key >= 0 && device->getSignal(key) != 0.0f) actions |= 1u << a;
        }
    return actions;
}

void CKeyboardController::Update(const Gap::Display::igKeyboardInputDevice* device, CInput& input)
{
    BeginUpdate();
    const int32_t p = m_iPlayer;
    if (p >= 0 && p <= 3 && device)
    {
        IController* pad = input.GetController(p);
        bool anyDown = false;
        for (int32_t a = 0; a < kActions; ++a)
            for (int32_t s = 0; s < kSlots; ++s)
            {
                const int32_t key = Table()[a][s];
                if (key < 0 || device->getSignal(key) == 0.0f) continue;
                // Noted before the lock is tested: a locked keyboard drives nothing, yet the scan
                // must still learn whether a bound key is down.
                anyDown = true;
                if (m_bRebindLock) continue;
                // Values are not added up. With -1 in slot 0 and 1 in slot 1, both keys held leave
                // the axis at 1, because the later slot is written last.
                if (a <= 3)
                    pad->SetAxis(a, m_afValue[a][s]);
                else
                    pad->SetAction(a, true);
                m_uCurrent |= 1u << a;
            }
        // The lock falls after a full scan that found no bound key down. Without a device, or with
        // a player outside 0..3, no scan runs and the lock stays.
        if (m_bRebindLock && !anyDown) m_bRebindLock = false;
    }
    // The clock is read only for a frame with input: without, the frame's end changes nothing.
    if (m_uCurrent != 0) EndUpdate(GetClock().GetSeconds(true));
}
