// The game entity as a whole: its definition keys, lifetime, hints with their icons,
// activation, enabling, the owner and the saved state.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "GameEntityTestSupport.h"
#include "entities/EntityOwner.h"
#include "entities/EntityState.h"
#include "entities/RenderEffects.h"
#include "input/TransformBox.h"

class GameEntity : public GameEntityFixture
{
  protected:
    // Counts the register calls logged for one entity and one exact model name. The log goes on
    // growing until it is cleared, so tests clear it right before the action whose calls they want
    // to count.
    int Registered(uint32_t entity, const char* model) const
    {
        int n = 0;
        for (const CHintGame::SCall& call : m_hints.m_calls)
            n += call.m_bRegister && call.m_uEntity == entity && call.m_model == model;
        return n;
    }
    int Withdrawn(uint32_t entity) const
    {
        int n = 0;
        for (const CHintGame::SCall& call : m_hints.m_calls)
            n += !call.m_bRegister && call.m_uEntity == entity;
        return n;
    }
};

TEST_F(GameEntity, KeysAsATable)
{
    struct SCase
    {
        const char* m_keys;
        uint8_t m_uHint;
        uint32_t m_uTint;
        float m_fAngVelZ;
        bool m_bCulled;
        bool m_bVisible;
    };
    // A missing or unknown hint name gives 12, and upper or lower case doesn't matter. The tint
    // packs red in the lowest byte: 255 128 0 gives 0x0080FF, and 300 -5 16 is first held to 255 0
    // 16, giving 0x1000FF. Spin is written in degrees and kept in radians, so 90 becomes pi / 2.
    // In the last case one key is enough to turn culling off, though the other says false.
    const SCase cases[] = {
        {"", 12, 0, 0.0f, true, false},
        {"hinttype=\"exit\"", 9, 0, 0.0f, true, false},
        {"hinttype=\"Objective\"", 2, 0, 0.0f, true, false},
        {"hinttype=\"sparkle\"", 12, 0, 0.0f, true, false},
        {"tint=\"255 128 0\"", 12, 0x0080FFu, 0.0f, true, false},
        {"tint=\"300 -5 16\"", 12, 0x1000FFu, 0.0f, true, false},
        {"angvel=\"0 0 90\"", 12, 0, kPi / 2.0f, true, false},
        {"nodistancecull=\"true\"", 12, 0, 0.0f, false, true},
        // "alwaysvisible" holds for game entities as it does for action entities.
        {"alwaysvisible=\"true\"", 12, 0, 0.0f, false, true},
        {"alwaysvisible=\"true\" nodistancecull=\"false\"", 12, 0, 0.0f, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_keys);
        m_hints.m_calls.clear();
        CGameEntity* entity = SpawnWith(c.m_keys);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetHintType(), c.m_uHint);
        EXPECT_EQ(entity->GetTint(), c.m_uTint);
        EXPECT_NEAR(entity->GetAngularVelocity().z, c.m_fAngVelZ, 1e-6f);
        EXPECT_EQ(entity->TestFlag(kFlagDistanceCull), c.m_bCulled);
        EXPECT_EQ(entity->TestFlag(kFlagInView), c.m_bVisible);
        // Types 9 and 12 are never registered.
        for (const CHintGame::SCall& call : m_hints.m_calls)
            EXPECT_FALSE(call.m_bRegister && (call.m_uType == 9 || call.m_uType == 12));
    }
}

