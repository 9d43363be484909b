// The effect template store: effect files read into templates and element records, the
// shared curve and vector tables and their defaults files.
#include "fx/FxTemplates.h"
#include "Engine/Sound/ResourcePath.h"
#include "fx/FxManager.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/KeyIndex.h"
#include "core/PlainDecimal.h"
#include "core/Memory.h"
#include "core/Random.h"
#include "core/Report.h"
#include "core/Shutdown.h"
#include "core/Text.h"
#include "core/TouchForWrite.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileSetReadAhead.h"
#include "render/ResourceCaches.h"

namespace
{
// Effects loaded under this group are also found by a search for another group, once that group's
// own record has failed to answer.
constexpr uint32_t kPermanentGroup = 3;
constexpr uint32_t kFxPool = 15; // the store and its element pool
// The low eight bits of a template id are its slot and the bits above count the slot's reuses, so
// no more than 256 slots can be told apart.
constexpr uint32_t kSlotMask = 0xFF;
constexpr uint32_t kGenerationStep = 256;

// A NaN is near nothing, itself included, so a curve that holds one matches no default slot.
bool Near(float a, float b)
{
    return std::fabs(a - b) <= 0.001f;
}
bool Same(const SFxQuad& x, const SFxQuad& y)
{
    return Near(x.a, y.a) && Near(x.b, y.b) && Near(x.c, y.c) && Near(x.max, y.max) && Near(x.min, y.min) &&
           Near(x.da, y.da) && Near(x.db, y.db) && Near(x.dc, y.dc);
}
bool Same(const SFxVectorRange& p, const SFxVectorRange& q)
{
    // The tolerance is on squared distance, so vectors match up to about 0.032 apart, more loosely
    // than the 0.001 per value of the curves. A gap of 0.03 gives 0.0009 and matches; 0.04 gives
    // 0.0016 and does not.
    const float base = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
    const float spread =
        (p.dx - q.dx) * (p.dx - q.dx) + (p.dy - q.dy) * (p.dy - q.dy) + (p.dz - q.dz) * (p.dz - q.dz);
    return base <= 0.001f && spread <= 0.001f;
}

// atof of the text: plain decimals directly, anything else by the library.
float ReadFloat(const char* text)
{
    double value = 0.0;
    return float(ParsePlainDecimal(text, value) ? value : std::atof(text));
}

// sscanf "%u" of the text: up to nine plain digits directly, anything else (signs, spaces,
// longer numbers) by the library.
uint32_t ReadUnsigned(const char* text)
{
    uint32_t value = 0;
    int32_t digits = 0;
    for (; text[digits] >= '0' && text[digits] <= '9'; ++digits)
    {
        // Nine digits reach 999999999 at most, which fits 32 bits. A tenth digit could overflow
        // the sum, so the whole text is then read again by the library.
        if (digits == 9)
        {
            value = 0;
            std::sscanf(text, "%u", &value);
            return value;
        }
        value = value * 10 + uint32_t(text[digits] - '0');
    }
    // If the library finds no number either, the value stays 0.
    if (digits == 0) std::sscanf(text, "%u", &value);
    return value;
}

// The value text cut to 127 characters and split at spaces; the count of numbers read.
// A text that fits is read in place: a number ends at its space as it would at the end of
// a copied token, since neither the short path nor the library reads past a space.
int32_t ReadNumbers(const char* text, float* out, int32_t capacity)
{
    if (!text) text = "";
    char copy[128];
    // The length check stops at 128 characters, so a longer text is never walked to its end. A
    // number that straddles the cut loses its tail.
    if (strnlen(text, sizeof(copy)) >= sizeof(copy))
    {
        strcpy_Safe(copy, text, int32_t(sizeof(copy)));
        text = copy;
    }
    int32_t n = 0;
    for (const char* token = text; *token && n < capacity;)
    {
        // A run of spaces counts as one separator, and spaces at either end add no number: " 0
        // 1.5 " gives two. A token that is no number still counts and reads as 0.
        while (*token == ' ')
            ++token;
        if (!*token) break;
        const char* end = token;
        while (*end && *end != ' ')
            ++end;
        // Most numbers of a list are one digit.
        out[n++] = token[0] >= '0' && token[0] <= '9' && end == token + 1 ? float(token[0] - '0') : ReadFloat(token);
        if (!*end) break;
        token = end + 1;
    }
    return n;
}

// The length of "group:" in a record key, the group printed signed.
int32_t KeyPrefixLength(uint32_t group)
{
    // Group 12 prints as "12:" and gives 3, group 0xFFFFFFFF prints as "-1:" and gives 3 as well.
    // The 64-bit value lets the smallest negative group be negated without overflow.
    const int64_t value = int32_t(group);
    int32_t length = value < 0 ? 3 : 2; // the sign, one digit and the colon
    for (uint64_t left = uint64_t(value < 0 ? -value : value); left >= 10; left /= 10)
        ++length;
    return length;
}

// The coefficients stand for a * t * t + b * t + c, with no spread. The pair 10000 and -10000 is
// what a curve gets when its text names no limits.
constexpr SFxQuad Curve(float a, float b, float c)
{
    return {a, b, c, 10000.0f, -10000.0f, 0.0f, 0.0f, 0.0f};
}

// The syntax decides both how ReadElement parses a value and as what type it writes the field, so
// a row's syntax has to agree with the type of the field at its offset.
enum ESyntax : uint8_t
{
    kIgnore,
    kPlat,
    kFloat,
    kInt,
    kInt16,
    kUnsigned,
    kColour,
    kRange,
    kVector,
    kCurve,
    kText,        // an empty value keeps what is there
    kTextOrEmpty, // an empty value is stored
    kShaderText,  // a shader texture (0 to 5) or the shader (6); an empty value keeps what is there
    kEffectRef,
    kBlend,
};

// The offset is a byte offset into SFxElement, except in the shader text rows, where it is the
// index of the text. The rows for ignored names and for "plat" do not use it.
struct SKey
{
    const char* m_pszName;
    ESyntax m_eSyntax;
    size_t m_uOffset;
};

#define QZT_FX_KEY(name, syntax, field)                                                                      \
    {                                                                                                        \
        name, syntax, offsetof(SFxElement, field)                                                            \
    }
// "texture" and "modelName" write the same field, so the later attribute of a node wins. They
// differ on an empty value: the first keeps the old name, the second clears it.
const SKey kKeys[] = {
    {"name", kIgnore, 0},
    {"plat", kPlat, 0},
    QZT_FX_KEY("transformRotation", kVector, transformRotation),
    QZT_FX_KEY("pLife", kFloat, pLife),
    QZT_FX_KEY("count", kRange, count),
    QZT_FX_KEY("life", kRange, life),
    QZT_FX_KEY("delay", kRange, delay),
    QZT_FX_KEY("origin", kVector, origin),
    QZT_FX_KEY("velocity", kVector, velocity),
    QZT_FX_KEY("acceleration", kVector, acceleration),
    QZT_FX_KEY("gravity", kRange, gravity),
    QZT_FX_KEY("drag", kRange, drag),
    QZT_FX_KEY("viewoffset", kFloat, viewoffset),
    QZT_FX_KEY("origin2", kVector, origin2),
    QZT_FX_KEY("velocity2", kVector, velocity2),
    QZT_FX_KEY("acceleration2", kVector, acceleration2),
    QZT_FX_KEY("gravity2", kRange, gravity2),
    QZT_FX_KEY("drag2", kRange, drag2),
    QZT_FX_KEY("ptravel", kRange, ptravel),
    QZT_FX_KEY("pspawn", kRange, pspawn),
    QZT_FX_KEY("startVec", kVector, startVec),
    QZT_FX_KEY("endVec", kVector, endVec),
    QZT_FX_KEY("radius", kRange, radius),
    QZT_FX_KEY("radius2", kRange, radius2),
    QZT_FX_KEY("height", kRange, height),
    QZT_FX_KEY("startColor1", kColour, colors[0]),
    QZT_FX_KEY("midColor1", kColour, colors[1]),
    QZT_FX_KEY("endColor1", kColour, colors[2]),
    QZT_FX_KEY("startColor2", kColour, colors[3]),
    QZT_FX_KEY("midColor2", kColour, colors[4]),
    QZT_FX_KEY("endColor2", kColour, colors[5]),
    QZT_FX_KEY("alpha", kCurve, alpha),
    QZT_FX_KEY("size", kCurve, size),
    QZT_FX_KEY("size2", kCurve, size2),
    QZT_FX_KEY("length", kCurve, length),
    QZT_FX_KEY("offset", kCurve, offset),
    QZT_FX_KEY("rotation", kCurve, rotation),
    QZT_FX_KEY("rotationRadius", kCurve, rotationRadius),
    QZT_FX_KEY("rotationAxis", kVector, rotationAxis),
    QZT_FX_KEY("orientAxis", kVector, orientAxis),
    QZT_FX_KEY("chaos", kCurve, chaos),
    QZT_FX_KEY("attenuation", kCurve, attenuation),
    QZT_FX_KEY("startarc", kCurve, startarc),
    QZT_FX_KEY("endarc", kCurve, endarc),
    QZT_FX_KEY("primitiveFlags", kUnsigned, primitiveFlags),
    QZT_FX_KEY("primitiveFlags2", kUnsigned, primitiveFlags2),
    QZT_FX_KEY("spawnFlags", kUnsigned, spawnFlags),
    QZT_FX_KEY("DeathFxFile", kEffectRef, deathFx),
    QZT_FX_KEY("IntervalFxFile", kEffectRef, intervalFx),
    QZT_FX_KEY("Interval", kFloat, interval),
    QZT_FX_KEY("texture", kText, texture),
    {"shadertexture0", kShaderText, 0},
    {"shadertexture1", kShaderText, 1},
    {"shadertexture2", kShaderText, 2},
    {"shadertexture3", kShaderText, 3},
    {"shadertexture4", kShaderText, 4},
    {"shadertexture5", kShaderText, 5},
    {"shader", kShaderText, 6},
    QZT_FX_KEY("shaderFlags", kUnsigned, shaderFlags),
    QZT_FX_KEY("modelName", kTextOrEmpty, texture),
    QZT_FX_KEY("blend", kBlend, blend),
    QZT_FX_KEY("uvscroll", kCurve, uvscroll),
    QZT_FX_KEY("uvscale", kCurve, uvscale),
    QZT_FX_KEY("shaketype", kInt, shaketype),
    QZT_FX_KEY("shakescale", kFloat, shakescale),
    QZT_FX_KEY("shakespeed", kFloat, shakespeed),
    QZT_FX_KEY("numsegments", kInt16, numsegments),
};
#undef QZT_FX_KEY
constexpr int32_t kKeyCount = int32_t(sizeof(kKeys) / sizeof(kKeys[0]));

// The key table's row of an attribute name (any case), -1 for an unknown or null name.
int32_t FindKeyRow(const char* name)
{
    // The index is built once, on the first lookup, and gives back positions in the key table.
    static const CKeyIndex s_index = []
    {
        const char* names[kKeyCount];
        for (int32_t i = 0; i < kKeyCount; ++i)
            names[i] = kKeys[i].m_pszName;
        CKeyIndex index;
        index.Build(names, kKeyCount);
        return index;
    }();
    return s_index.Find(name);
}

// The curve and vector fields of an element, whose slots it owns.
constexpr size_t kCurveFields[] = {
    offsetof(SFxElement, size),   offsetof(SFxElement, alpha),       offsetof(SFxElement, length),
    offsetof(SFxElement, offset), offsetof(SFxElement, rotation),    offsetof(SFxElement, rotationRadius),
    offsetof(SFxElement, chaos),  offsetof(SFxElement, attenuation), offsetof(SFxElement, startarc),
    offsetof(SFxElement, endarc), offsetof(SFxElement, size2),       offsetof(SFxElement, uvscroll),
    offsetof(SFxElement, uvscale)};
// Each vector field that a key can fill has to be listed here, as FreeElement releases slots by
// this list. A field left out would hold its slot after its element is gone.
constexpr size_t kVectorFields[] = {offsetof(SFxElement, origin),
                                    offsetof(SFxElement, velocity),
                                    offsetof(SFxElement, acceleration),
                                    offsetof(SFxElement, rotationAxis),
                                    offsetof(SFxElement, orientAxis),
                                    offsetof(SFxElement, origin2),
                                    offsetof(SFxElement, velocity2),
                                    offsetof(SFxElement, acceleration2),
                                    offsetof(SFxElement, transformRotation),
                                    offsetof(SFxElement, startVec),
                                    offsetof(SFxElement, endVec)};

// The order is part of the format in memory: an element's type is its position here plus one.
// Sprite gives 3, OrientedSprite 5 and Spark 6, the numbers those primitives return from GetType,
// so new names belong at the end.
const char* const kElementNames[] = {"Empty",          "ParticleCloud", "Sprite",     "WeatherEffect",
                                     "OrientedSprite", "Spark",         "Line",       "Lightning",
                                     "Cylinder",       "Model",         "Light",      "ScreenFlash",
                                     "CameraShake",    "Trail",         "BezierCurve"};

// Type 0 means an unknown or null name, and ReadElement skips such a node.
uint32_t ElementType(const char* name)
{
    for (uint32_t i = 0; i < sizeof(kElementNames) / sizeof(kElementNames[0]); ++i)
        if (name && EqualsNoCase(name, kElementNames[i])) return i + 1;
    return 0;
}

// Nothing checks T against the field at the offset; the key table and the field lists must pair
// them correctly.
template <class T> T& Field(SFxElement& element, size_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(&element) + offset);
}

