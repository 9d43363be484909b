// The demo zone's package makes its effects and textures resident under the zone's group:
// effect templates read from their files, textures with the sizes of their images; loading
// the zone again lets them go before they load anew, and the default texture stays.
#include <cstring>

#include "fx/FxTemplates.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "render/TextureCache.h"

namespace
{
constexpr uint32_t kZoneGroup = 12;
constexpr const char* kStepEffect = "base/material/footstep/fs_solid_metal";

struct STextureCase
{
    const char* m_pszKey;
    uint32_t m_uWidth, m_uHeight;
};
const STextureCase kTextures[] = {{"12:textures/demo_zone_ground", 32, 16},
                                  {"12:textures/demo_water", 16, 32}};
} // namespace

TEST_F(GameTest, TheZonePackagesEffectsAndTexturesAreResidentUnderTheZoneGroup)
{
    ASSERT_TRUE(Frame());
    CTextureCache& textures = GetTextureCache();
    ITexture* const standIn = textures.GetDefaultTexture();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->GetWidth(), 8u);

    uint32_t firstStep = 0;
    uint32_t firstGround = 0;
    for (int32_t load = 0; load < 2; ++load)
    {
        ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive()) << load;
        CFxTemplateManager& store = GetFxTemplateManager();
        ASSERT_TRUE(store.IsLoaded(kStepEffect, kZoneGroup)) << load;
        const uint32_t step = store.FindOrLoad(kStepEffect, kZoneGroup);
        const SFxTemplate* effect = store.GetTemplate(step);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->group, kZoneGroup);
        ASSERT_NE(effect->elements, nullptr);
        EXPECT_EQ(effect->elements->type, uint32_t(kFxSprite));
        EXPECT_STREQ(effect->elements->texture, "textures/trail_elem.png");

        for (const STextureCase& c : kTextures)
        {
            EXPECT_TRUE(textures.IsLoaded(c.m_pszKey)) << c.m_pszKey;
            ITexture* texture = nullptr;
            textures.GetTexture(texture, c.m_pszKey);
            ASSERT_NE(texture, nullptr);
            EXPECT_NE(texture, standIn) << c.m_pszKey;
            EXPECT_EQ(texture->GetWidth(), c.m_uWidth) << c.m_pszKey;
            EXPECT_EQ(texture->GetHeight(), c.m_uHeight) << c.m_pszKey;
        }
        ITexture* ground = nullptr;
        textures.GetTexture(ground, kTextures[0].m_pszKey);
        if (load == 0)
        {
            firstStep = step;
            firstGround = textures.GetHandle(ground);
            ASSERT_NE(firstGround, 0u);
            continue;
        }
        // The second load released the first one's: its template id fails, and the new
        // template and texture are others.
        EXPECT_NE(step, firstStep);
        EXPECT_EQ(store.GetTemplate(firstStep), nullptr);
        EXPECT_FLOAT_EQ(store.GetLoopTime(firstStep, false), 0.3f);
        EXPECT_FALSE(store.IsPersistLoop(firstStep));
        EXPECT_EQ(textures.FindByHandle(firstGround), nullptr) << "the old texture's handle is stale";
        EXPECT_NE(textures.GetHandle(ground), firstGround);
    }
    EXPECT_EQ(textures.GetDefaultTexture(), standIn) << "the default texture stays";
    EXPECT_TRUE(textures.IsLoaded("3:textures/default"));
}
