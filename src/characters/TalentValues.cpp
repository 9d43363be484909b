// The talent value table: names, computed values per character, the parameter forms and
// the description formatter.
#include "characters/TalentValues.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "core/KeyIndex.h"
#include "core/NumberClamp.h"
#include "core/data/Values.h"
#include "core/data/XmlCache.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
// Maps names to small ids, and stores floats in one array sorted by a key of id, character index
// and variant. RegisterValue hands out the ids, SetValue fills the array, and GetValue reads it
// through Find and blends in the charged variants. The Parse functions pack a "%name" or a plain
// number into a compact field, which the Resolve and Evaluate functions later turn into a number
// for one record and charge. A name must be registered before a field that uses it is parsed,
// since an unknown name parses as the number 0. GetNamedValue sees newly registered names only
// after CacheNamedValues has run.
const char* const kNamedValueNames[CTalentValues::kNamedValues] = {
    "block_chance",        "flight_pwr",  "flight_nrg_cost", "grab_scale_dmg",    "leadership_xp",
    "leadership_critical", "val_tracker", "acrobatics_val",  "weapon_master_dmg", "spawnsecond_val",
    "hero_skin_val",       "mdmg_high",   "mdmg_low",        "m_health",          "roster_limit"};

// NaN, infinities and anything below -1e29 read as 0, so that one bad entry cannot spread through
// the blending in GetValue.
float Sane(float v)
{
    return std::isfinite(v) && v >= -1e29f ? v : 0.0f;
}

