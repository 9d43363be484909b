// The actor's scale and box: timed changes, the room check against a small world of a
// ceiling and two walls, scaling against the owner, and the ignore-bounds characters.
#include <cmath>

#include "ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "DataTest.h"
#include "core/data/XmlbDocument.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"

namespace
{
// Planes across z (a ceiling) and across x (a wall on each side); far away when unused.
struct SFakeWorld
{
    float m_fCeiling = 1e9f;
    float m_fWallPlusX = 1e9f;
    float m_fWallMinusX = -1e9f;
};
SFakeWorld g_world;

bool FakeSweep(CActor* actor, const SVec3& from, const SVec3& move, SVec3& reach)
{
    const SBox box = actor->GetLocalBounds();
    reach = move;
    if (move.z > 0.0f)
    {
        const float free = g_world.m_fCeiling - (from.z + box.m_vMax.z);
        if (move.z > free) return reach = {0.0f, 0.0f, free > 0.0f ? free : 0.0f}, true;
    }
    if (move.x > 0.0f)
    {
        const float free = g_world.m_fWallPlusX - (from.x + box.m_vMax.x);
        if (move.x > free) return reach = {free, 0.0f, 0.0f}, true;
    }
    if (move.x < 0.0f)
    {
        const float free = (from.x + box.m_vMin.x) - g_world.m_fWallMinusX;
        if (-move.x > free) return reach = {-free, 0.0f, 0.0f}, true;
    }
    return false;
}

class ActorScaleTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        g_world = SFakeWorld{};
        SetActorSweep(&FakeSweep);
    }
    void TearDown() override
    {
        SetActorSweep(nullptr);
        ActorTest::TearDown();
    }
};
} // namespace

TEST_F(ActorScaleTest, TimedChangesClampTheirTargetAndDuration)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    ASSERT_FLOAT_EQ(actor->GetScale(), 1.0f);
    const struct
    {
        float m_fTarget, m_fDuration, m_fStored, m_fRate;
    } cases[] = {
        {0.1f, 1.0f, 0.3f, -0.7f},
        {9.0f, 1.0f, 2.5f, 1.5f},
        {2.0f, 0.0f, 2.0f, 10.0f},
        {std::nanf(""), 2.0f, 0.3f, -0.35f},
    };
    for (const auto& c : cases)
    {
        actor->StartScaleChange(c.m_fTarget, c.m_fDuration, false);
        EXPECT_FLOAT_EQ(actor->GetScaleTarget(), c.m_fStored) << c.m_fTarget;
        EXPECT_FLOAT_EQ(actor->GetScaleRate(), c.m_fRate) << c.m_fTarget;
        EXPECT_TRUE(actor->TestForm(CActor::kFormScaleRunning));
    }
    // The think's steps reach the target and end the change.
    actor->StartScaleChange(1.5f, 0.5f, false);
    for (int i = 0; i < 10; ++i)
        actor->StepScaleChange(0.1f);
    EXPECT_NEAR(actor->GetScale(), actor->GetSizeFactor(), 1e-4f);
    EXPECT_NEAR(actor->GetScale(), 1.5f, 1e-4f);
    EXPECT_FALSE(actor->TestForm(CActor::kFormScaleRunning));
}

TEST_F(ActorScaleTest, TheRoomCheckAgainstCeilingsAndWalls)
{
    // A 32 x 32 x 72 box at the origin facing +x, grown to twice its size.
    const struct
    {
        const char* m_pCase;
        SFakeWorld m_world;
        float m_fFactor;
        bool m_bGrows;
        float m_fOriginX;
    } cases[] = {
        {"open ground", {}, 2.0f, true, 0.0f},
        {"ceiling below the grown box + 1", {144.5f, 1e9f, -1e9f}, 2.0f, false, 0.0f},
        {"ceiling just above it", {145.5f, 1e9f, -1e9f}, 2.0f, true, 0.0f},
        // The wall 5 units ahead: the actor backs off to stand 1 unit clear.
        {"wall ahead", {1e9f, 21.0f, -1e9f}, 2.0f, true, -12.0f},
        {"wall behind", {1e9f, 1e9f, -21.0f}, 2.0f, true, 12.0f},
        // 2 units between box and walls, where 16 + 16 + 2 are needed.
        {"walls too close", {1e9f, 17.0f, -17.0f}, 2.0f, false, 0.0f},
        // Shrinking never sweeps and never moves.
        {"shrinking between walls", {1e9f, 16.5f, -16.5f}, 0.5f, true, 0.0f},
    };
    for (const auto& c : cases)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(actor, nullptr);
        ASSERT_TRUE(actor->SetScale(1.0f, false));
        g_world = c.m_world;
        EXPECT_EQ(actor->SetScale(c.m_fFactor, true), c.m_bGrows) << c.m_pCase;
        EXPECT_NEAR(actor->GetOrigin().x, c.m_fOriginX, 1e-3f) << c.m_pCase;
        const float height = actor->GetLocalBounds().m_vMax.z;
        EXPECT_FLOAT_EQ(height, c.m_bGrows ? 72.0f * c.m_fFactor : 72.0f) << c.m_pCase;
        EXPECT_FLOAT_EQ(actor->GetScale(), c.m_bGrows ? c.m_fFactor : 1.0f) << c.m_pCase;
        if (c.m_fOriginX < 0.0f)
        {
            EXPECT_NEAR(actor->GetOrigin().x + actor->GetLocalBounds().m_vMax.x, 20.0f, 1e-3f);
        }
        SVec3 half;
        actor->GetHalfExtents(half);
        EXPECT_FLOAT_EQ(half.z, height * 0.5f) << c.m_pCase;
        GetWorld()->RemoveEntity(actor->GetHandle());
    }

    // Ending a change sets factor 1 even under a ceiling that refuses growth.
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(actor->SetScale(1.0f, false));
    ASSERT_TRUE(actor->SetScale(0.5f, true));
    g_world.m_fCeiling = 40.0f;
    EXPECT_FALSE(actor->SetScale(1.0f, true));
    actor->EndScaleChange();
    EXPECT_FLOAT_EQ(actor->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(actor->GetLocalBounds().m_vMax.z, 72.0f);
    EXPECT_FLOAT_EQ(actor->GetScaleTarget(), 1.0f);
}

