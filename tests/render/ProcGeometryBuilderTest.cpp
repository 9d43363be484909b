// The procedural geometry builders read from the geometry they record, the procedural
// geometry node's traversal, the movie node's, and the scene library's registration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Memory.h"
#include "gap/SceneInfo.h"
#include "render/ProcGeometryBuilder.h"
#include "render/SceneLibTypes.h"
#include "gap/Window.h"
#include "render/scenelib/DataPumpDriver.h"
#include "render/scenelib/FakePointLights.h"
#include "render/scenelib/MovieNode.h"
#include "render/scenelib/ProcGeometryNode.h"
#include "render/scenelib/ShaderFx.h"
#include "render/scenelib/SorterSwitcher.h"
#include "render/scenelib/ZipFile.h"

using namespace Gap::Sg;
using namespace Tolan::SceneLib;
using Gap::igSmartPointer;

namespace
{
// A turn maps (u, v) to (1 - v, u), so these values become (0.25, 0.25). The first coordinate
// stays 0.25 either way, and only the second, 0.75 against 0.25, tells a turned vertex from a
// plain one.
const float kUV[2] = {0.25f, 0.75f};

// The x position serves as the vertex's label: y and z stay 0, so a test can read the order of the
// vertices back from x alone.
void Vertex(CProcGeometryBuilder& b, float x, uint32_t colour = 0xFF0000FFu)
{
    const float p[3] = {x, 0, 0};
    b.AddVertex(p, kUV, colour);
}

struct SPrimitive
{
    int32_t m_iPrimitive, m_iFirst, m_iCount;
};
// Copies the numbers out of the attributes, in list order. The cast checks nothing, so the list
// must hold igGeometryAttr2 objects alone.
std::vector<SPrimitive> Primitives(const igAttrList& list)
{
    std::vector<SPrimitive> out;
    for (int i = 0; i < list.getCount(); ++i)
    {
        const auto* a = static_cast<const igGeometryAttr2*>(list.get(i));
        out.push_back({a->getPrimitive(), a->getFirst(), a->getCount()});
    }
    return out;
}

// A builder whose output list is read after the steps, in a fresh frame of the stores.
struct SBuilderCase
{
    const char* m_name;
    int32_t m_iCapacity;
    // A plain function pointer, so the lambdas in the table can't capture; whatever the steps need
    // has to come through the builder.
    void (*m_steps)(CProcGeometryBuilder&);
    std::vector<SPrimitive> m_primitives;
    // The builder's used count after the steps, which differs from the vertices passed in when
    // some are dropped or given back.
    int32_t m_iUsed;
};
} // namespace

