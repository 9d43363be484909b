// The actor component's scene-graph nodes, and the component's segment operations on them.
#include "render/ActorNodes.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "collision/EnginePools.h"
#include "core/Memory.h"
#include "gap/AnimationDatabase.h"
#include "gap/SceneData.h"
#include "gap/SgTraversal.h"
#include "gap/Window.h"
#include "render/ActorMotion.h"
#include "render/CulledProcGeometry.h"
#include "render/ProcGeometryBuilder.h"

using namespace Gap::Sg;

namespace
{
// The actor node of an actor model: the engine actor whose skin's body is drawn, posed by
// its animation system, as one strip of plain vertices in world space made each time the
// node is drawn (so one store an actor, whatever playfield draws it).
class CActorBodyNode final : public igActor
{
  public:
    // The room of one actor's strip. The first face takes 4 vertices and each later one 6, so n
    // faces take 6n - 2, and 171 faces fill the 1024 exactly.
    static constexpr int32_t kMaxVertices = 1024;
    static Gap::Core::igMetaObject s_meta;
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    // Made by DrawActorBody the first time there is a body to draw, and kept at the same address
    // until the node goes. The drawable is given this raw pointer, so the array must not be
    // replaced while the drawable may still be drawn.
    std::unique_ptr<SProcBuilderVertex[]> m_vertices;
    int32_t m_iCount = 0;
    Gap::igSmartPointer<igGeometryAttr2> m_drawable;
    // What the vertices were made from: a second pass over the same pose (the shadow pass
    // and the main pass of a frame) draws them again without making them anew.
    Gap::Math::igMatrix44f m_lastWorld = {};
    // Starts at -1 so that the first draw builds the strip even with no combiner, when the clock
    // is taken as 0.
    int64_t m_iLastClock = -1;
    const void* m_pLastSkin = nullptr;
    int32_t m_iLastKey = -1;
};
// This definition must stay above g_installBodyDrawing: objects at namespace scope in one source
// file are constructed in order, and the installer registers the draw function under this meta
// object.
Gap::Core::igMetaObject CActorBodyNode::s_meta("CActorBodyNode", &igActor::s_meta, sizeof(CActorBodyNode),
                                               Gap::Core::igCreateMetaInstance<CActorBodyNode>,
                                               Gap::Core::igDeferRegistration{});

// The body's drawing state: no texture and no lighting (the faces carry their own shade).
struct SBodyState
{
    Gap::igSmartPointer<igTextureStateAttr> m_texture;
    Gap::igSmartPointer<igLightingStateAttr> m_lighting;
};
// Made on the first body drawn and never deleted, so its smart pointers are not run down at
// program exit. All actors share the one state. Either attribute may be null if its pool gives
// none, and callers test for that.
SBodyState& BodyState()
{
    static SBodyState* s_state = []
    {
        auto* state = new SBodyState;
        state->m_texture = igTextureStateAttr::instantiateFromPool(nullptr);
        state->m_lighting = igLightingStateAttr::instantiateFromPool(nullptr);
        if (state->m_texture) state->m_texture->setEnabled(false);
        if (state->m_lighting) state->m_lighting->setEnabled(false);
        return state;
    }();
    return *s_state;
}

// Where the light comes from for the body's shade (above, a little from the front left).
constexpr float kLight[3] = {0.32f, 0.24f, 0.92f};

// What one rebuild of the strip carries down the recursion. DrawActorBody fills it, WalkBody reads
// the appearance for hidden segments, BoneTurn reads the combiner, and AddBodyGeometry appends to
// the node.
struct SBodyWalk
{
    CActorBodyNode* m_pNode;
    const igAnimationCombiner* m_pCombiner;
    const igAppearance* m_pAppearance;
    bool m_bOwnSkeleton; // the skin's bone indices are the combiner's skeleton's
    Gap::Math::igMatrix44f m_world;
};

// The turn of a bone: the combiner's matrix without its place, or none before it is posed.
void BoneTurn(const SBodyWalk& walk, const igModelViewMatrixBoneSelect& select, Gap::Math::igMatrix44f& out)
{
    // Set first, so that each early return below leaves the identity and the part is drawn
    // unturned.
    out.makeIdentity();
    if (!walk.m_pCombiner) return;
    int32_t index = select.getBoneIndex();
    // An attached skin may number its bones differently, so its bone is looked up by name in the
    // combiner's skeleton. The actor's own skin uses its stored index directly.
    if (!walk.m_bOwnSkeleton)
    {
        const igSkeleton* skeleton = walk.m_pCombiner->getSkeleton();
        index = skeleton ? skeleton->findBone(select.getName()) : -1;
    }
    const Gap::Math::igMatrix44f* bone = walk.m_pCombiner->getBoneMatrix(index);
    // A matrix whose corner entry is more than 1e-5 away from 1, or whose first three diagonal
    // entries are all zero, counts as not posed yet. Copying an all-zero one would flatten the
    // part to a point.
    if (!bone || std::fabs(bone->m[3][3] - 1.0f) > 1e-5f ||
        (bone->m[0][0] == 0.0f && bone->m[1][1] == 0.0f && bone->m[2][2] == 0.0f))
        return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = bone->m[r][c];
}

// Appends one vertex and drops it silently when the store is full. The texture coordinates are
// zero because the body is drawn with texturing off.
void AddBodyVertex(CActorBodyNode& node, const Gap::Math::igVec3f& p, uint32_t colour)
{
    if (node.m_iCount >= CActorBodyNode::kMaxVertices) return;
    SProcBuilderVertex& v = node.m_vertices[node.m_iCount++];
    v.m_afPosition[0] = p.x;
    v.m_afPosition[1] = p.y;
    v.m_afPosition[2] = p.z;
    v.m_uColour = SwapRedBlue(colour);
    v.m_afUV[0] = v.m_afUV[1] = 0.0f;
}

// The geometry's faces (quads of four corners in order, each corner carrying the face's
// normal and colour) in world space, each face a strip joined to the one before it.
void AddBodyGeometry(SBodyWalk& walk, const igGeometry& geometry, const Gap::Math::igMatrix44f& local)
{
    // The left matrix applies first: a corner goes through the local matrix of its place in the
    // skin's graph, then through the actor's world matrix. Swapping the two would turn the parts
    // about the wrong origin.
    Gap::Math::igMatrix44f toWorld;
    Gap::Math::igMatrix44f::multiply(toWorld, local, walk.m_world);
    CActorBodyNode& node = *walk.m_pNode;
    for (int a = 0; a < geometry.getAttrCount(); ++a)
    {
        const igAttr* attr = geometry.getAttr(a);
        if (!attr->isOfType(&igGeometryAttr::s_meta)) continue;
        const auto& faces = *static_cast<const igGeometryAttr*>(attr);
        // Steps by whole quads. With 10 vertices the faces start at 0 and 4, and the last two
        // vertices are left out.
        for (int first = 0; first + 4 <= faces.getVertexCount(); first += 4)
        {
            // Tests for the full six vertices of a joined face before writing any, so a face is
            // never cut in half and the unchecked write of the joining vertex below stays inside
            // the store.
            if (node.m_iCount + 6 > CActorBodyNode::kMaxVertices) return;
            const igGeometryAttr::Vertex& corner = faces.getVertex(first);
            const Gap::Math::igVec3f normal =
                toWorld.transformVector({corner.normal[0], corner.normal[1], corner.normal[2]});
            // The matrix may scale the normal, so the light term is divided by its length. A zero
            // normal gives no light term instead of a division by zero.
            const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            const float lit =
                length > 0.0f ? (normal.x * kLight[0] + normal.y * kLight[1] + normal.z * kLight[2]) / length
                              : 0.0f;
            // A face square to the light gets about 1.0, one edge-on 0.5 and one turned fully away
            // about 0.35. For example, a channel of 200 on an edge-on face becomes 100.
            const float shade = 0.5f + 0.5f * (lit > 0.0f ? lit : 0.0f) - 0.15f * (lit < 0.0f ? -lit : 0.0f);
            // The top byte is carried over unshaded; only the three lower channels are scaled. The
            // light vector is slightly longer than 1, so the shade can just pass 1.0, which the
            // clamp to 255 covers.
            uint32_t colour = corner.color & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const float channel = float((corner.color >> shift) & 0xFFu) * shade;
                colour |= uint32_t(channel > 255.0f ? 255.0f : channel) << shift;
            }
            Gap::Math::igVec3f p[4];
            for (int k = 0; k < 4; ++k)
            {
                const float* at = faces.getVertex(first + k).position;
                p[k] = toWorld.transformPoint({at[0], at[1], at[2]});
            }
            // A strip of the quad (0 1 3 2), joined by repeating the last corner before
            // and the first corner of this one.
            if (node.m_iCount > 0)
            {
                // The repeated corners make triangles of no area, which draw nothing between the
                // faces. Two extra vertices also keep each face starting at an even place in the
                // strip (0, 6, 12), so all faces keep the same winding.
                node.m_vertices[node.m_iCount] = node.m_vertices[node.m_iCount - 1];
                ++node.m_iCount;
                AddBodyVertex(node, p[0], colour);
            }
            AddBodyVertex(node, p[0], colour);
            AddBodyVertex(node, p[1], colour);
            AddBodyVertex(node, p[3], colour);
            AddBodyVertex(node, p[2], colour);
        }
    }
}

