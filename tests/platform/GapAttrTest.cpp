// Attribute sets and shader binds in scene files, graph paths, the frustum-culling
// traversal's collection, and the visual context's constants, states and draw record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "gap/SceneFile.h"
#include "gap/Sg.h"
#include "gap/ShaderParams.h"
#include "gap/SgTraversal.h"
#include "gap/Window.h"

using namespace Gap;

namespace
{
// Builds a scene image in memory: two shader binds, each with its program name as raw bytes, then
// the set that refers to them. The binds are written first because the set needs the numbers
// endObject returns for them. Program names go in by pointer and size, so an embedded zero byte
// reaches the image instead of cutting the name short.
std::vector<uint8_t> ShaderFile(const std::string& vertex, const std::string& pixel)
{
    Core::igSceneWriter writer;
    writer.beginObject("igVertexShaderBindAttr");
    writer.addBytes("_program", vertex.data(), uint32_t(vertex.size()));
    const uint32_t vs = writer.endObject();
    writer.beginObject("igPixelShaderBindAttr");
    writer.addBytes("_program", pixel.data(), uint32_t(pixel.size()));
    const uint32_t ps = writer.endObject();
    writer.beginObject("igAttrSet");
    writer.addBytes("_name", "blur", 4);
    writer.addRef("_attr0", vs);
    writer.addRef("_attr1", ps);
    // A reference of 0 names no object. The set is written with four slots but reads back with an
    // attribute count of 2.
    writer.addRef("_attr2", 0);
    writer.addRef("_attr3", 0);
    writer.endObject();
    return writer.finish();
}

TEST(GapAttr, ShaderFilesReadTheirNamedSetAndRefuseBadProgramNames)
{
    std::unique_ptr<Core::igSceneFile> scene(new Core::igSceneFile());
    const std::vector<uint8_t> good = ShaderFile("blur.vs", "blur.ps");
    ASSERT_TRUE(scene->readFromMemory(good.data(), good.size())) << scene->getError();
    // findFirst picks an object by its type's meta object, which is what makes the downcast valid.
    // Both set and pixel belong to the loaded scene, so they are used only before the loop reads
    // into the same scene again.
    auto* set = static_cast<Sg::igAttrSet*>(scene->findFirst(&Sg::igAttrSet::s_meta));
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->getName(), "blur");
    ASSERT_EQ(set->getAttrCount(), 2);
    auto* pixel =
        static_cast<Sg::igPixelShaderBindAttr*>(scene->findFirst(&Sg::igPixelShaderBindAttr::s_meta));
    ASSERT_NE(pixel, nullptr);
    EXPECT_STREQ(pixel->getProgram(), "blur.ps");
    EXPECT_EQ(set->getAttr(1), pixel);

    // The three names are empty, 40 characters long, and three bytes with a zero in the middle.
    // The explicit length 3 matters: built from the literal alone, the string would stop at the
    // zero and hold just "a".
    for (const std::string& bad : {std::string(), std::string(40, 'p'), std::string("a\0b", 3)})
    {
        const std::vector<uint8_t> image = ShaderFile("blur.vs", bad);
        EXPECT_FALSE(scene->readFromMemory(image.data(), image.size())) << bad.size();
        // The scene held three objects from the good read, so a count of 0 shows that a refused
        // read also drops what was loaded before and leaves no half-read objects.
        EXPECT_EQ(scene->getObjectCount(), 0);
    }
}