TEST_F(ActorScaleTest, ANewActorTakesItsBoxFromItsCharacter)
{
    // Made by the factory, and spawned by the zone (whose collected box serves only
    // entities without a model of their own; a headless actor has no scene to size it).
    CActor* made = Spawn({{"character", "ash_warden"}});
    CActor* spawned = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
    ASSERT_TRUE(made && spawned);
    for (CActor* actor : {made, spawned})
    {
        const SCharacterRecord* record = actor->GetStatRecord();
        ASSERT_NE(record, nullptr);
        const float s = record->m_fScaleFactor;
        const SBox box = actor->GetLocalBounds();
        EXPECT_FLOAT_EQ(box.m_vMax.x, 0.5f * record->m_afSize[0] * s) << record->m_name.c_str();
        EXPECT_FLOAT_EQ(box.m_vMin.y, -0.5f * record->m_afSize[1] * s) << record->m_name.c_str();
        EXPECT_FLOAT_EQ(box.m_vMin.z, 0.0f) << record->m_name.c_str();
        EXPECT_FLOAT_EQ(box.m_vMax.z, record->m_afSize[2] * s) << record->m_name.c_str();
    }
}

TEST_F(ActorScaleTest, CharacterScaleFactorsAndIgnoreBounds)
{
    SCharacterRecord* record = GetCharacters().GetRecordByName("ash_warden", -1);
    ASSERT_NE(record, nullptr);
    ASSERT_FLOAT_EQ(record->m_fScaleFactor, 1.25f);
    CActor* warden = Spawn({{"character", "ash_warden"}});
    ASSERT_NE(warden, nullptr);
    ASSERT_TRUE(warden->SetScale(1.0f, false));
    EXPECT_FLOAT_EQ(warden->GetScale(), 1.25f);
    ASSERT_TRUE(warden->SetScale(2.0f, false));
    EXPECT_FLOAT_EQ(warden->GetScale(), 2.5f);
    EXPECT_FLOAT_EQ(warden->GetLocalBounds().m_vMax.z, record->m_afSize[2] * 2.5f);

    // "ignoreboundsscaling": the box by the factor alone, the scale still with the factor.
    const uint8_t flags = record->m_uFlagsA;
    record->m_uFlagsA |= kFlagA_IgnoreBoundsScaling;
    ASSERT_TRUE(warden->SetScale(2.0f, false));
    EXPECT_FLOAT_EQ(warden->GetScale(), 2.5f);
    EXPECT_FLOAT_EQ(warden->GetLocalBounds().m_vMax.z, record->m_afSize[2] * 2.0f);
    EXPECT_FLOAT_EQ(warden->GetLocalBounds().m_vMin.x, -record->m_afSize[0]);
    record->m_uFlagsA = flags;

    // A stat file's factor of 0 divides as 1.0: no infinite rate, no empty box.
    const float factor = record->m_fScaleFactor;
    record->m_fScaleFactor = 0.0f;
    warden->StartScaleChange(2.0f, 1.0f, false);
    EXPECT_TRUE(std::isfinite(warden->GetScaleRate()));
    ASSERT_TRUE(warden->SetScale(1.5f, true));
    EXPECT_FLOAT_EQ(warden->GetScale(), 1.5f);
    EXPECT_GT(warden->GetLocalBounds().m_vMax.z, 0.0f);
    record->m_fScaleFactor = factor;
}

