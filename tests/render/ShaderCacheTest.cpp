// The shader cache over scenes filed in memory in the scene file information cache: keys in
// lower case found in any case, repeated loads, the pool of 16 with its generations, the
// name filter of a prefix, the lit variants a load registers, and LoadShaderPair's filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gap/Texture.h"
#include "render/IGBInfoCache.h"
#include "render/LitShaders.h"
#include "render/ShaderCache.h"

using namespace Gap;

namespace
{
// The keys spelled out in these tests start with this number, as in "20:shaders/twice/a", so
// changing it means changing them too.
constexpr uint32_t kGroup = 20;

// Builds an attribute set whose binds keep the order of the list. A program ending in ".vs"
// becomes a vertex bind and anything else a pixel bind. A null name leaves the set unnamed, which
// the tests of keys ending at the slash rely on.
igSmartPointer<Sg::igAttrSet> Set(const char* name, std::initializer_list<const char*> programs)
{
    igSmartPointer<Sg::igAttrSet> set = Sg::igAttrSet::instantiateFromPool(nullptr);
    if (name) set->setName(name);
    for (const char* program : programs)
    {
        const size_t length = std::strlen(program);
        // The length check keeps program + length - 3 from pointing before the string when a name
        // is shorter than the suffix.
        if (length > 3 && std::strcmp(program + length - 3, ".vs") == 0)
        {
            igSmartPointer<Sg::igVertexShaderBindAttr> attr = Sg::igVertexShaderBindAttr::instantiateFromPool(nullptr);
            attr->setProgram(program);
            set->appendAttr(attr.get());
        }
        else
        {
            igSmartPointer<Sg::igPixelShaderBindAttr> attr = Sg::igPixelShaderBindAttr::instantiateFromPool(nullptr);
            attr->setProgram(program);
            set->appendAttr(attr.get());
        }
    }
    return set;
}

class ShaderCacheTest : public ::testing::Test
{
  protected:
    // Both caches put their entries in the one table behind GetCacheHandles(), which outlives the
    // fixture, so each must give up its group here or a later test would find stale keys.
    void TearDown() override
    {
        m_cache.ReleaseGroup(kGroup);
        GetShaderCache().ReleaseGroup(kGroup);
        for (const std::string& name : m_files)
            GetIGBInfoCache().RemoveScene(name.c_str(), kGroup);
        // The pair scene sits under group 3, which neither the group releases nor m_files cover,
        // so its scene and its handle are removed by name. The handle's key ends at the slash
        // because the set has no name.
        GetIGBInfoCache().RemoveScene("shaders/pairs", 3);
        RemoveCacheHandle(GetCacheHandles(), "shaders/pairs/", 3, &GetShaderCache());
    }
    // Files a scene under "shaders/<file>" whose root is the node.
    void File(const char* file, Sg::igNode* root, uint32_t group = kGroup)
    {
        igSmartPointer<Sg::igSceneInfo> scene = Sg::igSceneInfo::instantiateFromPool(nullptr);
        scene->setSceneGraph(root);
        const std::string name = std::string("shaders/") + file;
        // A failed ASSERT here leaves only File, not the calling test, and the name is then not
        // recorded for removal.
        ASSERT_NE(GetIGBInfoCache().AddScene(name.c_str(), group, scene.get(), nullptr), nullptr) << name;
        // TearDown removes the recorded names under kGroup, so a scene filed under another group
        // must not be added to the list.
        if (group == kGroup) m_files.push_back(name);
    }
    // Searches the table shared by all caches, so the entry found may belong to m_cache or to
    // GetShaderCache(); m_pOwner tells which.
    const SCacheHandle* Entry(const char* key) { return FindCacheHandle(GetCacheHandles(), key); }
    // A new cache for each test, apart from the one GetShaderCache() returns. Its slots start
    // unused, which the exact ids expected below depend on.
    CShaderCache m_cache;
    std::vector<std::string> m_files;
};

TEST_F(ShaderCacheTest, KeysAreLowerCasedAndFoundInAnyCase)
{
    File("MixedCase", Set("Glow", {"glow.vs", "glow.ps"}).get());
    // Loaded through the shared cache because LoadShaderFile, which takes no cache argument, is
    // expected to return this same shader further down.
    CShader* shader = GetShaderCache().Load("MixedCase", nullptr, kGroup);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetAttributes()->getAttrCount(), 2);
    const SCacheHandle* entry = Entry("20:shaders/mixedcase/glow");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->m_pszKey, "20:shaders/mixedcase/glow");
    EXPECT_EQ(entry->m_pOwner, &GetShaderCache());
    EXPECT_EQ(GetShaderCache().Get(entry->m_uHandle), shader);
    // The last key also leaves out the "shaders/" folder and must still reach the same entry.
    for (const char* key : {"20:shaders/mixedcase/glow", "20:shaders/MIXEDCASE/Glow", "20:MixedCase/GLOW"})
        EXPECT_EQ(GetShaderCache().Find(key), shader) << key;
    EXPECT_EQ(LoadShaderFile(kGroup, "shaders/MIXEDCASE/glow"), shader);
    // Here the file name and group are enough: the extension is ignored and no set name is given.
    EXPECT_EQ(GetShaderCache().Find("MixedCase.igb", kGroup), shader);
    EXPECT_EQ(GetShaderCache().GetCount(kGroup), 1);
    EXPECT_EQ(GetShaderCache().Find("21:shaders/mixedcase/glow"), nullptr) << "another group, no such file";
}

