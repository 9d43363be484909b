// The texture cache over texture scene files in a scratch data folder: names and keys,
// the permanent group, the default texture, the refusals, group release, and textures of
// one source image shared within a group; and the texture files themselves (PNG bytes
// decoded, scene files read back).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/CacheHandles.h"
#include "gap/SceneFile.h"
#include "render/IGBSharingCache.h"
#include "render/TextureCache.h"
#include "support/DataFolder.h"
#include "support/TextureFiles.h"

namespace
{
CDataFolderEnvironment* const g_pFolder = static_cast<CDataFolderEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new CDataFolderEnvironment("qzt-tex")));

void WriteTexture(const std::string& path, uint32_t width, uint32_t height)
{
    ASSERT_TRUE(g_pFolder->m_scratch.Write(path, TextureFileText(width, height)));
}

// A texture file whose image names its source, as exported art does.
void WriteNamedTexture(const std::string& path, const char* source)
{
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0xFF);
    const std::vector<uint8_t> bytes = Gap::Sg::buildTextureSceneFile(4, 4, pixels.data(), source);
    ASSERT_TRUE(g_pFolder->m_scratch.Write(path, std::string(bytes.begin(), bytes.end())));
}

class TextureCacheTest : public ::testing::Test
{
  protected:
    // Before the cache of each test is made, which loads the default texture.
    static void SetUpTestSuite()
    {
        WriteTexture("textures/default.igb", 8, 8);
        WriteTexture("ui/a.igb", 16, 4);
        WriteTexture("ui/b.igb", 2, 2);
        WriteTexture("ui/four.long.igb", 3, 3);
        WriteTexture("ui/four.long", 5, 5);
    }
    void TearDown() override
    {
        for (uint32_t group : {2u, 12u, 14u})
            m_cache.ReleaseGroup(group);
    }
    CTextureCache m_cache;
};
} // namespace

// Keys and bare names, letter case, extensions and the permanent group, as one table of
// look-ups after one load under group 3.
TEST_F(TextureCacheTest, NamesAndKeysFindOneTexture)
{
    ASSERT_NE(m_cache.GetDefaultTexture(), nullptr);
    EXPECT_EQ(m_cache.GetDefaultTexture()->GetWidth(), 8u);
    ITexture* a = nullptr;
    ASSERT_NE(m_cache.Load(a, "ui/a.png", 3, true, true), nullptr);
    EXPECT_EQ(a->GetWidth(), 16u);
    EXPECT_EQ(a->GetHeight(), 4u);
    EXPECT_TRUE(m_cache.IsLoaded("3:ui/a")) << "kept without its extension";
    const uint32_t before = m_cache.CountTextures();
    for (const char* key : {"3:ui/a.png", "ui/a.png", "12:ui/a.png", "3:UI/A.PNG", "ui/A", "14:ui/a.tga"})
    {
        ITexture* found = nullptr;
        EXPECT_EQ(m_cache.GetTexture(found, key), a) << key;
        EXPECT_EQ(found, a) << key;
        EXPECT_TRUE(m_cache.IsLoaded(key)) << key;
    }
    ITexture* again = nullptr;
    EXPECT_EQ(m_cache.Load(again, "UI/a", 12, false, true), a) << "group 3 serves every group";
    EXPECT_EQ(m_cache.CountTextures(), before) << "nothing loaded again";

    // A four-letter extension is part of the name: the file is "ui/four.long.igb".
    ITexture* four = nullptr;
    ASSERT_NE(m_cache.Load(four, "ui/four.long", 12, true, true), nullptr);
    EXPECT_EQ(four->GetWidth(), 3u);
    EXPECT_TRUE(m_cache.IsLoaded("12:ui/four.long"));
    EXPECT_FALSE(m_cache.IsLoaded("12:ui/four"));
}

// What cannot be had gives the default texture through GetTexture and registers nothing.
TEST_F(TextureCacheTest, MissingDamagedAndTooLongNamesGiveTheDefault)
{
    ASSERT_TRUE(g_pFolder->m_scratch.Write("ui/damaged.igb", "QIGB\1\0\0\0garbage"));
    ASSERT_TRUE(g_pFolder->m_scratch.Write("ui/empty.igb", std::string()));
    // Its key ("12:" and the name) is one past the longest the index keeps, while the file's
    // name stays within the file system's limit.
    const std::string longName = "ui/" + std::string(kCacheKeySize - 6, 'x');
    WriteTexture(longName + ".igb", 2, 2);
    const uint32_t before = m_cache.CountTextures();
    for (const std::string& name : {std::string("ui/missing.png"), std::string("ui/damaged"),
                                    std::string("ui/empty"), longName, std::string("")})
    {
        ITexture* texture = nullptr;
        EXPECT_EQ(m_cache.Load(texture, name.c_str(), 12, true, true), nullptr) << name;
        EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(m_cache.GetTexture(texture, name.c_str()), m_cache.GetDefaultTexture()) << name;
        EXPECT_FALSE(m_cache.IsLoaded(("2:" + name).c_str())) << name;
    }
    EXPECT_EQ(m_cache.CountTextures(), before) << "nothing stays taken";
}