TEST(GapAttr, TheResourceManagerKeepsLoadedFilesUntilUnloadedAndDefersPostProcessing)
{
    const std::vector<uint8_t> image = ShaderFile("blur.vs", "blur.ps");
    // mkstemp replaces the X characters in place, so the name has to be a writable array.
    char path[] = "/tmp/gap_resource_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, image.data(), image.size()), ssize_t(image.size()));
    close(fd);
    Core::igResource& resources = Core::igResource::get();
    // With these two settings load returns a file whose post-processing is still to be done by an
    // explicit postProcess call. The manager is shared by the whole process, so the values stay in
    // force until they are set again further down.
    resources._asynchronousLoadState = true;
    resources._postProcessAsynchronousFilesState = false;
    igSmartPointer<Core::igIGBFile> file = resources.load(path);
    ASSERT_NE(file.get(), nullptr) << resources.getLastError();
    EXPECT_FALSE(file->isPostProcessed()) << "deferred";
    // Three objects: the two shader binds and the set that refers to them.
    EXPECT_EQ(file->getDirectory().getObjectCount(), 3);
    EXPECT_EQ(resources.getKeptCount(), 1);
    file->postProcess();
    EXPECT_TRUE(file->isPostProcessed());
    // Unloading drops the manager's own reference only. The local smart pointer still holds the
    // file, so its directory can be searched afterwards.
    resources.unload(path);
    EXPECT_EQ(resources.getKeptCount(), 0);
    EXPECT_NE(file->getDirectory().findFirst(&Sg::igAttrSet::s_meta), nullptr) << "the holder keeps it";
    resources._asynchronousLoadState = false;
    resources._postProcessAsynchronousFilesState = true;
    // The returned smart pointer is a temporary that ends with this statement. The file stays kept
    // by the manager until the unload by path.
    EXPECT_TRUE(resources.load(path)->isPostProcessed());
    resources.unload(path);
    unlink(path);
    // The file was unloaded before it was unlinked, so no kept copy can answer and load has to
    // fail on the disk. Failure is a null pointer plus a text in getLastError.
    EXPECT_EQ(resources.load(path).get(), nullptr);
    EXPECT_STRNE(resources.getLastError(), "");
    EXPECT_EQ(resources.load("").get(), nullptr);
}

