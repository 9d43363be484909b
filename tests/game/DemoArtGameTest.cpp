// The demo's art in the headless game: each hero and foe draws the body of its actor file
// (boxes bound to its skeleton's bones) around where it stands, every kind in a body of its
// own, and the walk's swings move the legs; the HUD's frames show the heroes' portraits; the
// zone's ground and walls are bound to the textures their scene names.
#include <cmath>
#include <map>
#include <string>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "entities/World.h"
#include "render/ActorMotion.h"
#include "render/IGBInfoCache.h"
#include "render/ModelIGB.h"
#include "render/Scene.h"
#include "render/TextureCache.h"
#include "render/ZonePlayfield.h"
#include "ui/hud/Hud.h"
#include "app/Display.h"
#include "game/camera/Camera.h"
#include "gap/Window.h"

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
        SCOPED_TRACE(actor->GetName().c_str());
        const SBodyBox body = BodyOf(*actor);
        const char* skin = actor->GetModelActor()->GetSkinName();
        if (body.m_iVertices == 0) continue;
        ++bodies;
        skins[skin ? skin : ""] = actor->GetName().c_str();
        // Up from the feet, around the origin, no taller than a giant.
        const SVec3 at = actor->GetOrigin();
        EXPECT_NEAR(body.m_afMin[2], at.z, 12.0f);
        EXPECT_GT(body.m_afMax[2] - body.m_afMin[2], 8.0f);
        EXPECT_LT(body.m_afMax[2] - at.z, 140.0f);
        EXPECT_LT(std::fabs(0.5f * (body.m_afMin[0] + body.m_afMax[0]) - at.x), 40.0f);
        EXPECT_LT(std::fabs(0.5f * (body.m_afMin[1] + body.m_afMax[1]) - at.y), 40.0f);
    }
    // The heroes and the foes in view wear bodies of their own kinds.
    std::string drawn;
    for (const auto& [skin, actor] : skins)
        drawn += skin + " ";
    for (const char* skin : {"0101", "0201", "0301", "0401", "0601", "0802"})
        EXPECT_TRUE(skins.count(skin)) << "a body of skin " << skin << "; drawn: " << drawn;
    EXPECT_GE(skins.size(), 7u) << drawn;
    EXPECT_GE(bodies, 8);
}

// Every body the zone's cull drew reaches the drawing context: the scene target's draws of
// the last frame hold an untextured strip of each on-screen actor's body. The zone's
// triangles drawn one drawable each filled what the cull collects, and the foes, culled
// after the heroes, were never drawn.
TEST_F(GameTest, EveryActorBodyInViewReachesTheContext)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    Gap::Display::igVisualContext* context = GetDisplay().GetRootGroup().get();
    ASSERT_NE(context, nullptr);
    ASSERT_LE(context->getLastFrameDrawCount(), Gap::Display::igVisualContext::kMaxFrameDraws);
    std::map<int32_t, int32_t> strips; // vertex count -> scene-target draws of it
    for (int32_t i = 0; i < context->getLastFrameDrawCount(); ++i)
    {
        const Gap::Display::igDrawRecord* draw = context->getLastFrameDraw(i);
        if (draw->m_target == GetDisplay().GetTargetId(1) && draw->m_textures[0] < 0) ++strips[draw->m_count];
    }
    int32_t inView = 0, foes = 0;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i));
        if (!actor || !actor->GetModelActor() || !actor->IsAlive() ||
            !GetCamera().IsEntityOnScreen(actor->GetHandle(), 0.0f, nullptr))
            continue;
        SCOPED_TRACE(actor->GetName().c_str());
        const int32_t vertices = actor->GetModelActor()->GetNodes().GetBodyVertexCount();
        ASSERT_GT(vertices, 0);
        ++inView;
        foes += actor->TestFlag(kFlagTeamEnemy);
        EXPECT_GT(strips[vertices]--, 0) << "a drawn strip of its body's " << vertices << " vertices";
    }
    EXPECT_GE(inView, 6);
    EXPECT_GE(foes, 2) << "the marsh brutes by the start";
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

TEST_F(GameTest, TheHudFramesShowTheHeroesPortraits)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    int32_t portraits = 0;
    for (const SHudHeroRecord& hero : GetHud().GetFrames().heroes)
    {
        IModel* model = hero.headModel.Get();
        const auto* igb = model ? static_cast<const CModelIGB*>(model->GetIGB()) : nullptr;
        if (!igb || !igb->IsLoaded()) continue;
        EXPECT_NE(std::string(igb->GetName()).find("hud/hud_head_0"), std::string::npos) << igb->GetName();
        ++portraits;
    }
    // One player: the HUD draws its hero's frame; each hero's portrait is filed with its
    // skin package, so any frame drawn finds its own.
    EXPECT_GE(portraits, 1);
    for (const char* skin : {"0101", "0201", "0301", "0401"})
        EXPECT_TRUE(GetIGBInfoCache().FindFiled((std::string("hud/hud_head_") + skin).c_str(),
                                                uint32_t(8 + (skin[1] - '1'))) != nullptr)
            << skin;
}

TEST_F(GameTest, TheZonesGroundAndWallsAreBoundToTheirTextures)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    auto* zone = static_cast<CZonePlayfield*>(GetScene().GetZonePlayfield());
    ASSERT_NE(zone, nullptr);
    const auto* root = static_cast<const Gap::Sg::igGroup*>(zone->GetZoneEntry()->pRoot.get());
    ASSERT_NE(root, nullptr);
    std::map<std::string, uint32_t> bound; // geometry -> texture handle
    for (const Gap::Sg::igNode* child : root->getChildren())
    {
        if (!child->isOfType(&Gap::Sg::igGeometry::s_meta)) continue;
        const auto* geometry = static_cast<const Gap::Sg::igGeometry*>(child);
        for (int i = 0; i < geometry->getAttrCount(); ++i)
            if (geometry->getAttr(i)->isOfType(&Gap::Sg::igTextureBindAttr::s_meta))
                bound[geometry->getName()] = uint32_t(
                    static_cast<const Gap::Sg::igTextureBindAttr*>(geometry->getAttr(i))->getTexture());
    }
    ASSERT_TRUE(bound.count("ground"));
    ASSERT_TRUE(bound.count("wall_2"));
    EXPECT_NE(bound["ground"], bound["wall_2"]) << "ground and wall read as different surfaces";
    for (const char* name : {"ground", "wall_2"})
    {
        SCOPED_TRACE(name);
        const ITexture* texture = GetTextureCache().FindByHandle(bound[name]);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), 64u) << "the drawn texture, not the default one";
    }
}
