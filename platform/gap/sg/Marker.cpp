// The reflected marker node type and its two fields; a damaged field (an empty or long
// name, a matrix of the wrong size) refuses the scene file.
#include <cstring>

#include "gap/Sg.h"

namespace Gap::Sg
{
Core::igMetaObject igMarkerNode::s_meta("igMarkerNode", nullptr, sizeof(igMarkerNode),
                                        Core::igCreateMetaInstance<igMarkerNode>);
} // namespace Gap::Sg

namespace
{
using Gap::Sg::igMarkerNode;

// Added after the meta object in this file, so that it runs later.
struct SMarkerFields
{
    SMarkerFields()
    {
        Gap::Core::igMetaField f = {};
        f.m_kind = Gap::Core::kFieldBytes;
        f.m_name = "_mName";
        f.m_setBytes = [](Gap::Core::igObject* o, const uint8_t* bytes, uint32_t size)
        {
            if (size == 0 || size > igMarkerNode::kMaxName) return false;
            auto* marker = static_cast<igMarkerNode*>(o);
            std::memcpy(marker->m_name, bytes, size);
            marker->m_name[size] = 0;
            return std::strlen(marker->m_name) == size;
        };
        igMarkerNode::s_meta.addField(f);
        f.m_name = "_mMatrix";
        f.m_setBytes = [](Gap::Core::igObject* o, const uint8_t* bytes, uint32_t size)
        {
            if (size != sizeof(float) * 16) return false;
            auto* marker = static_cast<igMarkerNode*>(o);
            for (int i = 0; i < 16; ++i)
            {
                const uint32_t word = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                                      uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
                std::memcpy(&marker->m_transform.m[i / 4][i % 4], &word, sizeof(float));
            }
            return true;
        };
        igMarkerNode::s_meta.addField(f);
    }
} g_markerFields;
} // namespace
