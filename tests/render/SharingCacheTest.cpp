// The shared scene file cache: textures of the same source image and geometry of the same
// vertices and indices are shared within a group and not across groups, bound textures
// too, nameless images never, cube textures never with plain ones, the walk without
// sharing finds the first texture, the memory summary rounds its kilobytes up, and skins
// lose their outline geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gap/SceneData.h"
#include "gap/Texture.h"
#include "render/ActorMotion.h"
#include "render/IGBSharingCache.h"

using namespace Gap::Sg;
using Gap::Gfx::igImage;

namespace
{
Gap::igSmartPointer<igImage> Image(const char* source)
{
    Gap::igSmartPointer<igImage> image = igImage::instantiateFromPool(nullptr);
    std::snprintf(image->_pNameString, sizeof(image->_pNameString), "%s", source);
    image->_imageSize = 1025;
    return image;
}

Gap::igSmartPointer<igTextureAttr> Texture(const char* source, bool cube = false)
{
    Gap::igSmartPointer<igTextureAttr> texture =
        cube ? igTextureCubeAttr::instantiateFromPool(nullptr) : igTextureAttr::instantiateFromPool(nullptr);
    for (int i = 0; i < (cube ? 6 : 1); ++i)
        texture->setImage(i, Image(source).get());
    return texture;
}

// A skin: a group with one attribute set holding the attribute.
Gap::igSmartPointer<igGroup> Skin(igAttr* attr)
{
    Gap::igSmartPointer<igGroup> root = igGroup::instantiateFromPool(nullptr);
    Gap::igSmartPointer<igAttrSet> set = igAttrSet::instantiateFromPool(nullptr);
    set->appendAttr(attr);
    root->appendChild(set.get());
    return root;
}

igAttr* FirstAttr(const igGroup& root)
{
    return static_cast<igAttrSet*>(root.getFirstChild())->getAttr(0);
}

Gap::igSmartPointer<igGeometryAttr> Triangle(float dx, bool indexed)
{
    Gap::igSmartPointer<igGeometryAttr> geometry = igGeometryAttr::instantiateFromPool(nullptr);
    igGeometryAttr::Vertex v[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        v[i].position[0] = float(i) + dx;
        v[i].position[1] = float(i * i);
        v[i].normal[2] = 1.0f;
    }
    geometry->setVertices(v, 3);
    const uint16_t indices[3] = {0, 1, 2};
    if (indexed) geometry->setIndices(indices, 3);
    geometry->_vertexFormat = igGeometryAttr::kPosition | igGeometryAttr::kNormal;
    geometry->_primType = 3;
    geometry->_numPrims = 1;
    return geometry;
}

class SharingCacheTest : public ::testing::Test
{
  protected:
    void TearDown() override { m_cache.Clear(); }
    CIGBSharingCache m_cache;
};
} // namespace

TEST_F(SharingCacheTest, TexturesOfOneSourceImageShareWithinAGroup)
{
    Gap::igSmartPointer<igTextureAttr> first = Texture("C:\\Work\\ZEPHRA\\textures\\Crate.tga");
    Gap::igSmartPointer<igGroup> a = Skin(first.get());
    Gap::igSmartPointer<igGroup> b = Skin(Texture("d:\\art\\zephra\\TEXTURES\\crate.TGA").get());
    Gap::igSmartPointer<igGroup> c = Skin(Texture("d:\\art\\zephra\\TEXTURES\\crate.TGA").get());
    SIGBMemoryStats stats;
    EXPECT_EQ(m_cache.ShareSceneGraph(a.get(), 12, &stats, true), first.get());
    EXPECT_EQ(m_cache.ShareSceneGraph(b.get(), 12, &stats, true), first.get());
    EXPECT_EQ(FirstAttr(*b), first.get()) << "the second skin uses the kept texture";
    EXPECT_EQ(stats.iTextureCount, 1);
    EXPECT_EQ(stats.iTextureBytes, 1025);
    // Under another group the same image stays another texture.
    m_cache.ShareSceneGraph(c.get(), 8, nullptr, true);
    EXPECT_NE(FirstAttr(*c), first.get());
    // A cube texture of the same image is never a plain texture's match.
    Gap::igSmartPointer<igGroup> cube = Skin(Texture("C:\\Work\\ZEPHRA\\textures\\Crate.tga", true).get());
    m_cache.ShareSceneGraph(cube.get(), 12, nullptr, true);
    EXPECT_NE(FirstAttr(*cube), first.get());
    EXPECT_EQ(m_cache.GetLine(12)->pTextures->getCount(), 2);

    // Releasing the line drops what it kept; the skins keep their own.
    m_cache.ReleaseLine(12);
    EXPECT_FALSE(m_cache.HasLine(12));
    EXPECT_TRUE(m_cache.HasLine(8));
    EXPECT_EQ(FirstAttr(*b), first.get());
    m_cache.ReleaseLine(5); // no line: nothing

    char summary[256];
    stats.PrintSummary(summary);
    EXPECT_NE(std::strstr(summary, " 2 tex "), nullptr) << summary;
    EXPECT_EQ(std::string(summary).rfind("mem(K): 0 col  2 tex  0 geo", 0), 0u) << summary;
}