TEST_F(GameEntity, LifetimeFadesAndRemoves)
{
    CGameEntity* fading = SpawnWith("lifetime=\"1.5\"");
    CGameEntity* plain = SpawnWith("lifetime=\"1.5\" fade=\"false\"");
    CGameEntity* longer = SpawnWith("lifetime=\"5\"");
    // The handles are kept because both entities are gone by 2.6 s and their pointers can't be
    // used then.
    const uint32_t a = fading->GetHandle(), b = plain->GetHandle();
    // The short one fades over its whole life from the start; the longer one starts
    // its two-second fade at 3 s.
    Run(1.75f);
    EXPECT_TRUE(fading->GetRenderEffects() & kFxFading);
    // Spawned at 1 s, the entity is 0.75 s into a 1.5 s fade, so half remains. Its life is shorter
    // than the two-second fade, which is why the fade takes up all of it.
    EXPECT_NEAR(fading->GetFadeFactor(), 1.0f - 0.75f / 1.5f, 1e-4f);
    EXPECT_FALSE(plain->GetRenderEffects() & kFxFading);
    EXPECT_FLOAT_EQ(longer->GetFadeFactor(), 1.0f);
    Run(2.6f);
    EXPECT_EQ(GetEntity(a), nullptr);
    EXPECT_EQ(GetEntity(b), nullptr);
    Run(5.0f);
    // Its life runs from 1 s to 6 s and the fade starts at 4 s on this clock, so at 5 s half of
    // the two seconds has passed.
    EXPECT_NEAR(longer->GetFadeFactor(), 0.5f, 1e-4f);
}

TEST_F(GameEntity, UseHintIsRegisteredAndClearedByUse)
{
    CGameEntity* entity = SpawnWith("hinttype=\"use\" actonuse=\"true\"");
    const uint32_t h = entity->GetHandle();
    EXPECT_EQ(Registered(h, "models/icons/icon_use"), 1);
    m_hints.m_calls.clear();
    // Using the entity clears its hint type, which withdraws the hint; the check for an empty
    // model makes sure the cleared type isn't registered in its turn.
    entity->Act(nullptr, false, nullptr);
    EXPECT_EQ(entity->GetHintType(), kHintNone);
    EXPECT_EQ(Withdrawn(h), 1);
    EXPECT_EQ(Registered(h, ""), 0);

    // A talk hint on a disabled entity waits for the enabling.
    CGameEntity* late = SpawnWith("hinttype=\"talk\" startenabled=\"false\"");
    EXPECT_EQ(Registered(late->GetHandle(), "models/icons/icon_talk"), 0);
    late->Enable();
    EXPECT_EQ(Registered(late->GetHandle(), "models/icons/icon_talk"), 1);
}

TEST_F(GameEntity, DisablingWithdrawsHintsButTheBoss)
{
    CGameEntity* boss = SpawnWith("hinttype=\"boss\"");
    CGameEntity* power = SpawnWith("hinttype=\"power\"");
    m_hints.m_calls.clear();
    boss->Disable();
    power->Disable();
    // Both entities were disabled the same way, so the different counts come from the hint type
    // alone.
    EXPECT_EQ(Withdrawn(boss->GetHandle()), 0);
    EXPECT_EQ(Withdrawn(power->GetHandle()), 1);
    EXPECT_FALSE(power->IsEnabled());
}

// Hiding withdraws a shown hint; an entity whose hint type is never shown has none to withdraw.
TEST_F(GameEntity, HidingWithdrawsOnlyAHintThatCanBeShown)
{
    CGameEntity* use = SpawnWith("hinttype=\"use\"");
    CGameEntity* plain = SpawnWith("");
    m_hints.m_calls.clear();
    use->SetVisible(false);
    plain->SetVisible(false);
    EXPECT_EQ(Withdrawn(use->GetHandle()), 1);
    EXPECT_EQ(Withdrawn(plain->GetHandle()), 0);
}