TEST_F(ShaderCacheTest, LoadingAFileTwiceGivesItsShaderAgainAndAddsNoVariant)
{
    // The "lit_" programs join the lit table: a group of two sets, the first nested.
    igSmartPointer<Sg::igGroup> root = Sg::igGroup::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igGroup> inner = Sg::igGroup::instantiateFromPool(nullptr);
    // Only programs with the "lit_" prefix count: this set adds one vertex and one pixel variant,
    // and "b" adds one pixel variant, as "plain.vs" is left out. That gives the +1 and +2 expected
    // below.
    ASSERT_TRUE(inner->appendChild(Set("a", {"lit_B1.vs", "lit_B1T1.ps"}).get()));
    ASSERT_TRUE(root->appendChild(inner.get()));
    ASSERT_TRUE(root->appendChild(Set("b", {"plain.vs", "lit_B1T0.ps"}).get()));
    File("twice", root.get());
    SLitShaderTable& lit = GetLitShaderTable();
    // The lit table is shared by the whole process and may already hold variants, so the test
    // compares growth and not totals.
    const int32_t vertex = lit.GetVertexCount(), pixel = lit.GetPixelCount();
    CShader* first = m_cache.Load("twice", nullptr, kGroup);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, m_cache.Find("20:shaders/twice/a")) << "the file's first set";
    ASSERT_NE(m_cache.Find("20:shaders/twice/b"), nullptr);
    EXPECT_EQ(lit.GetVertexCount(), vertex + 1);
    EXPECT_EQ(lit.GetPixelCount(), pixel + 2);
    EXPECT_STREQ(lit.GetLastPixelVariant()->getProgram(), "lit_B1T0.ps");
    const uint32_t id = m_cache.GetId(first);
    // The extension and the explicit folder name the same file as the first load. An unchanged id
    // shows that the shader kept its slot and was not released and loaded anew.
    EXPECT_EQ(m_cache.Load("twice.igb", "shaders/", kGroup), first);
    EXPECT_EQ(m_cache.GetId(first), id);
    EXPECT_EQ(m_cache.GetCount(kGroup), 2);
    EXPECT_EQ(lit.GetVertexCount(), vertex + 1);
    EXPECT_EQ(lit.GetPixelCount(), pixel + 2);
}

TEST_F(ShaderCacheTest, SixteenSlotsWithGenerationsAbove)
{
    igSmartPointer<Sg::igGroup> root = Sg::igGroup::instantiateFromPool(nullptr);
    // Seventeen sets are one more than the pool holds, so s0 to s15 fill it and s16 is left over.
    for (int i = 0; i < 17; ++i)
        ASSERT_TRUE(root->appendChild(Set(("s" + std::to_string(i)).c_str(), {"x.vs"}).get()));
    File("many", root.get());
    File("one", Set(nullptr, {"y.ps"}).get());
    // The load still succeeds although one of the file's sets gets no slot.
    ASSERT_NE(m_cache.Load("many", nullptr, kGroup), nullptr);
    for (int i = 0; i < 16; ++i)
    {
        const SCacheHandle* entry = Entry(("20:shaders/many/s" + std::to_string(i)).c_str());
        ASSERT_NE(entry, nullptr) << i;
        // An id is the generation times 16 plus the slot, with generations starting at 1, so slot
        // 3 gives 1 * 16 + 3 = 19.
        EXPECT_EQ(entry->m_uHandle, uint32_t(16 + i)) << "slot i's first id is 16 + i";
    }
    EXPECT_EQ(Entry("20:shaders/many/s16"), nullptr) << "the 17th finds no slot";
    // With the pool full, a file whose only set finds no slot gives null.
    EXPECT_EQ(m_cache.Load("one", nullptr, kGroup), nullptr);

    m_cache.ReleaseGroup(kGroup);
    EXPECT_EQ(m_cache.GetCount(kGroup), 0);
    // Id 16 was slot 0 in generation 1; after the release it must no longer resolve.
    EXPECT_EQ(m_cache.Get(16), nullptr);
    EXPECT_EQ(Entry("20:shaders/many/s0"), nullptr);
    // The unnamed set's key ends at the slash; it takes the first freed slot, s0's.
    CShader* again = m_cache.Load("one", nullptr, kGroup);
    ASSERT_NE(again, nullptr);
    // Slot 0 in its second generation: 2 * 16 + 0 = 32, so the old id 16 cannot reach the new
    // shader.
    EXPECT_EQ(m_cache.GetId(again), 32u);
    ASSERT_NE(Entry("20:shaders/one/"), nullptr);
    EXPECT_EQ(Entry("20:shaders/one/")->m_uHandle, 32u);
}

