// The headless game on the demo data: the zone load files the zone's shader under its
// lower-cased key through the shader precacher, the scene's shader files are held under
// group 3 with the lit file's variants in the lit table, and leaving the zone drops the
// zone's shader.
#include <string>
#include <vector>

#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "render/LitShaders.h"
#include "render/ShaderCache.h"

namespace
{
constexpr uint32_t kZoneGroup = 12;

std::string SignatureText(const SLitSignature& signature)
{
    std::string text;
    for (uint8_t value : signature)
        text += char('0' + value);
    return text;
}

TEST_F(GameTest, TheZoneLoadFilesItsShaderAndTheLitTableHoldsTheLitFilesVariants)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_STREQ(GetMap().GetZoneName(), "demo_zone");

    // The package's "shaders" entry: the set "Water" of shaders/demo_water.igb.
    const SCacheHandle* water = FindCacheHandle(GetCacheHandles(), "12:Shaders/Demo_Water/WATER");
    ASSERT_NE(water, nullptr);
    EXPECT_STREQ(water->m_pszKey, "12:shaders/demo_water/water");
    EXPECT_EQ(water->m_pOwner, &GetShaderCache());
    CShader* shader = LoadShaderFile(kZoneGroup, "shaders/demo_water/water");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->GetAttributes()->getAttrCount(), 2);
    EXPECT_STREQ(static_cast<Gap::Sg::igShaderBindAttr*>(shader->GetAttributes()->getAttr(1))->getProgram(),
                 "demo_water.ps");
    EXPECT_EQ(GetShaderCache().GetCount(kZoneGroup), 1);

    // The scene's files, each an unnamed set keyed by its path and a slash.
    for (const char* key : {"3:shaders/lit/", "3:shaders/videopost/", "3:shaders/particle/",
                            "3:shaders/shadowmaprender_opaque/"})
        EXPECT_NE(GetShaderCache().Find(key), nullptr) << key;
    const SLitShaderTable& lit = GetLitShaderTable();
    std::vector<std::string> pixels;
    for (int32_t i = 0; i < lit.GetPixelCount(); ++i)
        pixels.push_back(lit.GetPixelVariant(i)->m_name);
    EXPECT_EQ(pixels, (std::vector<std::string>{"lit_L1W0D1100", "lit_L1W0", "lit_"}));
    EXPECT_EQ(SignatureText(lit.GetPixelVariant(1)->m_signature), "10" + std::string(24, '2'));
    ASSERT_EQ(lit.GetVertexCount(), 1);
    EXPECT_STREQ(lit.GetVertexVariant(0)->m_name, "lit_");
    ASSERT_NE(lit.GetLastPixelVariant(), nullptr);
    EXPECT_STREQ(lit.GetLastPixelVariant()->getProgram(), "lit_.ps");

    // Another zone's package does not list the shader: the zone group's release drops it.
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_STREQ(GetMap().GetZoneName(), "demo_zone2");
    EXPECT_EQ(FindCacheHandle(GetCacheHandles(), "12:shaders/demo_water/water"), nullptr);
    EXPECT_EQ(GetShaderCache().GetCount(kZoneGroup), 0);
    EXPECT_NE(GetShaderCache().Find("3:shaders/lit/"), nullptr) << "group 3 stays";
    EXPECT_EQ(lit.GetPixelCount(), int32_t(pixels.size())) << "variants are never removed";
}
} // namespace