TEST(GapAttr, GraphPathsMultiplyTheirTransformsAndTheCullCollectsInOrder)
{
    igSmartPointer<Sg::igAttrSet> root = Sg::igAttrSet::instantiateFromPool(nullptr);
    Sg::igTransform* move = Sg::igTransform::instantiateFromPool(nullptr);
    Sg::igAttrSet* inner = Sg::igAttrSet::instantiateFromPool(nullptr);
    ASSERT_TRUE(root->appendChild(move));
    ASSERT_TRUE(move->appendChild(inner));
    Math::igMatrix44f m;
    m.makeTranslation({1, 2, 3});
    move->setMatrix(m);
    igSmartPointer<Sg::igGraphPath> path = Sg::igGraphPath::instantiateFromPool(nullptr);
    path->append(root.get());
    path->append(move);
    path->append(inner);
    Math::igMatrix44f world;
    // Only the transform adds to the product; the attribute sets on the path count as identity.
    // The translation sits in row 3 of the matrix, so {1, 2, 3} shows up as m[3][0] = 1 and
    // m[3][2] = 3.
    path->getWorldMatrix(world, 0);
    EXPECT_FLOAT_EQ(world.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(world.m[3][2], 3.0f);

    igSmartPointer<Sg::igDrawableAttr> first = Sg::igDrawableAttr::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igDrawableAttr> second = Sg::igDrawableAttr::instantiateFromPool(nullptr);
    // One drawable sits above the transform and one below it, so the order of the collected list
    // tells whether the matrix records fall in the right places.
    root->appendAttr(first.get());
    inner->appendAttr(second.get());
    igSmartPointer<Sg::igFrustCullTraversal> cull = Sg::igFrustCullTraversal::instantiateFromPool(nullptr);
    cull->traverse(root.get());
    // What lies below the transform is recorded after its model matrix, and the outer one
    // (the identity) follows it again.
    Sg::igAttrList* collected = cull->getCollected();
    ASSERT_EQ(collected->getCount(), 4);
    EXPECT_EQ(collected->get(0), first.get());
    ASSERT_TRUE(collected->get(1)->isOfType(&Sg::igModelMatrixAttr::s_meta));
    const Math::igMatrix44f& placed = static_cast<Sg::igModelMatrixAttr*>(collected->get(1))->getMatrix();
    EXPECT_FLOAT_EQ(placed.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(placed.m[3][2], 3.0f);
    EXPECT_EQ(collected->get(2), second.get());
    ASSERT_TRUE(collected->get(3)->isOfType(&Sg::igModelMatrixAttr::s_meta));
    // The closing record has translation 0, so whatever is drawn after the transform's subtree
    // does not inherit its placement.
    EXPECT_FLOAT_EQ(static_cast<Sg::igModelMatrixAttr*>(collected->get(3))->getMatrix().m[3][0], 0.0f);
    // Drawn, the records give each draw its model matrix.
    igSmartPointer<Display::igVisualContext> context =
        Core::instantiateFromPool<Display::igVisualContext>(nullptr);
    collected->get(1)->apply(context.get());
    // The context returns the matrix as a flat array: element 12 is row 3, column 0 (3 * 4 + 0),
    // the x translation.
    EXPECT_FLOAT_EQ(context->getModelMatrix()[12], 1.0f);
    collected->get(3)->apply(context.get());
    EXPECT_FLOAT_EQ(context->getModelMatrix()[12], 0.0f);
    // The traversal is reused below, and the count of 1 expected there relies on the list being
    // emptied here.
    cull->reset();
    EXPECT_EQ(cull->getCollected()->getCount(), 0);

    // A switch leaves out the children switched off.
    igSmartPointer<Sg::igSwitch> choice = Sg::igSwitch::instantiateFromPool(nullptr);
    Sg::igAttrSet* off = Sg::igAttrSet::instantiateFromPool(nullptr);
    Sg::igAttrSet* on = Sg::igAttrSet::instantiateFromPool(nullptr);
    ASSERT_TRUE(choice->appendChild(off));
    ASSERT_TRUE(choice->appendChild(on));
    off->appendAttr(first.get());
    on->appendAttr(second.get());
    // Children are numbered in the order they were appended, so 0 is off. Child 1 is never
    // switched explicitly and is still collected, so children start switched on. With no transform
    // in this graph, no matrix records are added and the list holds a single entry.
    choice->setChildOn(0, false);
    cull->traverse(choice.get());
    ASSERT_EQ(cull->getCollected()->getCount(), 1);
    EXPECT_EQ(cull->getCollected()->get(0), second.get());
}

TEST(GapAttr, TheContextRecordsDrawsWithTheirStateAndRefusesBadRanges)
{
    igSmartPointer<Display::igVisualContext> context = Display::igCreateVisualContext(nullptr);
    // findShaderConstantHandle only looks a name up, while getShaderConstantHandle creates the
    // handle when it is missing. The lookup therefore has to come first to see -1; later requests
    // for the name return the same handle.
    EXPECT_EQ(context->findShaderConstantHandle("gamma"), -1);
    const int32_t gamma = context->getShaderConstantHandle("gamma");
    EXPECT_EQ(context->getShaderConstantHandle("gamma"), gamma);
    const float value[4] = {0.5f, 1, 2, 3};
    context->setShaderConstantVector(gamma, value);
    float back[4] = {};
    ASSERT_TRUE(context->getShaderConstantVector(gamma, back));
    EXPECT_FLOAT_EQ(back[3], 3.0f);
    EXPECT_FALSE(context->getShaderConstantVector(-1, back));
    EXPECT_EQ(context->getShaderConstantHandle(""), -1);

    Display::igVertexArray2Helper helper;
    EXPECT_FALSE(helper.begin(Display::igVertexArray::kFormatPosition, 0));
    ASSERT_TRUE(helper.begin(Display::igVertexArray::kFormatPosition, 4));
    igSmartPointer<Display::igVertexArray> quad = helper.finish();
    EXPECT_FALSE(context->drawPrimitive(Display::IG_GFX_DRAW_TRIANGLE_STRIP, 0, 4)) << "no array bound";
    context->setVertexArray(0, quad.get());
    // Start 1 plus 4 vertices needs 5, and the bound array has 4.
    EXPECT_FALSE(context->drawPrimitive(Display::IG_GFX_DRAW_TRIANGLE_STRIP, 1, 4)) << "past the array";
    context->setTextureEnabled(3, true);
    context->bindTexture(3, 77);
    context->setColorMask(Display::kColorMaskRgb);
    context->setVertexShader("quad.vs");
    EXPECT_TRUE(context->drawPrimitive(Display::IG_GFX_DRAW_TRIANGLE_FAN, 0, 4));
    // A count of 1 shows that the two refused draws left no record. Unit 3 carries the bound
    // texture 77, and unit 2, which was never bound, reads -1.
    ASSERT_EQ(context->getFrameDrawCount(), 1);
    const Display::igDrawRecord* draw = context->getFrameDraw(0);
    EXPECT_EQ(draw->m_textures[3], 77);
    EXPECT_EQ(draw->m_textures[2], -1);
    EXPECT_EQ(draw->m_colorMask, Display::kColorMaskRgb);
    EXPECT_STREQ(draw->m_vertexShader, "quad.vs");
    EXPECT_EQ(context->getFrameDraw(1), nullptr);
}

TEST(GapAttr, AParameterBlockSetsItsNamedConstantsAndRefusesBadNamesAndOverflow)
{
    igSmartPointer<Display::igVisualContext> context = Display::igCreateVisualContext(nullptr);
    igSmartPointer<Sg::igShaderParametersAttr> block =
        Sg::igShaderParametersAttr::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igShaderConstantBool> flag = Sg::igShaderConstantBool::instantiateFromPool(nullptr);
    igSmartPointer<Sg::igShaderConstantVector> colour =
        Sg::igShaderConstantVector::instantiateFromPool(nullptr);
    EXPECT_FALSE(flag->setName(""));
    EXPECT_FALSE(flag->setName(std::string(64, 'x').c_str()));
    ASSERT_TRUE(flag->setName("shadows.enabled"));
    ASSERT_TRUE(colour->setName("light.ambientcolor"));
    flag->setValue(true);
    const float value[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    colour->setValue(value);
    // A constant without a name is accepted into the block and takes a slot. It is appended
    // between the two named ones, so the checks after apply also show that it does not stop the
    // constants behind it from being set.
    igSmartPointer<Sg::igShaderConstantBool> unnamed = Sg::igShaderConstantBool::instantiateFromPool(nullptr);
    block->setBlock(4);
    ASSERT_TRUE(block->appendConstant(flag.get()));
    ASSERT_TRUE(block->appendConstant(unnamed.get()));
    ASSERT_TRUE(block->appendConstant(colour.get()));
    EXPECT_FALSE(block->appendConstant(nullptr));
    EXPECT_EQ(block->findConstant("light.ambientcolor"), colour.get());
    EXPECT_EQ(block->findConstant("nothing"), nullptr);
    block->apply(context.get());
    // The context is new, so finding these handles at all shows that apply created them by name.
    EXPECT_TRUE(context->getShaderConstantBool(context->findShaderConstantHandle("shadows.enabled")));
    float read[4] = {};
    ASSERT_TRUE(
        context->getShaderConstantVector(context->findShaderConstantHandle("light.ambientcolor"), read));
    EXPECT_FLOAT_EQ(read[2], 0.3f);
    // The same constant may be appended more than once. The loop starts at the three constants
    // already held and fills the rest with flag, so the next append meets a full block.
    for (int i = block->getConstantCount(); i < Sg::igShaderParametersAttr::kMaxConstants; ++i)
        ASSERT_TRUE(block->appendConstant(flag.get()));
    EXPECT_FALSE(block->appendConstant(colour.get()));
    // One reference is the local pointer's. The block holds one for each slot, and all but two
    // slots (unnamed and colour) hold flag.
    EXPECT_EQ(flag->getRefCount(), 1 + Sg::igShaderParametersAttr::kMaxConstants - 2);
    block = nullptr;
    EXPECT_EQ(flag->getRefCount(), 1) << "the block's references go with it";
}
} // namespace