TEST_F(GameEntity, SavedHintBitsAndAnimation)
{
    struct SCase
    {
        const char* m_hint;
        uint8_t m_uStored;
        uint8_t m_uAfterLoad; // loaded into an entity whose hint is "held" (8)
    };
    // The record has three bits for the hint, so it holds 0 to 7. Here 7 marks a hint that is not
    // restored: power and sparkle both save as 7, and loading that leaves the entity's own hint,
    // 8, in place. Talk saves as 3 and replaces it.
    const SCase cases[] = {
        {"none", 0, 0}, {"talk", 3, 3}, {"importanttalk", 4, 4}, {"power", 7, 8}, {"sparkle", 7, 8}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_hint);
        CGameEntity* entity = SpawnWith(std::string("hinttype=\"") + c.m_hint + "\" animstarton=\"true\"");
        EntityStateRecord record = EntityStateRecord::Fresh();
        entity->SaveState(record);
        // The hint sits in bits 1 to 3 of the class flags: the shift drops bit 0, and the mask
        // drops the bits above.
        EXPECT_EQ((record.m_uClassFlags >> 1) & 7, c.m_uStored);
        EXPECT_TRUE(record.m_uStateFlags & EntityStateRecord::kAnimRunning);

        CGameEntity* other = SpawnWith("hinttype=\"held\"");
        m_hints.m_calls.clear();
        // Only the enabled bit is taken out, so the load disables the entity while the running
        // animation still comes back.
        record.m_uStateFlags = static_cast<uint8_t>(record.m_uStateFlags & ~EntityStateRecord::kEnabled);
        other->LoadState(record);
        EXPECT_EQ(other->GetHintType(), c.m_uAfterLoad);
        // This entity was spawned without animstarton, so the bit has to come from the record.
        EXPECT_TRUE(other->GetState1() & CGameEntity::kS1AnimStartOn);
        // Loaded disabled: its hint is withdrawn, and a restored one is not registered.
        EXPECT_EQ(Withdrawn(other->GetHandle()), 1);
        EXPECT_EQ(Registered(other->GetHandle(), "models/icons/icon_talk"), 0);
    }
}

TEST_F(GameEntity, OwnerKeyAndDelayedClear)
{
    CGameEntity* thrower = SpawnWith("");
    // The name has to exist before the rock spawns for its owner key to resolve at once. The
    // orphan's name matches nothing, so its owner stays 0 and the name is kept as pending.
    GetWorld()->SetName("thrower", thrower->GetHandle());
    CGameEntity* rock = SpawnWith("owner=\"thrower\" description=\"A rock\"");
    CGameEntity* orphan = SpawnWith("owner=\"nobody_yet\"");
    EXPECT_EQ(rock->GetOwner(), thrower->GetHandle());
    EXPECT_STREQ(rock->GetDescription().c_str(), "A rock");
    EXPECT_EQ(orphan->GetOwner(), 0u);
    EXPECT_STREQ(orphan->GetPendingOwnerName().c_str(), "nobody_yet");

    // The later request supersedes the earlier one.
    rock->ClearOwnerAfter(2.0f);
    rock->ClearOwnerAfter(5.0f);
    // Asked at 1 s, the two requests fall due at 3 s and 6 s. Still being owned at 4 s means the
    // first was dropped; 6.5 s is past the second.
    Run(4.0f);
    EXPECT_EQ(rock->GetOwner(), thrower->GetHandle());
    Run(6.5f);
    EXPECT_EQ(rock->GetOwner(), 0u);
}

TEST_F(GameEntity, TeamSwitchFollowsTheAffectValue)
{
    CGameEntity* entity = SpawnWith("");
    // The return value reports a change, not the current state: it is true on the call that sets
    // or clears the bit and false when the bit already agrees with the affect value.
    EXPECT_FALSE(entity->UpdateTeamSwitch());
    m_powerups.m_iTeamSwitch = 1;
    EXPECT_TRUE(entity->UpdateTeamSwitch());
    EXPECT_TRUE(entity->GetStateByte() & kStateTeamSwitched);
    EXPECT_FALSE(entity->UpdateTeamSwitch());
    m_powerups.m_iTeamSwitch = 0;
    EXPECT_TRUE(entity->UpdateTeamSwitch());
    EXPECT_FALSE(entity->GetStateByte() & kStateTeamSwitched);
}

TEST_F(GameEntity, DestructionRemovesPowerupsAndWithdrawsTheHint)
{
    CGameEntity* entity = SpawnWith("hinttype=\"objective\"");
    const uint32_t h = entity->GetHandle();
    m_hints.m_calls.clear();
    GetWorld()->RemoveEntity(h);
    ASSERT_EQ(m_powerups.m_bulk.size(), 1u);
    EXPECT_EQ(m_powerups.m_bulk[0], 1);
    EXPECT_EQ(Withdrawn(h), 1);
}