// Replaces the curve in a field and gives back the slot it held, so an attribute that appears
// twice leaks nothing. When the table has no room Intern returns 0, and the field then reads as
// the zero curve.
void SetCurve(SFxElement& element, size_t offset, const SFxQuad& curve)
{
    uint16_t& index = Field<uint16_t>(element, offset);
    const uint16_t fresh = GetFxQuadTable().Intern(curve);
    GetFxQuadTable().Release(index);
    index = fresh;
}

// The vector counterpart of SetCurve, with the same ownership: the field owns the slot it names
// unless that is a default one, which Release ignores.
void SetVector(SFxElement& element, size_t offset, const SFxVectorRange& vector)
{
    uint16_t& index = Field<uint16_t>(element, offset);
    const uint16_t fresh = GetFxVectorTable().Intern(vector);
    GetFxVectorTable().Release(index);
    index = fresh;
}

void SetDefaults(SFxElement& element, uint32_t type)
{
    // This sets the slot indices to 0 without releasing anything, so the element must own no slots
    // yet, which holds for a record from AllocElement. It also clears the next pointer, so the
    // element can end a list.
    std::memset(&element, 0, sizeof(element));
    element.type = type;
    element.count = {1.0f, 0.0f};
    element.life = {1.0f, 0.0f};
    element.pLife = 1.0f;
    for (uint32_t& colour : element.colors)
        colour = 0xFFFFFF;
    element.blend = 1;
    element.shaketype = 1;
    element.shakescale = 1.0f;
    element.shakespeed = 1.0f;
    strcpy_Safe(element.texture, "textures/default.png", int32_t(sizeof(element.texture)));
    // The zero curve and vector are slot 0 of their tables. A default curve that a default
    // slot holds is that slot for every element, since default slots are only ever added
    // to: it is searched for once. Any other takes a slot of its own each time.
    struct SDefaultCurve
    {
        size_t m_uOffset;
        SFxQuad m_curve;
    };
    // By the curve formula the default size is 2 - t: it starts at 2 and shrinks to 1 at the end
    // of the life.
    static constexpr SDefaultCurve kCurves[] = {
        {offsetof(SFxElement, alpha), Curve(0.0f, 0.0f, 1.0f)},
        {offsetof(SFxElement, size), Curve(0.0f, -1.0f, 2.0f)},
        {offsetof(SFxElement, size2), Curve(0.0f, -1.0f, 2.0f)},
        {offsetof(SFxElement, length), Curve(0.0f, 0.0f, 1.0f)},
        {offsetof(SFxElement, endarc), Curve(0.0f, 0.0f, 6.2831855f)},
        {offsetof(SFxElement, uvscale), Curve(0.0f, 0.0f, 1.0f)},
    };
    static struct
    {
        bool m_bStored; // stored to before the slots are read (see TouchForWrite)
        uint16_t m_auSlots[sizeof(kCurves) / sizeof(kCurves[0])]; // 0 until found
    } s_defaultSlots = {};
    TouchForWrite(s_defaultSlots.m_bStored);
    for (size_t i = 0; i < sizeof(kCurves) / sizeof(kCurves[0]); ++i)
    {
        uint16_t& index = Field<uint16_t>(element, kCurves[i].m_uOffset);
        if (s_defaultSlots.m_auSlots[i])
        {
            index = s_defaultSlots.m_auSlots[i];
            continue;
        }
        // Until a default slot is known for this curve, it goes through the table again for each
        // new element.
        SetCurve(element, kCurves[i].m_uOffset, kCurves[i].m_curve);
        // Only a default slot may be remembered and shared. An own slot belongs to this one
        // element and goes back with it, and a 0 may just mean a full table, so both are left to
        // be searched again.
        if (index > 0 && index < CFxQuadTable::kDefaults) s_defaultSlots.m_auSlots[i] = index;
    }
}

