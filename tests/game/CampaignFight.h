// The first player's play as a plain player plays the campaign's fights: the stick heads
// the hero (by the camera's view) at the nearest living enemy, or along the road to a place
// when none stands near, and the attack button is tapped once one stands within reach; the
// AI heroes follow and fight beside it.
#pragma once
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

class CampaignFightGame : public GameTest
{
  protected:
    static constexpr int32_t kSignalAttack = 5;

    static bool IsFoe(const CActor* actor)
    {
        return actor && actor->IsAlive() &&
               (actor->TestFlag(kFlagTeamEnemy) || actor->TestFlag(kFlagTeamAltEnemy));
    }
    // The nearest living enemy within `reach` (any distance when 0).
    static CActor* NearestEnemy(const SVec3& from, float reach = 0.0f)
    {
        CActor* best = nullptr;
        float bestDistance = reach * reach;
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!IsFoe(actor)) continue;
            const SVec3 at = actor->GetOrigin();
            const float d = (at.x - from.x) * (at.x - from.x) + (at.y - from.y) * (at.y - from.y);
            if ((!best && reach <= 0.0f) || d < bestDistance)
            {
                best = actor;
                bestDistance = d;
            }
        }
        return best;
    }
    // The hero the first player steers: its chosen hero, or the one it took over when
    // that one fell.
    static CActor* PlayerHero()
    {
        CGame& game = GetGameObject();
        CActor* first = nullptr;
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        {
            CActor* actor = GetActor(game.GetHero(i));
            if (!actor) continue;
            if (!first) first = actor;
            if (actor->GetPlayerIndex() == 0 && !actor->IsAiControlled()) return actor;
        }
        return first;
    }
    // One frame of the player's play towards the world offset (x, y): the stick along it
    // unless `near` (or, with `closeIn`, on towards a foe within reach that still stands
    // beyond the blows' length), the attack button tapped when `near`. A hero held by a wall or a shut
    // door for two seconds is stepped aside for one, the use button tapped (doors open to
    // it), as a player gets round what blocks the way; but not with a foe within reach,
    // where the use button would grab the foe and hold it instead of fighting it.
    bool SteerFrame(CActor* hero, int32_t frame, float x, float y, bool near, bool high = false,
                    bool closeIn = false)
    {
        const SVec3 at = hero->GetOrigin();
        if (frame % 240 == 0)
        {
            const float moved = std::fabs(at.x - m_lastAt.x) + std::fabs(at.y - m_lastAt.y);
            if (!near && moved < 30.0f && frame > 0 && (x != 0.0f || y != 0.0f))
            {
                m_iAsideUntil = frame + 120;
                m_iSide = -m_iSide;
            }
            m_lastAt = at;
        }
        bool use = false;
        if (frame < m_iAsideUntil)
        {
            const float ax = -y * float(m_iSide), ay = x * float(m_iSide);
            x = ax;
            y = ay;
            use = !near && (m_iAsideUntil - frame) % 40 < 3;
            near = false;
        }
        SVec3 f, r, u;
        GetCamera().GetPosition(f, r, u);
        const float fx = f.z < -0.01f ? u.x : f.x, fy = f.z < -0.01f ? u.y : f.y;
        const float det = r.x * fy - fx * r.y;
        float sx = 0.0f, sy = 0.0f;
        if ((!near || closeIn) && std::fabs(det) > 1e-4f && (x != 0.0f || y != 0.0f))
        {
            sx = (x * fy - fx * y) / det;
            sy = (r.x * y - x * r.y) / det;
            const float l = std::sqrt(sx * sx + sy * sy);
            sx /= l;
            sy /= l;
        }
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, sx);
        pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, sy);
        // A foe in the air above is struck by a jump and a punch at the top of it.
        const bool jump = near && high && frame % 40 < 3;
        const bool strike = near && (high ? frame % 40 >= 20 && frame % 40 < 23 : frame % m_iTapFrames < 3);
        pad->setSignal(Gap::Display::igInputDevice::kSignalRightPadUp, jump ? 1.0f : 0.0f);
        pad->setSignal(kSignalAttack, strike ? 1.0f : 0.0f);
        pad->setSignal(Gap::Display::igInputDevice::kSignalRightPadLeft, use ? 1.0f : 0.0f);
        return Frame();
    }
    // One frame of the fight: at the nearest living enemy (within `reach` when given), else
    // towards `road` (when given), else standing.
    bool PlayFrame(CActor* hero, int32_t frame, const SVec3* road = nullptr, float reach = 0.0f)
    {
        CActor* enemy = NearestEnemy(hero->GetOrigin(), reach);
        // The foe in hand is fought on while it stands within reach of the blows, as a
        // player finishes the foe it fights before it turns to another that came nearer.
        if (CActor* fought = m_uFought != 0u && GetWorld() ? AsActor(GetWorld()->GetEntity(m_uFought)) : nullptr;
            IsFoe(fought) && fought != enemy)
        {
            const float dx = fought->GetOrigin().x - hero->GetOrigin().x,
                        dy = fought->GetOrigin().y - hero->GetOrigin().y;
            if (dx * dx + dy * dy < 70.0f * 70.0f) enemy = fought;
        }
        m_uFought = enemy ? enemy->GetHandle() : 0u;
        float x = 0.0f, y = 0.0f;
        bool near = false, high = false, closeIn = false;
        if (enemy)
        {
            x = enemy->GetOrigin().x - hero->GetOrigin().x;
            y = enemy->GetOrigin().y - hero->GetOrigin().y;
            near = x * x + y * y < 70.0f * 70.0f;
            closeIn = x * x + y * y > 40.0f * 40.0f;
            high = enemy->GetOrigin().z > hero->GetOrigin().z + 40.0f;
        }
        else if (road)
        {
            x = road->x - hero->GetOrigin().x;
            y = road->y - hero->GetOrigin().y;
            if (x * x + y * y < 20.0f * 20.0f) x = y = 0.0f;
        }
        // A foe within reach whose health has not dropped for two seconds of blows stands
        // where they cannot land (wedged in the corner of a wall): the hero steps aside for
        // a second, as a player moves round to a side it can strike from.
        if (frame % 240 == 0)
        {
            const uint32_t foe = near ? enemy->GetHandle() : 0u;
            const float health = near ? enemy->GetHealth() : 0.0f;
            if (foe != 0u && foe == m_uStrikeFoe && health >= m_fStrikeFoeHealth && frame > 0)
            {
                m_iAsideUntil = frame + 120;
                m_iSide = -m_iSide;
            }
            m_uStrikeFoe = foe;
            m_fStrikeFoeHealth = health;
        }
        return SteerFrame(hero, frame, x, y, near, high, closeIn);
    }
    // The team slot of a hero with more than 60 % of its health, -1 when none has.
    static int32_t HealthySlot()
    {
        CGame& game = GetGameObject();
        for (int32_t i = 0; i < game.GetHeroCount() && i < 4; ++i)
            if (const CActor* actor = GetActor(game.GetHero(i));
                actor && actor->IsAlive() && actor->GetHealth() > 0.6f * actor->GetMaxHealth() &&
                (actor->GetPlayerIndex() != 0 || actor->IsAiControlled()))
                return i;
        return -1;
    }
    // The player takes over a healthy hero, else any living one, by its d-pad direction
    // (team slots 0..3: up, right, left, down).
    bool SwitchToLivingHero(int32_t frame)
    {
        using Pad = Gap::Display::igInputDevice;
        static constexpr int32_t kSlotSignals[4] = {Pad::kSignalLeftPadUp, Pad::kSignalLeftPadRight,
                                                    Pad::kSignalLeftPadLeft, Pad::kSignalLeftPadDown};
        Pad* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        CGame& game = GetGameObject();
        int32_t slot = HealthySlot();
        for (int32_t i = 0; i < game.GetHeroCount() && i < 4 && slot < 0; ++i)
            if (const CActor* actor = GetActor(game.GetHero(i)); actor && actor->IsAlive()) slot = i;
        for (int32_t signal : kSlotSignals)
            pad->setSignal(signal, 0.0f);
        pad->setSignal(kSignalAttack, 0.0f);
        pad->setSignal(Pad::kSignalLeftStickX, 0.0f);
        pad->setSignal(Pad::kSignalLeftStickY, 0.0f);
        if (slot >= 0 && frame % 30 < 3) pad->setSignal(kSlotSignals[slot], 1.0f);
        return Frame();
    }
    // Whether the player should hand its hero over: it fell, or it is hurt while a healthy
    // one stands.
    static bool WantsAnotherHero(const CActor* hero)
    {
        return hero->IsDead() || (hero->GetHealth() < 0.3f * hero->GetMaxHealth() && HealthySlot() >= 0);
    }
    int32_t m_iTapFrames = 12; // the frames from one tap of the attack button to the next
    SVec3 m_lastAt{0.0f, 0.0f, 0.0f};
    int32_t m_iAsideUntil = 0;
    int32_t m_iSide = 1;
    uint32_t m_uFought = 0;          // the foe the hero fights
    uint32_t m_uStrikeFoe = 0;       // the foe within reach at the last two-second mark
    float m_fStrikeFoeHealth = 0.0f; // and its health then
};