// The box of a transformed local box is bit for bit the box of its eight corners, each put
// through the point transform, over rotations, scales, offsets, flat, inverted and huge
// boxes, signed zeros, overflowing products and non-finite values.
TEST(TransformedBoxTest, MatchesTheBoxOfEachCornerTransformed)
{
    auto byCorners = [](const Gap::Math::igMatrix44f& m, const SVec3& lo, const SVec3& hi)
    {
        SBox box = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        // The three bits of the corner number pick hi or lo for x, y and z: corner 5 is hi x, lo
        // y, hi z. The box starts out inverted, so the first corner of ordinary size sets both
        // ends.
        for (int corner = 0; corner < 8; ++corner)
        {
            const Gap::Math::igVec3f p =
                m.transformPoint({corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z});
            // The order of the arguments matters for a bit-for-bit answer. std::min and std::max
            // return the first one on a tie and when the second is NaN, so the earlier zero keeps
            // its sign and a NaN coordinate leaves the box as it was.
            box.m_vMin = {std::min(box.m_vMin.x, p.x), std::min(box.m_vMin.y, p.y), std::min(box.m_vMin.z, p.z)};
            box.m_vMax = {std::max(box.m_vMax.x, p.x), std::max(box.m_vMax.y, p.y), std::max(box.m_vMax.z, p.z)};
        }
        return box;
    };
    // The 3e38 box is finite, yet the scale 3.75 takes it past the float range, so infinities
    // arise in the products as well as from the input.
    const SBox boxes[] = {{{-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f}},
                          {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
                          {{-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 0.0f}},
                          {{5.0f, 3.0f, 2.0f}, {-5.0f, -3.0f, -2.0f}},
                          {{-1e20f, -3.5f, 0.1f}, {1e20f, 7.25f, 0.3f}},
                          {{-0.001f, -250.5f, -9.0f}, {0.002f, 250.5f, 9.0f}},
                          {{-3e38f, -1.0f, -2.0f}, {3e38f, 1.0f, 2.0f}},
                          {{-INFINITY, -1.0f, 0.0f}, {2.0f, NAN, 4.0f}},
                          {{NAN, 1.0f, -0.0f}, {3.0f, INFINITY, 0.0f}}};
    const float angles[][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f}, {3.1415927f, 0.0f, 0.0f},
                               {0.3f, -1.2f, 2.9f}, {-0.0f, 0.0f, -0.0f}, {12.0f, -7.5f, 100.0f}};
    const float scales[] = {1.0f, 0.5f, 3.75f};
    const SVec3 offsets[] = {{0.0f, 0.0f, 0.0f}, {-0.0f, -0.0f, -0.0f}, {1234.5f, -88.25f, 3.0f}, {-4.0f, 8.0f, -2.0f},
                             {1.0f, -INFINITY, 0.0f}};
    for (const SBox& box : boxes)
        for (const auto& a : angles)
            for (float scale : scales)
                for (const SVec3& offset : offsets)
                {
                    Gap::Math::igMatrix44f s, r, m;
                    s.makeIdentity();
                    s.m[0][0] = s.m[1][1] = s.m[2][2] = scale;
                    r.makeEulerRotation(a[0], a[1], a[2]);
                    Gap::Math::igMatrix44f::multiply(m, s, r);
                    m.setTranslation({offset.x, offset.y, offset.z});
                    const SBox expected = byCorners(m, box.m_vMin, box.m_vMax);
                    const SBox got = TransformedBox(m, box.m_vMin, box.m_vMax);
                    // Bytes are compared because == would accept 0 for -0 and would reject two
                    // identical NaNs.
                    ASSERT_EQ(std::memcmp(&expected, &got, sizeof(SBox)), 0)
                        << a[0] << " " << a[1] << " " << a[2] << " scale " << scale;
                }
}