// Reads a defaults file's children, the first attribute of each as a number list.
template <class Table, class Make>
bool LoadDefaults(const char* path, const char* rootName, Table& table, Make make)
{
    XmlbDocument document;
    // False leaves the caller's pending flag set, so a later load tries the file again.
    if (!document.Load(path, false, 0, false)) return false;
    const XmlbNode* root = document.GetRoot(rootName);
    if (!root) return false;
    for (const XmlbNode* child = root->GetFirstChild(); child; child = child->GetNextSibling())
    {
        // A child without attributes takes no slot. The others fill the default slots from 1
        // upwards in file order, and numbers missing from a child's list read as 0.
        if (child->GetAttributeCount() == 0) continue;
        float numbers[8] = {};
        const int32_t n = ReadNumbers(child->GetAttributes()[0].m_pszValue, numbers, 8);
        // A full default range ends the reading but still counts as loaded, so the file is not
        // read again.
        if (!table.AddDefault(make(numbers, n))) break;
    }
    return true;
}
bool g_bQuadsPending = true;
bool g_bVectorsPending = true;
constexpr const char* kDefaultQuadsFile = "effects/defaultQuads.xmlb";
constexpr const char* kDefaultVectorsFile = "effects/defaultVectors.xmlb";
} // namespace

template <class T, int32_t N, int32_t D> const T& CFxValueTable<T, N, D>::Zero()
{
    // A zero curve is not all zeros: it still carries the wide limits that Curve sets, so it
    // cannot share the plain zero record of the vectors.
    if constexpr (sizeof(T) == sizeof(SFxQuad))
    {
        static constexpr SFxQuad s_zero = Curve(0.0f, 0.0f, 0.0f);
        return s_zero;
    }
    else
    {
        static constexpr T s_zero{};
        return s_zero;
    }
}

