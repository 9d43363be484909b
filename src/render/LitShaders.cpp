// The lit shader table: parsing variant names into signatures, registration with the
// accept sets, and the choice of the variants for the feature constants.
#include "render/LitShaders.h"

#include <cstring>
#include <strings.h>

#include "app/Display.h"

namespace
{
// The boolean feature constants in signature order.
constexpr char kFeatureNames[kLitFeatureCount][128] = {
    "lighting.enabled",       "shadows.enabled",        "light.general0.enabled", "light.general1.enabled",
    "light.general2.enabled", "light.general3.enabled", "light.omni0.enabled",    "light.omni1.enabled",
    "light.omni2.enabled",    "light.omni3.enabled",    "texture0.enabled",       "texture1.enabled",
    "texture2.enabled",       "texture3.enabled",       "texture4.enabled",       "texture5.enabled",
    "vertexblending.enabled", "alphatest.enabled"};
constexpr int32_t kFirstGeneralLight = 2;
// Places 18 to 21 stand for a first to fourth directional light and fill upwards; places 22 to 25
// stand for point lights and fill downwards from 25. SelectVariants depends on this split.
constexpr int32_t kFirstLightKind = 18;

// One code of a variant name: the letter is followed by m_positions value characters, which fill
// the signature from place m_first on.
struct SCode
{
    char m_letter;
    int32_t m_positions;
    int32_t m_first;
};
// The ranges join without gap or overlap and cover places 0 to 25, so changing one row moves those
// after it and must be matched in kFeatureNames and the signature size. "D10xx" sets place 2 to 1,
// place 3 to 0, and leaves places 4 and 5 as either.
constexpr SCode kCodes[] = {{'L', 1, 0},  {'W', 1, 1},  {'D', 4, 2},  {'P', 4, 6},
                            {'C', 1, 10}, {'N', 1, 11}, {'S', 1, 12}, {'R', 2, 13},
                            {'E', 1, 15}, {'B', 1, 16}, {'T', 1, 17}, {'Q', 8, 18}};

const SCode* FindCode(char letter)
{
    const char upper = letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
    for (const SCode& code : kCodes)
        if (code.m_letter == upper) return &code;
    return nullptr;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// __builtin_ctz is undefined for zero, so an empty set is answered with -1 first. The lowest bit
// is the lowest index, which lets the earliest registered variant win: bits 0b10100 give 2.
int32_t LowestBit(uint32_t bits)
{
    return bits ? __builtin_ctz(bits) : -1;
}

// Empty words are skipped, so the 64-bit count is not handed a zero either. The words {0, 8} give
// 64 + 3 = 67.
int32_t LowestBit(const uint64_t* words, int32_t count)
{
    for (int32_t w = 0; w < count; ++w)
        if (words[w]) return w * 64 + __builtin_ctzll(words[w]);
    return -1;
}
} // namespace

bool ParseLitVariantName(const char* name, SLitSignature& signature)
{
    // The parameter is a reference to an array, so sizeof is the whole signature. Codes the name
    // leaves out stay "either" and rule nothing out later.
    std::memset(signature, kLitEither, sizeof(signature));
    if (!name) return false;
    const char* underscore = std::strchr(name, '_');
    // A second '_' is not skipped and fails the letter test below. A name that ends right after
    // its first '_' parses with no codes and so matches whatever the constants are.
    for (const char* p = underscore ? underscore + 1 : name; *p;)
    {
        if (!IsLetter(*p)) return false; // a digit or another character where a code belongs
        const SCode* code = FindCode(*p++);
        if (!code) return false;
        // When the name ends inside a code's values, the terminator falls into the last branch, so
        // the scan does not run past the end: "D10" fails at its third value.
        for (int32_t i = 0; i < code->m_positions; ++i, ++p)
        {
            if (*p == '0' || *p == '1')
                signature[code->m_first + i] = uint8_t(*p - '0');
            else if (*p == 'x' || *p == 'X')
                signature[code->m_first + i] = kLitEither;
            else
                return false;
        }
    }
    return true;
}

// The parentheses in new SAcceptSets() zero the bit sets, which have no initialisers of their own.
// AddVertexBits and AddPixelBits set bits without clearing others and rely on that start.
SLitShaderTable::SLitShaderTable()
    : m_pPixel(new SLitShaderVariant[kMaxPixelVariants]), m_pAccept(new SAcceptSets())
{
    for (int32_t& handle : m_aiFeatureHandles)
        handle = -1;
}

SLitShaderTable::~SLitShaderTable()
{
    delete[] m_pPixel;
    delete m_pAccept;
}

// Ignores case just as FindCode does, so spellings that differ in case alone count as one variant.
SLitShaderVariant* SLitShaderTable::FindByName(SLitShaderVariant* list, int32_t count, const char* name)
{
    for (int32_t i = 0; i < count; ++i)
        if (strcasecmp(list[i].m_name, name) == 0) return &list[i];
    return nullptr;
}

bool SLitShaderTable::Register(Gap::Sg::igShaderBindAttr* attr, const char* shaderName, const char* extension,
                               SLitShaderVariant* list, int32_t& count, int32_t capacity)
{
    if (!attr || !shaderName) return false;
    const char* cut = std::strstr(shaderName, extension);
    if (!cut) return false;
    // A longer name would be cut and might then read as another variant: refused.
    const size_t length = size_t(cut - shaderName);
    if (length >= size_t(SLitShaderVariant::kNameSize)) return false;
    char name[SLitShaderVariant::kNameSize];
    std::memcpy(name, shaderName, length);
    name[length] = 0;
    // A repeated name keeps its first attribute and leaves count alone, which is how the callers
    // tell it from an addition. The test comes before the capacity check, so a full table still
    // answers true for a name it holds.
    if (FindByName(list, count, name)) return true;
    if (count >= capacity) return false;
    // The signature is parsed straight into the slot after the last entry. If parsing fails, count
    // does not move, so the half-written slot stays outside the list and the next registration
    // overwrites it.
    SLitShaderVariant& entry = list[count];
    if (!ParseLitVariantName(name, entry.m_signature)) return false;
    std::memcpy(entry.m_name, name, length + 1);
    entry.m_attr = attr;
    ++count;
    return true;
}

bool SLitShaderTable::RegisterVertexVariant(Gap::Sg::igVertexShaderBindAttr* attr, const char* shaderName)
{
    const int32_t before = m_iVertexCount;
    if (!Register(attr, shaderName, ".vs", m_vertex, m_iVertexCount, kMaxVertexVariants)) return false;
    // The accept sets change only when the list grew; the new variant is then the last one, at
    // count - 1.
    if (m_iVertexCount > before) AddVertexBits(m_iVertexCount - 1);
    return true;
}

bool SLitShaderTable::RegisterPixelVariant(Gap::Sg::igPixelShaderBindAttr* attr, const char* shaderName)
{
    const int32_t before = m_iPixelCount;
    if (!Register(attr, shaderName, ".ps", m_pPixel, m_iPixelCount, kMaxPixelVariants)) return false;
    if (m_iPixelCount > before) AddPixelBits(m_iPixelCount - 1);
    return true;
}

bool SLitShaderTable::RegisterVertexVariant(Gap::Sg::igVertexShaderBindAttr* attr)
{
    // A null attribute passes a null name along, and Register refuses both.
    return RegisterVertexVariant(attr, attr ? attr->getProgram() : nullptr);
}

bool SLitShaderTable::RegisterPixelVariant(Gap::Sg::igPixelShaderBindAttr* attr)
{
    return RegisterPixelVariant(attr, attr ? attr->getProgram() : nullptr);
}

// A place with "either" puts the variant into both sets, any other into one. Variant 3 with value
// 1 at place 2 sets bit 3 (mask 8) of m_vertex[2][1]. The limit of 32 variants keeps the shift
// within the word.
void SLitShaderTable::AddVertexBits(int32_t index)
{
    for (int32_t k = 0; k < kLitSignatureSize; ++k)
        for (uint8_t v = 0; v < 2; ++v)
            if (m_vertex[index].m_signature[k] == v || m_vertex[index].m_signature[k] == kLitEither)
                m_pAccept->m_vertex[k][v] |= 1u << index;
}

// The same with the set spread over 64-bit words: variant 130 is bit 2 of word 2.
void SLitShaderTable::AddPixelBits(int32_t index)
{
    for (int32_t k = 0; k < kLitSignatureSize; ++k)
        for (uint8_t v = 0; v < 2; ++v)
            if (m_pPixel[index].m_signature[k] == v || m_pPixel[index].m_signature[k] == kLitEither)
                m_pAccept->m_pixel[k][v][index / 64] |= uint64_t(1) << (index % 64);
}

Gap::Sg::igVertexShaderBindAttr* SLitShaderTable::GetLastVertexVariant() const
{
    // The downcast holds because m_vertex is filled through RegisterVertexVariant, which takes
    // vertex attributes.
    return m_iVertexCount
               ? static_cast<Gap::Sg::igVertexShaderBindAttr*>(m_vertex[m_iVertexCount - 1].m_attr.get())
               : nullptr;
}

Gap::Sg::igPixelShaderBindAttr* SLitShaderTable::GetLastPixelVariant() const
{
    return m_iPixelCount
               ? static_cast<Gap::Sg::igPixelShaderBindAttr*>(m_pPixel[m_iPixelCount - 1].m_attr.get())
               : nullptr;
}

const SLitShaderVariant* SLitShaderTable::GetVertexVariant(int32_t index) const
{
    return index >= 0 && index < m_iVertexCount ? &m_vertex[index] : nullptr;
}

const SLitShaderVariant* SLitShaderTable::GetPixelVariant(int32_t index) const
{
    return index >= 0 && index < m_iPixelCount ? &m_pPixel[index] : nullptr;
}

Gap::Display::igVisualContext* SLitShaderTable::Context()
{
    Gap::igSmartPointer<Gap::Display::igVisualContext> context = GetDisplay().GetRootGroup();
    if (context.get() != m_context.get())
    {
        // Held, so that a later context cannot take this one's address (and its handles)
        // unnoticed.
        m_context = context;
        for (int32_t& handle : m_aiFeatureHandles)
            handle = -1;
        m_iGeneral0Position = m_iGeneral3Position = -1;
    }
    return m_context.get();
}

// Context() comes first, so that handles from an earlier context are dropped before one is used.
// When the result is false, value is not written.
bool SLitShaderTable::GetFeature(int32_t index, bool& value)
{
    Gap::Display::igVisualContext* context = Context();
    if (!context || index < 0 || index >= kLitFeatureCount) return false;
    int32_t& handle = m_aiFeatureHandles[index];
    if (handle < 0) handle = context->findShaderConstantHandle(kFeatureNames[index]);
    if (handle < 0) return false;
    value = context->getShaderConstantBool(handle);
    return true;
}

bool SLitShaderTable::SelectVariants(Gap::Sg::igVertexShaderBindAttr*& vertex,
                                     Gap::Sg::igPixelShaderBindAttr*& pixel)
{
    // Begins with one bit for each registered variant, five variants giving 0x1F. Shifting a
    // 32-bit value by 32 is undefined, so a full table is handled apart.
    uint32_t vertexSet = m_iVertexCount >= 32 ? ~0u : (1u << m_iVertexCount) - 1u;
    uint64_t pixelSet[kPixelWords];
    for (int32_t w = 0; w < kPixelWords; ++w)
    {
        // With 70 variants word 0 is full, word 1 has 6 left and becomes 0x3F, and the later words
        // are zero.
        const int32_t left = m_iPixelCount - w * 64;
        pixelSet[w] = left >= 64 ? ~uint64_t(0) : left > 0 ? (uint64_t(1) << left) - 1 : 0;
    }
    // Drops the variants that do not accept this value at this place; the bool serves as index 0
    // or 1.
    const auto keep = [&](int32_t place, bool on, bool vertexToo)
    {
        if (vertexToo) vertexSet &= m_pAccept->m_vertex[place][on];
        const uint64_t* accept = m_pAccept->m_pixel[place][on];
        for (int32_t w = 0; w < kPixelWords; ++w)
            pixelSet[w] &= accept[w];
    };
    int32_t general = 0;
    for (int32_t k = 0; k < kLitFeatureCount; ++k)
    {
        bool on = false;
        // A constant the context lacks narrows nothing; it is not taken as off.
        if (!GetFeature(k, on)) continue;
        keep(k, on, true);
        if (on && k >= kFirstGeneralLight && k < kFirstGeneralLight + 4) ++general;
    }
    const int32_t v = LowestBit(vertexSet);
    vertex = v >= 0 ? static_cast<Gap::Sg::igVertexShaderBindAttr*>(m_vertex[v].m_attr.get()) : nullptr;

    // The GetFeature calls above have already brought m_context up to date.
    Gap::Display::igVisualContext* context = m_context.get();
    if (general >= 1 && context)
    {
        // The w of each general light (0 for a directional light): with two or more lights
        // the fourth row of the transposed positions, else the first light's position. A
        // missing constant reads as point lights.
        float w[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        int32_t directional = 0;
        if (general >= 2)
        {
            if (m_iGeneral3Position < 0)
                m_iGeneral3Position = context->findShaderConstantHandle("light.general3.position");
            context->getShaderConstantVector(m_iGeneral3Position, w);
            for (int32_t i = 0; i < general; ++i)
                if (w[i] == 0.0f) ++directional;
        }
        else
        {
            if (m_iGeneral0Position < 0)
                m_iGeneral0Position = context->findShaderConstantHandle("light.general0.position");
            context->getShaderConstantVector(m_iGeneral0Position, w);
            directional = w[3] == 0.0f ? 1 : 0;
        }
        // Three lights with one directional set place 18 to 1 and 19 to 21 to 0; the two point
        // lights then set 25 and 24 to 1 and 23 and 22 to 0. The vertex set is left out of this.
        for (int32_t j = 0; j < 4; ++j)
            keep(kFirstLightKind + j, j < directional, false);
        int32_t point = general - directional;
        for (int32_t place = kLitSignatureSize - 1; place >= kLitSignatureSize - 4; --place)
            keep(place, point-- > 0, false);
    }
    const int32_t p = LowestBit(pixelSet, kPixelWords);
    pixel = p >= 0 ? static_cast<Gap::Sg::igPixelShaderBindAttr*>(m_pPixel[p].m_attr.get()) : nullptr;
    return vertex && pixel;
}

void SLitShaderTable::Clear()
{
    // Assigning an empty variant also lets go of its attribute. The accept sets must be reset
    // together with the counts, or old bits would give their signatures to new variants at the
    // same indices.
    for (int32_t i = 0; i < m_iVertexCount; ++i)
        m_vertex[i] = SLitShaderVariant{};
    for (int32_t i = 0; i < m_iPixelCount; ++i)
        m_pPixel[i] = SLitShaderVariant{};
    m_iVertexCount = m_iPixelCount = 0;
    *m_pAccept = SAcceptSets{};
}

SLitShaderTable& GetLitShaderTable()
{
    // Kept until the process ends: the engine's pools may be gone before static objects.
    static SLitShaderTable* s_table = new SLitShaderTable();
    return *s_table;
}
