// The scene-graph nodes of an actor model's skinned component: its top group over the
// engine actor node, the appearance with the skin and the segment overrides, and the
// attachment nodes (one per attachment bone, made on first use) that bolted models hang on.
#pragma once
#include <cstdint>

#include "gap/Sg.h"

class CActorNodes
{
  public:
    static constexpr int32_t kBones = 29;
    CActorNodes();
    ~CActorNodes();
    CActorNodes(const CActorNodes&) = delete;
    CActorNodes& operator=(const CActorNodes&) = delete;

    Gap::Sg::igGroup* GetTop() const { return m_pTop; }
    Gap::Sg::igActor* GetActorNode() const { return m_pActor; }
    Gap::Sg::igAppearance* GetAppearance() const { return m_pActor ? m_pActor->getAppearance() : nullptr; }

    // Gives the appearance a skin of the name with the graph of its body (none: a skin that
    // draws nothing); false for an empty name or one longer than an engine name holds.
    bool SetSkin(const char* name, Gap::Sg::igNode* graph = nullptr);
    const char* GetSkinName() const;

    // The attachment node of a bone (0 to 28), made on first use for the skeleton's bone of
    // that index, attached to the appearance and hung under the actor node; null for
    // another bone, a negative skeleton index or when it cannot be made.
    Gap::Sg::igModelViewMatrixBoneSelect* GetAttachmentNode(int32_t bone, int32_t skeletonIndex);
    // Drops every attachment node: the models hung on them leave the scene.
    void DropAttachmentNodes();
    // The node if it was made, else null.
    Gap::Sg::igModelViewMatrixBoneSelect* FindAttachmentNode(int32_t bone) const;

    // Segment overrides: a hidden segment is drawn as an empty group.
    bool HideSegment(const char* name);
    bool ShowSegment(const char* name);
    void ShowAllSegments();
    bool IsSegmentHidden(const char* name) const;

    // The vertices of the body drawn last (tests); 0 before it is drawn.
    int32_t GetBodyVertexCount() const;
    const float* GetBodyVertex(int32_t index) const;

  private:
    Gap::Sg::igGroup* m_pTop = nullptr;
    Gap::Sg::igActor* m_pActor = nullptr;
    Gap::Sg::igModelViewMatrixBoneSelect* m_apAttach[kBones] = {};
};
