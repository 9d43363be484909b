// The actors' bodies in the headless game: each hero and foe draws the body of its actor
// file (boxes bound to its skeleton's bones) around where it stands, every kind in colours
// of its own, and the walk's swings move the legs.
#include <cmath>
#include <map>
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "entities/World.h"
#include "render/ActorMotion.h"

namespace
{
CActor* Named(const char* name)
{
    CEntity* entity = GetWorld() ? GetWorld()->FindEntityByName(name) : nullptr;
    return entity ? AsActor(entity) : nullptr;
}

// The body's box in world space, and whether every corner lies within reach of the actor.
struct SBodyBox
{
    float m_afMin[3] = {1e9f, 1e9f, 1e9f}, m_afMax[3] = {-1e9f, -1e9f, -1e9f};
    int32_t m_iVertices = 0;
};
SBodyBox BodyOf(const CActor& actor)
{
    SBodyBox box;
    const CActorNodes& nodes = const_cast<CActor&>(actor).GetModelActor()->GetNodes();
    box.m_iVertices = nodes.GetBodyVertexCount();
    for (int32_t i = 0; i < box.m_iVertices; ++i)
        for (int k = 0; k < 3; ++k)
        {
            box.m_afMin[k] = std::fmin(box.m_afMin[k], nodes.GetBodyVertex(i)[k]);
            box.m_afMax[k] = std::fmax(box.m_afMax[k], nodes.GetBodyVertex(i)[k]);
        }
    return box;
}
} // namespace

TEST_F(GameTest, EachActorDrawsItsBodyWhereItStands)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    std::map<std::string, std::string> skins; // skin -> an actor that wears it
    int32_t bodies = 0;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i));
        if (!actor || !actor->GetModelActor() || actor->IsDead()) continue;
        SCOPED_TRACE(actor->GetName());
        const SBodyBox body = BodyOf(*actor);
        const char* skin = actor->GetModelActor()->GetSkinName();
        if (body.m_iVertices == 0) continue;
        ++bodies;
        skins[skin ? skin : ""] = actor->GetName();
        // Up from the feet, around the origin, no taller than a giant.
        const SVec3 at = actor->GetOrigin();
        EXPECT_NEAR(body.m_afMin[2], at.z, 12.0f);
        EXPECT_GT(body.m_afMax[2] - body.m_afMin[2], 8.0f);
        EXPECT_LT(body.m_afMax[2] - at.z, 140.0f);
        EXPECT_LT(std::fabs(0.5f * (body.m_afMin[0] + body.m_afMax[0]) - at.x), 40.0f);
        EXPECT_LT(std::fabs(0.5f * (body.m_afMin[1] + body.m_afMax[1]) - at.y), 40.0f);
    }
    // The heroes and the foes of the zone wear bodies of their own kinds.
    for (const char* skin : {"0101", "0201", "0301", "0401", "0501", "0601", "0701", "0801", "0802"})
        EXPECT_TRUE(skins.count(skin)) << "a body of skin " << skin;
    EXPECT_GE(bodies, 10);
}

TEST_F(GameTest, AWalkingHerosLegsSwing)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* hero = Named("Hero_tavi");
    ASSERT_NE(hero, nullptr);
    CModelActor* model = hero->GetModelActor();
    ASSERT_NE(model, nullptr);
    int16_t walk = 0;
    ASSERT_TRUE(model->FindAnim("walk", &walk));
    // The left leg's foot corner (the body's first vertices are its left leg's) against the
    // origin, at a quarter and at three quarters of the walk: forward, then back.
    float corner[2][3] = {};
    for (int k = 0; k < 2; ++k)
    {
        model->SetAnim(GameSeconds() - (k ? 0.75f : 0.25f), walk, 1.0f);
        ASSERT_TRUE(Frame());
        const CActorNodes& nodes = model->GetNodes();
        ASSERT_GT(nodes.GetBodyVertexCount(), 0);
        const SVec3 origin = hero->GetOrigin();
        corner[k][0] = nodes.GetBodyVertex(0)[0] - origin.x;
        corner[k][1] = nodes.GetBodyVertex(0)[1] - origin.y;
        corner[k][2] = nodes.GetBodyVertex(0)[2] - origin.z;
    }
    const float moved =
        std::hypot(corner[1][0] - corner[0][0], corner[1][1] - corner[0][1], corner[1][2] - corner[0][2]);
    EXPECT_GT(moved, 5.0f) << "the leg swings from front to back";
}
