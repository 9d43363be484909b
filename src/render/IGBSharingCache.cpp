// The shared scene file cache: the share walk, texture and geometry comparison, lines by
// group and the memory statistics summary.
#include "render/IGBSharingCache.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/Memory.h"

using Gap::Core::igObjectList;
using Gap::Gfx::igImage;
using Gap::Sg::igAttr;
using Gap::Sg::igAttrSet;
using Gap::Sg::igGeometryAttr;
using Gap::Sg::igGeometryAttr2;
using Gap::Sg::igGroup;
using Gap::Sg::igNode;
using Gap::Sg::igTextureAttr;
using Gap::Sg::igTextureBindAttr;
using Gap::Sg::igTextureCubeAttr;

// Writes one line of at most 255 characters plus the terminator, since snprintf cuts at the size
// of the array. The byte totals appear in kilobytes and the counts as they are.
void SIGBMemoryStats::PrintSummary(char (&buffer)[256]) const
{
    // Rounds up, so a small nonzero size does not show as 0: 1 byte gives 1, 1024 give 1 and 1025
    // give 2. The sum is made in 64 bits because n + 1023 could pass INT32_MAX.
    const auto kilobytes = [](int32_t n) { return int32_t((int64_t(n) + 1023) / 1024); };
    std::snprintf(buffer, sizeof(buffer),
                  "mem(K): %d col  %d tex  %d geo   cnt: %d tex  %d geo  %d inst  %d verts",
                  kilobytes(iCollisionBytes), kilobytes(iTextureBytes), kilobytes(iGeometryBytes),
                  iTextureCount, iGeometryCount, iInstanceCount, iVertexCount);
}

// The three lists are made in the engine pool of the line's own group. Each is tested for null
// before use by the share walk and by the destructor.
SCacheLine::SCacheLine(uint32_t group)
{
    Gap::Core::igMemoryPool* pool = GetEnginePoolOrDefault(group);
    pTextures = igObjectList::instantiateFromPool(pool);
    pGeometry = igObjectList::instantiateFromPool(pool);
    pGeometry2 = igObjectList::instantiateFromPool(pool);
}

SCacheLine::~SCacheLine()
{
    for (Gap::igSmartPointer<igObjectList>* list : {&pTextures, &pGeometry, &pGeometry2})
        if (*list) (*list)->clear();
}

// ---------------------------------------------------------------------------------------