// Goes down the skin's graph and gathers the matrix on the way. Each call works on its own copy,
// so one child's transform does not reach its siblings. Depth starts at 0, and nodes deeper than
// 16 are ignored, which bounds the recursion.
void WalkBody(SBodyWalk& walk, const igNode* node, const Gap::Math::igMatrix44f& above, int depth)
{
    if (!node || depth > 16) return;
    if (node->isOfType(&igGeometry::s_meta))
    {
        const auto* geometry = static_cast<const igGeometry*>(node);
        // Hiding works here by leaving the geometry out: any override under its name skips it, and
        // the override's own graph is not walked. The name tested is the geometry node's, not that
        // of a group above it.
        if (walk.m_pAppearance && walk.m_pAppearance->getSegmentOverrideCount() > 0 &&
            walk.m_pAppearance->findSegmentOverride(geometry->getName()))
            return;
        AddBodyGeometry(walk, *geometry, above);
        return;
    }
    if (!node->isOfType(&igGroup::s_meta)) return;
    Gap::Math::igMatrix44f here = above;
    if (node->isOfType(&igTransform::s_meta))
        Gap::Math::igMatrix44f::multiply(here, static_cast<const igTransform*>(node)->getMatrix(), above);
    else if (node->isOfType(&igModelViewMatrixBoneSelect::s_meta))
    {
        // Only the turn comes from the skeleton; the place of the part comes from the transforms
        // in the skin's graph.
        Gap::Math::igMatrix44f turn;
        BoneTurn(walk, *static_cast<const igModelViewMatrixBoneSelect*>(node), turn);
        Gap::Math::igMatrix44f::multiply(here, turn, above);
    }
    for (const igNode* child : static_cast<const igGroup*>(node)->getChildren())
        WalkBody(walk, child, here, depth + 1);
}