TEST(ProcGeometryBuilderTest, PrimitivesAsTheBuilderRecordsThem)
{
    const SBuilderCase cases[] = {
        {"Begin (1), three vertices, End: one strip of 3 from 0",
         64,
         [](CProcGeometryBuilder& b)
         {
             b.Begin(1);
             for (int i = 0; i < 3; ++i)
                 Vertex(b, float(i));
             b.End();
         },
         {{Gap::Display::IG_GFX_DRAW_TRIANGLE_STRIP, 0, 3}},
         3},
        {"auto-stitched strips of 4: one primitive of 10",
         64,
         [](CProcGeometryBuilder& b)
         {
             // Stitching joins both strips into one primitive: 4 vertices, 2 repeated ones for the
             // join, then 4 more make 10.
             b.SetAutoStitch(true);
             for (int strip = 0; strip < 2; ++strip)
             {
                 b.Begin(1);
                 for (int i = 0; i < 4; ++i)
                     Vertex(b, float(strip * 10 + i));
                 b.End();
             }
             // While stitching, End leaves the strip open for the next Begin, so the one primitive
             // reaches the output list here.
             b.FinishOutput();
         },
         {{Gap::Display::IG_GFX_DRAW_TRIANGLE_STRIP, 0, 10}},
         10},
        {"two vertices: nothing drawn, used unchanged",
         64,
         [](CProcGeometryBuilder& b)
         {
             // Two vertices make no triangle. End records no primitive and the used count returns
             // to 0, so the next primitive starts where this one did.
             b.Begin(1);
             Vertex(b, 0);
             Vertex(b, 1);
             b.End();
         },
         {},
         0},
        {"capacity 4: three vertices a frame",
         4,
         [](CProcGeometryBuilder& b)
         {
             // Of the six vertices only the first three are kept, one fewer than the capacity, and
             // End still records them as a complete fan. The later calls are dropped without an
             // error.
             b.Begin(0);
             for (int i = 0; i < 6; ++i)
                 Vertex(b, float(i));
             b.End();
         },
         {{Gap::Display::IG_GFX_DRAW_TRIANGLE_FAN, 0, 3}},
         3},
    };
    for (const SBuilderCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // The attribute stores are shared by all builders and count what they hand out in a frame;
        // a new frame keeps one case from using up the next one's share.
        StartProcGeometryFrame();
        CProcGeometryBuilder builder(c.m_iCapacity, 1, 64, 1);
        igSmartPointer<igAttrList> out = igAttrList::instantiateFromPool(nullptr);
        builder.SetOutput(out.get(), false);
        c.m_steps(builder);
        const std::vector<SPrimitive> got = Primitives(*out);
        // The sizes must agree before the loop indexes both lists, hence an assertion that stops
        // the test instead of an expectation that goes on.
        ASSERT_EQ(got.size(), c.m_primitives.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].m_iPrimitive, c.m_primitives[i].m_iPrimitive);
            EXPECT_EQ(got[i].m_iFirst, c.m_primitives[i].m_iFirst);
            EXPECT_EQ(got[i].m_iCount, c.m_primitives[i].m_iCount);
        }
        EXPECT_EQ(builder.State().m_iUsed, c.m_iUsed);
    }
}

// No End is called here: the second Begin makes the join by itself, and the vertices are read
// while the strip is still open.
TEST(ProcGeometryBuilderTest, StitchedJoinRepeatsTheLastAndTheNextVertex)
{
    StartProcGeometryFrame();
    CProcGeometryBuilder builder(64, 1, 64, 1);
    builder.SetAutoStitch(true);
    for (int strip = 0; strip < 2; ++strip)
    {
        builder.Begin(1);
        for (int i = 0; i < 4; ++i)
            Vertex(builder, float(strip * 10 + i));
    }
    EXPECT_EQ(builder.GetVertexCount(), 10) << "used + count while stitching";
    // The repeated 3 and 10 give the triangles (2, 3, 3), (3, 3, 10), (3, 10, 10) and (10, 10,
    // 11), none of which has an area. The second strip starts at index 6, an even place, so its
    // triangles keep their winding.
    const float want[10] = {0, 1, 2, 3, 3, 10, 10, 11, 12, 13};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(builder.GetVertices()[i].m_afPosition[0], want[i]) << "vertex " << i;
}

TEST(ProcGeometryBuilderTest, The513thPrimitiveOfAFrameIsNotDrawnAndItsVerticesAreReused)
{
    StartProcGeometryFrame();
    // Room for 4096 vertices is well above the 513 * 3 = 1539 asked for, so the limit met here is
    // that of the primitives and not of the vertices.
    CProcGeometryBuilder builder(4096, 1, 64, 1);
    igSmartPointer<igAttrList> out = igAttrList::instantiateFromPool(nullptr);
    builder.SetOutput(out.get(), false);
    for (int p = 0; p < 512; ++p)
    {
        builder.Begin(1);
        for (int i = 0; i < 3; ++i)
            Vertex(builder, float(i));
        builder.End();
    }
    EXPECT_EQ(GetProcGeometryStore(false).GetHandedOutCount(), 512);
    ASSERT_GE(out->getCount(), 2);
    EXPECT_EQ(out->get(0)->getPool(), GetMemory().GetEnginePool(4))
        << "the store's attributes are made in pool 4";
    // Each primitive needs an attribute of its own within a frame, as the list refers to the
    // objects and a reused one would overwrite the range recorded before.
    EXPECT_NE(out->get(0), out->get(1));
    EXPECT_EQ(builder.State().m_iUsed, 1536);
    // This is the primitive past the limit. Its three vertices are written, but with no attribute
    // left End puts the used count back from 1539 to 512 * 3 = 1536.
    builder.Begin(1);
    for (int i = 0; i < 3; ++i)
        Vertex(builder, float(i));
    builder.End();
    EXPECT_EQ(builder.State().m_iUsed, 1536) << "its vertices are given back";
    StartProcGeometryFrame();
    EXPECT_EQ(GetProcGeometryStore(false).GetHandedOutCount(), 0) << "the next frame starts at 0";
}