// A bind attribute of a duplicate is pointed at the kept texture; images without a source
// name (the texture files made from the game's own images) match only themselves.
TEST_F(SharingCacheTest, BindsOfADuplicateTakeTheKeptTextureAndNamelessImagesStayApart)
{
    const auto bound = [](igTextureAttr* texture)
    {
        Gap::igSmartPointer<igTextureBindAttr> bind = igTextureBindAttr::instantiateFromPool(nullptr);
        bind->setTextureAttr(texture);
        return Skin(bind.get());
    };
    Gap::igSmartPointer<igTextureAttr> first = Texture("u:\\zephra\\ui\\stone.tga");
    Gap::igSmartPointer<igGroup> a = bound(first.get());
    Gap::igSmartPointer<igGroup> b = bound(Texture("U:\\ZEPHRA\\UI\\Stone.tga").get());
    EXPECT_EQ(m_cache.ShareSceneGraph(a.get(), 12, nullptr, true), first.get());
    EXPECT_EQ(m_cache.ShareSceneGraph(b.get(), 12, nullptr, true), first.get());
    EXPECT_EQ(getBoundTexture(*static_cast<igTextureBindAttr*>(FirstAttr(*b))), first.get());
    EXPECT_EQ(m_cache.ShareSceneGraph(b.get(), 12, nullptr, false), first.get())
        << "the walk without sharing";

    Gap::igSmartPointer<igTextureAttr> nameless = Texture("");
    Gap::igSmartPointer<igTextureAttr> other = Texture("");
    EXPECT_EQ(m_cache.ShareSceneGraph(bound(nameless.get()).get(), 12, nullptr, true), nameless.get());
    EXPECT_EQ(m_cache.ShareSceneGraph(bound(other.get()).get(), 12, nullptr, true), other.get());
    EXPECT_EQ(m_cache.ShareSceneGraph(bound(nameless.get()).get(), 12, nullptr, true), nameless.get())
        << "the same image is still itself";
}

TEST_F(SharingCacheTest, GeometrySharesOnlyWithTheSameVerticesAndIndices)
{
    const struct
    {
        float m_fDx;
        bool m_bIndexed;
        bool m_bShared;
    } cases[] = {
        {0.05f, false, true}, // squared distance 0.0025
        {0.2f, false, false}, // 0.04
        {0.0f, true, false},  // an index array on one side only
    };
    for (const auto& c : cases)
    {
        CIGBSharingCache cache;
        Gap::igSmartPointer<igGeometryAttr> kept = Triangle(0.0f, false);
        Gap::igSmartPointer<igGroup> a = Skin(kept.get());
        Gap::igSmartPointer<igGroup> b = Skin(Triangle(c.m_fDx, c.m_bIndexed).get());
        SIGBMemoryStats stats;
        cache.ShareSceneGraph(a.get(), 12, &stats, true);
        cache.ShareSceneGraph(b.get(), 12, &stats, true);
        EXPECT_EQ(FirstAttr(*b) == kept.get(), c.m_bShared) << c.m_fDx << " " << c.m_bIndexed;
        EXPECT_EQ(stats.iInstanceCount, 2);
        EXPECT_EQ(stats.iGeometryCount, c.m_bShared ? 1 : 2);
        EXPECT_EQ(stats.iVertexCount, c.m_bShared ? 3 : 6);
        // Three vertices at the larger of their stride and their packed size.
        EXPECT_EQ(stats.iGeometryBytes, (c.m_bShared ? 1 : 2) * 3 * int32_t(sizeof(igGeometryAttr::Vertex)));
        cache.Clear();
    }
}

TEST_F(SharingCacheTest, TheWalkWithoutSharingFindsTheFirstTexture)
{
    Gap::igSmartPointer<igTextureAttr> a = Texture("a"), b = Texture("b"), c = Texture("c");
    Gap::igSmartPointer<igAttrSet> root = igAttrSet::instantiateFromPool(nullptr);
    root->appendAttr(a.get());
    root->appendChild(Skin(b.get()).get());
    root->appendChild(Skin(c.get()).get());
    EXPECT_EQ(m_cache.ShareSceneGraph(root.get(), 12, nullptr, false), a.get());
    root->removeAllAttrs();
    EXPECT_EQ(m_cache.ShareSceneGraph(root.get(), 12, nullptr, false), c.get()) << "the last child's first";
    EXPECT_FALSE(m_cache.HasLine(12)) << "nothing is kept without sharing";
}

// A skin loses its outline geometry: two adjacent "_outline" nodes, and geometry whose
// vertices have no normals; a node that is not exactly a geometry node stays.
TEST(OutlinePruning, OutlinesAndGeometryWithoutNormalsGo)
{
    Gap::igSmartPointer<igGroup> root = igGroup::instantiateFromPool(nullptr);
    Gap::igSmartPointer<igGroup> inner = igGroup::instantiateFromPool(nullptr);
    const auto add = [](igGroup& parent, const char* name, bool normals)
    {
        Gap::igSmartPointer<igGeometry> node = igGeometry::instantiateFromPool(nullptr);
        node->setName(name);
        Gap::igSmartPointer<igGeometryAttr> attr = Triangle(0.0f, false);
        if (!normals) attr->_vertexFormat = igGeometryAttr::kPosition;
        node->appendAttr(attr.get());
        parent.appendChild(node.get());
    };
    add(*root, "cape_outline", true);
    add(*root, "hood_outline", true);
    add(*root, "body", true);
    add(*root, "flat", false);
    Gap::igSmartPointer<igAttrSet> set = igAttrSet::instantiateFromPool(nullptr);
    set->setName("set_outline");
    root->appendChild(set.get());
    root->appendChild(inner.get());
    add(*inner, "inner_outline", true);
    add(*inner, "hand", true);
    PruneOutlineGeometry(root.get(), nullptr);
    ASSERT_EQ(root->getChildCount(), 3);
    EXPECT_STREQ(root->getChild(0)->getName(), "body");
    EXPECT_STREQ(root->getChild(1)->getName(), "set_outline");
    ASSERT_EQ(inner->getChildCount(), 1);
    EXPECT_STREQ(inner->getChild(0)->getName(), "hand");
}
