// The lit shader table: the vertex and pixel shaders named "lit_..." kept as variants with
// a feature signature parsed from their names, and the choice, by bit-set arithmetic, of
// the first variant of each kind that matches the feature constants set on the display.
#pragma once
#include <cstdint>

#include "gap/Sg.h"
#include "gap/Window.h"

// Signature places: 0 lighting, 1 shadows, 2-5 general lights 0-3, 6-9 omni lights 0-3,
// 10-15 textures 0-5, 16 vertex blending, 17 alpha test, 18-25 the general lights' kinds.
// Each value is 0, 1 or kEither.
constexpr int32_t kLitSignatureSize = 26;
constexpr int32_t kLitFeatureCount = 18;
constexpr uint8_t kLitEither = 2;
using SLitSignature = uint8_t[kLitSignatureSize];

// Parses the codes of a variant name (what follows its first '_'; the whole name when it
// has none) into the signature, which starts all kLitEither. False for a character that
// is not a letter or digit, a digit where a code letter belongs, an unknown code letter or
// a value other than 0, 1 or x; the signature is then unspecified.
bool ParseLitVariantName(const char* name, SLitSignature& signature);

struct SLitShaderVariant
{
    static constexpr int32_t kNameSize = 128;
    char m_name[kNameSize] = {};
    SLitSignature m_signature = {};
    Gap::igSmartPointer<Gap::Sg::igShaderBindAttr> m_attr;
};

class SLitShaderTable
{
  public:
    static constexpr int32_t kMaxVertexVariants = 32;
    static constexpr int32_t kMaxPixelVariants = 1280;

    SLitShaderTable();
    ~SLitShaderTable();
    SLitShaderTable(const SLitShaderTable&) = delete;
    SLitShaderTable& operator=(const SLitShaderTable&) = delete;

    // Registers the attribute under the shader name cut before its first ".vs" (".ps").
    // True when it is added or a variant of that name exists already (nothing added);
    // false for a null attribute, a name without the extension or longer than 127
    // characters before it, a full table, or codes that do not parse.
    bool RegisterVertexVariant(Gap::Sg::igVertexShaderBindAttr* attr, const char* shaderName);
    bool RegisterPixelVariant(Gap::Sg::igPixelShaderBindAttr* attr, const char* shaderName);
    // The same under the program name the attribute binds.
    bool RegisterVertexVariant(Gap::Sg::igVertexShaderBindAttr* attr);
    bool RegisterPixelVariant(Gap::Sg::igPixelShaderBindAttr* attr);

    // The most recently registered variant of each kind, null while none is.
    Gap::Sg::igVertexShaderBindAttr* GetLastVertexVariant() const;
    Gap::Sg::igPixelShaderBindAttr* GetLastPixelVariant() const;

    // The accepted variant of lowest index of each kind for the feature constants now on
    // the display's visual context (null for a kind without one); true when both are found.
    bool SelectVariants(Gap::Sg::igVertexShaderBindAttr*& vertex, Gap::Sg::igPixelShaderBindAttr*& pixel);
    // The boolean value of feature constant 0..17; false when the visual context has no
    // such constant (it is looked up again on the next call).
    bool GetFeature(int32_t index, bool& value);

    int32_t GetVertexCount() const { return m_iVertexCount; }
    int32_t GetPixelCount() const { return m_iPixelCount; }
    // Null outside 0 .. count - 1.
    const SLitShaderVariant* GetVertexVariant(int32_t index) const;
    const SLitShaderVariant* GetPixelVariant(int32_t index) const;

    // Forgets every variant (tests).
    void Clear();

  private:
    static constexpr int32_t kPixelWords = kMaxPixelVariants / 64;
    // The variants of each kind that accept value v (0, 1) at a signature place.
    struct SAcceptSets
    {
        uint32_t m_vertex[kLitSignatureSize][2];
        uint64_t m_pixel[kLitSignatureSize][2][kPixelWords];
    };
    // The entry of the name in the list, or null.
    static SLitShaderVariant* FindByName(SLitShaderVariant* list, int32_t count, const char* name);
    // Shared by both kinds: checks, parses and stores into list[count], growing count.
    static bool Register(Gap::Sg::igShaderBindAttr* attr, const char* shaderName, const char* extension,
                         SLitShaderVariant* list, int32_t& count, int32_t capacity);
    // Adds the bits of the newest variant of a kind to the accept sets.
    void AddVertexBits(int32_t index);
    void AddPixelBits(int32_t index);
    // The display's visual context; on a change of context every constant handle is
    // looked up anew.
    Gap::Display::igVisualContext* Context();

    SLitShaderVariant m_vertex[kMaxVertexVariants];
    int32_t m_iVertexCount = 0;
    SLitShaderVariant* m_pPixel; // kMaxPixelVariants entries
    int32_t m_iPixelCount = 0;
    SAcceptSets* m_pAccept;
    Gap::igSmartPointer<Gap::Display::igVisualContext> m_context;
    int32_t m_aiFeatureHandles[kLitSignatureSize];
    int32_t m_iGeneral0Position = -1;
    int32_t m_iGeneral3Position = -1;
};

// The single table, made on first use and kept until the process ends.
SLitShaderTable& GetLitShaderTable();
