// The automap's data and geometry: a zone's ".zam" file (origin, vertices with alpha, a
// triangle strip per 240-unit tile) read whole into memory pool 21 and checked, and the
// generator that writes the strips around the map centre, shaded by the explored-area
// grid, straight into the geometry builder's streams.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "render/ProcGeometry.h"

// The automap's settings shared by the HUD component, the generator and the HUD.
struct SAutoMapShared
{
    uint32_t mode = 0;
    float scale = 0.05f;
    int32_t zoom = 8;
    float radius = 1680.0f;
    SVec3 screenPosition{};
    float markerSize = 20.0f;
    float alpha = 1.0f;
    float rotation = 0.0f;
    SVec3 centre{};
};
SAutoMapShared& GetAutoMapShared();

// What a ".zam" file holds, as offsets into its bytes; filled only for a sound file.
struct SZamLayout
{
    static constexpr int32_t kTiles = 41;
    static constexpr int32_t kHeaderBytes = 8;
    static constexpr int32_t kTableBytes = kTiles * kTiles * 4;
    int16_t originX = 0, originY = 0;
    int32_t vertexCount = 0;
    int32_t tableOffset = 0;
    int32_t listsOffset = 0;
    int32_t listCount = 0;
};
// Checks a whole file: version 10, a vertex count that is not negative, the header, the
// vertex table (padded to 4 bytes) and the tile table inside the file, every list inside
// the file with vertex indices below the count, and every tile entry -1 or the number of
// a list. False for any fault.
bool ParseZamLayout(const uint8_t* data, int32_t size, SZamLayout& out);

class CAutomapGenerator final : public IProcGeometryGenerator
{
  public:
    static constexpr int32_t kVersion = 10;
    static constexpr float kTileSize = 240.0f;
    // The largest file read: a full vertex table and lists for every tile with room.
    static constexpr int32_t kMaxFileBytes = 1 << 20;
    static constexpr uint32_t kPool = 21;

    CAutomapGenerator() = default;
    ~CAutomapGenerator() override { Free(); }
    CAutomapGenerator(const CAutomapGenerator&) = delete;
    CAutomapGenerator& operator=(const CAutomapGenerator&) = delete;

    // Frees what was loaded, then reads the file; false (nothing loaded) when it cannot be
    // read or is damaged. A loaded file sets the explored grid's origin.
    bool LoadData(const char* path);
    // The same from bytes in memory (copied into the pool).
    bool LoadFromMemory(const uint8_t* data, int32_t size);
    void Free();
    bool HasData() const { return m_pData != nullptr; }
    int16_t GetOriginX() const { return m_layout.originX; }
    int16_t GetOriginY() const { return m_layout.originY; }
    int32_t GetVertexCount() const { return m_layout.vertexCount; }
    // The strip of tile (tx, ty): its count and indices; null without one.
    const uint8_t* GetTileList(int32_t tx, int32_t ty) const;

    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "CAutomapGenerator"; }

    // A vertex as the generator reads it.
    struct SPoint
    {
        float x, y;
        uint32_t alpha;
    };

  private:
    // Checks and expands a file's bytes held in the pool (freed when damaged).
    bool Adopt(uint8_t* data, int32_t size);

    // A tile's strip: its indices in the file's bytes, their count, and 1 when every
    // vertex lies within the tile's square.
    struct STile
    {
        const uint8_t* indices;
        int32_t count;
        uint32_t inside;
    };
    uint8_t* m_pData = nullptr;
    STile* m_pTiles = nullptr;
    SPoint* m_pPoints = nullptr;
    SZamLayout m_layout;
};
