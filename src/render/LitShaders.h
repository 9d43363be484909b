// The lit shader table: the vertex and pixel variants of lit drawing as they register,
// the last of each (the markers that switch a playfield's list drawing to lit mode), and
// the choice of the variants to draw with.
#pragma once
#include <cstdint>

#include "gap/Sg.h"

class SLitShaderTable
{
  public:
    static constexpr int32_t kMaxVertexVariants = 32;
    static constexpr int32_t kMaxPixelVariants = 1280;

    // False for null or a full table.
    bool RegisterVertexVariant(Gap::Sg::igVertexShaderBindAttr* variant);
    bool RegisterPixelVariant(Gap::Sg::igPixelShaderBindAttr* variant);
    // The last registered variant of each kind, null while none is.
    Gap::Sg::igVertexShaderBindAttr* GetLastVertexVariant() const;
    Gap::Sg::igPixelShaderBindAttr* GetLastPixelVariant() const;
    // The variants to draw with for the current feature constants; false when a kind has
    // none.
    bool SelectVariants(Gap::Sg::igVertexShaderBindAttr*& vertex,
                        Gap::Sg::igPixelShaderBindAttr*& pixel) const;
    // Forgets every variant.
    void Clear();

  private:
    Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr> m_vertex[kMaxVertexVariants];
    int32_t m_iVertexCount = 0;
    // Pixel variants are many: their table is made on first registration.
    Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr>* m_pPixel = nullptr;
    int32_t m_iPixelCount = 0;
};

SLitShaderTable& GetLitShaderTable();