TEST_F(ActorScaleTest, ScalingAgainstTheOwner)
{
    CActor* owner = Spawn({{"character", "ash_grunt"}});
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(actor, nullptr);
    // No owner, or an owner that is no actor: nothing.
    actor->ScaleRelativeToOwner(2.0f, 1.0f, false);
    EXPECT_FALSE(actor->TestForm(CActor::kFormScaleRunning));
    CEntity* notActor = nullptr;
    for (int32_t i = 0; i < CWorld::kSlots && !notActor; ++i)
        if (CEntity* entity = GetWorld()->GetEntityByIndex(i); entity && !AsActor(entity)) notActor = entity;
    ASSERT_NE(notActor, nullptr);
    actor->SetOwner(notActor->GetHandle());
    actor->ScaleRelativeToOwner(2.0f, 1.0f, false);
    EXPECT_FALSE(actor->TestForm(CActor::kFormScaleRunning));

    // The ratio already holds within 0.01: nothing.
    actor->SetOwner(owner->GetHandle());
    actor->ScaleRelativeToOwner(1.005f, 1.0f, false);
    EXPECT_FALSE(actor->TestForm(CActor::kFormScaleRunning));

    // Both meet halfway: 1.5 for the actor, (0.5 + 1) / 2 for the owner.
    actor->ScaleRelativeToOwner(2.0f, 1.0f, true);
    EXPECT_TRUE(actor->TestForm(CActor::kFormScaleRunning));
    EXPECT_TRUE(actor->TestForm(CActor::kFormScaleFromEvent));
    EXPECT_FLOAT_EQ(actor->GetScaleTarget(), 1.5f);
    EXPECT_TRUE(owner->TestForm(CActor::kFormScaleFromEvent));
    EXPECT_FLOAT_EQ(owner->GetScaleTarget(), 0.75f);
    EXPECT_TRUE(owner->TestForm(CActor::kFormScaleRoomCheck));

    // Once the owner is gone the change heads back to the actor's own size.
    GetWorld()->RemoveEntity(owner->GetHandle());
    actor->StepScaleChange(0.1f);
    EXPECT_FALSE(actor->TestForm(CActor::kFormScaleFromEvent));
    EXPECT_FLOAT_EQ(actor->GetScaleTarget(), 1.0f);
}

// A committed origin gives the actor's world box: its local box turned, scaled and moved by
// its transform.
TEST_F(ActorScaleTest, ACommittedOriginGivesTheTurnedWorldBox)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    // A box longer than it is wide shows which way it was turned.
    actor->SetLocalBox({-10.0f, -4.0f, 0.0f}, {10.0f, 4.0f, 50.0f});
    struct SCase
    {
        const char* m_pszName;
        float m_fYaw;
        float m_fHalfX, m_fHalfY;
    };
    const float diagonal = 14.0f * std::sqrt(0.5f);
    const SCase cases[] = {{"unturned", 0.0f, 10.0f, 4.0f},
                           {"a quarter turn swaps length and width", 1.57079633f, 4.0f, 10.0f},
                           {"an eighth turn holds both corners", 0.78539816f, diagonal, diagonal}};
    for (const SCase& c : cases)
    {
        actor->SetAnglesNow({0.0f, 0.0f, c.m_fYaw});
        actor->SetOrigin({10.0f, 20.0f, 30.0f});
        const SBox& box = *actor->GetBounds();
        EXPECT_NEAR(box.m_vMin.x, 10.0f - c.m_fHalfX, 1e-3f) << c.m_pszName;
        EXPECT_NEAR(box.m_vMax.x, 10.0f + c.m_fHalfX, 1e-3f) << c.m_pszName;
        EXPECT_NEAR(box.m_vMin.y, 20.0f - c.m_fHalfY, 1e-3f) << c.m_pszName;
        EXPECT_NEAR(box.m_vMax.y, 20.0f + c.m_fHalfY, 1e-3f) << c.m_pszName;
        EXPECT_NEAR(box.m_vMin.z, 30.0f, 1e-3f) << c.m_pszName;
        EXPECT_NEAR(box.m_vMax.z, 80.0f, 1e-3f) << c.m_pszName;
    }
}

// A "scale_factor" affecter that comes and goes resizes its carrier to the size its stat
// cache gives: grown while it is attached, back to its own size after.
TEST_F(ActorScaleTest, AScaleFactorPowerupResizesItsCarrierAndItsEndSizesItBack)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    const std::vector<char> bytes =
        datatest::Compile("<powerup life=\"-\"><affecter attribute=\"scale_factor\" affect_type=\"scale\" "
                          "level=\"1.5\"/></powerup>");
    XmlbDocument document;
    TPowerupRef grow = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("default"));
    ASSERT_TRUE(document.LoadFromMemory("fixture", bytes.data(), int32_t(bytes.size())) && grow.IsValid());
    grow.Get()->ParseBlock(document.GetRootNode(), "sharedPowerups", 0);
    const float own = actor->GetScale();
    ASSERT_GT(own, 0.0f);

    TAttachedRef attached;
    uint32_t source = actor->GetHandle();
    ASSERT_TRUE(AddPowerup(actor, grow, &attached, source, 0, false, false, 0.0f));
    ASSERT_TRUE(RunFor(0.5f));
    EXPECT_NEAR(actor->GetScale(), own * 1.5f, 1e-3f);

    RemovePowerup(actor, attached);
    ASSERT_TRUE(RunFor(0.5f));
    EXPECT_NEAR(actor->GetScale(), own, 1e-3f);
    GetPowerupAllocation().ReleasePowerupDef(grow);
}
