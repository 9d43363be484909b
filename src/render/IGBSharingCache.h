// The shared scene file cache: per precache group, the textures and geometry attributes
// that the group's loaded scenes brought in, so that a later scene of the group that holds
// a texture of the same source image, or geometry of the same vertices and indices, points
// at the one kept and drops its duplicate. A group's line goes when the group is unloaded.
#pragma once
#include <cstdint>

#include "gap/ObjectList.h"
#include "gap/SceneData.h"
#include "quib/map.h"

// Base of the debug information printers: both print operations do nothing here.
struct SExtraInfoPrinter
{
    virtual ~SExtraInfoPrinter() = default;
    virtual void PrintSummary(char (&buffer)[256]) const { buffer[0] = 0; }
    virtual void PrintDetails() const {}
};

// What a share walk kept and met.
struct SIGBMemoryStats : SExtraInfoPrinter
{
    int32_t iTextureBytes = 0;
    int32_t iTextureCount = 0;
    int32_t iGeometryBytes = 0;
    int32_t iVertexCount = 0;
    int32_t iGeometryCount = 0;
    int32_t iInstanceCount = 0;
    int32_t iCollisionBytes = 0;
    bool bPrintTextures = false;
    // The byte counts in kilobytes (rounded up), then the counts.
    void PrintSummary(char (&buffer)[256]) const override;
};

// The lists one group keeps, made in the group's own memory pool.
struct SCacheLine
{
    explicit SCacheLine(uint32_t group);
    ~SCacheLine();
    SCacheLine(const SCacheLine&) = delete;
    SCacheLine& operator=(const SCacheLine&) = delete;
    Gap::igSmartPointer<Gap::Core::igObjectList> pTextures;
    Gap::igSmartPointer<Gap::Core::igObjectList> pGeometry;
    Gap::igSmartPointer<Gap::Core::igObjectList> pGeometry2;
};

class CIGBSharingCache
{
  public:
    static constexpr int kGroups = 24;
    // With share set, shares the graph under the node with the group's line (made when the
    // group has none) and answers the texture of the last texture attribute processed;
    // with it clear, changes nothing and answers the first texture found. A null
    // statistics record is replaced by one of the call's own.
    Gap::Sg::igTextureAttr* ShareSceneGraph(Gap::Sg::igNode* node, uint32_t group, SIGBMemoryStats* stats,
                                            bool share);
    // Destroys the group's line (its lists let go of what they kept); nothing without one.
    void ReleaseLine(uint32_t group);
    // Destroys every line.
    void Clear();
    bool HasLine(uint32_t group) const;
    const SCacheLine* GetLine(uint32_t group) const;

  private:
    SCacheLine* Line(uint32_t group);
    quib::map_os<uint32_t, SCacheLine, kGroups> m_lines;
};

// The kept texture equal to the texture (same kind, same images by source name), or null
// after appending the texture to the list.
Gap::Sg::igTextureAttr* FindSharedTexture(Gap::Core::igObjectList& list, Gap::Sg::igTextureAttr* texture);
// The kept geometry attribute equal to the attribute (the attribute itself when kept), or
// null after appending it; bytes and vertices receive its size estimate and vertex count.
Gap::Sg::igGeometryAttr* FindSharedGeometry(Gap::Core::igObjectList& list, Gap::Sg::igGeometryAttr* attribute,
                                            int32_t& bytes, int32_t& vertices);
// Whether two images name the same source (case and the head before "\zephra\" ignored).
bool IsSameImage(const Gap::Gfx::igImage* a, const Gap::Gfx::igImage* b);

CIGBSharingCache& GetIGBSharingCache();