// A default slot not yet filled reads slot 0: a record matching it would match slot 0
// first, so the search ends at the filled ones. A slot of its own is the lowest one free.
template <class T, int32_t N, int32_t D> uint16_t CFxValueTable<T, N, D>::Intern(const T& record)
{
    for (int32_t i = 0; i <= m_iDefaultsFilled; ++i)
        if (Same(i == 0 ? Zero() : m_aSlots[i], record)) return uint16_t(i);
    // The own slots start at D, and this is the end of those ever used. With D = 151 and slots 151
    // to 153 in use, releasing 152 makes it the next one handed out; the one after that is 154,
    // which moves the end up by one.
    const int32_t taken = D + m_iOwnTaken;
    int32_t slot = D + m_iOwnFree;
    while (slot < taken && m_abUsed[slot])
        ++slot;
    // With no slot left the caller gets 0, the zero record, rather than an error.
    if (slot == N) return 0;
    if (slot == taken) ++m_iOwnTaken;
    m_abUsed[slot] = true;
    m_aSlots[slot] = record;
    ++m_iOwnUsed;
    // Everything below the slot just taken is in use, so the next search can start right behind
    // it. Release moves the mark down again when it frees a lower slot.
    m_iOwnFree = slot + 1 - D;
    return uint16_t(slot);
}

template <class T, int32_t N, int32_t D> const T& CFxValueTable<T, N, D>::Get(uint16_t index) const
{
    // An index that names nothing, such as a released slot or a default not yet filled, reads as
    // the zero record, so callers get a valid reference for any index.
    if (index >= 1 && index <= m_iDefaultsFilled) return m_aSlots[index];
    return index >= D && index < D + m_iOwnTaken && m_abUsed[index] ? m_aSlots[index] : Zero();
}

template <class T, int32_t N, int32_t D> void CFxValueTable<T, N, D>::Release(uint16_t index)
{
    // Default slots, slots never taken and slots already released are passed over, so callers can
    // release whatever index a field holds.
    if (index < D || index >= D + m_iOwnTaken || !m_abUsed[index]) return;
    m_abUsed[index] = false;
    --m_iOwnUsed;
    if (index - D < m_iOwnFree) m_iOwnFree = index - D;
}

template <class T, int32_t N, int32_t D> bool CFxValueTable<T, N, D>::AddDefault(const T& record)
{
    // Slot 0 is kept for the zero record and D is the first own slot, so D - 1 defaults fit.
    if (m_iDefaultsFilled + 1 >= D) return false;
    m_aSlots[++m_iDefaultsFilled] = record;
    return true;
}

// The member templates are defined in this file, so the two tables are instantiated here for the
// rest of the program. The curves get 150 default and 1749 own slots, the vectors 85 and 1414.
template class CFxValueTable<SFxQuad, 1900, 151>;
template class CFxValueTable<SFxVectorRange, 1500, 86>;

CFxQuadTable& GetFxQuadTable()
{
    static CFxQuadTable s_table;
    return s_table;
}

CFxVectorTable& GetFxVectorTable()
{
    static CFxVectorTable s_table;
    return s_table;
}

void LoadDefaultQuads()
{
    if (!g_bQuadsPending) return;
    auto make = [](const float* v, int32_t n)
    {
        // The file gives both ends of a range, the table keeps the start and the difference: "0 0
        // 1 0 0 3" becomes c = 1 with dc = 2. A seventh number alone replaces the upper limit
        // here, whereas an element's curve needs eight numbers before it takes either.
        return SFxQuad{
            v[0],        v[1],        v[2],       n >= 7 ? v[6] : 10000.0f, n >= 8 ? v[7] : -10000.0f,
            v[3] - v[0], v[4] - v[1], v[5] - v[2]};
    };
    if (LoadDefaults(kDefaultQuadsFile, "quads", GetFxQuadTable(), make)) g_bQuadsPending = false;
}

void LoadDefaultVectors()
{
    if (!g_bVectorsPending) return;
    auto make = [](const float* v, int32_t)
    { return SFxVectorRange{v[0], v[1], v[2], v[3] - v[0], v[4] - v[1], v[5] - v[2]}; };
    if (LoadDefaults(kDefaultVectorsFile, "vectors", GetFxVectorTable(), make))
        g_bVectorsPending = false;
}

void QueueFxDefaultsReadAhead(CFileSetReadAhead& set)
{
    // A file already read is not queued again.
    if (g_bQuadsPending) set.Queue(kDefaultQuadsFile);
    if (g_bVectorsPending) set.Queue(kDefaultVectorsFile);
}

// Turns a name into the path used for files and record keys: "fire\big" becomes
// "effects/fire/big.xmlb". The prefix and the suffix are each added only if the name does not
// contain them anywhere, compared with case. A null name counts as empty, and the path never
// exceeds 255 characters plus its terminator.
void MakeEffectFilePath(const char* name, char (&path)[256])
{
    static constexpr char kPrefix[] = "effects/";
    static constexpr char kSuffix[] = ".xmlb";
    constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
    if (!name) name = "";
    // The name is searched with its backslashes as slashes, as the path holds it; it is
    // copied once, behind the room the prefix would take.
    char buffer[kPrefixLength + 256];
    char* slashed = buffer + kPrefixLength;
    const size_t n = strnlen(name, 255);
    std::memcpy(slashed, name, n);
    slashed[n] = 0;
    for (char* p = static_cast<char*>(std::memchr(slashed, '\\', n)); p;
         p = static_cast<char*>(std::memchr(p + 1, '\\', size_t(slashed + n - p - 1))))
        *p = '/';
    const bool suffixed = std::strstr(slashed, kSuffix) != nullptr;
    const char* start = slashed;
    size_t length = n;
    if (!std::strstr(slashed, kPrefix))
    {
        start = buffer;
        std::memcpy(buffer, kPrefix, kPrefixLength);
        // Name and prefix together are cut at 255 characters, which leaves room in the path for
        // the terminating zero.
        length = n + kPrefixLength < 255 ? n + kPrefixLength : 255;
    }
    std::memcpy(path, start, length);
    if (!suffixed)
    {
        // The whole suffix in one fixed copy unless the cut leaves less room.
        constexpr size_t kSuffixLength = sizeof(kSuffix) - 1;
        const size_t k = 255 - length < kSuffixLength ? 255 - length : kSuffixLength;
        if (k == kSuffixLength)
            std::memcpy(path + length, kSuffix, kSuffixLength);
        else
            std::memcpy(path + length, kSuffix, k);
        length += k;
    }
    path[length] = 0;
}