// The world box of an entity's bounds (its own box and its model's, each with the entity's
// transform) is the transformed-box routine's answer, bit for bit, on finite boxes.
TEST(TransformedBoxTest, AgreesWithTheTransformBoxRoutine)
{
    const SBox boxes[] = {{{-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f}},
                          {{-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 0.0f}},
                          {{5.0f, 3.0f, 2.0f}, {-5.0f, -3.0f, -2.0f}},
                          {{-0.001f, -250.5f, -9.0f}, {0.002f, 250.5f, 9.0f}}};
    const float angles[][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f}, {0.3f, -1.2f, 2.9f}};
    for (const SBox& box : boxes)
        for (const auto& a : angles)
            for (float scale : {1.0f, 2.5f})
            {
                Gap::Math::igMatrix44f s, r, m;
                s.makeIdentity();
                s.m[0][0] = s.m[1][1] = s.m[2][2] = scale;
                r.makeEulerRotation(a[0], a[1], a[2]);
                Gap::Math::igMatrix44f::multiply(m, s, r);
                m.setTranslation({1234.5f, -88.25f, 3.0f});
                // The routine works in place on six floats, min first and then max. The byte
                // comparison below relies on SBox having that same layout with no gaps.
                float routine[6] = {box.m_vMin.x, box.m_vMin.y, box.m_vMin.z,
                                    box.m_vMax.x, box.m_vMax.y, box.m_vMax.z};
                TransformBox(routine, m);
                const SBox got = TransformedBox(m, box.m_vMin, box.m_vMax);
                ASSERT_EQ(std::memcmp(routine, &got, sizeof(routine)), 0)
                    << a[0] << " " << a[1] << " " << a[2] << " scale " << scale;
            }
}

namespace
{
// The transform as the general product makes it: the uniform scale, then the rotation of
// the angles, then the origin.
Gap::Math::igMatrix44f ProductTransform(float scale, const SVec3& angles, const SVec3& origin)
{
    Gap::Math::igMatrix44f s, r, m;
    s.makeIdentity();
    s.m[0][0] = s.m[1][1] = s.m[2][2] = scale;
    r.makeEulerRotation(angles.x, angles.y, angles.z);
    Gap::Math::igMatrix44f::multiply(m, s, r);
    // Set after the product, so the origin is neither scaled nor rotated.
    m.setTranslation({origin.x, origin.y, origin.z});
    return m;
}

// The world box the entity's own inputs give.
SBox BoxFromInputs(const CGameEntity& entity)
{
    // Works from the local box, scale, angles and origin the entity reports and not from
    // GetBounds, so a stale world box shows up as a difference.
    const SBox local = entity.GetLocalBounds();
    return TransformedBox(ProductTransform(entity.GetScale(), entity.GetAngles(), entity.GetOrigin()),
                          local.m_vMin, local.m_vMax);
}
} // namespace

// Bit for bit the general product, signed zeros and angles that are not finite included.
TEST_F(GameEntity, TheCollisionTransformIsScaleThenRotationThenOrigin)
{
    const SVec3 angles[] = {{0.0f, 0.0f, 0.0f},        {-0.0f, 0.0f, -0.0f},   {0.0f, 0.0f, 1.5707964f},
                            {3.1415927f, 0.0f, 0.0f},  {0.3f, -1.2f, 2.9f},    {-0.0f, -1.5707964f, 0.0f},
                            {1e-30f, -1e-30f, 1e-20f}, {12.0f, -7.5f, 100.0f}, {NAN, 0.0f, 0.0f},
                            {0.0f, INFINITY, 0.25f}};
    // With the scale 1e-30 and an angle of 1e-30, a product such as 1e-60 is too small for a float
    // and leaves a zero, whose sign still counts in the comparison.
    const float scales[] = {1.0f, 0.5f, 3.75f, 1e-30f, 3e38f};
    const SVec3 origins[] = {{0.0f, 0.0f, 0.0f}, {-0.0f, 12.5f, -0.0f}, {1234.5f, -88.25f, NAN}};
    CGameEntity built(0x7FFFFFF0u | (CWorld::kSlots - 2), "t", nullptr, {0.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f});
    CGameEntity* entity = &built;
    for (const SVec3& a : angles)
        for (float scale : scales)
            for (const SVec3& origin : origins)
            {
                // One entity goes through every combination, so anything it kept from an earlier
                // scale, angle or origin would show up as a mismatch.
                entity->SetScale(scale);
                entity->SetOriginAndAngles(origin, a);
                Gap::Math::igMatrix44f got;
                entity->GetCollisionTransform(got);
                const Gap::Math::igMatrix44f expected = ProductTransform(scale, a, origin);
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof(got)), 0)
                    << a.x << " " << a.y << " " << a.z << " scale " << scale;
            }
}

