// Interact entities: interaction points for every offset type, the axis snap, the
// "preserve_interact" marker, the pitfall mode, shared and unshared objects, the record
// pool and the loop sound.
#include <cmath>

#include "KindsTestSupport.h"
#include "entities/kinds/InteractEnt.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "game/SharedConstants.h"
#include "game/session/GameObject.h"

namespace
{
class Interact : public KindsFixture
{
  protected:
    void TearDown() override
    {
        GetGameObject().SetSpecialMode(0);
        KindsFixture::TearDown();
    }
    CInteractEntity* Object(const std::string& keys, SVec3 origin = {0, 0, 0}, SVec3 angles = {0, 0, 0})
    {
        return Spawn<CInteractEntity>("interactent", keys, origin, angles);
    }
};

void ExpectNear(const SVec3& a, const SVec3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}
} // namespace

TEST_F(Interact, InteractionPointsOfEveryOffsetType)
{
    const float quarter = 1.5707964f;
    const struct
    {
        const char* m_keys;
        SVec3 m_angles;
        SVec3 m_user;
        SVec3 m_point;
        SVec3 m_direction;
    } cases[] = {
        // Local: the offset and its direction turn with the object.
        {"interaction_offset_type=\"local\" interaction_offset=\"40 0 0\" interaction_offset_dir=\"-1 0 0\"",
         {0, 0, quarter}, {0, 100, 0}, {0, 40, 0}, {0, -1, 0}},
        // Local mirror: the offset flips toward a user on the other side.
        {"interaction_offset_type=\"local_mirror\" interaction_offset=\"40 0 0\"", {0, 0, 0}, {-100, 0, 0},
         {-40, 0, 0}, {1, 0, 0}},
        {"interaction_offset_type=\"local_mirror\" interaction_offset=\"40 0 0\"", {0, 0, 0}, {100, 0, 0},
         {40, 0, 0}, {-1, 0, 0}},
        // Length: on the line toward the user at the offset's length, at the user's height.
        {"interaction_offset_type=\"length\" interaction_offset=\"30 40 0\"", {0, 0, 0}, {60, 80, 0},
         {30, 40, 0}, {-0.6f, -0.8f, 0}},
        {"interaction_offset_type=\"length\" interaction_offset=\"30 40 0\"", {0, 0, 0}, {60, 80, 25},
         {29.1043f, 38.8057f, 25}, {-0.6f, -0.8f, 0}},
        // Length on the nearest axis.
        {"interaction_offset_type=\"LENGTH_AA\" interaction_offset=\"50 0 0\"", {0, 0, 0}, {30, -90, 5},
         {0, -50, 5}, {0, 1, 0}},
        // None and wall: the user stays where it is; wall faces its offset direction.
        {"interaction_offset_type=\"none\"", {0, 0, 0}, {70, 0, 0}, {70, 0, 0}, {-1, 0, 0}},
        {"interaction_offset_type=\"wall\" interaction_offset_dir=\"0 1 0\"", {0, 0, 0}, {70, 0, 0},
         {70, 0, 0}, {0, 1, 0}},
        // An unknown type is none.
        {"interaction_offset_type=\"sideways\"", {0, 0, 0}, {0, -70, 0}, {0, -70, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases)
    {
        CInteractEntity* object = Object(c.m_keys, {0, 0, 0}, c.m_angles);
        ASSERT_NE(object->GetRecord(), nullptr) << c.m_keys;
        CActor* user = SpawnActor(c.m_user);
        SVec3 point, direction;
        ASSERT_TRUE(object->GetInteractionPoint(point, direction, user->GetHandle()));
        ExpectNear(point, c.m_point, c.m_keys);
        ExpectNear(direction, c.m_direction, c.m_keys);
        object->Remove(nullptr, 0.0f, true);
        user->TeleportTo({900, 900, 0}, {0, 0, 0});
        RunFor(0.02f);
    }
}

TEST_F(Interact, TheLocalOffsetAsksTheUserToFaceTheObject)
{
    // The user must stand on the side the interaction direction looks from: the cosine
    // between the way to the object and the direction is at least 0.7.
    CInteractEntity* lever = Object("interaction_offset_type=\"local\" interaction_offset=\"40 0 0\" "
                                    "interaction_offset_dir=\"-1 0 0\" actdistance=\"100\"");
    CActor* front = SpawnActor({45, 5, 0});
    CActor* side = SpawnActor({30, 60, 0});
    EXPECT_TRUE(lever->IsWithinActDistance(front));
    EXPECT_FALSE(lever->IsWithinActDistance(side));
    // Without the facing rule (none) the side is in range.
    CInteractEntity* plain = Object("actdistance=\"100\"");
    EXPECT_TRUE(plain->IsWithinActDistance(side));
}

TEST_F(Interact, AxisSnapTiesGoToTheEarlierAxis)
{
    const struct
    {
        SVec3 m_in;
        SVec3 m_out;
    } cases[] = {{{1, 1, 0}, {1, 0, 0}},   {{-1, 1, 0}, {-1, 0, 0}}, {{-1, -1, 5}, {-1, 0, 0}},
                 {{0.1f, -1, 0}, {0, -1, 0}}, {{0, 0, 0}, {1, 0, 0}},   {{0.01f, 0.01f, 0}, {1, 0, 0}},
                 {{0, 3, 0}, {0, 1, 0}}};
    for (const auto& c : cases)
        ExpectNear(SnapToAxisDirection(c.m_in), c.m_out, "snap");
}

TEST_F(Interact, DefaultOffsetsComeFromTheMarkerOrTheBox)
{
    Scene("models/lever_marked", {-10, -10, 0}, {10, 10, 40});
    Gap::Math::igMatrix44f marker;
    marker.makeEulerRotation(0, 0, 1.5707964f);
    marker.setTranslation({0, 35, 0});
    ASSERT_TRUE(DescribeNullSceneMarker("models/lever_marked", "preserve_interact", marker));
    CInteractEntity* marked = Object("model=\"lever_marked\" interaction_offset_type=\"local\"");
    ExpectNear(marked->GetRecord()->m_vOffset, {0, 35, 0}, "marker position");
    ExpectNear(marked->GetRecord()->m_vOffsetDir, {0, 1, 0}, "marker first axis");
    // Length: no marker, the half extents' length + 20; length_aa: the larger half side + 20.
    Scene("models/crate_plain", {-30, -10, 0}, {30, 10, 40});
    CInteractEntity* length = Spawn<CInteractEntity>("interactent", "model=\"crate_plain\" interaction_offset_type=\"length\"",
                                                     {0, 0, 0}, {0, 0, 0}, {-30, -10, 0}, {30, 10, 40});
    EXPECT_NEAR(length->GetRecord()->m_vOffset.x, std::sqrt(30.0f * 30 + 10 * 10 + 20 * 20) + 20.0f, 1e-3f);
    CInteractEntity* axes = Spawn<CInteractEntity>("interactent", "model=\"crate_plain\" interaction_offset_type=\"length_aa\"",
                                                   {0, 0, 0}, {0, 0, 0}, {-30, -10, 0}, {30, 10, 40});
    // New bounds renew a derived offset.
    axes->SetLocalBox({-10, -45, 0}, {10, 45, 40});
    EXPECT_NEAR(axes->GetRecord()->m_vOffset.x, 65.0f, 1e-3f);
    axes->SetLocalBox({-30, -10, 0}, {30, 10, 40});
    EXPECT_NEAR(axes->GetRecord()->m_vOffset.x, 50.0f, 1e-3f);
    ClearNullScenes();
}

TEST_F(Interact, ThePitfallModePutsThePointAtTheOrigin)
{
    CInteractEntity* object = Object("interaction_offset_type=\"length\" interaction_offset=\"50 0 0\"", {10, 20, 0});
    CActor* user = SpawnActor({100, 20, 30});
    GetGameObject().SetSpecialMode(s_hPitfall.value());
    SVec3 point, direction;
    ASSERT_TRUE(object->GetInteractionPoint(point, direction, user->GetHandle()));
    ExpectNear(point, {10, 20, 30}, "pitfall");
}

TEST_F(Interact, AnUnsharedObjectIsKeptByItsHolder)
{
    const struct
    {
        const char* m_value;
        bool m_shared;
    } cases[] = {{"true", true}, {"TRUE", true}, {"false", false}, {"yes", false}};
    for (const auto& c : cases)
    {
        CInteractEntity* object =
            Object(std::string("interaction_multiuser=\"") + c.m_value + "\" interaction=\"fs_lever\"");
        CActor* first = SpawnActor({40, 0, 0});
        ASSERT_TRUE(object->IsAvailable());
        object->GetRecord()->m_uUser = first->GetHandle();
        first->SetHeldEntity(object->GetHandle());
        EXPECT_EQ(object->IsAvailable(), c.m_shared) << c.m_value;
        // Holding another entity, or none, frees the object.
        first->SetHeldEntity(0);
        EXPECT_TRUE(object->IsAvailable()) << c.m_value;
        EXPECT_EQ(object->GetRecord()->m_uUser, 0u);
    }
    // No key: not shared.
    EXPECT_EQ(Object("")->GetRecord()->m_uFlags & SInteractionRecord::kShared, 0);
}

TEST_F(Interact, SixteenRecordsAndTheIdleWeaponsThatGiveThemUp)
{
    ASSERT_EQ(InteractionRecordPool::CountInUse(), 0);
    CInteractEntity* held[16];
    for (auto& object : held)
        object = Object("interaction=\"fs_lever\"");
    EXPECT_EQ(InteractionRecordPool::CountInUse(), 16);
    CInteractEntity* extra = Object("interaction=\"fs_lever\" actonuse=\"true\"");
    EXPECT_EQ(extra->GetRecord(), nullptr);
    CActor* user = SpawnActor({10, 0, 0});
    EXPECT_FALSE(extra->Act(user, false, nullptr));
    EXPECT_TRUE(extra->IsWithinActDistance(user));

    // One of them a weapon lying idle: a new object takes its record and the weapon goes.
    held[3]->Remove(nullptr, 0.0f, true);
    RunFor(0.02f);
    CPickupWeaponEntity* weapon = Spawn<CPickupWeaponEntity>("pickupweaponent", "");
    CPickupWeaponEntity* critical = nullptr;
    ASSERT_NE(weapon->GetRecord(), nullptr);
    EXPECT_EQ(InteractionRecordPool::CountInUse(), 16);
    CInteractEntity* newer = Object("interaction=\"fs_lever\"");
    EXPECT_NE(newer->GetRecord(), nullptr);
    EXPECT_EQ(weapon->GetRecord(), nullptr);
    EXPECT_TRUE(weapon->IsRemovePending());
    // A puzzle-critical weapon keeps its record.
    RunFor(0.02f);
    newer->Remove(nullptr, 0.0f, true);
    RunFor(0.02f);
    critical = Spawn<CPickupWeaponEntity>("pickupweaponent", "puzzle_critical=\"true\"");
    ASSERT_NE(critical->GetRecord(), nullptr);
    EXPECT_EQ(Object("")->GetRecord(), nullptr);
    EXPECT_NE(critical->GetRecord(), nullptr);
}

TEST_F(Interact, TheLoopSoundIsALimitedInstance)
{
    CInteractEntity* crate = Object("interactsoundloop=\"bell\" interacteffect=\"glow\"");
    crate->StartLoopSound({0, 0, 0});
    crate->StartLoopSound({0, 0, 0});
    EXPECT_EQ(crate->GetRecord()->m_iLoopChannel, 47);
    crate->StopLoopSound();
    EXPECT_EQ(crate->GetRecord()->m_iLoopChannel, -1);
    ASSERT_EQ(m_soundLog.m_log.size(), 2u);
    EXPECT_EQ(m_soundLog.m_log[0], "limited 7 100");
    EXPECT_EQ(m_soundLog.m_log[1], "stop 47 0");
    // The interact effect spawns at the stored point; a persistent loop is stopped.
    EXPECT_EQ(crate->GetRecord()->m_uEffect, 34u);
    crate->SpawnInteractEffect({5, 0, 0});
    RunFor(0.02f);
    EXPECT_EQ(m_fxLog.m_iUpdates, 1);
    crate->GetRecord()->m_uEffectInstance = 5;
    crate->StopInteractEffect();
    ASSERT_EQ(m_fxLog.m_stopped.size(), 1u);
    EXPECT_EQ(crate->GetRecord()->m_uEffectInstance, 0u);
}

TEST_F(Interact, AWallObjectFacesTheWallBehindIt)
{
    // A wall just north of a crate that is wider than deep: the user faces north, into it.
    CEntity* wall = Spawn<CEntity>("physent", "", {0, 10, 0}, {0, 0, 0}, {-60, -2, 0}, {60, 2, 80});
    ASSERT_NE(wall, nullptr);
    CInteractEntity* crate = Object("interaction_offset_type=\"wall\"", {0, 0, 0});
    crate->SetLocalBox({-20, -5, 0}, {20, 5, 30});
    ExpectNear(crate->GetRecord()->m_vOffsetDir, {0, 1, 0}, "wall direction");
}