bool QueueEffectReadAhead(CFileSetReadAhead& set, const char* name, uint32_t group)
{
    IFxManager* fx = GetFxManager();
    // False here means that nothing needs reading, or that there is no name or no manager to ask.
    if (!fx || !name || !name[0] || fx->IsEffectLoaded(name, group)) return false;
    char path[256];
    MakeEffectFilePath(name, path);
    return set.Queue(path);
}

namespace
{
CFxTemplateManager* g_pStore = nullptr;
// Tells the shut-down callback whether the block came from the pool; the static fallback must not
// be handed to PoolFree.
bool g_bStorePooled = false;
alignas(CFxTemplateManager) unsigned char g_aStoreFallback[sizeof(CFxTemplateManager)];

// The store's shut-down callback: its templates and element pool go, then its block.
void ReleaseFxTemplateStore()
{
    if (!g_pStore) return;
    // The templates have to go before the destructor runs, because ShutdownFxTemplates reaches the
    // store through g_pStore. Setting the pointer to null at the end lets a later request build a
    // new store.
    ShutdownFxTemplates();
    g_pStore->~CFxTemplateManager();
    if (g_bStorePooled) PoolFree(g_pStore, kFxPool);
    g_pStore = nullptr;
}
} // namespace

CFxTemplateManager& GetFxTemplateManager()
{
    if (!g_pStore)
    {
        // Static storage stands in only where the pool has no room (or no pool is set up).
        void* block = PoolAllocZeroed(uint32_t(sizeof(CFxTemplateManager)), kFxPool, "CFxTemplateManager");
        g_bStorePooled = block != nullptr;
        g_pStore = new (block ? block : g_aStoreFallback) CFxTemplateManager();
        RegisterShutdownCallback(&ReleaseFxTemplateStore);
    }
    return *g_pStore;
}

// A slot never freed holds 0 and has its first handle.
uint32_t CFxTemplateManager::HandleOf(int32_t slot) const
{
    // Slot 5 starts with id 256 + 5 = 261 and has 517 after its first release. No id is ever 0,
    // which leaves 0 free to mean no effect.
    return m_auHandles[slot] ? m_auHandles[slot] : kGenerationStep + uint32_t(slot);
}

int32_t CFxTemplateManager::SlotOf(uint32_t id) const
{
    const uint32_t slot = id & kSlotMask;
    // The full comparison with the current handle rejects ids from an earlier use of the slot.
    // Once slot 5 has moved on to 517, the old id 261 finds nothing, even if another effect lives
    // there.
    if (id == 0 || slot >= uint32_t(kTemplates) || !m_abUsed[slot] || HandleOf(int32_t(slot)) != id)
        return -1;
    return int32_t(slot);
}

const SFxTemplate* CFxTemplateManager::GetTemplate(uint32_t id) const
{
    const int32_t slot = SlotOf(id);
    return slot < 0 ? nullptr : &m_aTemplates[slot];
}

bool CFxTemplateManager::MakeRecordKey(SRecordKey& key, uint32_t group, const char* path, int32_t pathLength)
{
    // The key points at the caller's path and does not copy it, so the path buffer must outlive
    // the key.
    key.m_pszPath = path;
    key.m_iLength = pathLength;
    key.m_uGroup = group;
    // The group's printed prefix counts towards the length although it is not stored as text. The
    // hash is set only for a key that fits, so a refused key must not be searched for.
    if (KeyPrefixLength(group) + pathLength > kKeyLength) return false;
    key.m_uHash = CaseFoldedHash(path, size_t(pathLength));
    return true;
}

bool CFxTemplateManager::RecordMatches(const SRecord& record, const SRecordKey& key)
{
    // The cheap comparisons come first. The lengths must agree, because the text comparison covers
    // just that many characters and would otherwise accept a longer path that starts the same way.
    return record.m_uHash == key.m_uHash && record.m_uGroup == key.m_uGroup && record.m_iLength == key.m_iLength &&
           StrNCmpNoCase(record.m_szPath, key.m_pszPath, key.m_iLength) == 0;
}

uint32_t CFxTemplateManager::TemplateOfRecord(const SRecord& record, uint32_t group) const
{
    // A record answers only while its id is still alive and its template belongs to the group
    // asked for.
    const SFxTemplate* effect = GetTemplate(record.m_uId);
    return effect && effect->group == group ? record.m_uId : 0;
}

uint32_t CFxTemplateManager::FindRecord(const SRecordKey& key) const
{
    TouchForWrite(m_bStored);
    for (int32_t i = 0; i < m_iRecords; ++i)
        if (RecordMatches(m_aRecords[i], key)) return TemplateOfRecord(m_aRecords[i], key.m_uGroup);
    return 0;
}

// Looks for the path under the group first and under the permanent group second, and returns 0 if
// neither has a live template. The fits flag lets a caller tell a path that is not loaded from one
// that can never be recorded.
uint32_t CFxTemplateManager::Find(const char* path, uint32_t group, SRecordKey& key, bool& fits) const
{
    const int32_t length = int32_t(std::strlen(path));
    fits = MakeRecordKey(key, group, path, length);
    if (!fits) return 0;
    // The permanent group asked first has nothing more to find.
    if (group == kPermanentGroup) return FindRecord(key);
    // The permanent key's prefix is never longer than another group's.
    SRecordKey permanent;
    MakeRecordKey(permanent, kPermanentGroup, path, length);
    // One walk finds the first record of each key, as a search for each would.
    TouchForWrite(m_bStored);
    const SRecord* own = nullptr;
    const SRecord* kept = nullptr;
    for (int32_t i = 0; i < m_iRecords && !own; ++i)
    {
        const SRecord& record = m_aRecords[i];
        // The hash covers the path without the group, so one test rules a record out for both
        // keys.
        if (record.m_uHash != key.m_uHash) continue;
        if (RecordMatches(record, key))
            own = &record;
        else if (!kept && RecordMatches(record, permanent))
            kept = &record;
    }
    // A dead record of the group does not end the search; the permanent group still gets its turn.
    if (const uint32_t found = own ? TemplateOfRecord(*own, key.m_uGroup) : 0) return found;
    if (kept) return TemplateOfRecord(*kept, kPermanentGroup);
    // The permanent key's first record may lie behind the group's.
    for (int32_t i = int32_t(own ? own - m_aRecords : m_iRecords); i < m_iRecords; ++i)
        if (RecordMatches(m_aRecords[i], permanent)) return TemplateOfRecord(m_aRecords[i], kPermanentGroup);
    return 0;
}

