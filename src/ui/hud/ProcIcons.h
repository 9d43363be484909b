// Icon quads cut from a sheet of cells, over the shared pool of icon records; the talent
// icons of the fight styles and the HUD's glyphs use it.
#pragma once
#include <cstdint>

#include "render/ProcGeometry.h"

struct SProcIcon
{
    float x, y; // centre
    uint32_t colour;
    int16_t depth;
    int16_t width, height;
    uint8_t rotation; // 256 steps a turn
    uint8_t cell;
    uint8_t lastCell; // kSingleCell: one cell
};

constexpr int32_t kIconPoolSize = 64;
constexpr uint8_t kSingleCell = 255;
int32_t GetProcIconsInUse();

class CProcIcons : public IProcGeometryGenerator
{
  public:
    CProcIcons() = default;
    ~CProcIcons() { Clear(); }
    CProcIcons(const CProcIcons&) = delete;
    CProcIcons& operator=(const CProcIcons&) = delete;

    // Nothing is added when the pool or the list is full.
    void AddIconEx(const float (&position)[3], const float (&rgba)[4], const float (&size)[2], uint8_t cell,
                   float rotation, uint8_t lastCell);
    void AddIcon(const float (&position)[3], const float (&rgba)[4], float size, uint8_t cell, float rotation,
                 uint8_t lastCell);
    void Clear();
    int32_t GetCount() const { return m_iCount; }
    const SProcIcon* GetIcon(int32_t i) const;
    // The sheet layout: columns less one in the high four bits, rows less one in the low.
    void SetLayout(uint8_t layout) { m_uLayout = layout; }
    uint8_t GetLayout() const { return m_uLayout; }

    // Draws every icon, then gives them all back to the pool.
    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "CProcIcons"; }

  private:
    uint8_t m_auIndices[kIconPoolSize] = {};
    int32_t m_iCount = 0;
    uint8_t m_uLayout = 0;
};
