// The orb: its target choice, the curved flight and the collection.
#include "entities/kinds/OrbEnt.h"

#include <cmath>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "characters/StatSystem.h"
#include "combat/CombatActors.h"
#include "combat/CombatSystem.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "game/session/Game.h"
#include "game/session/Loot.h"
#include "ui/hud/Hud.h"

// Runs the orb as a chain of timed thinks: the constructor schedules the first, and Think
// schedules its successor until Act collects the orb. A think without a target asks ChooseTarget
// for a hero and fixes a goal point beside that hero. Later thinks steer to that point, then to
// the hero's centre, and finally call Act. The target is kept as a handle and looked up on each
// think, so a hero who has gone leads to a new choice. An orb whose type is not energy is treated
// as health throughout.
CEntityFactory<COrbEntity, CPhysicalEntity> COrbEntity::s_factory("orbent", "physent");

namespace
{
CEvent<COrbEntity, EOrbEnable> g_orbEnable;
CEvent<COrbEntity, EOrbThink> g_orbThink;

constexpr int32_t kHeroes = 4;
// The square of 170 units, compared with squared distances so that no root is needed.
constexpr float kFarSquared = 28900.0f;
// About 51.4 degrees, in radians.
constexpr float kCurveYaw = 0.8975979f;

// May return null, so callers test the result.
CActor* Hero(int32_t index)
{
    return GetActor(GetGame()->GetPlayerHeroName(index));
}

SVec3 CenterOf(const CEntity* entity)
{
    SVec3 c;
    entity->GetCenter(c);
    return c;
}

float Squared(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

COrbEntity::COrbEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                       const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_uOrbType(kNone), m_uTarget(0),
      m_vDrift{0.0f, 0.0f, 0.0f}, m_vCurveOffset{0.0f, 0.0f, 0.0f}, m_uCurveSide(0), m_fStartTime(0.0f),
      m_bCollected(false)
{
    Disable();
    if (def)
    {
        const char* type = def->GetString("orbtype", "");
        if (type && strcasecmp(type, "health") == 0)
            m_uOrbType = kHealth;
        else if (type && strcasecmp(type, "energy") == 0)
            m_uOrbType = kEnergy;
    }
    // Enabling is held to 0.5 and so never falls after the first think: a random value of 0.6
    // gives d = 0.6, enabling at 0.5 and thinking at 0.6.
    const float d = 0.3f + 0.5f * RandomFloat(true);
    ScheduleThink(d);
    ScheduleEnable(d < 0.5f ? d : 0.5f);
}

bool COrbEntity::ScheduleThink(float delay)
{
    ScheduleEvent(&g_orbThink, delay);
    return true;
}

bool COrbEntity::ScheduleEnable(float delay)
{
    ScheduleEvent(&g_orbEnable, delay);
    return true;
}

// A maximum of zero or less reads as full, which avoids the division and keeps such a hero from
// looking needy. The hero must not be null.
float COrbEntity::Fraction(const CActor* hero) const
{
    const bool energy = m_uOrbType == kEnergy;
    const float max = energy ? hero->GetMaxEnergy() : hero->GetMaxHealth();
    const float value = energy ? hero->GetEnergy() : hero->GetHealth();
    return max > 0.0f ? value / max : 1.0f;
}

CActor* COrbEntity::ChooseTarget() const
{
    CActor* player = nullptr;
    CActor* ai = nullptr;
    // 110 lies far above a normal fraction, so the first hero in range beats it; left in aiBest,
    // it also means that no AI hero was found.
    float playerBest = 110.0f, playerDistance = kFarSquared, aiBest = 110.0f;
    bool playerLow = false;
    for (int32_t i = 0; i < kHeroes; ++i)
    {
        CActor* hero = Hero(i);
        if (!hero || hero->IsDead() || !combat::IsPlayerSide(hero)) continue;
        const float fraction = Fraction(hero);
        const float d2 = Squared(hero->GetOrigin(), m_vOrigin);
        const bool far = d2 >= kFarSquared;
        if (!hero->IsAiControlled())
        {
            // Counted before the range test, so a low player hero beyond 170 units still weighs in
            // the final choice.
            if (fraction < 0.75f) playerLow = true;
            if ((!far && fraction < playerBest) || (fraction > 0.95f && d2 < playerDistance))
            {
                player = hero;
                playerBest = fraction;
                playerDistance = d2;
            }
        }
        else if (!far && fraction < aiBest)
        {
            ai = hero;
            aiBest = fraction;
        }
    }
    if (!player) return ai;
    // Also covers the case of no AI hero, as aiBest is then still 110. Past this line ai is set.
    if (aiBest > 0.95f) return player;
    if (playerBest < 0.5f || (playerBest < 0.75f && aiBest > 0.5f) || (playerBest < 0.95f && aiBest > 0.75f))
        return player;
    // With the player at 0.6 and the AI hero at 0.4, playerLow is set and the player gets the orb;
    // with the AI hero at 0.2 the orb goes there instead. With the player at 0.8, no player low
    // and the AI hero at 0.6, it also goes to the AI hero.
    if (!playerLow || aiBest <= 0.25f) return ai;
    return player;
}

void COrbEntity::Think()
{
    if (m_bCollected) return;
    const float now = GetGameTime();
    CActor* target = GetActor(m_uTarget);
    if (!target)
    {
        m_uTarget = 0;
        if (CActor* chosen = ChooseTarget())
        {
            const SVec3 c = CenterOf(chosen);
            const float dx = c.x - m_vOrigin.x, dy = c.y - m_vOrigin.y, dz = c.z - m_vOrigin.z;
            // A hero centred on the orb gives no direction to curve from, so m_uTarget stays 0 and
            // the choice is repeated 0.2 later.
            if (dx * dx + dy * dy + dz * dz >= 1e-7f)
            {
                m_uTarget = chosen->GetHandle();
                m_fStartTime = now + 0.001f;
                m_uCurveSide = static_cast<uint16_t>(RandomInt(1, 2, true));
                // The first goal lies 50 units past the hero, turned to one side of the line of
                // flight. For an orb at the origin and a hero at (100, 0, 0), side 1 gives an
                // offset of about (31, 39, 0) and so a goal near (131, 39, 0).
                const float yaw = std::atan2(dy, dx) + (m_uCurveSide == 1 ? kCurveYaw : -kCurveYaw);
                m_vCurveOffset = {50.0f * std::cos(yaw), 50.0f * std::sin(yaw), 0.0f};
            }
        }
        ScheduleThink(m_uTarget ? 0.001f : 0.2f);
        return;
    }
    SEntityFlags flags = GetFlags();
    flags.Set(kFlagNoClip);
    flags.Set(2);
    SetFlagWords(flags);
    PublishFlags();
    // The flight is placed by SetOrigin below, so the entity's own velocity must not add to it.
    SetVelocity({0.0f, 0.0f, 0.0f});
    const SVec3 c = CenterOf(target);
    const SVec3 d = {c.x + m_vCurveOffset.x - m_vOrigin.x, c.y + m_vCurveOffset.y - m_vOrigin.y,
                     c.z + m_vCurveOffset.z - m_vOrigin.z};
    const float len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (len2 < kCollectSquared)
    {
        // Side 0 marks the second leg, where the goal is the hero's own centre; only there does
        // coming within 15 units collect the orb.
        if (m_uCurveSide == 0)
        {
            Act(target, false, nullptr);
            return;
        }
        // The curve goal is reached: straight on for the hero.
        m_uCurveSide = 0;
        // d and len2 still describe the old goal, so this step finishes towards it and the next
        // think aims at the hero.
        m_vCurveOffset = {0.0f, 0.0f, 0.0f};
    }
    if (len2 > 1e-7f)
    {
        const float t = now - m_fStartTime;
        // The speed follows a quarter sine over 1.3 s, with the ramp held to at least 0.15 so that
        // the orb moves at once. The step is about 128 times the frame time at the start and 550
        // times at full speed; dividing by len makes it independent of the distance.
        const float ramp = (t < 1.3f ? t : 1.3f) / 1.3f;
        const float x = (ramp > 0.15f ? ramp : 0.15f) * (kPi * 0.5f);
        const float len = std::sqrt(len2);
        const float scale = std::sin(x) * GetGame()->GetFrameTime() * 550.0f / len;
        const SVec3 step = {d.x * scale, d.y * scale, d.z * scale};
        // f is the share of the old drift kept at each think. It stays at 0.98 until 1.6 s, which
        // makes wide curves, then falls to 0.48 at 4.85 s and to 0.01 from about 7.9 s, so a long
        // flight ends up following its goal almost directly.
        float f = 0.98f;
        if (t > 1.6f)
        {
            const float fade = (t - 1.6f) / 6.5f;
            f = 0.98f - (fade < 0.97f ? fade : 0.97f);
        }
        m_vDrift = {step.x + f * (m_vDrift.x - step.x), step.y + f * (m_vDrift.y - step.y),
                    step.z + f * (m_vDrift.z - step.z)};
        SetOrigin({m_vOrigin.x + m_vDrift.x, m_vOrigin.y + m_vDrift.y, m_vOrigin.z + m_vDrift.z});
    }
    ScheduleThink(GetActor(m_uTarget) ? 0.001f : 0.2f);
}

namespace
{
constexpr int32_t kEffectPickup = 10;
constexpr int32_t kSoundPickup = 27;
// The combat system's pick-up effect on an actor, in the variant given.
void PlayPickupEffect(CActor* actor, uint32_t variant)
{
    const uint32_t effect = GetCombatSystem().GetEffectId(kEffectPickup);
    if (effect)
        actor->PlayEffect(effect, 0, nullptr, nullptr, nullptr, variant, nullptr, nullptr, -1, nullptr, 0.0f,
                          1.0f);
}
} // namespace

// The share is taken from the maximum, not from what is missing, and the sum is capped: with a
// maximum of 200, a value of 180 and a share of 0.15, 210 becomes 200. A receiver who is not alive
// gets the effect but no points.
void COrbEntity::Restore(CActor* receiver)
{
    const bool energy = m_uOrbType == kEnergy;
    const float max = energy ? receiver->GetMaxEnergy() : receiver->GetMaxHealth();
    const float share = GetLootHost().IsCourseActive() ? 0.2f : 0.15f;
    if (receiver->IsAlive())
    {
        const float value = (energy ? receiver->GetEnergy() : receiver->GetHealth()) + max * share;
        const float clamped = value < max ? value : max;
        energy ? receiver->SetEnergy(clamped) : receiver->SetHealth(clamped);
    }
    PlayPickupEffect(receiver, energy ? 2u : 1u);
}

bool COrbEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (m_bCollected) return false;
    // A non-actor becomes null here and passes the side test, so the orb can be collected without
    // a collector.
    CActor* collector = AsActor(activator);
    if (collector && !combat::IsPlayerSide(collector)) return false;
    if (!CPhysicalEntity::Act(collector, silent, cause)) return false;
    // Set only once the base class has accepted, and before any reward, so a repeated Act or a
    // think still pending does nothing.
    m_bCollected = true;
    SVec3 centre;
    GetCenter(centre);
    GetCombatSystem().PlayHitSound(kSoundPickup, nullptr, centre, 0.1f, 1.0f);
    if (collector && !collector->IsAiControlled())
        if (const SCharacterRecord* record = GetCharacterRecordOf(collector))
            GetStatSystem().ReportOrbCollected(record->m_uTableIndex, collector->GetPlayerIndex());
    // The rewards below still read m_uOrbType, so they rely on the object outliving this call.
    Remove(nullptr, 0.0f, true);

    if (collector && !collector->IsAiControlled() && Fraction(collector) < 1.0f)
    {
        Restore(collector);
        return true;
    }
    // Reached for an AI collector, a full player or no collector. The neediest living hero gets
    // the share at whatever distance; best starts at 1, so full heroes are passed over, and a tie
    // keeps the lower index.
    CActor* lowest = nullptr;
    float best = 1.0f;
    for (int32_t i = 0; i < kHeroes; ++i)
    {
        CActor* hero = Hero(i);
        if (!hero || hero->IsDead()) continue;
        const float fraction = Fraction(hero);
        if (fraction < best)
        {
            best = fraction;
            lowest = hero;
        }
    }
    if (lowest)
    {
        Restore(lowest);
        return true;
    }
    // Everyone is full, so the orb pays experience by the collector's level: level 12 gives 60,
    // and no collector or no record gives 5.
    int32_t level = 1;
    if (collector)
        if (SCharacterRecord* record = GetCharacters().GetRecordByName(collector->GetCharacter().c_str(), -1))
            level = record->GetEffectiveLevel();
    const int32_t amount = 5 * level;
    GetCharacters().AwardHeroExperience(amount, true);
    GetHud().ShowReward(amount, 0);
    for (int32_t i = 0; i < kHeroes; ++i)
        if (CActor* hero = Hero(i); hero && hero->IsAlive()) PlayPickupEffect(hero, 0u);
    return true;
}