TEST(ProcGeometryBuilderTest, ColoursTurnedCoordinatesAndTheLitTangentFrame)
{
    StartProcGeometryFrame();
    CProcGeometryBuilder builder(64, 1, 64, 1);
    builder.Begin(1);
    const float p[3] = {1, 2, 3};
    // Alpha 0x80 and green 0x22 keep their places in the stored colour while 0x11 and 0x33 change
    // theirs; four different bytes make a wrong swap show.
    builder.AddVertex(p, kUV, 0x80332211u);
    builder.AddVertexTurned(p, kUV, 0x80332211u, true);
    const SProcBuilderVertex* v = builder.GetVertices();
    EXPECT_EQ(v[0].m_uColour, 0x80112233u) << "0xAABBGGRR stored as 0xAARRGGBB";
    EXPECT_FLOAT_EQ(v[0].m_afUV[0], 0.25f);
    EXPECT_FLOAT_EQ(v[1].m_afUV[0], 0.25f) << "turned: (1 - v, u)";
    EXPECT_FLOAT_EQ(v[1].m_afUV[1], 0.25f);

    // The lit builder keeps its vertices in a store of its own: its first vertex is at index 0
    // although the plain builder already holds two in an open strip.
    CProcGeometryBuilderLit& lit = builder.Lit();
    lit.Begin(1);
    // Three different axes make each exchange visible. Turning the coordinates turns the frame
    // with them: the tangent becomes (0, -1, 0) from the binormal, and the binormal becomes (1, 0,
    // 0) from the tangent.
    const float n[3] = {0, 0, 1}, t[3] = {1, 0, 0}, bi[3] = {0, 1, 0};
    lit.AddVertexTurned(p, kUV, n, t, bi, 0xFF0000FFu, true);
    const SProcBuilderLitVertex& l = lit.GetVertices()[0];
    EXPECT_EQ(l.m_uColour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(l.m_afTangent[1], -1.0f) << "the tangent is the negated binormal";
    EXPECT_FLOAT_EQ(l.m_afBinormal[0], 1.0f) << "the binormal is the given tangent";
    EXPECT_FLOAT_EQ(l.m_afUV[0], 0.25f);
    EXPECT_FLOAT_EQ(l.m_afUV[1], 0.25f);
}

// Raw writing goes in pairs: GetWritePointers hands out the places to fill, and one EndRaw uses
// them up, whether it succeeds or is refused.
TEST(ProcGeometryBuilderTest, EndRawBeyondTheRoomIsRefused)
{
    StartProcGeometryFrame();
    CProcGeometryBuilder builder(16, 1, 16, 1);
    igSmartPointer<igAttrList> out = igAttrList::instantiateFromPool(nullptr);
    builder.SetOutput(out.get(), false);
    float* position = nullptr;
    uint32_t* colour = nullptr;
    float* uv = nullptr;
    int32_t ps = 0, cs = 0, us = 0, room = 0;
    builder.GetWritePointers(position, colour, uv, ps, cs, us, room);
    ASSERT_TRUE(position && colour && uv);
    // Raw writing offers the full capacity, unlike AddVertex, which stops one vertex short of it.
    EXPECT_EQ(room, 16);
    // The step between positions is a whole vertex, because position, colour and coordinates lie
    // interleaved in one record.
    EXPECT_EQ(ps, int32_t(sizeof(SProcBuilderVertex)));
    // 17 is one more than the room. The refusal records no primitive and leaves the used count at
    // 0, but it also takes back the write pointers.
    EXPECT_FALSE(builder.EndRaw(1, 17)) << "a count past the vertex store";
    EXPECT_EQ(out->getCount(), 0);
    EXPECT_EQ(builder.State().m_iUsed, 0);
    // Four vertices would fit, so this refusal comes from the missing pointers alone; after a new
    // GetWritePointers the same count is accepted.
    EXPECT_FALSE(builder.EndRaw(1, 4)) << "no write pointers given since";
    builder.GetWritePointers(position, colour, uv, ps, cs, us, room);
    EXPECT_TRUE(builder.EndRaw(0, 4));
    EXPECT_EQ(builder.State().m_iUsed, 4);
    ASSERT_EQ(out->getCount(), 1);
}

namespace
{
struct SCall
{
    std::string m_name;
    float m_fTime;
    // Element [3][0] of the view matrix, or 0 when the generator was given no matrix.
    float m_fView30;
    bool m_bLit;
    // The builder's vertex count on entry, before this generator's own Begin, which shows whether
    // an earlier generator left a strip open.
    int32_t m_iOpenBefore;
};
// Shared by all the generators, so that its order is the order of the calls. It has to be cleared
// before each traversal whose calls are to be counted.
std::vector<SCall> g_calls;

class CStripGenerator final : public IProcGeometryGenerator
{
  public:
    // Keeps the pointer and not a copy, so the text has to outlive the generator; the tests pass
    // literals.
    explicit CStripGenerator(const char* name) : m_pszName(name) {}
    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override
    {
        // Must come before Begin, since stitching a second strip adds the join and would change
        // the count that is recorded.
        g_calls.push_back({m_pszName, time, view ? view->m[3][0] : 0.0f, lit, builder.GetVertexCount()});
        builder.Begin(1);
        for (int i = 0; i < 4; ++i)
        {
            const float p[3] = {float(i), 0, 0};
            builder.AddVertex(p, kUV, 0xFFFFFFFFu);
        }
        builder.End();
    }
    const char* GetName() const override { return m_pszName; }

  private:
    const char* m_pszName;
};
} // namespace

TEST(ProcGeometryBuilderTest, TheNodeRunsItsGeneratorsInOrderAndEndsTheStitchedStripOnce)
{
    StartProcGeometryFrame();
    CProcGeometryBuilder builder(256, 1, 64, 1);
    igSmartPointer<igProcGeometry> node = CreateProcGeometryNode(nullptr);
    igSmartPointer<igCommonTraversal> traversal = igCommonTraversal::instantiateFromPool(nullptr);
    // The traversal counts in nanoseconds: 1,500,000,000 of them reach the generators as 1.5
    // seconds.
    traversal->setTime(1'500'000'000);
    Gap::Math::igMatrix44f view;
    view.makeIdentity();
    // An identity matrix has 0 here, and a missing one is recorded as 0 as well, so 7 can only
    // come from this matrix.
    view.m[3][0] = 7.0f;
    traversal->setViewMatrix(view);

    // No builder, then an empty list: nothing drawn, the attribute list left as it was.
    igSmartPointer<igGeometryAttr2> kept = igGeometryAttr2::instantiateFromPool(nullptr);
    node->getAttributes().append(kept.get());
    // The node finds its builder through this setter and not through its arguments. Both early
    // traversals return kTraverseContinue, so the rest of a scene would still be visited.
    SetProcGeometryBuilder(nullptr);
    EXPECT_EQ(TraverseProcGeometry(traversal.get(), node.get()), kTraverseContinue);
    SetProcGeometryBuilder(&builder);
    EXPECT_EQ(TraverseProcGeometry(traversal.get(), node.get()), kTraverseContinue);
    EXPECT_EQ(node->getAttributes().getCount(), 1);
    EXPECT_EQ(traversal->getCollected()->getCount(), 0);

    CStripGenerator first("first"), second("second");
    node->m_generators->append(&first);
    node->m_generators->append(&second);
    node->m_bAutoStitch = true;
    g_calls.clear();
    TraverseProcGeometry(traversal.get(), node.get());
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].m_name, "first");
    EXPECT_EQ(g_calls[1].m_name, "second");
    EXPECT_FLOAT_EQ(g_calls[0].m_fTime, 1.5f) << "the traversal's time in seconds";
    EXPECT_FLOAT_EQ(g_calls[0].m_fView30, 7.0f) << "the traversal's view matrix";
    EXPECT_FALSE(g_calls[0].m_bLit);
    EXPECT_EQ(g_calls[1].m_iOpenBefore, 4) << "the strip stays open between generators";
    // The attribute appended at the start no longer counts: once generators run, the list holds
    // just what they produced, here 4 + 2 + 4 = 10 vertices in one strip.
    const std::vector<SPrimitive> got = Primitives(node->getAttributes());
    ASSERT_EQ(got.size(), 1u) << "the stitched strip ended once, after both";
    EXPECT_EQ(got[0].m_iCount, 10);
    EXPECT_EQ(traversal->getCollected()->getCount(), 1) << "the filled geometry is drawn";
    // The builder is shared between nodes, so the traversal has to undo the node's stitching and
    // drop the pointer to its list, or the next user would stitch onto this node and write into
    // its attributes.
    EXPECT_FALSE(builder.State().m_bAutoStitch);
    EXPECT_EQ(builder.State().m_pOutput, nullptr) << "the output is detached";

    // A lit node passes the lit flag and fills through the lit builder's output.
    node->m_bIsLit = true;
    node->m_bAutoStitch = false;
    // Without this the two calls of the first traversal would stay in the list and the size would
    // be 4.
    g_calls.clear();
    TraverseProcGeometry(traversal.get(), node.get());
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_TRUE(g_calls[1].m_bLit);
    // The builder is a local of this test while the setter's pointer outlives it, so the pointer
    // must be cleared before the test returns.
    SetProcGeometryBuilder(nullptr);
}