// A key the name index holds for another owner cannot be registered: the texture read for
// it and its handle entry are given back, and the load answers null.
TEST_F(TextureCacheTest, AKeyTheIndexRefusesLeavesNothingTaken)
{
    struct COther final : ICacheBase
    {
        void ReleaseHandle(uint32_t, uint32_t) override {}
        void ReleaseGroup(uint32_t) override {}
    } other;
    ASSERT_TRUE(AddCacheHandle(GetCacheHandles(), "ui/b", 14, &other, 1));
    const uint32_t before = m_cache.CountTextures();
    ITexture* texture = nullptr;
    EXPECT_EQ(m_cache.Load(texture, "ui/b", 14, true, true), nullptr);
    EXPECT_EQ(m_cache.CountTextures(), before);
    EXPECT_FALSE(m_cache.IsLoaded("14:ui/b"));
    ReleaseCacheHandles(GetCacheHandles(), 14, &other);
    EXPECT_NE(m_cache.Load(texture, "ui/b", 14, true, true), nullptr) << "loads once the key is free";
}

// A group's textures go with it and their handles go stale; group 3's stay. Unload drops
// one name of one group only.
TEST_F(TextureCacheTest, ReleaseGroupAndUnload)
{
    ITexture* lookedUp = nullptr;
    ASSERT_NE(m_cache.GetTexture(lookedUp, "ui/b"), m_cache.GetDefaultTexture());
    EXPECT_TRUE(m_cache.IsLoaded("2:ui/b")) << "a look-up loads under group 2";
    const uint32_t handle = m_cache.GetHandle(lookedUp);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(m_cache.FindByHandle(handle), lookedUp);
    m_cache.ReleaseGroup(2);
    EXPECT_FALSE(m_cache.IsLoaded("2:ui/b"));
    EXPECT_EQ(m_cache.FindByHandle(handle), nullptr);
    ASSERT_NE(m_cache.GetDefaultTexture(), nullptr);
    EXPECT_TRUE(m_cache.IsLoaded("3:textures/default"));

    ITexture* zone = nullptr;
    ITexture* menu = nullptr;
    ASSERT_NE(m_cache.Load(zone, "ui/b", 12, true, true), nullptr);
    ASSERT_NE(m_cache.Load(menu, "ui/b", 14, true, true), nullptr);
    EXPECT_NE(zone, menu);
    m_cache.Unload("ui/b", 3); // not held there: nothing happens
    m_cache.Unload("ui/b.png", 12);
    EXPECT_FALSE(m_cache.IsLoaded("12:ui/b"));
    EXPECT_TRUE(m_cache.IsLoaded("14:ui/b"));
}

// The texture's filters follow the mipmap flag, its wraps the clamp; a texture that goes
// clears its image.
TEST_F(TextureCacheTest, FiltersWrapsAndTheImageOfAReleasedTexture)
{
    ITexture* nearest = nullptr;
    ASSERT_NE(m_cache.Load(nearest, "ui/a", 12, false, true), nullptr);
    Gap::igSmartPointer<Gap::Sg::igTextureAttr> attr = static_cast<CTexture*>(nearest)->GetAttr();
    EXPECT_EQ(attr->getMinFilter(), IG_GFX_TEXTURE_FILTER_NEAREST);
    EXPECT_EQ(attr->getMagFilter(), IG_GFX_TEXTURE_FILTER_NEAREST);
    nearest->SetClamp(true);
    EXPECT_EQ(attr->getWrapS(), IG_GFX_TEXTURE_WRAP_CLAMP);
    EXPECT_EQ(attr->getWrapT(), IG_GFX_TEXTURE_WRAP_CLAMP);
    nearest->SetClamp(false);
    EXPECT_EQ(attr->getWrapT(), IG_GFX_TEXTURE_WRAP_REPEAT);
    attr->makeDeviceCopy();
    EXPECT_TRUE(attr->hasDeviceCopy());
    m_cache.ReleaseGroup(12);
    EXPECT_EQ(attr->getImage()->getPixels(), nullptr);
    EXPECT_FALSE(attr->hasDeviceCopy());

    ITexture* mipmapped = nullptr;
    ASSERT_NE(m_cache.Load(mipmapped, "ui/a", 12, true, true), nullptr);
    EXPECT_EQ(static_cast<CTexture*>(mipmapped)->GetAttr()->getMinFilter(),
              IG_GFX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR);
}

