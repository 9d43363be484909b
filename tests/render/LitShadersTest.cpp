// The lit shader table: variant names parsed into signatures (and refused), the table's
// limits, and the choice of variants for the feature constants on the null display,
// narrowed by the kinds of the general lights.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Display.h"
#include "game/options/GraphicsOptions.h"
#include "render/LitShaders.h"

using namespace Gap;

namespace
{
// Writes one digit for each place, so a signature can be compared with a literal and a mismatch
// can be read in the test output. It holds for values 0 to 9; 2 marks a place that accepts both on
// and off.
std::string SignatureText(const SLitSignature& signature)
{
    std::string text;
    for (uint8_t value : signature)
        text += char('0' + value);
    return text;
}

// In calls such as Pixel().get() the returned pointer dies at the end of the statement, so a
// variant outlives the call just when the table holds a reference of its own.
igSmartPointer<Sg::igPixelShaderBindAttr> Pixel()
{
    return Sg::igPixelShaderBindAttr::instantiateFromPool(nullptr);
}

TEST(LitShaderTable, VariantNamesRegisterWithTheirSignatureOrAreRefused)
{
    const std::string every(26, '2');
    // The refused names each break one rule: an unknown letter, a digit other than 0 or 1, a
    // missing or wrong extension, a digit ahead of its letter, a stray character, too few digits
    // for D, or a letter without its digit.
    const struct
    {
        std::string name;
        bool vertex;
        bool registered;
        std::string variant;   // the stored name when registered
        // The places in order: L 0, W 1, D 2-5, P 6-9, C 10, N 11, S 12, R 13-14, E 15, B 16, T
        // 17, Q 18-25. Letters count in either case, an x leaves a place open, and so does a
        // letter that is not named. For example, R01 puts 0 in place 13 and 1 in place 14.
        std::string signature; // places 0-25 when registered
    } cases[] = {
        {"lit_L1W0D1100.ps", false, true, "lit_L1W0D1100", "10" "1100" + std::string(20, '2')},
        {"lit_.ps", false, true, "lit_", every},
        {"lit_.vs", true, true, "lit_", every},
        {"Lit_l0wxp0110q1x0x1x0x.ps", false, true, "Lit_l0wxp0110q1x0x1x0x",
         "02" "2222" "0110" "222222" "22" "12021202"},
        {"lit_C1N0S1R01E1B0T1.ps", false, true, "lit_C1N0S1R01E1B0T1",
         "22" "2222" "2222" "101011" "01" + std::string(8, '2')},
        {"lit_X1.ps", false, false, "", ""},
        {"lit_L2.ps", false, false, "", ""},
        {"lit_L1W0D1100", false, false, "", ""},
        {"lit_L1.vs", false, false, "", ""}, // a vertex name offered as a pixel variant
        {"lit_L1.ps", true, false, "", ""},
        {"lit_1L.ps", false, false, "", ""},
        {"lit_L1;.ps", false, false, "", ""},
        {"lit_D11.ps", false, false, "", ""},
        {"lit_LW.ps", false, false, "", ""},
        // 127 characters before ".ps" fit; 128 would be cut and are refused.
        {std::string(124, 'x') + "_L1.ps", false, true, std::string(124, 'x') + "_L1", "1" + std::string(25, '2')},
        {std::string(125, 'x') + "_L1.ps", false, false, "", ""},
    };
    auto table = std::make_unique<SLitShaderTable>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t before = c.vertex ? table->GetVertexCount() : table->GetPixelCount();
        igSmartPointer<Sg::igVertexShaderBindAttr> vertex = Sg::igVertexShaderBindAttr::instantiateFromPool(nullptr);
        const bool result = c.vertex ? table->RegisterVertexVariant(vertex.get(), c.name.c_str())
                                     : table->RegisterPixelVariant(Pixel().get(), c.name.c_str());
        EXPECT_EQ(result, c.registered);
        const int32_t after = c.vertex ? table->GetVertexCount() : table->GetPixelCount();
        // This has to be fatal: the lines below read the variant at after - 1, which is the new
        // one only if the count really grew. For a refused name the same check shows that nothing
        // was added.
        ASSERT_EQ(after, before + (c.registered ? 1 : 0));
        if (!c.registered) continue;
        const SLitShaderVariant* variant =
            c.vertex ? table->GetVertexVariant(after - 1) : table->GetPixelVariant(after - 1);
        EXPECT_EQ(SignatureText(variant->m_signature), c.signature);
        EXPECT_EQ(variant->m_name, c.variant);
    }
}

