// The transform component of a test's own model: a matrix, and one named node at a fixed
// matrix, recording every name asked for.
#pragma once
#include <string>
#include <vector>

#include "render/ModelComponents.h"

class CTestTransform final : public IModelTransform
{
  public:
    CTestTransform() { m_nodeMatrix.makeTranslation({0.0f, 0.0f, 50.0f}); }
    int32_t GetKind() const override { return kCompTransform; }
    void SetMatrix(const Gap::Math::igMatrix44f& matrix) override { m_matrix = matrix; }
    void GetMatrix(Gap::Math::igMatrix44f& out, float) const override { out = m_matrix; }
    void SetPositionAnglesScale(const SVec3&, const SVec3&, float) override {}
    void ClearBound() override {}
    void SetBound(const SVec3&, const SVec3&) override {}
    bool GetNodeWorldPosition(const char*, SVec3&, SVec3&) const override { return false; }
    bool GetNodeWorldMatrix(const char* name, Gap::Math::igMatrix44f& out) const override
    {
        m_asked.push_back(name ? name : "");
        if (!name || m_node != name) return false;
        out = m_nodeMatrix;
        return true;
    }
    bool GetNodeLocalPosition(const char*, SVec3&, SVec3&) const override { return false; }
    bool GetNodeLocalMatrix(const char*, Gap::Math::igMatrix44f&) const override { return false; }

    Gap::Math::igMatrix44f m_matrix;
    // "" knows no node.
    std::string m_node;
    Gap::Math::igMatrix44f m_nodeMatrix;
    mutable std::vector<std::string> m_asked;
};