SFxShaderTexts* CFxTemplateManager::ShaderTextsOf(const SFxElement& element) const
{
    if (!m_pElements || !m_pShaderTexts) return nullptr;
    // The comparison is made on integers because the element may lie outside the pool, such as a
    // copy, where comparing pointers has no defined result. Elements and texts are parallel
    // arrays, so one index serves both.
    const uintptr_t at = reinterpret_cast<uintptr_t>(&element);
    const uintptr_t first = reinterpret_cast<uintptr_t>(m_pElements);
    if (at < first || at >= first + sizeof(SFxElement) * kElements) return nullptr;
    return &m_pShaderTexts[(at - first) / sizeof(SFxElement)];
}

const char* CFxTemplateManager::GetShaderTexture(const SFxElement& element, int32_t index) const
{
    // The element's flag is checked first, so texts never written are not touched. A missing text
    // or an index outside 0 to 5 gives an empty string and never null.
    const SFxShaderTexts* texts = element.shaderTexts ? ShaderTextsOf(element) : nullptr;
    return texts && index >= 0 && index < 6 ? texts->shadertexture[index] : "";
}

const char* CFxTemplateManager::GetShader(const SFxElement& element) const
{
    const SFxShaderTexts* texts = element.shaderTexts ? ShaderTextsOf(element) : nullptr;
    return texts ? texts->shader : "";
}

SFxElement* CFxTemplateManager::AllocElement()
{
    if (!m_pElements)
    {
        // The element records and their shader texts in one zeroed block: one mapping, and
        // the texts' pages stay untouched until an element names a shader.
        void* block = PoolAllocZeroed(uint32_t((sizeof(SFxElement) + sizeof(SFxShaderTexts)) * kElements),
                                      kFxPool, "SFxElement");
        if (!block) return nullptr;
        m_pElements = static_cast<SFxElement*>(block);
        m_pShaderTexts = reinterpret_cast<SFxShaderTexts*>(m_pElements + kElements);
    }
    // No element below m_iElementFree is free, so the search starts there. When the pool is full
    // the mark is set to the end, and further calls fail at once until FreeElement lowers it. The
    // record handed out is all zeros.
    for (int32_t i = m_iElementFree; i < kElements; ++i)
        if (!IsElementUsed(i))
        {
            SetElementUsed(i, true);
            ++m_iElementsUsed;
            m_iElementFree = i + 1;
            return &m_pElements[i];
        }
    m_iElementFree = kElements;
    return nullptr;
}

void CFxTemplateManager::FreeElement(SFxElement* element)
{
    if (!element || !m_pElements) return;
    const ptrdiff_t i = element - m_pElements;
    // A pointer outside the pool or an element already free is ignored.
    if (i < 0 || i >= kElements || !IsElementUsed(int32_t(i))) return;
    // The slots must go back before the record is cleared, since the clearing wipes the indices
    // that name them.
    for (size_t offset : kCurveFields)
        GetFxQuadTable().Release(Field<uint16_t>(*element, offset));
    for (size_t offset : kVectorFields)
        GetFxVectorTable().Release(Field<uint16_t>(*element, offset));
    // The texts of a free element are empty, as a fresh one finds them.
    if (element->shaderTexts) std::memset(&m_pShaderTexts[i], 0, sizeof(m_pShaderTexts[i]));
    std::memset(element, 0, sizeof(*element));
    SetElementUsed(int32_t(i), false);
    --m_iElementsUsed;
    if (i < m_iElementFree) m_iElementFree = int32_t(i);
}

void CFxTemplateManager::FreeTemplate(int32_t slot)
{
    SFxTemplate& effect = m_aTemplates[slot];
    for (SFxElement* element = effect.elements; element;)
    {
        // FreeElement zeroes the record, so the link is read beforehand.
        SFxElement* next = element->next;
        FreeElement(element);
        element = next;
    }
    effect = SFxTemplate();
    m_abUsed[slot] = false;
    // Moving to the next generation makes the ids still held by other elements or callers go
    // stale. HandleOf supplies the first handle for a slot that still stores 0.
    m_auHandles[slot] = HandleOf(slot) + kGenerationStep;
    // Ids stay positive as signed numbers: once the count runs into the top bit, it starts again
    // from the first generation.
    if (int32_t(m_auHandles[slot]) < 0) m_auHandles[slot] = kGenerationStep + uint32_t(slot);
}