// Appends a bounded formatted text to out at *used; never writes past size - 1.
void Append(char* out, int32_t size, int32_t* used, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void Append(char* out, int32_t size, int32_t* used, const char* format, ...)
{
    // One byte stays reserved for the terminator, so a full buffer takes no more text.
    if (*used >= size - 1) return;
    va_list args;
    va_start(args, format);
    const int32_t n = vsnprintf(out + *used, size_t(size - *used), format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not the length it wrote, so the advance is capped.
    // With size 10, used 7 and a 5-character text, only 2 characters fit and used becomes 9.
    if (n > 0) *used += n < size - 1 - *used ? n : size - 1 - *used;
}

// The minimum and maximum damage factors of the hero actor the menus show for the record
// (the record's actor in the world while the team menu is live): the damage a reference
// attack of the first named tuning value does for it; both 0 without such an actor.
void MenuHeroDamageRange(const SCharacterRecord* record, float (&range)[2])
{
    range[0] = range[1] = 0.0f;
    if (!record || !GetLiveTeamMenu()) return;
    SActorList actors;
    record->CollectActors(actors, nullptr);
    for (int32_t i = 0; i < actors.m_iCount; ++i)
        if (CActor* hero = actors.m_apActors[i])
        {
            // The call returns the minimum and writes the maximum through its last argument. Only
            // the first non-null actor counts.
            range[0] = hero->PreviewAttackDamage(1, nullptr, &range[1]);
            return;
        }
}

// The range is the damage-range letter's pair of factors.
void AppendNumber(char* out, int32_t size, int32_t* used, char letter, float n, const float (&range)[2])
{
    switch (letter)
    {
    case 'S':
    {
        // The small bias keeps a factor such as 1.1, which a float holds a hair above
        // 1.1, from reading as +11%.
        const float pct = (n - 1.0f) * 100.0f;
        // Rounding up makes a loss shrink toward zero: 0.755 gives -24.5 and prints "-24%", while
        // 1.25 prints "+25%". The sign is part of the format text, so a negative p is negated
        // before printing.
        const int32_t p = ClampToInt<int32_t>(std::ceil(pct - 0.001f));
        if (pct >= 0.0f)
            Append(out, size, used, "+%d%%", p);
        else
            Append(out, size, used, "-%d%%", -p);
        break;
    }
    case 'P':
        // The bias adds a tenth of a percentage point before the conversion to a whole number, for
        // fractions such as 0.29 that a float holds just below their decimal value.
        Append(out, size, used, "%d%%", ClampToInt<int32_t>((n + 0.001f) * 100.0f));
        break;
    case 'R':
    {
        // Only the first letter of the language string is tested, and a null string takes the
        // metric branch. A value of 120 prints "10" for English and "3.0" otherwise; the English
        // form divides whole numbers, so 130 also prints "10".
        const char* language = GetXmlCache().GetLanguageString();
        if (language && (language[0] == 'e' || language[0] == 'E'))
            Append(out, size, used, "%d", ClampToInt<int32_t>(n) / 12);
        else
            Append(out, size, used, "%.1f", double(n * 0.083333336f * 0.3048f));
        break;
    }
    case 'F':
        Append(out, size, used, "%.1f", double(n));
        break;
    case 'X':
        // Both ends round up separately: 1.5 with factors 10 and 21 prints "15-32". Without a hero
        // actor both factors are 0 and the text is "0-0".
        Append(out, size, used, "%d-%d", ClampToInt<int32_t>(std::ceil(n * range[0])),
               ClampToInt<int32_t>(std::ceil(n * range[1])));
        break;
    default:
        Append(out, size, used, "%.0f", double(n));
        break;
    }
}

// Angle brackets stay inside a reference because they enclose its option, and underscores because
// names contain them. Any other punctuation ends it, so "%a%b" is two references. 0xA0 is tested
// by hand because isspace does not report it in the C locale. The parameter is unsigned because
// the ctype functions do not accept negative characters.
bool EndsReference(unsigned char c)
{
    return c == 0 || isspace(c) || c == 0xA0 || (ispunct(c) && c != '<' && c != '>' && c != '_');
}
} // namespace

CTalentValues& GetTalentValues()
{
    static CTalentValues s_values;
    return s_values;
}

// The index is good only until the next UnregisterName, which moves the last entry into the freed
// slot. Code that keeps a handle must keep the id instead.
int32_t CTalentValues::FindName(const char* name) const
{
    if (!name) return -1;
    const quib::string_vs<20> key(name);
    for (int32_t i = 0; i < m_iNames; ++i)
        if (EqualsNoCase(m_aNames[i].m_name.c_str(), key.c_str())) return i;
    return -1;
}

// Returns 0 for an unknown name; RegisterValue starts at 1, so 0 never belongs to a registered
// name.
uint16_t CTalentValues::FindValueId(const char* name) const
{
    const int32_t at = FindName(name);
    return at < 0 ? 0 : m_aNames[at].m_uId;
}

const char* CTalentValues::GetValueName(uint16_t id) const
{
    for (int32_t i = 0; id && i < m_iNames; ++i)
        if (m_aNames[i].m_uId == id) return m_aNames[i].m_name.c_str();
    return nullptr;
}

uint16_t CTalentValues::GetValueTalent(uint16_t id) const
{
    for (int32_t i = 0; id && i < m_iNames; ++i)
        if (m_aNames[i].m_uId == id) return m_aNames[i].m_uTalent;
    // 65535 means that no talent owns the id; Find tests for it before deriving a character index.
    return 65535;
}

// The new id is one above the largest in use: with 1, 2 and 5 registered, the next is 6. Gaps are
// not filled, but the largest id can be handed out again once its name is unregistered.
bool CTalentValues::RegisterValue(uint16_t talent, const char* name)
{
    if (!name || strlen(name) >= 20) return false;
    const int32_t at = FindName(name);
    if (at >= 0 && m_aNames[at].m_uId != 0) return false; // the first talent owns the name
    if (m_iNames >= kMaxNames) return false;
    int32_t largest = 0;
    for (int32_t i = 0; i < m_iNames; ++i)
        if (m_aNames[i].m_uId > largest) largest = m_aNames[i].m_uId;
    // Ids stay within 15 bits because the compact fields use the bit above them to mark a
    // reference.
    if (largest + 1 > 32767) return false;
    SName& entry = m_aNames[m_iNames++];
    entry.m_name.assign(name);
    entry.m_uId = uint16_t(largest + 1);
    entry.m_uTalent = talent;
    m_bNamedStale = true;
    return true;
}

bool CTalentValues::UnregisterName(const char* name)
{
    const int32_t at = FindName(name);
    if (at < 0) return false;
    // The order of names carries no meaning, so the last entry can fill the gap. The cache is
    // rebuilt right after, so that no named slot keeps the removed id.
    m_aNames[at] = m_aNames[--m_iNames];
    m_bNamedStale = true;
    CacheNamedValues();
    return true;
}

void CTalentValues::CacheNamedValues()
{
    if (!m_bNamedStale) return;
    m_bNamedStale = false;
    // The order of kNamedValueNames must match ENamed, since the callers' index selects the slot
    // directly. A name that is not registered caches 0, which GetNamedValue reads as the value 0.
    for (int32_t i = 0; i < kNamedValues; ++i)
        m_auNamed[i] = FindValueId(kNamedValueNames[i]);
}

// This binary search relies on ascending keys. SetValue inserts in order and ClearCharacter closes
// gaps without reordering; any new code that writes keys must do the same.
int32_t CTalentValues::FindKey(uint32_t key) const
{
    int32_t low = 0, high = m_iValues - 1;
    while (low <= high)
    {
        const int32_t mid = (low + high) / 2;
        if (m_aValues[mid].m_uKey == key) return mid;
        if (m_aValues[mid].m_uKey < key)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

int32_t CTalentValues::Find(const SCharacterRecord* record, uint16_t id, uint8_t variant) const
{
    if (record)
    {
        const int32_t at = FindKey(CTValueKey(id, record->m_uTableIndex, variant));
        if (at >= 0) return at;
    }
    const uint16_t talent = GetValueTalent(id);
    // The owning character's index comes from the talent number: talent 1234 gives (1234 - 100) /
    // 100 = 11. Talents below 100 belong to no character and have no fallback.
    if (talent >= 100 && talent != 65535)
        return FindKey(CTValueKey(id, uint32_t(talent - 100) / 100u, variant));
    return -1;
}

bool CTalentValues::SetValue(const SCharacterRecord* record, const uint16_t* id, float value, uint8_t variant)
{
    if (!id) return false;
    int32_t at;
    if (record)
    {
        // With a record only its own entry is written: the file character's entry is a
        // fallback for reads, and writing it would change another character's values.
        const uint32_t key = CTValueKey(*id, record->m_uTableIndex, variant);
        at = FindKey(key);
        // A new key shifts the larger ones up by one slot to keep the array sorted. When the array
        // is full, at stays -1 and the value is not stored.
        if (at < 0 && m_iValues < kMaxValues)
        {
            at = m_iValues;
            while (at > 0 && m_aValues[at - 1].m_uKey > key)
            {
                m_aValues[at] = m_aValues[at - 1];
                --at;
            }
            m_aValues[at].m_uKey = key;
            ++m_iValues;
        }
    }
    else
        at = Find(nullptr, *id, variant);
    if (at >= 0) m_aValues[at].m_fValue = value;
    return false;
}

bool CTalentValues::ClearCharacter(const SCharacterRecord* record)
{
    if (!record)
    {
        m_iValues = 0;
        return true;
    }
    bool any = false;
    int32_t kept = 0;
    for (int32_t i = 0; i < m_iValues; ++i)
    {
        // Bits 3 to 15 of the key hold the character index. Id 2, character 5 and variant 1 make
        // the key 131113, and shifting and masking it gives 5 again. The record's index is masked
        // too, as CTValueKey does when building the key.
        if (((m_aValues[i].m_uKey >> 3) & 0x1FFFu) == (record->m_uTableIndex & 0x1FFFu))
        {
            any = true;
            continue;
        }
        m_aValues[kept++] = m_aValues[i];
    }
    m_iValues = kept;
    return any;
}

// Each variant is looked up on its own, so one may come from the record and the other from the
// fallback entry. A value stored without variant b reads as a range whose two ends are equal.
float CTalentValues::GetStoredPair(const SCharacterRecord* record, uint16_t id, uint8_t a, uint8_t b,
                                   float* out) const
{
    const int32_t at = Find(record, id, a);
    if (at < 0)
    {
        if (out) *out = 0.0f;
        return 0.0f;
    }
    if (out)
    {
        const int32_t other = Find(record, id, b);
        *out = Sane(other >= 0 ? m_aValues[other].m_fValue : m_aValues[at].m_fValue);
    }
    return Sane(m_aValues[at].m_fValue);
}

// Variants 0 and 1 are the uncharged pair, 2 and 3 the pair at full charge, 4 and 5 factors on the
// uncharged pair. The fully charged pair wins over the factors when both exist. The charge is not
// limited here, so a value above 1 extrapolates.
float CTalentValues::GetValue(const SCharacterRecord* record, const uint16_t* id, float* second,
                              float charge) const
{
    if (!id)
    {
        if (second) *second = 0.0f;
        return 0.0f;
    }
    float s = 0.0f;
    float v = GetStoredPair(record, *id, 0, 1, &s);
    if (charge > 0.0f)
    {
        if (HasValue(record, id, 2))
        {
            float cs = 0.0f;
            const float c = GetStoredPair(record, *id, 2, 3, &cs);
            // A plain blend: 10 uncharged and 30 charged give 20 at charge 0.5.
            v = v + (c - v) * charge;
            s = s + (cs - s) * charge;
        }
        else if (HasValue(record, id, 4))
        {
            float ks = 0.0f;
            const float k = GetStoredPair(record, *id, 4, 5, &ks);
            // The factor form blends toward the multiplied value: 10 with factor 1.5 gives 12.5 at
            // charge 0.5.
            v = v + (v * k - v) * charge;
            s = s + (s * ks - s) * charge;
        }
    }
    if (second) *second = s;
    return v;
}

float CTalentValues::GetNamedValue(const SCharacterRecord* record, int32_t index, float* second) const
{
    const uint16_t id = index >= 0 && index < kNamedValues ? m_auNamed[index] : 0;
    if (!id)
    {
        if (second) *second = 0.0f;
        return 0.0f;
    }
    return GetValue(record, &id, second, 0.0f);
}

// A return of 0 means that the text was no known reference and the caller should use the numbers.
// An unknown "%name" also ends there, with both numbers 0.
uint16_t CTalentValues::GetValueByName(const char* text, float* number, float* second) const
{
    if (number) *number = 0.0f;
    if (second) *second = 0.0f;
    if (!text || !text[0]) return 0;
    if (text[0] != '%')
    {
        if (number) *number = GetValues().GetByName(text, second);
        return 0;
    }
    return FindValueId(text + 1);
}

bool CTalentValues::FormatValue(const char* source, char* out, int32_t size,
                                const SCharacterRecord* record) const
{
    if (!out || size < 1) return true;
    int32_t used = 0;
    out[0] = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(source ? source : "");
    while (*p)
    {
        // A percent sign followed by a space, punctuation or the end of the text is ordinary text,
        // so "50% more" is copied unchanged.
        const bool starts = p[0] == '%' && p[1] && !ispunct(p[1]) && !isspace(p[1]) && p[1] != 0xA0;
        if (!starts)
        {
            if (used < size - 1) out[used++] = char(*p);
            ++p;
            continue;
        }
        ++p;
        char name[64] = "", option[64] = "";
        int32_t nameLength = 0, optionLength = 0;
        bool inOption = false;
        while (!EndsReference(*p) || *p == '<' || *p == '>')
        {
            if (*p == '<' || *p == '>')
            {
                // Entering the option starts its text afresh.
                inOption = !inOption;
                if (inOption)
                {
                    optionLength = 0;
                    option[0] = 0;
                }
            }
            else if (inOption && optionLength < 63)
            {
                option[optionLength++] = char(*p);
                option[optionLength] = 0;
            }
            else if (!inOption && nameLength < 63)
            {
                name[nameLength++] = char(*p);
                name[nameLength] = 0;
            }
            ++p;
        }
        char letter = 'D';
        // An unknown letter loses only the colon, and a colon at the very end of the text stays.
        // The test of p[1] also keeps a zero away from strchr, which would match the terminator of
        // the letter list.
        if (*p == ':' && p[1])
        {
            const char c = char(toupper(p[1]));
            if (strchr("DSPRFX", c))
            {
                letter = c;
                p += 2;
            }
            else
                ++p; // the ":" goes, the character after it stays
        }
        // The whole reference, letter included, has been consumed by now, so skipping here leaves
        // no trace of it in the output.
        if (!name[0] || strcasecmp(option, "charged") == 0) continue;
        const uint16_t id = FindValueId(name);
        float range[2] = {0.0f, 0.0f};
        if (letter == 'X') MenuHeroDamageRange(record, range);
        float lastV = 0.0f, lastS = 0.0f;
        // Pass 0 reads the value at charge 0 and pass 1 at full charge. The second is left out
        // when both numbers are unchanged. A value of 10 that charges to 20 gives "~0310~~
        // ~37(20)~~".
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            float s = 0.0f;
            const float v = GetValue(record, &id, &s, float(pass));
            if (pass == 1 && v == lastV && s == lastS) break;
            if (pass == 0)
                Append(out, size, &used, "~%02d", 3);
            else
                Append(out, size, &used, " ~%02d(", 37);
            AppendNumber(out, size, &used, letter, v, range);
            if (s != v)
            {
                Append(out, size, &used, "-");
                AppendNumber(out, size, &used, letter, s, range);
            }
            Append(out, size, &used, pass == 0 ? "~~" : ")~~");
            lastV = v;
            lastS = s;
        }
    }
    // Characters copied directly are not followed by a terminator, unlike those from Append, so
    // the text is closed here.
    out[used] = 0;
    return true;
}

uint16_t ParseTalentValueRef(const char* text)
{
    float number = 0.0f;
    const uint16_t id = GetTalentValues().GetValueByName(text, &number, nullptr);
    if (id) return uint16_t(id | CTalentValues::kReferenceBit);
    // The low byte keeps a number clear of the reference bit; only 0 to 255 come through
    // unchanged.
    return uint16_t(uint8_t(ClampToInt<int32_t>(number)));
}

uint32_t ParseTalentValueRange(const char* text)
{
    float number = 0.0f, second = 0.0f;
    const uint16_t id = GetTalentValues().GetValueByName(text, &number, &second);
    if (id) return uint32_t(id | CTalentValues::kReferenceBit);
    // A literal keeps below the reference bit: a negative or huge number must not read as a
    // reference to some value.
    auto literal = [](float v) { return uint32_t(std::clamp(ClampToInt<int32_t>(v), 0, 0x7FFF)); };
    // The numbers 10 and 20 pack to 20 * 65536 + 10 = 1310730, which ResolveTalentValueInt splits
    // again.
    return literal(number) | literal(second) << 16;
}

uint32_t ParseTalentValueFloat(const char* text)
{
    float number = 0.0f;
    const uint16_t id = GetTalentValues().GetValueByName(text, &number, nullptr);
    // Id 5 becomes 0x80050000.
    if (id) return CTalentValues::kFloatReferenceBit | uint32_t(id & 0x7FFF) << 16;
    uint32_t bits = 0;
    memcpy(&bits, &number, sizeof(bits));
    return bits;
}

float ResolveTalentValueRef(uint16_t field, const SCharacterRecord* record, float charge)
{
    if (!(field & CTalentValues::kReferenceBit)) return float(field);
    // Without a record the result is 0 at once; the owning character's entry is not consulted.
    if (!record) return 0.0f;
    const uint16_t id = uint16_t(field & 0x7FFF);
    return GetTalentValues().GetValue(record, &id, nullptr, charge);
}

int32_t ResolveTalentValueInt(uint32_t range, const SCharacterRecord* record, float charge, int32_t* second)
{
    const uint16_t field = uint16_t(range & 0xFFFF);
    if (!(field & CTalentValues::kReferenceBit))
    {
        // Plain numbers ignore both the record and the charge.
        if (second) *second = int32_t(uint16_t(range >> 16));
        return field;
    }
    if (!record)
    {
        if (second) *second = 0;
        return 0;
    }
    const uint16_t id = uint16_t(field & 0x7FFF);
    float s = 0.0f;
    const float v = GetTalentValues().GetValue(record, &id, &s, charge);
    if (second) *second = ClampToInt<int32_t>(s);
    return ClampToInt<int32_t>(v);
}

float ResolveTalentValueFloat(uint32_t bits, const SCharacterRecord* record, float charge)
{
    if (!(bits & CTalentValues::kFloatReferenceBit))
    {
        float number = 0.0f;
        memcpy(&number, &bits, sizeof(number));
        return number;
    }
    if (!record) return 0.0f;
    const uint16_t id = uint16_t((bits >> 16) & 0x7FFF);
    return GetTalentValues().GetValue(record, &id, nullptr, charge);
}

void ParseTalentValueParam(STalentValueParam& out, const char* text)
{
    out = {};
    // The numbers land directly in the fields. For a reference they stay 0, and the flag tells
    // readers to use the id.
    const uint16_t id = GetTalentValues().GetValueByName(text, &out.fMin, &out.fMax);
    if (id != 0)
    {
        out.uTalentId = id;
        out.uFlags = STalentValueParam::kTalentValue;
    }
}

void ParseTalentValueRange(STalentRangeRef& out, const char* text)
{
    out = {};
    float first = 0.0f;
    float second = 0.0f;
    const uint16_t id = GetTalentValues().GetValueByName(text, &first, &second);
    if (id != 0)
    {
        out.uTalentId = uint16_t(id & 0x7fff);
        out.bTalentValue = true;
        return;
    }
    // The limits are applied before the cast because converting a float that does not fit the
    // integer type is undefined. 3.9 gives 3, 300 gives 255, and negative or non-finite input
    // gives 0.
    auto toByte = [](float v)
    { return std::isfinite(v) && v > 0.0f ? uint8_t(uint32_t(v < 255.0f ? v : 255.0f)) : uint8_t(0); };
    out.uFirst = toByte(first);
    out.uSecond = toByte(second);
}

float EvaluateTalentValueParamFlagged(const STalentValueParam& param, const SCharacterRecord* record,
                                      float* second, float charge)
{
    if (param.IsTalentValue())
    {
        if (!record)
        {
            if (second) *second = 0.0f;
            return 0.0f;
        }
        return GetTalentValues().GetValue(record, &param.uTalentId, second, charge);
    }
    // The charge has no effect on a plain minimum and maximum.
    if (second) *second = param.fMax;
    return param.fMin;
}