// Files of one group whose images name one source (letter case and the head of the path
// aside) share one attribute, which keeps its image while any texture holds it; nameless
// images, another source, another group and a load without sharing keep their own. Once
// the last holder emptied the kept image, the next load takes its file's own again.
TEST_F(TextureCacheTest, TexturesOfOneSourceImageShareWithinAGroup)
{
    WriteNamedTexture("ui/s1.igb", "C:\\art\\zephra\\ui\\stone.tga");
    WriteNamedTexture("ui/s2.igb", "D:\\Work\\ZEPHRA\\UI\\Stone.TGA");
    WriteNamedTexture("ui/s3.igb", "C:\\art\\zephra\\ui\\moss.tga");
    const auto attr = [this](const char* name, uint32_t group, bool share)
    {
        ITexture* texture = nullptr;
        m_cache.Load(texture, name, group, true, share);
        return texture ? static_cast<CTexture*>(texture)->GetAttr() : nullptr;
    };
    Gap::Sg::igTextureAttr* stone = attr("ui/s1", 12, true);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(attr("ui/s2", 12, true), stone);
    EXPECT_NE(attr("ui/s3", 12, true), stone);
    EXPECT_NE(attr("ui/s2", 14, true), stone) << "another group";
    EXPECT_NE(attr("ui/a", 12, true), attr("ui/b", 12, true)) << "nameless images";
    m_cache.ReleaseGroup(14);
    EXPECT_NE(attr("ui/s2", 14, false), attr("ui/s1", 14, false)) << "no sharing asked";

    m_cache.Unload("ui/s1", 12);
    EXPECT_NE(stone->getImage()->getPixels(), nullptr) << "ui/s2 still holds it";
    m_cache.Unload("ui/s2", 12);
    EXPECT_EQ(stone->getImage()->getPixels(), nullptr);
    Gap::Sg::igTextureAttr* again = attr("ui/s1", 12, true);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getImage()->getPixels(), nullptr);
    for (uint32_t group : {12u, 14u})
        GetIGBSharingCache().ReleaseLine(group);
}

// PNG bytes decode to their pixels; what is no PNG is refused with a reason.
TEST(TextureFiles, PngBytesDecodeAndBadBytesAreRefused)
{
    // A 2 x 1 RGBA image: red, then half-transparent blue.
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                                 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
                                 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                                 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x6a, 0x81, 0x31, 0xe1, 0x00,
                                 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    Gap::igSmartPointer<Gap::Gfx::igImage> image = Gap::Gfx::igImage::instantiateFromPool(nullptr);
    char error[128] = {};
    ASSERT_TRUE(image->loadPng(png, sizeof(png), error, sizeof(error))) << error;
    ASSERT_EQ(image->getWidth(), 2u);
    ASSERT_EQ(image->getHeight(), 1u);
    const uint8_t expected[8] = {255, 0, 0, 255, 0, 0, 255, 128};
    EXPECT_EQ(std::vector<uint8_t>(image->getPixels(), image->getPixels() + 8),
              std::vector<uint8_t>(expected, expected + 8));

    std::vector<unsigned char> cut(png, png + 40);
    for (const std::vector<unsigned char>& bytes :
         {cut, std::vector<unsigned char>{'n', 'o', 't', ' ', 'p', 'n', 'g', '!', '!'},
          std::vector<unsigned char>{}})
    {
        error[0] = 0;
        EXPECT_FALSE(image->loadPng(bytes.data(), bytes.size(), error, sizeof(error))) << bytes.size();
        EXPECT_NE(error[0], 0);
        EXPECT_EQ(image->getWidth(), 2u) << "the image is unchanged";
    }
}

// A texture scene file reads back as its scene information, root, bind attribute, texture
// and image; pixels that do not match the image's side are refused.
TEST(TextureFiles, TheSceneFileReadsBack)
{
    const std::vector<uint8_t> bytes = TextureFileBytes(3, 2, 0x80402010u);
    Gap::Core::igSceneFile scene;
    ASSERT_TRUE(scene.readFromMemory(bytes.data(), bytes.size())) << scene.getError();
    const auto* info = static_cast<Gap::Sg::igSceneInfo*>(scene.findFirst(&Gap::Sg::igSceneInfo::s_meta));
    ASSERT_NE(info, nullptr);
    Gap::Sg::igTextureAttr* texture = Gap::Sg::findFirstTexture(info->getSceneGraph());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 3u);
    EXPECT_EQ(texture->getHeight(), 2u);
    EXPECT_EQ(texture->getImage()->getPixels()[3], 0x80);

    Gap::Core::igSceneWriter writer;
    writer.beginObject("igImage");
    writer.addInt("_width", 4);
    writer.addInt("_height", 4);
    writer.addBytes("_pixels", "short", 5);
    writer.addBytes("_name", "", 0);
    writer.addInt("_imageSize", 5);
    writer.addInt("_format", 0);
    const uint8_t bits[7] = {8, 8, 8, 8, 0, 0, 0};
    writer.addBytes("_bits", bits, sizeof(bits));
    writer.endObject();
    const std::vector<uint8_t> wrong = writer.finish();
    Gap::Core::igSceneFile refused;
    EXPECT_FALSE(refused.readFromMemory(wrong.data(), wrong.size()));
}
