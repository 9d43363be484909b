// The record of the procedural geometry the playfields' culls wrote in the latest drawn
// frame, kept for the draw log and the tests.
#include "render/CulledProcGeometry.h"

#include <cstdio>

#include "gap/Sg.h"
#include "render/Playfield.h"
#include "render/ProcGeometry.h"
#include "render/Scene.h"

namespace
{
// Only the entries below the matching count belong to the latest frame; those past it may be left
// from earlier frames.
SCulledProcGeometry s_aCulled[kMaxCulledProcGeometry] = {};
int32_t s_iCulled = 0;
SDrawnBody s_aBodies[kMaxDrawnBodies] = {};
int32_t s_iBodies = 0;

// The texture of the nearest stage-0 bind above the node.
uint32_t FindStageZeroTexture(const Gap::Sg::igNode* node)
{
    // The climb starts at the parent, so a bind held by the node itself is not seen. In one
    // attribute set the first bind of unit 0 wins, and binds of other units are passed over.
    for (const Gap::Sg::igGroup* above = node ? node->getParent() : nullptr; above; above = above->getParent())
    {
        if (!above->isOfType(&Gap::Sg::igAttrSet::s_meta)) continue;
        const auto* set = static_cast<const Gap::Sg::igAttrSet*>(above);
        for (int i = 0; i < set->getAttrCount(); ++i)
        {
            const Gap::Sg::igAttr* attr = set->getAttr(i);
            if (attr && attr->isOfType(&Gap::Sg::igTextureBindAttr::s_meta) &&
                static_cast<const Gap::Sg::igTextureBindAttr*>(attr)->getUnit() == 0)
                return uint32_t(static_cast<const Gap::Sg::igTextureBindAttr*>(attr)->getTexture());
        }
    }
    return 0;
}
} // namespace

// Compares each ancestor with the playfields' root groups by address. The node itself is not
// compared, so passing a playfield's root does not find that playfield through the root itself.
int32_t FindPlayfieldOfNode(const Gap::Sg::igNode* node)
{
    for (const Gap::Sg::igGroup* above = node ? node->getParent() : nullptr; above; above = above->getParent())
        for (int32_t i = 0; i < CScene::kPlayfieldCount; ++i)
        {
            auto* playfield = static_cast<CPlayfield*>(GetScene().GetPlayfield(i));
            if (playfield && playfield->GetRoot() == above) return i;
        }
    return -1;
}

void StartCulledProcGeometryFrame()
{
    // Resetting the counts is enough: the old records stay in memory but the getters no longer
    // give them out. A record pointer kept from the previous frame may then be overwritten.
    s_iCulled = 0;
    s_iBodies = 0;
}

void NoteDrawnBody(const Gap::Sg::igNode* node, const char* skin, int32_t vertices, const float* first)
{
    if (!node || s_iBodies >= kMaxDrawnBodies) return;
    SDrawnBody& body = s_aBodies[s_iBodies++];
    body.m_pNode = node;
    body.m_iPlayfield = FindPlayfieldOfNode(node);
    // Copies the name, so the record does not depend on the skin living on. A name of more than 31
    // characters is cut to fit with its terminator.
    std::snprintf(body.m_szSkin, sizeof(body.m_szSkin), "%s", skin ? skin : "");
    body.m_iVertices = vertices;
    for (int k = 0; k < 3; ++k)
        body.m_afFirst[k] = first ? first[k] : 0.0f;
}

int32_t GetDrawnBodyCount()
{
    return s_iBodies;
}

const SDrawnBody* GetDrawnBody(int32_t index)
{
    return index >= 0 && index < s_iBodies ? &s_aBodies[index] : nullptr;
}

void NoteCulledProcGeometry(const Gap::Sg::igNode* node, IProcGeometryGenerator* first, int32_t generators,
                            bool lit, int32_t strips, int32_t vertices)
{
    if (!node || s_iCulled >= kMaxCulledProcGeometry) return;
    // The generator's name is kept as a pointer, not copied, so its text must last as long as the
    // record is read.
    s_aCulled[s_iCulled++] = {node,  FindPlayfieldOfNode(node), first ? first->GetName() : "Unknown",
                              generators, FindStageZeroTexture(node), lit, strips, vertices};
}

int32_t GetCulledProcGeometryCount()
{
    return s_iCulled;
}

const SCulledProcGeometry* GetCulledProcGeometry(int32_t index)
{
    return index >= 0 && index < s_iCulled ? &s_aCulled[index] : nullptr;
}

// If a node was noted more than once in the frame, the earliest record is given.
const SCulledProcGeometry* FindCulledProcGeometry(const Gap::Sg::igNode* node)
{
    for (int32_t i = 0; node && i < s_iCulled; ++i)
        if (s_aCulled[i].m_pNode == node) return &s_aCulled[i];
    return nullptr;
}