// Draws the actor's body (its skin and the skins attached to it) and then what hangs on
// its bones.
int DrawActorBody(igCommonTraversal* traversal, igNode* node)
{
    auto* actor = static_cast<CActorBodyNode*>(node);
    const igAppearance* appearance = actor->getAppearance();
    const igSkin* skin = appearance ? appearance->getSkin() : nullptr;
    // An actor whose own skin has no graph still has a body if one of its attached skins has one.
    bool any = skin && skin->getSkinnedGraph();
    for (int i = 0; appearance && i < appearance->getAttachedSkinCount(); ++i)
        any = any || appearance->getAttachedSkin(i)->getSkinnedGraph();
    if (any)
    {
        if (!actor->m_vertices) actor->m_vertices.reset(new SProcBuilderVertex[CActorBodyNode::kMaxVertices]);
        if (!actor->m_drawable) actor->m_drawable = igGeometryAttr2::instantiateFromPool(nullptr);
    }
    // With nothing to draw the count goes to zero, so GetBodyVertexCount reports no body and the
    // drawing below is skipped.
    if (!any || !actor->m_drawable)
        actor->m_iCount = 0;
    else
    {
        const auto* combiner = static_cast<const igAnimationCombiner*>(actor->getAnimationSystem());
        SBodyWalk walk{actor, combiner, appearance, true, {}};
        // The actor's place in the world: the transforms above it, whatever view draws it.
        walk.m_world.makeIdentity();
        // Climbs from the actor to the root, putting each transform on the right of what is
        // gathered so far, so the nearest one applies first. Groups that are not transforms add
        // nothing.
        for (const igGroup* above = actor->getParent(); above; above = above->getParent())
            if (above->isOfType(&igTransform::s_meta))
            {
                Gap::Math::igMatrix44f world;
                Gap::Math::igMatrix44f::multiply(world, walk.m_world,
                                                 static_cast<const igTransform*>(above)->getMatrix());
                walk.m_world = world;
            }
        const int64_t clock = combiner ? combiner->getClock() : 0;
        // Two attached skins and three overrides give 2003. Hiding one more segment gives 2004,
        // which forces a rebuild even while the animation clock stands still.
        const int32_t key = appearance->getAttachedSkinCount() * 1000 + appearance->getSegmentOverrideCount();
        // The matrices are compared byte for byte, so any movement of the actor rebuilds the
        // strip, as its vertices are in world space.
        const bool same = clock == actor->m_iLastClock && skin == actor->m_pLastSkin &&
                          key == actor->m_iLastKey &&
                          std::memcmp(&walk.m_world, &actor->m_lastWorld, sizeof(walk.m_world)) == 0;
        if (!same)
        {
            actor->m_iCount = 0;
            Gap::Math::igMatrix44f identity;
            identity.makeIdentity();
            WalkBody(walk, skin ? skin->getSkinnedGraph() : nullptr, identity, 0);
            // Must change only after the actor's own skin has been walked: from here on the bones
            // are found by name.
            walk.m_bOwnSkeleton = false;
            for (int i = 0; i < appearance->getAttachedSkinCount(); ++i)
                WalkBody(walk, appearance->getAttachedSkin(i)->getSkinnedGraph(), identity, 0);
            actor->m_lastWorld = walk.m_world;
            actor->m_iLastClock = clock;
            actor->m_pLastSkin = skin;
            actor->m_iLastKey = key;
        }
    }
    // A strip needs three vertices to make a triangle.
    if (actor->m_iCount >= 3)
    {
        actor->m_drawable->setVertexStore(actor->m_vertices.get());
        actor->m_drawable->setPrimitive(Gap::Display::IG_GFX_DRAW_TRIANGLE_STRIP, 0, actor->m_iCount);
        SBodyState& state = BodyState();
        // Each flag remembers whether its record was really applied, so that the pops below match
        // the pushes, last one first.
        const bool texture = state.m_texture && traversal->applyRecord(state.m_texture.get());
        const bool lighting = state.m_lighting && traversal->applyRecord(state.m_lighting.get());
        // The body's vertices are posed in the world already: drawn with the identity.
        Gap::Math::igMatrix44f identity;
        identity.makeIdentity();
        traversal->recordModelMatrix(identity);
        traversal->recordDrawable(actor->m_drawable.get());
        // Records the traversal's own matrix again, so that what is drawn after the body does not
        // inherit the identity.
        traversal->recordModelMatrix(traversal->getModelMatrix());
        NoteDrawnBody(actor, skin ? skin->getName() : "", actor->m_iCount, actor->m_vertices[0].m_afPosition);
        if (lighting) traversal->popRecord();
        if (texture) traversal->popRecord();
    }
    // Runs whether or not a body was drawn, so models hung on an actor without a skin still
    // appear.
    return traversal->traverseChildren(actor);
}