TEST(ProcGeometryBuilderTest, AMovieNodeWithoutAMovieDrawsNothingAndSkipsItsChildren)
{
    igSmartPointer<tolanMovieNode> movie = CreateMovieNode(nullptr);
    igSmartPointer<igGeometry> child = igGeometry::instantiateFromPool(nullptr);
    igSmartPointer<igDrawableAttr> drawable = igDrawableAttr::instantiateFromPool(nullptr);
    // The child needs something to draw: without the drawable nothing would be collected even if
    // the traversal did go into the children.
    child->appendAttr(drawable.get());
    movie->appendChild(child.get());
    igSmartPointer<igCommonTraversal> traversal = igCommonTraversal::instantiateFromPool(nullptr);
    EXPECT_EQ(TraverseMovieNode(traversal.get(), movie.get()), kTraverseContinue);
    EXPECT_EQ(traversal->getCollected()->getCount(), 0);
}

TEST(ProcGeometryBuilderTest, RegistrationFollowsTheEnginesOrderAndInstallsTheSevenTraversals)
{
    RegisterSceneLibTypes();
    const char* const order[] = {"igFakePointLightPool", "igColorAttrPool",       "igMaterialAttrPool",
                                 "igProcGeometry",       "tolanFakePointLighter", "tolanMovieNode",
                                 "tolanSorterSwitcher",  "tolanShaderFx",         "tolanZipFile"};
    int last = -1;
    for (const char* name : order)
    {
        // Stays -1 for a name that isn't registered. As the last place also starts at -1, a
        // missing first name fails the comparison too.
        int at = -1;
        for (int i = 0; i < Gap::Core::igMetaObject::getRegisteredCount(); ++i)
            if (std::strcmp(Gap::Core::igMetaObject::getRegistered(i)->getName(), name) == 0) at = i;
        EXPECT_GT(at, last) << name << " registers after the one before it";
        last = at;
    }
    // With null the functions go into the default function list, which is where they are looked up
    // below.
    InstallSceneLibTraversals(nullptr);
    igTraversalFunctionList* list = igCommonTraversal::getDefaultFunctionList();
    EXPECT_EQ(list->getInstalled(igFakePointLightPool::getClassMeta()), &TraverseFakePointLightPool);
    EXPECT_EQ(list->getInstalled(igProcGeometry::getClassMeta()), &TraverseProcGeometry);
    EXPECT_EQ(list->getInstalled(tolanDataPumpDriver::getClassMeta()), &TraverseDataPumpDriver);
    EXPECT_EQ(list->getInstalled(tolanShaderFx::getClassMeta()), &TraverseShaderFx);
    EXPECT_EQ(list->getInstalled(tolanMovieNode::getClassMeta()), &TraverseMovieNode);
    EXPECT_EQ(list->getInstalled(tolanFakePointLighter::getClassMeta()), &TraverseFakePointLighter);
    EXPECT_EQ(list->getInstalled(tolanSorterSwitcher::getClassMeta()), &TraverseSorterSwitcher);
}