TEST(LitShaderTable, ANameTwiceAddsNothingAndTheTableHoldsAtMost1280PixelVariants)
{
    auto table = std::make_unique<SLitShaderTable>();
    EXPECT_EQ(table->GetLastPixelVariant(), nullptr);
    EXPECT_EQ(table->GetLastVertexVariant(), nullptr);
    igSmartPointer<Sg::igPixelShaderBindAttr> first = Pixel(), again = Pixel();
    ASSERT_TRUE(table->RegisterPixelVariant(first.get(), "lit_L1.ps"));
    // The name matches without regard to case, so the call succeeds but keeps the first attribute;
    // the one passed here is not stored.
    EXPECT_TRUE(table->RegisterPixelVariant(again.get(), "LIT_l1.ps"));
    EXPECT_EQ(table->GetPixelCount(), 1);
    EXPECT_EQ(table->GetLastPixelVariant(), first.get());
    EXPECT_FALSE(table->RegisterPixelVariant(nullptr, "lit_W1.ps"));
    EXPECT_FALSE(table->RegisterPixelVariant(again.get(), nullptr));

    // Starts at 1 because lit_L1 already fills one entry. Nothing follows the underscore in these
    // names, so they parse like lit_ with all places open, and the number keeps them distinct.
    for (int32_t i = 1; i < SLitShaderTable::kMaxPixelVariants; ++i)
        ASSERT_TRUE(table->RegisterPixelVariant(Pixel().get(), ("v" + std::to_string(i) + "_.ps").c_str()));
    igSmartPointer<Sg::igPixelShaderBindAttr> last = Pixel();
    EXPECT_FALSE(table->RegisterPixelVariant(last.get(), "one_more_.ps"));
    EXPECT_EQ(table->GetPixelCount(), SLitShaderTable::kMaxPixelVariants);
    // A known name is looked up before the limit is applied, so it succeeds even in a full table.
    // True means that the name is present, not that this attribute was taken, as the next check
    // shows.
    EXPECT_TRUE(table->RegisterPixelVariant(last.get(), "v7_.ps")) << "a known name is still found";
    EXPECT_NE(table->GetLastPixelVariant(), last.get());

    // Vertex variants have a limit of their own: they still register from 0 up while the pixel
    // side is full.
    for (int32_t i = 0; i < SLitShaderTable::kMaxVertexVariants; ++i)
        ASSERT_TRUE(table->RegisterVertexVariant(Sg::igVertexShaderBindAttr::instantiateFromPool(nullptr),
                                                 ("v" + std::to_string(i) + "_.vs").c_str()));
    EXPECT_FALSE(table->RegisterVertexVariant(Sg::igVertexShaderBindAttr::instantiateFromPool(nullptr),
                                              "one_more_.vs"));
}

// The null display's visual context, with the feature constants a test sets.
class LitSelection : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GetGraphicsOptions().m_iWidth = 1280;
        GetGraphicsOptions().m_iHeight = 720;
        ASSERT_TRUE(GetDisplay().Init());
        m_context = GetDisplay().GetRootGroup().get();
        m_table = std::make_unique<SLitShaderTable>();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the table, which reads its features from the display's
        // constants, goes before the display does.
        m_table.reset();
        GetDisplay().Shutdown();
    }
    void SetBool(const char* name, bool value)
    {
        // The first call for a name brings the constant into being. That matters because a missing
        // constant narrows nothing, whereas one set to false rules out the variants that ask for
        // it.
        m_context->setShaderConstantBool(m_context->getShaderConstantHandle(name), value);
    }
    void SetVector(const char* name, float x, float y, float z, float w)
    {
        const float value[4] = {x, y, z, w};
        m_context->setShaderConstantVector(m_context->getShaderConstantHandle(name), value);
    }
    // The general lights 0-3 on or off.
    void SetGeneral(int32_t on)
    {
        // All four flags are written each time, so a case with fewer lights also switches off
        // those left on by the case before it.
        for (int32_t i = 0; i < 4; ++i)
            SetBool(("light.general" + std::to_string(i) + ".enabled").c_str(), i < on);
    }
    // Registers the pixel variants in order; their attributes.
    std::vector<igSmartPointer<Sg::igPixelShaderBindAttr>> Register(std::initializer_list<const char*> names)
    {
        // The returned pointers keep the attributes alive, so comparing addresses later is sound.
        // In an empty table, index i here is also the table's index i. The check inside is an
        // EXPECT because a fatal gtest assertion cannot be used in a function that returns a
        // value.
        std::vector<igSmartPointer<Sg::igPixelShaderBindAttr>> attrs;
        for (const char* name : names)
        {
            attrs.push_back(Pixel());
            EXPECT_TRUE(m_table->RegisterPixelVariant(attrs.back().get(), name)) << name;
        }
        return attrs;
    }
    // Borrowed from the display: usable after Init and until Shutdown.
    Display::igVisualContext* m_context = nullptr;
    std::unique_ptr<SLitShaderTable> m_table;
};