void CFxTemplateManager::ReadElement(SFxTemplate& effect, const XmlbNode& node, uint32_t group)
{
    const uint32_t attributes = node.GetAttributeCount();
    const uint32_t type = ElementType(node.GetName());
    // A node of unknown type or without attributes is skipped before an element is taken from the
    // pool.
    if (attributes == 0 || type == 0) return;
    SFxElement* element = AllocElement();
    if (!element) return;
    SetDefaults(*element, type);
    // The element is appended, so the list keeps the order of the file. It is linked before its
    // attributes are read, and its address holds through nested loads, as the pool never moves.
    SFxElement** tail = &effect.elements;
    while (*tail)
        tail = &(*tail)->next;
    *tail = element;
    const XmlbAttribute* list = node.GetAttributes();
    for (uint32_t a = 0; a < attributes; ++a)
    {
        const char* value = list[a].m_pszValue ? list[a].m_pszValue : "";
        const int32_t row = FindKeyRow(list[a].m_pszName);
        if (row < 0) continue;
        const SKey* key = &kKeys[row];
        float v[8] = {};
        switch (key->m_eSyntax)
        {
        case kIgnore:
            break;
        case kPlat:
        {
            // Bit 3 of the number must be set for the element to be kept. Otherwise it is unlinked
            // again, which is simple because it is the last of the list, and its slots go back to
            // the tables.
            if (ReadUnsigned(value) & 8u) break;
            *tail = nullptr;
            FreeElement(element);
            return;
        }
        case kFloat:
            Field<float>(*element, key->m_uOffset) = ReadFloat(value);
            break;
        case kInt:
            Field<int32_t>(*element, key->m_uOffset) = std::atoi(value);
            break;
        case kInt16:
            Field<int16_t>(*element, key->m_uOffset) = int16_t(std::atoi(value));
            break;
        case kUnsigned:
        case kColour:
        {
            const uint32_t number = ReadUnsigned(value);
            Field<uint32_t>(*element, key->m_uOffset) =
                key->m_eSyntax == kColour ? number & 0xFFFFFFu : number;
            break;
        }
        case kRange:
            // Stored as start and difference: "2 5" becomes 2 with a spread of 3. A single number
            // is ignored and the default stays.
            if (ReadNumbers(value, v, 8) >= 2)
                Field<SFxRange>(*element, key->m_uOffset) = {v[0], v[1] - v[0]};
            break;
        case kVector:
            if (ReadNumbers(value, v, 8) >= 6)
                SetVector(*element, key->m_uOffset,
                          {v[0], v[1], v[2], v[3] - v[0], v[4] - v[1], v[5] - v[2]});
            break;
        case kCurve:
        {
            const int32_t n = ReadNumbers(value, v, 8);
            // Six numbers give both ends of the curve, and the limits are taken over only if both
            // are present. A shorter list leaves the default in place.
            if (n >= 6)
                SetCurve(*element, key->m_uOffset,
                         {v[0], v[1], v[2], n >= 8 ? v[6] : 10000.0f, n >= 8 ? v[7] : -10000.0f, v[3] - v[0],
                          v[4] - v[1], v[5] - v[2]});
            break;
        }
        case kText:
            if (!*value) break;
            [[fallthrough]];
        case kTextOrEmpty:
            strcpy_Safe(&Field<char>(*element, key->m_uOffset), value, 64);
            break;
        case kShaderText:
            if (!*value) break;
            if (SFxShaderTexts* texts = ShaderTextsOf(*element))
            {
                // For these rows the offset is an index: 0 to 5 pick a texture, 6 the shader. The
                // flag set below is what makes the getters look at the texts at all.
                strcpy_Safe(key->m_uOffset < 6 ? texts->shadertexture[key->m_uOffset] : texts->shader, value,
                            64);
                element->shaderTexts = true;
            }
            break;
        case kEffectRef:
            // This may load another file and so come back into this method for that file's
            // elements. An effect that cannot be loaded is stored as 0.
            Field<uint32_t>(*element, key->m_uOffset) = LoadReference(value, group);
            break;
        case kBlend:
        {
            static const char* const kBlends[] = {"alpha", "additive", "subtractive", "alphaadditive",
                                                  "source"};
            // The stored number is the position in the list, so its order matters. An unknown name
            // changes nothing and leaves the default 1, "additive".
            for (uint32_t b = 0; b < 5; ++b)
                if (EqualsNoCase(value, kBlends[b])) element->blend = b;
            break;
        }
        }
    }
}

void CFxTemplateManager::Prepare()
{
    // The defaults files are read by the first load that finds them.
    LoadDefaultQuads();
    LoadDefaultVectors();
}

uint32_t CFxTemplateManager::LoadReference(const char* name, uint32_t group)
{
    if (!name || !*name) return 0;
    char path[256];
    // References are compared by finished path, so "fire" and "effects\fire.xmlb" count as the
    // same file.
    MakeEffectFilePath(name, path);
    // Every spelling of a file still loading, the referring one too, is that file: a cycle
    // of references ends at the file that began it.
    for (int32_t i = m_iLoading - 1; i >= 0; --i)
        if (m_aLoading[i].m_uGroup == group && EqualsNoCase(m_aLoading[i].m_szPath, path))
            return m_aLoading[i].m_uId;
    // At the nesting limit no further file is opened; an effect already loaded can still be
    // referred to.
    if (m_iLoading >= kMaxNesting)
    {
        // A file already loaded is no nesting.
        SRecordKey key;
        bool fits = false;
        return Find(path, group, key, fits);
    }
    return LoadFile(name, group);
}

// A name whose key does not fit is refused: a cut key would let two files share a record.
uint32_t CFxTemplateManager::LoadFile(const char* name, uint32_t group)
{
    if (!name || !*name) return 0;
    Prepare();
    char path[256];
    MakeEffectFilePath(name, path);
    SRecordKey key;
    bool fits = false;
    // Loading a file a second time returns the id of the first load, which may be one from the
    // permanent group.
    if (const uint32_t found = Find(path, group, key, fits)) return found;
    if (!fits)
    {
        ReportError("effect file %s refused: its name is too long\n", path);
        return 0;
    }
    // There are as many records as template slots, so a full list means that no effect can be
    // added.
    if (m_iRecords >= kTemplates) return 0;
    XmlbDocument document;
    if (!document.Load(path, false, 0, false)) return 0;
    // Reading the file adds no record, so the search above still holds.
    return ReadDocument(name, path, group, document, key);
}

uint32_t CFxTemplateManager::LoadDocument(const char* name, uint32_t group, const XmlbDocument& document)
{
    if (!name || !*name) return 0;
    Prepare();
    char path[256];
    MakeEffectFilePath(name, path);
    SRecordKey key;
    bool fits = false;
    if (const uint32_t found = Find(path, group, key, fits)) return found;
    if (!fits)
    {
        ReportError("effect file %s refused: its name is too long\n", path);
        return 0;
    }
    if (m_iRecords >= kTemplates) return 0;
    return ReadDocument(name, path, group, document, key);
}