// Bounds are worked out again only when what they come from changed: two entities built on
// one handle, changed in turn and back to earlier values, keep the boxes of their own inputs.
TEST_F(GameEntity, BoundsFollowEveryChangeOfTheirInputs)
{
    // With one handle for both entities, results remembered by handle alone would give one the box
    // of the other.
    const uint32_t handle = 0x7FFFFFF0u | (CWorld::kSlots - 1);
    const SVec3 origin = {10.0f, -4.0f, 2.0f};
    CGameEntity a(handle, "a", nullptr, origin, {0.0f, 0.0f, 0.5f});
    CGameEntity b(handle, "b", nullptr, origin, {0.0f, 0.0f, 0.5f});
    auto check = [](const CGameEntity& entity, int step)
    {
        const SBox expected = BoxFromInputs(entity);
        EXPECT_EQ(std::memcmp(entity.GetBounds(), &expected, sizeof(SBox)), 0)
            << entity.GetName().c_str() << step;
        // Both boxes the entity reports must follow the inputs, not only the one GetBounds
        // returns.
        EXPECT_EQ(std::memcmp(&entity.GetSecondBox(), &expected, sizeof(SBox)), 0) << step;
    };
    const SVec3 small[2] = {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}};
    const SVec3 large[2] = {{-8.0f, -3.0f, 0.0f}, {8.0f, 3.0f, 40.0f}};
    // The steps build on each other, so their order matters. The first entity goes from the small
    // box to the large and back, while the second is given the origin it already has, so a result
    // kept from an earlier step is put to the test.
    const std::function<void()> steps[] = {
        [&] { a.SetLocalBox(small[0], small[1]); },
        [&] { b.SetLocalBox(small[0], small[1]); },
        [&] { a.SetLocalBox(large[0], large[1]); },
        [&] { b.SetOrigin(origin); },
        [&] { a.SetLocalBox(small[0], small[1]); },
        [&] { b.SetScale(2.0f); },
        [&] { a.SetScale(2.0f); },
        [&] {
            a.SetAngles({0.0f, 0.0f, -1.0f});
        },
        [&] {
            // After this step both entities have the same box, scale, angles and origin; the next
            // step turns only the first one back to 0.5.
            b.SetAngles({0.0f, 0.0f, -1.0f});
        },
        [&] {
            a.SetAngles({0.0f, 0.0f, 0.5f});
        },
        [&] {
            a.SetOrigin({-0.0f, 0.0f, 0.0f});
        },
        [&] {
            // This origin equals the one before under ==, as only the sign of the zero in x
            // differs, so a comparison by value sees no change here.
            a.SetOrigin({0.0f, 0.0f, 0.0f});
        },
        [&] { b.SetScale(1.0f); },
        [&] { b.SetLocalBox(large[0], large[1]); },
        // Angles that differ only in a zero's sign, and an origin moved under angles and a
        // scale that another entity's bounds were just worked out with.
        [&] { b.SetAngles({-0.0f, 0.0f, 0.5f}); },
        [&] { a.SetScale(1.0f); },
        [&] { a.SetOrigin({5.0f, 6.0f, 7.0f}); },
    };
    int step = 0;
    for (const auto& change : steps)
    {
        change();
        // Both are checked after every step, since a change to one must leave the other's box
        // alone.
        check(a, step);
        check(b, step);
        ++step;
    }
}