namespace
{
// The source name as compared: lower case, cut after the first "\zephra\" and then after
// the first "u:\" of what remains.
void SourceName(const igImage* image, char (&out)[igImage::kMaxName + 1])
{
    // The length is bounded because a name may fill its array without a terminator; out has one
    // more byte for it.
    size_t length = strnlen(image->_pNameString, igImage::kMaxName);
    for (size_t i = 0; i < length; ++i)
        out[i] = char(std::tolower(static_cast<unsigned char>(image->_pNameString[i])));
    out[length] = 0;
    // The heads are spelled in lower case because they are searched for in the lowered copy.
    // "C:\Zephra\Art\Wall.tga" becomes "art\wall.tga", so copies of one source under different
    // roots compare equal.
    for (const char* head : {"\\zephra\\", "u:\\"})
        if (const char* at = std::strstr(out, head))
        {
            const size_t from = size_t(at - out) + std::strlen(head);
            // The ranges overlap, hence memmove; the extra byte carries the terminator along.
            std::memmove(out, out + from, length - from + 1);
            length -= from;
        }
}

bool SameTexture(const igTextureAttr* a, const igTextureAttr* b)
{
    // The number of faces comes from a alone, so both must be cube textures or neither;
    // FindSharedTexture sees to that before calling.
    const int faces = a->isOfType(&igTextureCubeAttr::s_meta) ? igTextureAttr::kMaxImages : 1;
    for (int i = 0; i < faces; ++i)
        if (!IsSameImage(a->getImage(i), b->getImage(i))) return false;
    return true;
}

// The sum of squared differences, without a root, so callers' limits are squares too: 0.01 for
// positions allows a distance of 0.1.
float Squared(const float* a, const float* b, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// Both attributes must have the same vertex count and format: the loop reads b up to a's count and
// interprets both by the one format. FindSharedGeometry checks this first.
bool SameVertices(const igGeometryAttr& a, const igGeometryAttr& b, uint32_t format)
{
    // The format packs small counts into four-bit fields. For example, 0x10320 gives 2 weights, 3
    // indices and texture coordinates present.
    const uint32_t weights = (format >> 4) & 15u, indices = (format >> 8) & 15u;
    const bool texCoords = ((format >> 16) & 15u) != 0;
    for (int v = 0; v < a.getVertexCount(); ++v)
    {
        const igGeometryAttr::Vertex& x = a.getVertex(v);
        const igGeometryAttr::Vertex& y = b.getVertex(v);
        if ((format & igGeometryAttr::kPosition) && Squared(x.position, y.position, 3) > 0.01f) return false;
        if ((format & igGeometryAttr::kColor) && x.color != y.color) return false;
        if (texCoords && Squared(x.texCoord, y.texCoord, 2) > 1e-5f) return false;
        // Stops at the first weight that differs by more than 0.01. That difference counts only
        // when the weight has a matching index: with 3 weights and 2 indices, a mismatch at j = 2
        // is ignored.
        uint32_t j = 0;
        while (j < weights && j < 4 &&
               !(x.weights[j] - y.weights[j] > 0.01f || y.weights[j] - x.weights[j] > 0.01f))
            ++j;
        if (j < weights && j < indices) return false;
    }
    if (a.hasIndexArray() != b.hasIndexArray()) return false;
    if (!a.hasIndexArray()) return true;
    if (a.getIndexCount() != b.getIndexCount()) return false;
    for (int i = 0; i < a.getIndexCount(); ++i)
        if (a.getIndex(i) != b.getIndex(i)) return false;
    return true;
}

// Puts the attribute in place of entry index of the set, keeping the order of the others.
void ReplaceAttrAt(igAttrSet& set, int index, igAttr* attribute)
{
    // The smart pointers hold the attributes while the set is emptied; without them, an attribute
    // owned by the set alone would be destroyed before it is appended again.
    Gap::igSmartPointer<igAttr> attrs[igAttrSet::kMaxAttrs];
    const int count = set.getAttrCount();
    for (int i = 0; i < count; ++i)
        attrs[i] = i == index ? attribute : set.getAttr(i);
    set.removeAllAttrs();
    for (int i = 0; i < count; ++i)
        set.appendAttr(attrs[i].get());
}

// Estimates the memory of a texture from its image 0 only; the other faces of a cube texture are
// not added.
int32_t TextureBytes(const igTextureAttr& texture)
{
    const igImage* image = texture.getImage(0);
    if (!image) return 0;
    int64_t bytes = image->_imageSize;
    if (image->isPaletteFormat())
    {
        const int bits = image->_bitsRed + image->_bitsGrn + image->_bitsBlu + image->_bitsAlpha +
                         image->_bitsInt + image->_bitsIdx + image->_bitsDepth;
        // A palette adds four bytes for each colour the bits can address: 8 bits give 4 << 8 =
        // 1024 bytes. The cap of 40 keeps the shift within 64 bits whatever the file says.
        bytes += int64_t(4) << (bits < 40 ? bits : 40);
    }
    return bytes > INT32_MAX ? INT32_MAX : int32_t(bytes);
}

// n + add without passing the largest count (a damaged file's sizes may be anything).
void AddCount(int32_t& n, int64_t add)
{
    const int64_t sum = int64_t(n) + add;
    n = sum > INT32_MAX ? INT32_MAX : int32_t(sum);
}

// The lists of one cache line, borrowed for the length of a walk. A null list turns off sharing
// for its kind.
struct SLists
{
    igObjectList* textures;
    igObjectList* geometry;
    igObjectList* geometry2;
};

// The texture an attribute stands for: a texture attribute itself, or the texture a bind
// attribute binds; null for any other attribute and a bind of nothing.
igTextureAttr* TextureOfAttr(igAttr* attribute)
{
    if (attribute->isOfType(&igTextureAttr::s_meta)) return static_cast<igTextureAttr*>(attribute);
    if (!attribute->isOfType(&igTextureBindAttr::s_meta)) return nullptr;
    return Gap::Sg::getBoundTexture(*static_cast<igTextureBindAttr*>(attribute));
}

// Walks the graph depth first, replacing duplicates with the attributes already in the lists and
// adding new ones to them. Answers the last texture met, in its kept form, so a child's texture
// overrides the node's own. The depth limit ends the descent in a very deep or cyclic graph.
igTextureAttr* ShareNode(igNode* node, const SLists& lists, SIGBMemoryStats& stats, int depth)
{
    if (!node || depth > 64) return nullptr;
    igTextureAttr* result = nullptr;
    if (node->isOfType(&igAttrSet::s_meta))
    {
        auto* set = static_cast<igAttrSet*>(node);
        for (int i = 0; i < set->getAttrCount(); ++i)
        {
            igAttr* attribute = set->getAttr(i);
            if (attribute->isOfType(&igGeometryAttr::s_meta))
            {
                if (!lists.geometry) continue;
                // Every use counts as an instance, while the geometry, byte and vertex counts
                // below grow only for geometry new to the list. Two equal meshes give 2 instances
                // and 1 geometry.
                AddCount(stats.iInstanceCount, 1);
                int32_t bytes = 0, vertices = 0;
                igGeometryAttr* kept = FindSharedGeometry(
                    *lists.geometry, static_cast<igGeometryAttr*>(attribute), bytes, vertices);
                // Null means that the search has just appended this attribute as new. The
                // attribute itself comes back when the graph reaches it again, and then nothing
                // needs replacing.
                if (!kept)
                {
                    AddCount(stats.iGeometryCount, 1);
                    AddCount(stats.iGeometryBytes, bytes);
                    AddCount(stats.iVertexCount, vertices);
                }
                else if (kept != attribute)
                    ReplaceAttrAt(*set, i, kept);
                continue;
            }
            if (attribute->isOfType(&igGeometryAttr2::s_meta))
            {
                if (!lists.geometry2) continue;
                AddCount(stats.iInstanceCount, 1);
                // This kind is appended without a comparison, so one met twice is listed and
                // counted twice, and its bytes and vertices are not counted.
                lists.geometry2->append(attribute);
                AddCount(stats.iGeometryCount, 1);
                continue;
            }
            igTextureAttr* texture = TextureOfAttr(attribute);
            if (!texture) continue;
            // Without a texture list the first texture found ends the visit to this node, before
            // its remaining attributes and its children.
            if (!lists.textures) return texture;
            if (igTextureAttr* kept = FindSharedTexture(*lists.textures, texture))
            {
                // The set uses (or binds) the kept texture in place of its duplicate.
                if (kept != texture)
                {
                    // A texture held directly is swapped in the set, which keeps count and order,
                    // so the loop index stays valid. A bind attribute stays in place and is only
                    // pointed at the kept texture.
                    if (attribute == texture)
                        ReplaceAttrAt(*set, i, kept);
                    else
                        static_cast<igTextureBindAttr*>(attribute)->setTextureAttr(kept);
                }
                result = kept;
            }
            else
            {
                AddCount(stats.iTextureCount, 1);
                AddCount(stats.iTextureBytes, TextureBytes(*texture));
                result = texture;
            }
        }
    }
    if (node->isOfType(&igGroup::s_meta))
        for (igNode* child : static_cast<igGroup*>(node)->getChildren())
            if (igTextureAttr* found = ShareNode(child, lists, stats, depth + 1)) result = found;
    return result;
}

// The first texture of the node's own attributes, else the last child's result.
igTextureAttr* FindFirstTexture(igNode* node, int depth)
{
    if (!node || depth > 64) return nullptr;
    if (node->isOfType(&igAttrSet::s_meta))
    {
        const auto* set = static_cast<const igAttrSet*>(node);
        for (int i = 0; i < set->getAttrCount(); ++i)
            if (igTextureAttr* texture = TextureOfAttr(set->getAttr(i))) return texture;
    }
    // Every child is visited, and one without a texture does not erase what an earlier one found.
    igTextureAttr* result = nullptr;
    if (node->isOfType(&igGroup::s_meta))
        for (igNode* child : static_cast<igGroup*>(node)->getChildren())
            if (igTextureAttr* found = FindFirstTexture(child, depth + 1)) result = found;
    return result;
}
} // namespace

// Images are compared by source name alone, never by size or pixels. Two null images are the same,
// which lets textures with the same empty faces match.
bool IsSameImage(const igImage* a, const igImage* b)
{
    if (!a || !b) return !a && !b;
    // An image without a source name says nothing of where it came from (the texture
    // files made from the game's own images carry none): it is the same only as itself.
    if (!a->_pNameString[0] || !b->_pNameString[0]) return a == b;
    char x[igImage::kMaxName + 1], y[igImage::kMaxName + 1];
    SourceName(a, x);
    SourceName(b, y);
    return strcasecmp(x, y) == 0;
}

// Answers the listed texture equal to this one, which may be the texture itself, or appends it and
// answers null. Callers rely on null meaning "new" to count it once.
igTextureAttr* FindSharedTexture(igObjectList& list, igTextureAttr* texture)
{
    const bool cube = texture->isOfType(&igTextureCubeAttr::s_meta);
    for (int i = 0; i < list.getCount(); ++i)
    {
        auto* kept = static_cast<igTextureAttr*>(list.get(i));
        // A cube texture must not match a flat one merely because their first images agree.
        if (kept->isOfType(&igTextureCubeAttr::s_meta) != cube) continue;
        if (kept == texture || SameTexture(kept, texture)) return kept;
    }
    list.append(texture);
    return nullptr;
}

// Works as FindSharedTexture does, and also reports the size of the attribute. bytes is written
// only for more than one vertex, so the caller sets it to 0 beforehand.
igGeometryAttr* FindSharedGeometry(igObjectList& list, igGeometryAttr* attribute, int32_t& bytes,
                                   int32_t& vertices)
{
    const int n = attribute->getVertexCount();
    const uint32_t format = attribute->_vertexFormat;
    vertices = n;
    if (n > 1)
    {
        const int64_t stride = int64_t(n) * attribute->getStride();
        const uint32_t weights = (format >> 4) & 15u, indices = (format >> 8) & 15u;
        // The size by the format's parts, used when it exceeds the attribute's own stride. 100
        // vertices with position, normal and texture coordinates take 100 * 32 = 3200 bytes; a
        // stride of 36 would raise that to 3600.
        const int64_t packed =
            int64_t(n) * ((format & igGeometryAttr::kPosition ? 12 : 0) +
                          (format & igGeometryAttr::kNormal ? 12 : 0) + (((format >> 16) & 15u) ? 8 : 0) +
                          (format & igGeometryAttr::kColor ? 4 : 0) + indices + 4 * weights);
        const int64_t estimate = stride > packed ? stride : packed;
        bytes = estimate > INT32_MAX ? INT32_MAX : int32_t(estimate);
    }
    for (int i = 0; i < list.getCount(); ++i)
    {
        auto* kept = static_cast<igGeometryAttr*>(list.get(i));
        if (kept == attribute) return kept;
        // These cheap tests come before the walk over the vertices, and they also establish the
        // equal count and format that SameVertices needs.
        if (kept->getVertexCount() != n || kept->_primType != attribute->_primType ||
            kept->_numPrims != attribute->_numPrims || kept->_vertexFormat != format)
            continue;
        if (SameVertices(*kept, *attribute, format)) return kept;
    }
    list.append(attribute);
    return nullptr;
}

// ---------------------------------------------------------------------------------------

SCacheLine* CIGBSharingCache::Line(uint32_t group)
{
    // Makes the group's line on first use; null when the map cannot take another.
    uint32_t at = m_lines.find(group);
    if (at == quib::null_index) at = m_lines.insert(group, group);
    return at == quib::null_index ? nullptr : &m_lines.value(at);
}

const SCacheLine* CIGBSharingCache::GetLine(uint32_t group) const
{
    const uint32_t at = m_lines.find(group);
    return at == quib::null_index ? nullptr : &m_lines.value(at);
}

bool CIGBSharingCache::HasLine(uint32_t group) const
{
    return GetLine(group) != nullptr;
}

igTextureAttr* CIGBSharingCache::ShareSceneGraph(igNode* node, uint32_t group, SIGBMemoryStats* stats,
                                                 bool share)
{
    // Without sharing, the graph is only read and no line is made for the group.
    if (!share) return FindFirstTexture(node, 0);
    // Takes the counts when the caller wants none. A caller's own stats are added to, not reset,
    // so one object can total several scenes.
    SIGBMemoryStats own;
    SCacheLine* line = Line(group);
    const SLists lists = {line ? line->pTextures.get() : nullptr, line ? line->pGeometry.get() : nullptr,
                          line ? line->pGeometry2.get() : nullptr};
    return ShareNode(node, lists, stats ? *stats : own, 0);
}

// The line's destructor empties its lists. A later share for the group starts a new line, so its
// scenes no longer match against attributes kept before.
void CIGBSharingCache::ReleaseLine(uint32_t group)
{
    m_lines.erase_at(m_lines.find(group));
}

void CIGBSharingCache::Clear()
{
    m_lines.clear();
}
