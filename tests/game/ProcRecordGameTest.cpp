// Procedural geometry that a playfield's cull generates in the running game is recorded
// with its generator, model, stage-0 texture and playfield, and every
// vertex, also of a strip written straight into the drawing builder's streams.
#include <cstring>

#include "game/GameFixture.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometry.h"
#include "render/Scene.h"

namespace
{
// Writes a four-vertex strip through the direct streams, then a two-vertex one that is too
// short to draw; each vertex's x is its index.
class CRawStrips final : public IProcGeometryGenerator
{
  public:
    void Generate(IProcGeometryBuilder& builder, float, const Gap::Math::igMatrix44f*, bool) override
    {
        for (int32_t strip : {4, 2})
        {
            float* position = nullptr;
            uint32_t* colour = nullptr;
            float* uv = nullptr;
            int32_t ps = 0, cs = 0, us = 0, room = 0;
            builder.GetWritePointers(position, colour, uv, ps, cs, us, room);
            if (!position || room < strip) return;
            for (int32_t i = 0; i < strip; ++i)
            {
                auto* at = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(position) + i * ps);
                at[0] = float(i);
                at[1] = 0.0f;
                at[2] = 100.0f + float(i);
                *reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(colour) + i * cs) = 0xFF0000FFu + uint32_t(i);
            }
            builder.EndRaw(1, strip);
        }
    }
    const char* GetName() const override { return "RawStrips"; }
};

std::vector<const SRecordedProcPrimitive*> RecordedOf(const IModel* model)
{
    std::vector<const SRecordedProcPrimitive*> out;
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
        if (GetRecordedProcPrimitive(i)->m_pModel == model) out.push_back(GetRecordedProcPrimitive(i));
    return out;
}
} // namespace

TEST_F(GameTest, WhatAPlayfieldsCullGeneratesIsRecordedWithItsModelTextureAndPlayfield)
{
    ASSERT_TRUE(Frame());
    IPlayfield* hud = GetScene().GetPlayfield(2);
    ASSERT_NE(hud, nullptr);
    hud->Enable();
    CRawStrips generator;
    CSafePtr<IModel> model;
    CreateModel(model, GetProceduralModelPolicy());
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(SetProcModelGenerator(model, &generator, 77));
    model->SetBounds({-10000.0f, 0.0f, -10000.0f}, {10000.0f, 0.0f, 10000.0f});
    Gap::Math::igMatrix44f transform;
    transform.makeIdentity();
    transform.setTranslation({0.0f, -800.0f, 0.0f});
    model->GetTransform()->SetMatrix(transform);

    // Not placed: nothing of it reaches a cull.
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(RecordedOf(model).empty());

    ASSERT_TRUE(hud->AttachModel(model));
    ASSERT_TRUE(Frame());
    std::vector<const SRecordedProcPrimitive*> drawn = RecordedOf(model);
    ASSERT_EQ(drawn.size(), 2u);
    for (const SRecordedProcPrimitive* p : drawn)
    {
        EXPECT_STREQ(p->m_pszGenerator, "RawStrips");
        EXPECT_EQ(p->m_iPlayfield, 2);
        EXPECT_EQ(p->m_uTexture, 77u);
        EXPECT_EQ(p->m_iKind, 1);
        EXPECT_TRUE(p->m_bEnded);
    }
    ASSERT_EQ(drawn[0]->m_iVertexCount, 4);
    EXPECT_EQ(drawn[1]->m_iVertexCount, 2) << "recorded as written, though too short to draw";
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(drawn[0]->m_aVertices[i].m_vPosition.x, float(i));
        EXPECT_EQ(drawn[0]->m_aVertices[i].m_vPosition.z, 100.0f + float(i));
        EXPECT_EQ(drawn[0]->m_aVertices[i].m_uColour, 0xFF0000FFu + uint32_t(i));
    }

    // Given back: the recording no longer names the model.
    hud->DetachModel(model);
    ClearProcModelGenerators(model);
    ReleaseModel(model);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(RecordedOf(model).empty());
}
