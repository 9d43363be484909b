// Test support: a procedural model drawn once the way the playfield's cull draws it (its
// generators in list order through a fresh builder, then the node's close), read back as
// strips of vertices, and the texture bound at stage 0 of the model's attributes.
#pragma once
#include <vector>

#include "gap/SceneData.h"
#include "gap/Sg.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometryBuilder.h"

namespace proctest
{
struct SStrip
{
    int32_t m_iPrimitive;
    std::vector<SProcBuilderVertex> m_vertices;
    // Lit strips only: each vertex's normal, tangent and binormal.
    std::vector<SProcBuilderLitVertex> m_lit;
};

inline CModelProceduralGeometry* Component(IModel* model)
{
    return model ? static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry()) : nullptr;
}

// The strips the generators write at the time, lit or not, stitched or not, through a
// fresh builder as the playfield's cull does.
inline std::vector<SStrip> DrawGenerators(IProcGeometryGenerator* const* generators, int32_t count,
                                          float time, bool lit, bool stitched)
{
    std::vector<SStrip> strips;
    static CProcGeometryBuilder s_builder(20000, 1, 20000, 1);
    StartProcGeometryFrame();
    s_builder.Reset();
    Gap::igSmartPointer<Gap::Sg::igAttrList> out = Gap::Sg::igAttrList::instantiateFromPool(nullptr);
    s_builder.SetOutput(out.get(), lit);
    if (lit)
        s_builder.Lit().SetAutoStitch(stitched);
    else
        s_builder.SetAutoStitch(stitched);
    Gap::Math::igMatrix44f view;
    view.makeIdentity();
    for (int32_t i = 0; i < count; ++i)
        if (generators[i]) generators[i]->Generate(s_builder, time, &view, lit);
    s_builder.FinishOutput();
    for (int i = 0; i < out->getCount(); ++i)
    {
        const auto* attr = static_cast<const Gap::Sg::igGeometryAttr2*>(out->get(i));
        SStrip strip{attr->getPrimitive(), {}, {}};
        for (int32_t k = attr->getFirst(); k < attr->getFirst() + attr->getCount(); ++k)
        {
            if (!lit)
            {
                strip.m_vertices.push_back(s_builder.GetVertices()[k]);
                continue;
            }
            const SProcBuilderLitVertex& v = s_builder.Lit().GetVertices()[k];
            strip.m_lit.push_back(v);
            strip.m_vertices.push_back({{v.m_afPosition[0], v.m_afPosition[1], v.m_afPosition[2]},
                                        v.m_uColour,
                                        {v.m_afUV[0], v.m_afUV[1]}});
        }
        strips.push_back(strip);
    }
    return strips;
}

inline std::vector<SStrip> DrawGenerator(IProcGeometryGenerator& generator, float time = 0.0f,
                                         bool lit = false)
{
    IProcGeometryGenerator* one = &generator;
    return DrawGenerators(&one, 1, time, lit, false);
}

// The strips the model's generators write at the time; none for a model without any.
inline std::vector<SStrip> Draw(IModel* model, float time = 0.0f)
{
    CModelProceduralGeometry* component = Component(model);
    if (!component || !component->GetNode()) return {};
    std::vector<IProcGeometryGenerator*> generators;
    for (int32_t i = 0; i < component->GetGeneratorCount(); ++i)
        generators.push_back(component->GetGenerator(i));
    return DrawGenerators(generators.data(), int32_t(generators.size()), time, component->IsLit(),
                          component->GetNode()->m_bAutoStitch);
}

// The texture bound at stage 0 of the model's attributes (0: none).
inline uint32_t Texture(IModel* model)
{
    auto* attributes = model ? static_cast<CModelAttributes*>(model->GetAttributes()) : nullptr;
    Gap::Sg::igAttrSet* set = attributes ? attributes->GetAttrSet() : nullptr;
    for (int i = 0; set && i < set->getAttrCount(); ++i)
    {
        const Gap::Sg::igAttr* attr = set->getAttr(i);
        if (attr && attr->isOfType(&Gap::Sg::igTextureBindAttr::s_meta))
        {
            const auto* bind = static_cast<const Gap::Sg::igTextureBindAttr*>(attr);
            if (bind->getUnit() == 0) return uint32_t(bind->getTexture());
        }
    }
    return 0;
}
} // namespace proctest