TEST(ProcGeometryBuilderTest, AQuadWritesWhatItsFourVerticesWouldStitchedAndAtTheStoresEnd)
{
    // Two stitched quads, through AddQuad and through AddVertex, in stores of room for both
    // and of room that runs out during the second.
    for (int32_t capacity : {64, 8})
    {
        StartProcGeometryFrame();
        CProcGeometryBuilder quads(capacity, 1, 4, 1), vertices(capacity, 1, 4, 1);
        quads.SetAutoStitch(true);
        vertices.SetAutoStitch(true);
        const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (int32_t strip = 0; strip < 2; ++strip)
        {
            float p[4][3];
            for (int32_t i = 0; i < 4; ++i)
                p[i][0] = p[i][1] = p[i][2] = float(strip * 10 + i);
            quads.Begin(1);
            quads.AddQuad(p, uv, 0x80332211u);
            vertices.Begin(1);
            for (int32_t i = 0; i < 4; ++i)
                vertices.AddVertex(p[i], uv[i], 0x80332211u);
        }
        // The counts must be equal before the loop reads both stores up to the one count.
        ASSERT_EQ(quads.GetVertexCount(), vertices.GetVertexCount()) << "capacity " << capacity;
        EXPECT_EQ(quads.GetVertexCount(), capacity == 64 ? 10 : 7);
        // Compares whole vertices byte for byte, so a field that only one of the two paths fills
        // in shows as a difference.
        for (int32_t i = 0; i < quads.GetVertexCount(); ++i)
            EXPECT_EQ(std::memcmp(&quads.GetVertices()[i], &vertices.GetVertices()[i], sizeof(SProcBuilderVertex)), 0)
                << "capacity " << capacity << ", vertex " << i;
    }
}

