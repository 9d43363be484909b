// The drawing geometry builder as a benchmark holds it: a vertex store of a given room and
// an output list, started again for every frame.
#pragma once
#include <cstdint>

#include "gap/SceneData.h"
#include "render/ProcGeometryBuilder.h"

namespace bench
{
struct SFrameBuilder
{
    explicit SFrameBuilder(int32_t room)
        : m_builder(room, 1, 16, 1), m_out(Gap::Sg::igAttrList::instantiateFromPool(nullptr))
    {
    }
    void Start()
    {
        StartProcGeometryFrame();
        m_builder.Reset();
        m_out->clear();
        m_builder.SetOutput(m_out.get(), false);
    }
    int32_t Count() const { return m_builder.State().m_iUsed; }
    CProcGeometryBuilder m_builder;
    Gap::igSmartPointer<Gap::Sg::igAttrList> m_out;
};
} // namespace bench