TEST_F(ShaderCacheTest, APrefixFiltersSetsByNameUnlessItIsAFolder)
{
    igSmartPointer<Sg::igGroup> root = Sg::igGroup::instantiateFromPool(nullptr);
    ASSERT_TRUE(root->appendChild(Set("plain", {"p.vs"}).get()));
    ASSERT_TRUE(root->appendChild(Set("Glow_a", {"g.vs"}).get()));
    File("glow_set", root.get());
    // "glow_" + "set" names the file and filters its sets.
    CShader* glow = m_cache.Load("set", "glow_", kGroup);
    ASSERT_NE(glow, nullptr);
    // The filter ignores case: "Glow_a" passes "glow_", and its key is stored in lower case.
    EXPECT_NE(Entry("20:shaders/glow_set/glow_a"), nullptr);
    EXPECT_EQ(Entry("20:shaders/glow_set/plain"), nullptr);
    // A folder prefix: every set.
    EXPECT_NE(m_cache.Load("glow_set", "shaders/", kGroup), nullptr);
    // The earlier filtered load passed over this set, so a file that already has a shader in the
    // cache must still be walked for its remaining sets.
    EXPECT_NE(Entry("20:shaders/glow_set/plain"), nullptr);
    EXPECT_EQ(m_cache.Load("missing", nullptr, kGroup), nullptr);
}

TEST_F(ShaderCacheTest, LoadShaderPairTakesTheFirstAttributesTheFilterNames)
{
    // LoadShaderPair takes no group, and it finds the scene under group 3. The capital in
    // "B_second.ps" lets the cases check that the filter ignores case on either side.
    File("pairs", Set(nullptr, {"a_first.vs", "a_first.ps", "b_second.vs", "B_second.ps"}).get(), 3);
    const struct
    {
        // Null and the empty string both mean no filter, so the first program of each kind wins. A
        // filter that matches nothing leaves the caller's programs as they were.
        const char* filter;
        const char* vertex;
        const char* pixel;
    } cases[] = {
        {nullptr, "a_first.vs", "a_first.ps"},
        {"", "a_first.vs", "a_first.ps"},
        {"b_", "b_second.vs", "B_second.ps"},
        {"B_SEC", "b_second.vs", "B_second.ps"},
        {"zzz", "kept.vs", "kept.ps"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter ? c.filter : "null");
        igSmartPointer<Sg::igVertexShaderBindAttr> vertex = Sg::igVertexShaderBindAttr::instantiateFromPool(nullptr);
        igSmartPointer<Sg::igPixelShaderBindAttr> pixel = Sg::igPixelShaderBindAttr::instantiateFromPool(nullptr);
        // These names are not in the file, so seeing them afterwards proves that the attribute was
        // not touched.
        vertex->setProgram("kept.vs");
        pixel->setProgram("kept.ps");
        // The scene is returned even for "zzz", so a non-null result does not mean that a program
        // was matched.
        EXPECT_NE(LoadShaderPair("pairs.igb", vertex, pixel, c.filter), nullptr);
        EXPECT_STREQ(vertex->getProgram(), c.vertex);
        EXPECT_STREQ(pixel->getProgram(), c.pixel);
    }
    // Empty pointers go in here: when the file is not found they must stay empty, with no
    // attribute created for them.
    igSmartPointer<Sg::igVertexShaderBindAttr> vertex;
    igSmartPointer<Sg::igPixelShaderBindAttr> pixel;
    EXPECT_EQ(LoadShaderPair("no_such_pair.igb", vertex, pixel, nullptr), nullptr);
    EXPECT_EQ(vertex.get(), nullptr);
    EXPECT_EQ(pixel.get(), nullptr);
}
} // namespace
