// Boss 9's tactic: a flier that lands on its deck to fight there and, off the deck, comes
// in from one of its waypoints; a deck gun is held at its rest and its users with it.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"

using namespace bosstactic;

namespace
{
// W0 step, W1 deck phase (1 on the deck), W4..W6 the gun's angles, W9 step time, byte 0
// of W13 the phase changed.
enum : int32_t
{
    kStep = 0,
    kDeck = 1,
    // Three consecutive words hold the gun's x, y and z angles as float bits. The deck gun hook
    // also uses the first one as a marker while it goes through the heroes.
    kGunAngles = 4,
    kStepTime = 9,
};
constexpr float kWait = 1.0f;
// Bounds the array in PickWaypoint, so matching waypoints found after the 32nd are never picked.
constexpr int32_t kMaxPicks = 32;
const char* const kStartPowers[4] = {"power1", "power2", "", ""};

// The flags are edited in a local copy, so the two bits reach the boss only through SetFlagWords.
void HoldBossFlags(CActor* boss)
{
    SEntityFlags flags = boss->GetFlags();
    flags.Assign(0, true);
    flags.Assign(2, true);
    boss->SetFlagWords(flags);
    boss->PublishFlags();
}

void Place(CActor* boss, const SVec3& at, const SVec3& angles)
{
    boss->TeleportTo(at, angles);
}

// The angles (pitch, 0, yaw) of a direction.
SVec3 AnglesOf(const SVec3& d)
{
    // The flat length is never negative, which keeps the pitch between -pi/2 and pi/2. A direction
    // of (0, 0, -1) gives a pitch of +pi/2, so positive pitch points down.
    const float flat = std::sqrt(d.x * d.x + d.y * d.y);
    return {std::atan2(-d.z, flat), 0.0f, std::atan2(d.y, d.x)};
}

// One of the enabled "wp_ghorrat" waypoints at random; null when there is none.
CWaypointEntity* PickWaypoint()
{
    IWorld* world = GetWorld();
    if (!world) return nullptr;
    CWaypointEntity* found[kMaxPicks];
    int32_t count = 0;
    for (int32_t i = 0; i < CWorld::kSlots && count < kMaxPicks; ++i)
    {
        CWaypointEntity* w = AsWaypoint(world->GetEntityByIndex(i));
        if (w && w->IsEnabled() && std::strstr(w->GetName().c_str(), "wp_ghorrat")) found[count++] = w;
    }
    if (count == 0) return nullptr;
    // With 4 waypoints a draw of 0.6 gives 2.4 and picks index 2. A draw of exactly 1 would give
    // 4, one past the end, so the return line clamps it to 3.
    int32_t pick = int32_t(RandomFloat(true) * float(count));
    return found[pick < count ? pick : count - 1];
}

// Lands once in step 0, then alternates between waiting for node 6 (step 1) and striking a second
// later (step 2). It returns true even while waiting, so the think counts as driven.
bool OnDeck(CActorAIDecision* brain, SActorControl* control, float now)
{
    CActor* boss = brain->mActor;
    switch (gBossWords[kStep])
    {
    case 0:
        if (!brain->HasChainedNode(8)) break;
        // A missing landing prop only skips the teleport; the move is still pressed and the step
        // still advances.
        if (CEntity* land = FindProp("wp_deckland")) Place(boss, land->GetOrigin(), land->GetAngles());
        PressPower(control, kActMove);
        gBossWords[kStep] = 1;
        SetBossFloat(kStepTime, now + 4.0f);
        break;
    case 1:
        if (!brain->HasChainedNode(6)) break;
        SetBossFloat(kStepTime, now + 1.0f);
        gBossWords[kStep] = 2;
        break;
    case 2:
        // If node 6 came up at time 10, the strike falls on the first think after 11.
        if (!(now > GetBossFloat(kStepTime))) break;
        PressPower(control, RandomFloat(true) >= 0.5f ? kActAttack : kActSmash);
        gBossWords[kStep] = 1;
        break;
    default:
        break;
    }
    return true;
}

// Step 0 picks an approach. The two long-range placements go through steps 1, 2 and 3, the plain
// waypoint through 10, 11 and 3, and step 3 leads back to 0 for a new pick.
bool OffDeck(CActorAIDecision* brain, SActorControl* control, const CActor* hero, float now)
{
    CActor* boss = brain->mActor;
    switch (gBossWords[kStep])
    {
    case 0:
    {
        CWaypointEntity* w = PickWaypoint();
        // Without an enabled waypoint the step stays 0, so the search is repeated on the next
        // think.
        if (!w) break;
        const SVec3& h = hero->GetOrigin();
        const SVec3& p = w->GetOrigin();
        switch (w->GetPreferredAction())
        {
        case 0:
            // Starts 1500 units lower in z than the hero. A draw of 0.5 gives the direction (0.3,
            // -1, 0), which is no pitch and a yaw of about -1.28.
            Place(boss, {h.x, h.y, h.z - 1500.0f}, AnglesOf({RandomFloat(true) - 0.2f, -1.0f, 0.0f}));
            gBossWords[kStep] = 1;
            break;
        case 2:
        {
            // Extends the line from hero to waypoint 2000 units beyond the waypoint and faces back
            // along it. With the hero at (0, 0, 0) and the waypoint at (300, 400, 0), the length
            // is 500 and the boss starts at (1500, 2000, 0).
            SVec3 d = {p.x - h.x, p.y - h.y, p.z - h.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // If hero and waypoint coincide, the direction stays zero and the boss is placed on
            // the waypoint itself, with no division by zero.
            if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
            const SVec3 at = {p.x + d.x * 2000.0f, p.y + d.y * 2000.0f, p.z + d.z * 2000.0f};
            SVec3 angles = AnglesOf({p.x - at.x, p.y - at.y, p.z - at.z});
            if (std::fabs(angles.x) < 1.5707963f) angles.y = 0.0f;
            Place(boss, at, angles);
            gBossWords[kStep] = 1;
            break;
        }
        default:
            Place(boss, p, w->GetAngles());
            gBossWords[kStep] = 10;
            break;
        }
        break;
    }
    case 1:
        if (!brain->HasChainedNode(5)) break;
        PressPower(control, kActAttack);
        brain->WaitFor(kWait);
        gBossWords[kStep] = 2;
        break;
    case 2:
        if (!brain->HasChainedNode(5)) break;
        SetBossFloat(kStepTime, now + 0.1f);
        gBossWords[kStep] = 3;
        break;
    case 3:
        // Both approaches end here, and a change to the air phase enters here too, so a new
        // waypoint is picked only once node 5 is available.
        if (now > GetBossFloat(kStepTime) && brain->HasChainedNode(5)) gBossWords[kStep] = 0;
        break;
    case 10:
        if (!brain->HasChainedNode(6)) break;
        EnterNamedNode(boss, "idle");
        gBossWords[kStep] = 11;
        break;
    case 11:
        if (!brain->HasChainedNode(6)) break;
        gBossWords[kStep] = 3;
        brain->WaitFor(kWait);
        SetBossFloat(kStepTime, now + 0.1f);
        PressPower(control, kActSmash);
        break;
    default:
        break;
    }
    return true;
}
} // namespace

// Starts off the deck at step 0 with no phase change pending. Only the lowest byte of the flag's
// word is cleared; its other bytes keep their values.
void EnterGhorratTactic(CActorAIDecision* brain)
{
    gBossWords[kStep] = gBossWords[kDeck] = gBossWords[2] = 0;
    SetBossByte(kBossStageChangedWord, 0, 0);
    for (int32_t w = kGunAngles; w < kGunAngles + 3; ++w)
        gBossWords[w] = 0;
    SetBossFloat(kStepTime, brain->mTimeNow + 5.0f);
    SetPowerNames(brain->mActor, kStartPowers);
}

// Called from the tactic and from BossHook, and it uses nothing of the brain. If either prop is
// missing, neither the gun nor a hero is touched.
void RunGhorratDeckGunHook(CActorAIDecision*)
{
    CGameEntity* gun = static_cast<CGameEntity*>(AsGameEntity(FindProp("the_gun")));
    CEntity* rest = FindProp("gun_reset_pos");
    if (!gun || !rest) return;
    gun->SetOriginAndAngles(rest->GetOrigin(), gun->GetAngles());
    gun->SetVelocity({0.0f, 0.0f, 0.0f});
    // This copy is taken before the gun is levelled below, so the hero is turned to the angles the
    // gun had before its x angle was zeroed.
    const SVec3 angles = gun->GetAngles();
    // Storing the angles anew on each run also removes the 200 marker left by the previous run.
    SetBossFloat(kGunAngles, angles.x);
    SetBossFloat(kGunAngles + 1, angles.y);
    SetBossFloat(kGunAngles + 2, angles.z);
    if (std::fabs(angles.x) > 0.001f) gun->SetAngles({0.0f, angles.y, angles.z});
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        CActor* hero = GetPlayerHero(slot);
        if (!hero || !std::strstr(hero->GetPickupClass().c_str(), "ghorrat")) continue;
        hero->SetGunMode(false);
        hero->TeleportTo(rest->GetOrigin(), hero->GetAngles());
        hero->SetVelocity({0.0f, 0.0f, 0.0f});
        // Only the first matching hero in slot order is turned. With a gun angle of 0.3 the test
        // passes and the word becomes 200, so a second match is still moved to the rest position
        // but keeps its own angles.
        if (GetBossFloat(kGunAngles) < 100.0f)
        {
            hero->SetAngles(angles);
            SetBossFloat(kGunAngles, 200.0f);
        }
    }
}