uint32_t CFxTemplateManager::ReadDocument(const char*, const char* path, uint32_t group,
                                          const XmlbDocument& document, const SRecordKey& key)
{
    const XmlbNode* root = document.GetRoot("Effect");
    if (!root || !root->GetFirstChild())
    {
        ReportError("effect file %s refused: %s\n", path,
                    root ? "no elements" : "its root is not \"Effect\"");
        return 0;
    }
    // Checked before a slot is taken, so this way out has nothing to undo.
    if (m_iLoading >= kMaxNesting) return 0;
    int32_t slot = -1;
    for (int32_t i = 0; i < kTemplates && slot < 0; ++i)
        if (!m_abUsed[i]) slot = i;
    if (slot < 0) return 0;
    m_abUsed[slot] = true;
    const uint32_t id = HandleOf(slot);
    SFxTemplate& effect = m_aTemplates[slot];
    // These values hold for a root that names none of its own: a loop time of 0.3 and no random
    // part. The real group is entered at the end, once the effect is recorded.
    effect = SFxTemplate{nullptr, 0.3f, 0.0f, false, kPermanentGroup};
    const XmlbAttribute* list = root->GetAttributes();
    for (uint32_t a = 0; a < root->GetAttributeCount(); ++a)
    {
        const char* key = list[a].m_pszName ? list[a].m_pszName : "";
        const char* value = list[a].m_pszValue ? list[a].m_pszValue : "";
        if (EqualsNoCase(key, "LoopTime"))
            effect.LoopTime = ReadFloat(value);
        else if (EqualsNoCase(key, "RandLoopTime"))
            effect.RandLoopTime = ReadFloat(value);
        else if (EqualsNoCase(key, "PersistLoop"))
            effect.PersistLoop = std::atoi(value) != 0;
    }
    // On the loading stack while its elements are read, so that references back to it
    // take its id (the key fits, so the path fits the entry).
    SLoading& loading = m_aLoading[m_iLoading++];
    std::memcpy(loading.m_szPath, key.m_pszPath, size_t(key.m_iLength));
    loading.m_szPath[key.m_iLength] = 0;
    loading.m_uGroup = group;
    loading.m_uId = id;
    // The id is already valid here, so an element may refer to the effect that is still being
    // read. The record follows later, which means that until then only the loading stack finds
    // this file.
    for (const XmlbNode* child = root->GetFirstChild(); child; child = child->GetNextSibling())
        ReadElement(effect, *child, group);
    --m_iLoading;
    // A nested load may have filled the records meanwhile.
    if (m_iRecords >= kTemplates)
    {
        // Freeing also retires the id, so elements of nested files that took it during a cycle now
        // find nothing instead of a later effect in the same slot.
        FreeTemplate(slot);
        return 0;
    }
    SRecord& record = m_aRecords[m_iRecords++];
    std::memcpy(record.m_szPath, key.m_pszPath, size_t(key.m_iLength));
    record.m_szPath[key.m_iLength] = 0;
    record.m_iLength = key.m_iLength;
    record.m_uHash = key.m_uHash;
    record.m_uGroup = key.m_uGroup;
    record.m_uId = id;
    effect.group = group;
    return id;
}

uint32_t CFxTemplateManager::FindOrLoad(const char* name, uint32_t group)
{
    return LoadFile(name, group);
}

bool CFxTemplateManager::IsLoaded(const char* name, uint32_t group)
{
    // Nothing is loaded by this question. An effect held by the permanent group counts as loaded
    // for other groups too, one still being read does not.
    if (!name || !*name) return false;
    char path[256];
    MakeEffectFilePath(name, path);
    SRecordKey key;
    bool fits = false;
    return Find(path, group, key, fits) != 0;
}

float CFxTemplateManager::GetLoopTime(uint32_t id, bool synchronised) const
{
    const SFxTemplate* effect = GetTemplate(id);
    // An id that is no longer valid gets 0.3, the same as a file without a loop time, and draws no
    // random number.
    return effect ? effect->LoopTime + RandomFloat(synchronised) * effect->RandLoopTime : 0.3f;
}

bool CFxTemplateManager::IsPersistLoop(uint32_t id) const
{
    const SFxTemplate* effect = GetTemplate(id);
    return effect && effect->PersistLoop;
}

void CFxTemplateManager::UnloadGroup(uint32_t group)
{
    for (int32_t i = 0; i < m_iRecords;)
    {
        const int32_t slot = SlotOf(m_aRecords[i].m_uId);
        // Records whose template is already gone are dropped as well, whatever group they were
        // made for.
        if (slot >= 0 && m_aTemplates[slot].group != group)
        {
            ++i;
            continue;
        }
        if (slot >= 0) FreeTemplate(slot);
        // The last record fills the gap and the index stays, so the moved record is looked at
        // next. The order of the records is not kept.
        m_aRecords[i] = m_aRecords[--m_iRecords];
    }
}

void CFxTemplateManager::Clear()
{
    // The slots are walked rather than the records, so a template without a record is freed too.
    // Their generations live on, and ids from before stay invalid.
    for (int32_t i = 0; i < kTemplates; ++i)
        if (m_abUsed[i]) FreeTemplate(i);
    m_iRecords = 0;
}

void ShutdownFxTemplates()
{
    if (!g_pStore) return;
    CFxTemplateManager& store = *g_pStore;
    // Clearing has to come before the block is released: it walks the elements to give their curve
    // and vector slots back to the shared tables.
    store.Clear();
    PoolFree(store.m_pElements, kFxPool); // the shader texts lie in the same block
    // With the pointer null, the next AllocElement makes a new block, so the store can be used
    // again. The counters and used bits have to be reset with it to match the empty block.
    store.m_pElements = nullptr;
    store.m_pShaderTexts = nullptr;
    store.m_iElementsUsed = 0;
    store.m_iElementFree = 0;
    std::memset(store.m_auElementUsed, 0, sizeof(store.m_auElementUsed));
}

namespace
{
float Channel(uint32_t colour, int32_t channel)
{
    // Channel 0 is the lowest byte: channel 1 of 0xFF8000 is 0x80, which gives 128 / 255, about
    // 0.502.
    return float((colour >> (8 * channel)) & 0xFFu) / 255.0f;
}

// The quadratic through s at t = 0, m at t = 0.5 and e at t = 1.
SFxQuad ThroughThree(float s, float m, float e)
{
    // For s = 0, m = 1 and e = 0 this gives a = -4, b = 4 and c = 0: the curve is 0 at both ends
    // and -1 + 2 = 1 in the middle.
    return {
        2.0f * e - 4.0f * m + 2.0f * s, 4.0f * m - 3.0f * s - e, s, 10000.0f, -10000.0f, 0.0f, 0.0f, 0.0f};
}
} // namespace

SFxQuad BuildColourCurve(const SFxElement& element, int32_t channel, float blend)
{
    // A colour has three channels here; any other number gives the zero curve.
    if (channel < 0 || channel > 2) return Curve(0.0f, 0.0f, 0.0f);
    float at[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        // Colours 0 to 2 are start, middle and end of the first set and 3 to 5 those of the
        // second. A blend of 0 takes the first set, 1 the second, and values between mix them
        // point by point.
        const float one = Channel(element.colors[i], channel);
        at[i] = one + (Channel(element.colors[3 + i], channel) - one) * blend;
    }
    return ThroughThree(at[0], at[1], at[2]);
}

SFxQuad BuildColourCurvePair(const SFxElement& element, int32_t channel)
{
    // The coefficients depend linearly on the colours, so adding a share f of the spread to all
    // three gives the same curve as BuildColourCurve with a blend of f. Different shares per
    // coefficient would leave the range between the two sets.
    SFxQuad one = BuildColourCurve(element, channel, 0.0f);
    const SFxQuad two = BuildColourCurve(element, channel, 1.0f);
    one.da = two.a - one.a;
    one.db = two.b - one.b;
    one.dc = two.c - one.c;
    return one;
}
