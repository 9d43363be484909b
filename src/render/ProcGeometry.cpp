// Procedural geometry components, the null backend's texture sizes and its recording of
// the primitives generators build in a drawn frame.
#include "render/ProcGeometry.h"

#include <strings.h>

#include "quib/string.h"
#include "render/Model.h"

namespace
{
struct SProcComponent
{
    const IModel* m_pModel;
    IProcGeometryGenerator* m_pGenerator;
    uint32_t m_uTexture;
};
SProcComponent s_aComponents[kMaxProcModels] = {};

struct SNullTexture
{
    quib::string_vs<128> m_name;
    uint32_t m_uWidth, m_uHeight;
};
constexpr int32_t kMaxNullTextures = 32;
SNullTexture s_aTextures[kMaxNullTextures] = {};
int32_t s_iTextureCount = 0;

constexpr int32_t kMaxRecorded = 64;
SRecordedProcPrimitive s_aRecorded[kMaxRecorded] = {};
int32_t s_iRecorded = 0;

SProcComponent* FindComponent(const IModel* model)
{
    for (SProcComponent& component : s_aComponents)
        if (model && component.m_pModel == model) return &component;
    return nullptr;
}

// Records one generator's primitives; corners and vertices beyond four and primitives
// beyond the frame's table are dropped.
class CRecordingBuilder final : public IProcGeometryBuilder
{
  public:
    CRecordingBuilder(const char* name, uint32_t texture) : m_pszName(name), m_uTexture(texture) {}
    void BeginPrimitive(int32_t kind, const SVec3* corners, int32_t cornerCount) override
    {
        m_pCurrent = s_iRecorded < kMaxRecorded ? &s_aRecorded[s_iRecorded++] : nullptr;
        if (!m_pCurrent) return;
        *m_pCurrent = {};
        m_pCurrent->m_pszGenerator = m_pszName;
        m_pCurrent->m_uTexture = m_uTexture;
        m_pCurrent->m_iKind = kind;
        for (int32_t i = 0; corners && i < cornerCount && i < kMaxCorners; ++i)
            m_pCurrent->m_avCorners[m_pCurrent->m_iCornerCount++] = corners[i];
    }
    void AddVertex(const SProcVertex& vertex) override
    {
        if (m_pCurrent && m_pCurrent->m_iVertexCount < kMaxCorners)
            m_pCurrent->m_aVertices[m_pCurrent->m_iVertexCount++] = vertex;
    }
    void EndPrimitive() override
    {
        if (m_pCurrent) m_pCurrent->m_bEnded = true;
        m_pCurrent = nullptr;
    }

  private:
    const char* m_pszName;
    uint32_t m_uTexture;
    SRecordedProcPrimitive* m_pCurrent = nullptr;
};
} // namespace

bool SetModelProcGeometry(IModel* model, IProcGeometryGenerator* generator, uint32_t texture)
{
    if (!model || !generator) return false;
    SProcComponent* component = FindComponent(model);
    for (SProcComponent& free : s_aComponents)
        if (!component && !free.m_pModel) component = &free;
    if (!component) return false;
    *component = {model, generator, texture};
    return true;
}

void ClearModelProcGeometry(const IModel* model)
{
    if (SProcComponent* component = FindComponent(model)) *component = {};
}

bool HasModelProcGeometry(const IModel* model)
{
    return FindComponent(model) != nullptr;
}

bool GetTexturePixelSize(const char* name, uint32_t& width, uint32_t& height)
{
    for (int32_t i = 0; name && i < s_iTextureCount; ++i)
        if (strcasecmp(s_aTextures[i].m_name.c_str(), name) == 0)
        {
            width = s_aTextures[i].m_uWidth;
            height = s_aTextures[i].m_uHeight;
            return true;
        }
    return false;
}

bool DescribeNullTexture(const char* name, uint32_t width, uint32_t height)
{
    if (!name || !name[0]) return false;
    for (int32_t i = 0; i < s_iTextureCount; ++i)
        if (strcasecmp(s_aTextures[i].m_name.c_str(), name) == 0)
        {
            s_aTextures[i].m_uWidth = width;
            s_aTextures[i].m_uHeight = height;
            return true;
        }
    if (s_iTextureCount >= kMaxNullTextures) return false;
    s_aTextures[s_iTextureCount++] = {name, width, height};
    return true;
}

void ClearNullTextures()
{
    s_iTextureCount = 0;
}

int32_t DrawProcGeometryFrame()
{
    s_iRecorded = 0;
    for (const SProcComponent& component : s_aComponents)
    {
        if (!component.m_pModel || !component.m_pGenerator || !component.m_pModel->IsPlaced()) continue;
        CRecordingBuilder builder(component.m_pGenerator->GetGeneratorName(), component.m_uTexture);
        component.m_pGenerator->Generate(builder);
    }
    return s_iRecorded;
}

int32_t GetRecordedProcPrimitiveCount()
{
    return s_iRecorded;
}

const SRecordedProcPrimitive* GetRecordedProcPrimitive(int32_t index)
{
    return index >= 0 && index < s_iRecorded ? &s_aRecorded[index] : nullptr;
}
