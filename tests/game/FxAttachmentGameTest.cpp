// The effect primitive base's attachment on the demo zone's entities: the attachment
// matrix in its cases (an actor with and without a bone, a model without a skeleton, an
// entity without a model of the following and the camera kinds, no owner), and a removed
// owner that leaves size and colour to the curves.
#include <cmath>

#include "actors/Actor.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "fx/FxPrimitiveBase.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "render/Model.h"

namespace
{
bool Near(const Gap::Math::igVec3f& a, const SVec3& b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}
SVec3 Centre(const CEntity& entity)
{
    SVec3 centre;
    entity.GetCenter(centre);
    return centre;
}
} // namespace

TEST_F(GameTest, TheAttachmentMatrixOnTheDemoZonesEntities)
{
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    CEntity *actor = nullptr, *prop = nullptr, *bare = nullptr;
    for (int32_t i = 0; i < SEntitySet::kBits; ++i)
    {
        CEntity* e = GetWorld()->GetEntityByIndex(i);
        if (!e) continue;
        IModel* model = GetEntityModelRef(e->GetHandle())->Get();
        if (!actor && AsActor(e) && model && model->GetActor()) actor = e;
        if (!prop && model && !model->GetActor() && !AsActor(e)) prop = e;
        if (!bare && !model && GetGameEntity(e->GetHandle()) == nullptr) bare = e;
    }
    ASSERT_TRUE(actor && prop && bare);

    struct SCase
    {
        const char* m_pszWhat;
        CEntity* m_pOwner;
        int32_t m_iBone;
        uint32_t m_uFlags;
        bool m_bFound;
        bool m_bOrigin; // else the centre
    } cases[] = {
        {"a model, own position", actor, 3, kFxFlagOwnPosition, true, true},
        {"a model without a skeleton, no node", prop, -1, 0, true, false},
        {"an actor without a bone", actor, -1, 0, true, false},
        {"an actor's bone the skeleton cannot give", actor, 6, 0, true, false},
        {"no model, following kind", bare, -1, kFxFlagFollowEntity, true, false},
        {"no model, following kind, own position", bare, -1, kFxFlagFollowEntity | kFxFlagOwnPosition, true, true},
        {"no model, non-following kind", bare, -1, kFxFlagNoFollow, true, false},
        {"no model, camera kind", bare, -1, kFxFlagCameraAttach, false, false},
        {"no model, no kind", bare, -1, 0, false, false},
    };
    for (const SCase& c : cases)
    {
        CFxPrimitiveBase p;
        p.SetPrimitiveFlags(c.m_uFlags);
        p.SetAttachment(c.m_pOwner->GetHandle(), c.m_iBone, 0.0f, handle_str<3>());
        Gap::Math::igMatrix44f m;
        m.makeIdentity();
        EXPECT_EQ(p.GetAttachMatrix(m, 0.0f, true), c.m_bFound) << c.m_pszWhat;
        if (!c.m_bFound) continue;
        const SVec3 expected = c.m_bOrigin ? c.m_pOwner->GetOrigin() : Centre(*c.m_pOwner);
        EXPECT_TRUE(Near(m.getTranslation(), expected)) << c.m_pszWhat;
        EXPECT_TRUE(Near(m.getRow(0), AnglesToDirection(c.m_pOwner->GetAngles()))) << c.m_pszWhat;
        uint32_t entity = 0;
        int32_t bone = 0;
        handle_str<3> node;
        p.GetAttachment(entity, bone, node);
        EXPECT_TRUE(node.empty()) << c.m_pszWhat << ": the default node name goes when no node is found";
    }

    // A primitive that follows its owner's time scale takes it over at its first step: the
    // demo actor runs at 1, so a primitive spawned at half speed speeds up and its life
    // shrinks back; one that ignores time scales keeps both.
    for (const bool ignores : {false, true})
    {
        CFxPrimitiveBase timed;
        timed.SetPrimitiveFlags2(kFxFlag2OwnerTimeScale | (ignores ? kFxFlag2NoTimeScale : 0u));
        timed.SetAttachment(actor->GetHandle(), -1, 0.0f, handle_str<3>());
        timed.SetTimeScale(0.5f);
        timed.SetTiming(10.0f, 2.0f);
        float dt = 0.1f;
        timed.ScaleTimeStep(dt);
        EXPECT_FLOAT_EQ(dt, 0.1f) << ignores;
        EXPECT_FLOAT_EQ(timed.GetLife(), 2.0f) << ignores;
        EXPECT_FLOAT_EQ(timed.GetTimeScale(), 1.0f) << ignores;
    }

    // An owner removed while attached: its scale and colour no longer apply.
    CFxPrimitiveBase p;
    p.SetPrimitiveFlags2(kFxFlag2ScaleSize | kFxFlag2OwnerScale | kFxFlag2OwnerColourA | kFxFlag2OwnerColourB);
    SFxCurve half;
    half.c = 0.5f;
    p.SetColors(half, half, half);
    p.SetAlpha(half);
    p.SetSize(half, 1.0f);
    p.SetAttachment(actor->GetHandle(), -1, 0.0f, handle_str<3>());
    float rgba[4];
    p.GetColor(rgba, 0.0f);
    EXPECT_EQ(rgba[0], 1.0f) << "the owner's colour while it lives";
    actor->Remove(nullptr, 0.0f, true);
    ASSERT_TRUE(Frame());
    ASSERT_FALSE(IsEntityHandleValid(actor->GetHandle()));
    p.GetColor(rgba, 0.0f);
    EXPECT_EQ(rgba[0], 0.5f);
    EXPECT_FLOAT_EQ(p.GetSize(0.0f, 1.0f), 0.5f);
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    EXPECT_FALSE(p.GetAttachMatrix(m, 0.0f, false)) << "a removed owner gives no matrix";
}