struct SInstallBodyDrawing
{
    SInstallBodyDrawing()
    {
        igCommonTraversal::getDefaultFunctionList()->setFunction(&CActorBodyNode::s_meta, DrawActorBody);
    }
} g_installBodyDrawing;
} // namespace

CActorNodes::CActorNodes()
{
    m_pTop = igGroup::instantiateFromPool(nullptr);
    m_pActor = Gap::Core::instantiateFromPool<CActorBodyNode>(nullptr);
    Gap::igSmartPointer<igAppearance> appearance;
    CreateAppearanceInPool(appearance, kPoolGame);
    if (m_pTop) m_pTop->addRef();
    if (m_pActor) m_pActor->addRef();
    if (m_pActor && appearance) m_pActor->setAppearance(appearance.get());
    if (m_pTop && m_pActor) m_pTop->appendChild(m_pActor);
}

// The attachment nodes go first, because dropping them reaches the appearance and the child list
// through m_pActor.
CActorNodes::~CActorNodes()
{
    DropAttachmentNodes();
    if (m_pActor) m_pActor->release();
    if (m_pTop) m_pTop->release();
}

bool CActorNodes::SetSkin(const char* name, igNode* graph)
{
    igAppearance* appearance = GetAppearance();
    // All checks and the making of the new skin come before the appearance is touched, so a failed
    // call leaves the earlier skin in place.
    if (!appearance || !name || !name[0] || std::strlen(name) > size_t(igSkin::kMaxName)) return false;
    igSkin* skin = igSkin::instantiateFromPool(nullptr);
    if (!skin) return false;
    skin->setName(name);
    skin->setSkinnedGraph(graph);
    appearance->setSkin(skin);
    return true;
}

int32_t CActorNodes::GetBodyVertexCount() const
{
    return m_pActor ? static_cast<const CActorBodyNode*>(m_pActor)->m_iCount : 0;
}

