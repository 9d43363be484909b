// The lit shader table's registration and choice of variants.
#include "render/LitShaders.h"

bool SLitShaderTable::RegisterVertexVariant(Gap::Sg::igVertexShaderBindAttr* variant)
{
    if (!variant || m_iVertexCount >= kMaxVertexVariants) return false;
    m_vertex[m_iVertexCount++] = variant;
    return true;
}

bool SLitShaderTable::RegisterPixelVariant(Gap::Sg::igPixelShaderBindAttr* variant)
{
    if (!variant || m_iPixelCount >= kMaxPixelVariants) return false;
    if (!m_pPixel) m_pPixel = new Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr>[kMaxPixelVariants];
    m_pPixel[m_iPixelCount++] = variant;
    return true;
}

Gap::Sg::igVertexShaderBindAttr* SLitShaderTable::GetLastVertexVariant() const
{
    return m_iVertexCount ? m_vertex[m_iVertexCount - 1].get() : nullptr;
}

Gap::Sg::igPixelShaderBindAttr* SLitShaderTable::GetLastPixelVariant() const
{
    return m_iPixelCount ? m_pPixel[m_iPixelCount - 1].get() : nullptr;
}

bool SLitShaderTable::SelectVariants(Gap::Sg::igVertexShaderBindAttr*& vertex,
                                     Gap::Sg::igPixelShaderBindAttr*& pixel) const
{
    // TODO(render): the choice by the variants' feature signatures against the feature
    // constants, with the variant names' parsing of the shader cache; until then the first
    // registered variant of each kind draws.
    if (!m_iVertexCount || !m_iPixelCount) return false;
    vertex = m_vertex[0].get();
    pixel = m_pPixel[0].get();
    return true;
}

void SLitShaderTable::Clear()
{
    for (int32_t i = 0; i < m_iVertexCount; ++i)
        m_vertex[i] = nullptr;
    for (int32_t i = 0; i < m_iPixelCount; ++i)
        m_pPixel[i] = nullptr;
    m_iVertexCount = m_iPixelCount = 0;
}

SLitShaderTable& GetLitShaderTable()
{
    // Kept until the process ends.
    static SLitShaderTable* s_table = new SLitShaderTable();
    return *s_table;
}
