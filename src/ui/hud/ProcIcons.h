// A list of icon quads cut from an icon sheet, handed to the renderer as procedural
// geometry: the talent icons a fight style shows.
#pragma once
#include <cstdint>

#include "render/ProcGeometry.h"

class CProcIcons : public IProcGeometryGenerator
{
  public:
    static constexpr int32_t kMaxIcons = 32;
    struct SIcon
    {
        SVec3 m_avCorners[4];
        float m_fU0, m_fV0, m_fU1, m_fV1;
        uint32_t m_uColour;
    };

    // False when the list is full.
    bool Add(const SIcon& icon);
    void Clear() { m_iCount = 0; }
    int32_t GetCount() const { return m_iCount; }

    void Generate(IProcGeometryBuilder& builder) override;
    const char* GetGeneratorName() const override { return "CProcIcons"; }

  private:
    SIcon m_aIcons[kMaxIcons];
    int32_t m_iCount = 0;
};