// The pointer goes into the node's own store, and the next rebuild writes over it. Before the
// first draw the count is 0, so the store, still null then, is not read.
const float* CActorNodes::GetBodyVertex(int32_t index) const
{
    const auto* node = static_cast<const CActorBodyNode*>(m_pActor);
    return node && index >= 0 && index < node->m_iCount ? node->m_vertices[index].m_afPosition : nullptr;
}

const char* CActorNodes::GetSkinName() const
{
    const igAppearance* appearance = GetAppearance();
    return appearance && appearance->getSkin() ? appearance->getSkin()->getName() : "";
}

igModelViewMatrixBoneSelect* CActorNodes::FindAttachmentNode(int32_t bone) const
{
    return bone >= 0 && bone < kBones ? m_apAttach[bone] : nullptr;
}

void CActorNodes::DropAttachmentNodes()
{
    igAppearance* appearance = GetAppearance();
    // The loop takes each slot by reference so that it can be cleared. A second call then finds
    // nothing to do, and GetAttachmentNode can make the node afresh.
    for (igModelViewMatrixBoneSelect*& node : m_apAttach)
        if (node)
        {
            if (appearance) appearance->removeAttachedGraph(node);
            if (m_pActor) m_pActor->removeChild(node);
            node->release();
            node = nullptr;
        }
}

igModelViewMatrixBoneSelect* CActorNodes::GetAttachmentNode(int32_t bone, int32_t skeletonIndex)
{
    if (bone < 0 || bone >= kBones) return nullptr;
    // A node already made is returned whatever skeleton index is passed. After a call with bone 7
    // and index 12, a call with bone 7 and index 15 still gives the node set to 12.
    if (m_apAttach[bone]) return m_apAttach[bone];
    igAppearance* appearance = GetAppearance();
    Gap::igSmartPointer<igModelViewMatrixBoneSelect> made;
    if (appearance && skeletonIndex >= 0) CreateBoneSelectInPool(made, kPoolGame);
    igModelViewMatrixBoneSelect* node = made.get();
    if (!node) return nullptr;
    node->addRef();
    // The node draws its children with the skeleton's matrix of that bone.
    node->setBoneIndex(skeletonIndex);
    // Drawn through the appearance; hung under the actor node as well, so that the graph
    // knows what a bolted model hangs below (a model cannot hang below itself).
    if (!appearance->addAttachedGraph(node) || !m_pActor->appendChild(node))
    {
        // Undoes a half-made attachment. The slot in m_apAttach is still null, so a later call may
        // try again.
        appearance->removeAttachedGraph(node);
        node->release();
        return nullptr;
    }
    m_apAttach[bone] = node;
    return node;
}

bool CActorNodes::HideSegment(const char* name)
{
    igAppearance* appearance = GetAppearance();
    igGroup* empty = appearance && name && name[0] ? igGroup::instantiateFromPool(nullptr) : nullptr;
    if (!empty) return false;
    // Held across the call and released after it, so the group is freed if the appearance refuses
    // the override and otherwise lives by the appearance's hold on it.
    empty->addRef();
    const bool added = appearance->addSegmentOverride(name, empty);
    empty->release();
    return added;
}

bool CActorNodes::ShowSegment(const char* name)
{
    igAppearance* appearance = GetAppearance();
    return appearance && appearance->removeSegmentOverride(name);
}

void CActorNodes::ShowAllSegments()
{
    igAppearance* appearance = GetAppearance();
    // Removes from the front until none is left, reading the count and the first name anew each
    // time, because every removal changes the list.
    while (appearance && appearance->getSegmentOverrideCount() > 0)
        appearance->removeSegmentOverride(appearance->getSegmentOverrideName(0));
}

bool CActorNodes::IsSegmentHidden(const char* name) const
{
    const igAppearance* appearance = GetAppearance();
    return appearance && appearance->findSegmentOverride(name) != nullptr;
}

// ---------------------------------------------------------------------------------------
// The actor component's segment operations.

void CModelActor::HideSegment(const char* name)
{
    // Counts calls, not changes: hiding a segment that cannot be hidden still adds one.
    // ShowAllSegments leaves the count as it is.
    ++m_iSegmentCalls;
    m_nodes.HideSegment(name);
}

void CModelActor::ShowSegment(const char* name)
{
    ++m_iSegmentCalls;
    m_nodes.ShowSegment(name);
}

void CModelActor::ShowAllSegments()
{
    m_nodes.ShowAllSegments();
}

bool CModelActor::IsSegmentHidden(const char* name) const
{
    return m_nodes.IsSegmentHidden(name);
}