namespace
{
// Writes one sprite's quad as the effect sprites do.
class CQuadGenerator final : public IProcGeometryGenerator
{
  public:
    void Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool) override
    {
        const float p[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
        const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        builder.Begin(1);
        builder.AddQuad(p, uv, 0xFF204060u);
        builder.End();
    }
    const char* GetName() const override { return "quad"; }
};

// A drawing builder that counts how the quads reach it.
class CQuadCounter final : public IProcGeometryBuilder
{
  public:
    void BeginPrimitive(int32_t, const SVec3*, int32_t) override {}
    // Both AddVertex overloads raise the same count, so a quad broken up into single vertices
    // would be noticed whichever of them it came through.
    void AddVertex(const SProcVertex&) override { ++m_iVertices; }
    void EndPrimitive() override {}
    void AddVertex(const float (&)[3], const float (&)[2], uint32_t) override { ++m_iVertices; }
    void AddQuad(const float (&)[4][3], const float (&)[4][2], uint32_t) override { ++m_iQuads; }
    int32_t m_iQuads = 0, m_iVertices = 0;
};
} // namespace

TEST(ProcGeometryBuilderTest, ARecordedQuadReachesTheDrawingBuilderWholeAndIsRecorded)
{
    // Starts the recording afresh, so that index 0 below is this test's quad and the count is 1.
    StartRecordedProcFrame();
    CQuadCounter drawing;
    CQuadGenerator generator;
    // One run of the generator serves both sides: the calls go on to the drawing builder and are
    // kept as a recorded primitive.
    GenerateRecorded(generator, drawing, nullptr, 0.0f, nullptr, false);
    EXPECT_EQ(drawing.m_iQuads, 1) << "the drawing builder writes the quad at once";
    EXPECT_EQ(drawing.m_iVertices, 0);
    ASSERT_EQ(GetRecordedProcPrimitiveCount(), 1);
    const SRecordedProcPrimitive* recorded = GetRecordedProcPrimitive(0);
    ASSERT_EQ(recorded->m_iVertexCount, 4);
    // The last corner is (1, 1, 0), and finding it at index 3 shows that the recording keeps the
    // corners in the order given.
    EXPECT_EQ(recorded->m_aVertices[3].m_vPosition.x, 1.0f);
    EXPECT_EQ(recorded->m_aVertices[3].m_vPosition.y, 1.0f);
}