bool RunGhorratTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* boss = brain ? brain->mActor : nullptr;
    if (!boss || !control) return false;
    // Comes before the hero search, so the gun is held at its rest even when no hero is found and
    // the tactic returns false.
    RunGhorratDeckGunHook(brain);
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    if (!hero) return false;
    HoldBossFlags(boss);
    boss->MoveAttached();
    const float now = brain->mTimeNow;
    const bool onDeck = gBossWords[kDeck] == 1;
    // A pending phase change suspends both step routines. The flag is cleared only when the needed
    // node (8 on the deck, 7 off it) is available; until then each think ends here with true and
    // tries again.
    if (GetBossByte(kBossStageChangedWord, 0) != 0)
    {
        if (onDeck)
        {
            const char* const deckPowers[4] = {"power4", "power5", "power6", "power7"};
            SetPowerNames(boss, deckPowers);
            if (brain->HasChainedNode(8))
            {
                HoldBossFlags(boss);
                // The step word is shared by both routines and its numbers mean different things
                // in each, so a phase change must set it along with the flag.
                gBossWords[kStep] = 0;
                SetBossByte(kBossStageChangedWord, 0, 0);
            }
        }
        else if (brain->HasChainedNode(7))
        {
            PressPower(control, kActGuard);
            brain->WaitFor(kWait);
            HoldBossFlags(boss);
            gBossWords[kStep] = 3;
            const char* const airPowers[4] = {"power1", "power2", "power6", ""};
            SetPowerNames(boss, airPowers);
            SetBossByte(kBossStageChangedWord, 0, 0);
        }
        return true;
    }
    return onDeck ? OnDeck(brain, control, now) : OffDeck(brain, control, hero, now);
}