TEST_F(LitSelection, GeneralLightKindsNarrowThePixelVariants)
{
    igSmartPointer<Sg::igVertexShaderBindAttr> vertex = Sg::igVertexShaderBindAttr::instantiateFromPool(nullptr);
    ASSERT_TRUE(m_table->RegisterVertexVariant(vertex.get(), "lit_L1.vs"));
    // The order matters, since the first variant that accepts all the features wins. lit_.ps
    // accepts everything and therefore stands last; placed first, it would hide the others.
    const auto pixels = Register({"lit_L0.ps", "lit_Q11000000.ps", "lit_Q10000001.ps", "lit_Q10000000.ps",
                                  "lit_.ps"});
    const struct
    {
        const char* what;
        int32_t general;
        const char* position; // the constant the kinds are read from
        float w[4];
        // Index into the pixel variants as registered. With two lights, the first two components
        // of general3.position hold one kind each, 0 meaning directional; the zeros after them do
        // not count. With one light, the w of its own position decides. Directional lights fill
        // the places from 18 up, so two give 11000000; a point light beside one directional takes
        // place 25, giving 10000001.
        int32_t chosen;
    } cases[] = {
        {"directional then point", 2, "light.general3.position", {0, 0.5f, 0, 0}, 2},
        {"point then directional: zeros count wherever they stand", 2, "light.general3.position", {1, 0, 0, 0}, 2},
        {"two directional", 2, "light.general3.position", {0, 0, 0, 0}, 1},
        {"one directional", 1, "light.general0.position", {5, 5, 5, 0}, 3},
        {"one point", 1, "light.general0.position", {5, 5, 5, 1}, 4},
        {"no general light: no narrowing by kind", 0, "light.general0.position", {5, 5, 5, 1}, 1},
    };
    // Asks for L = 1 in all the cases, which rules out lit_L0.ps. With no general light the next
    // variant in order, index 1, is then the first one accepted.
    SetBool("lighting.enabled", true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetGeneral(c.general);
        SetVector(c.position, c.w[0], c.w[1], c.w[2], c.w[3]);
        Sg::igVertexShaderBindAttr* chosenVertex = nullptr;
        Sg::igPixelShaderBindAttr* chosenPixel = nullptr;
        EXPECT_TRUE(m_table->SelectVariants(chosenVertex, chosenPixel));
        EXPECT_EQ(chosenVertex, vertex.get());
        EXPECT_EQ(chosenPixel, pixels[size_t(c.chosen)].get());
    }
    // The first case's choice, as places: 18 and 25 accept 1, 19-24 accept 0.
    const SLitShaderVariant* chosen = m_table->GetPixelVariant(2);
    for (int32_t place = 18; place < 26; ++place)
    {
        const uint8_t value = chosen->m_signature[place];
        const uint8_t wanted = place == 18 || place == 25 ? 1 : 0;
        EXPECT_TRUE(value == wanted || value == kLitEither) << place;
    }
}

TEST_F(LitSelection, FeaturesNarrowBothKindsAndNoAcceptedVariantGivesNull)
{
    igSmartPointer<Sg::igVertexShaderBindAttr> vertex = Sg::igVertexShaderBindAttr::instantiateFromPool(nullptr);
    ASSERT_TRUE(m_table->RegisterVertexVariant(vertex.get(), "lit_T1.vs"));
    const auto pixels = Register({"lit_L1W1D1000P1000.ps", "lit_L1T1.ps"});
    bool value = true;
    // Place 17 is T, fed by alphatest.enabled. False here means that there is no value to narrow
    // by, not that the feature is off.
    EXPECT_FALSE(m_table->GetFeature(17, value)) << "no constant yet";
    EXPECT_FALSE(m_table->GetFeature(18, value));
    Sg::igVertexShaderBindAttr* chosenVertex = nullptr;
    Sg::igPixelShaderBindAttr* chosenPixel = nullptr;
    // Without any feature constant nothing is narrowed.
    EXPECT_TRUE(m_table->SelectVariants(chosenVertex, chosenPixel));
    EXPECT_EQ(chosenPixel, pixels[0].get());

    SetBool("alphatest.enabled", true);
    ASSERT_TRUE(m_table->GetFeature(17, value)) << "found once it exists";
    EXPECT_TRUE(value);
    SetBool("lighting.enabled", true);
    // This is what rules out the first pixel variant: its L1 agrees with the lighting and its T is
    // open, so the refusal must come from its W, D or P places. The second variant leaves those
    // open and has the T1 that alpha testing asks for.
    SetBool("shadows.enabled", false);
    EXPECT_TRUE(m_table->SelectVariants(chosenVertex, chosenPixel));
    EXPECT_EQ(chosenVertex, vertex.get());
    EXPECT_EQ(chosenPixel, pixels[1].get());

    SetBool("alphatest.enabled", false);
    // Both pointers start out non-null so that the checks prove they are cleared, not merely left
    // alone. With alpha testing off, T1 rules out the vertex variant and the second pixel variant,
    // while the shadows still rule out the first.
    chosenVertex = vertex.get();
    chosenPixel = pixels[0].get();
    EXPECT_FALSE(m_table->SelectVariants(chosenVertex, chosenPixel));
    EXPECT_EQ(chosenVertex, nullptr);
    EXPECT_EQ(chosenPixel, nullptr);
}
} // namespace
