// Hero following: the formation of places behind the lead hero, the follow point of a
// place, the catch-up along the lead hero's trail, the halt of a following hero and the
// off-screen test.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "ai/Ai.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

// Handles by place, with place 0 for the lead hero and 1 to 3 for followers. A zero entry is a
// free place, which is what TakeFormationPlace searches for.
uint32_t AIFormation[4] = {};
uint32_t AILeadHero = 0;
uint32_t AILeadPartner = 0;
uint32_t AIPartners[4] = {};

namespace
{
// Offsets in cells by place, standing (0) or moving (1), and facing quadrant A, B, C, D.
struct SCellOffset
{
    int8_t x, y;
};
// GetFollowPoint uses these only as differences between two places, so the row of the lead's own
// place acts as the origin. Columns follow the return value of FormationQuadrant, where C is 2 and
// D is 3, not the order of rising yaw.
const SCellOffset kFormation[2][4][4] = {
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}},
     {{-1, 1}, {1, -1}, {-1, 1}, {1, -1}},
     {{-1, -1}, {-1, -1}, {1, 1}, {1, 1}},
     {{-2, 0}, {0, -2}, {0, 2}, {2, 0}}},
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}},
     {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
     {{0, -1}, {-1, 0}, {1, 0}, {0, 1}},
     {{-1, 0}, {0, -1}, {0, 1}, {1, 0}}},
};
} // namespace

int32_t FormationQuadrant(float yawDegrees)
{
    // fmod keeps the sign of its input, so a negative yaw needs one more turn: -90 becomes 270 and
    // falls through to C. Quadrant A straddles zero, hence its two-sided test.
    float yaw = std::fmod(yawDegrees, 360.0f);
    if (yaw < 0.0f) yaw += 360.0f;
    if (yaw < 45.0f || yaw >= 315.0f) return 0; // A
    if (yaw < 135.0f) return 1;                 // B
    if (yaw < 225.0f) return 3;                 // D
    return 2;                                   // C
}

// Returns the place of own behind lead. 0 is the lead's own place and also the answer when no
// place can be given, so callers can't tell the two apart.
int32_t CActorAIDecision::TakeFormationPlace(CActor* lead, CActor* own)
{
    if (!own || own->GetPlayerIndex() < 0 || !lead) return 0;
    const uint32_t l = lead->GetHandle(), self = own->GetHandle();
    // A new lead voids the whole formation, and each follower has to ask for a place again.
    if (AIFormation[0] != l)
    {
        AIFormation[0] = l;
        AIFormation[1] = AIFormation[2] = AIFormation[3] = 0;
    }
    // A holder keeps its place on later calls, so the search below runs only for an actor that has
    // none.
    for (int32_t i = 0; i < 4; ++i)
        if (AIFormation[i] == self) return i;
    // Counts nearby actors by rank: bucket 0 takes those not AI-controlled and those with
    // mMeleeMode 2, bucket 1 takes mode 1 and bucket 2 takes mode 0.
    int32_t buckets[3] = {};
    if (CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, 0))
    {
        for (const int32_t bit : {1, 28, 30, 31})
            query->CombineTypeBits(kQueryRemove, bit);
        query->FilterSphere(lead->GetOrigin(), 360.0f, 0, false);
        CStaticOrder* order = CreateOrder(*query, CSortByCenterDistance(lead->GetOrigin(), 7));
        for (int32_t i = 0; order && i < order->GetCount(); ++i)
        {
            CActor* actor = AsActor(order->GetEntity(i));
            if (!actor) continue;
            if (!actor->IsAiControlled())
                ++buckets[0];
            else if (actor->GetPlayerIndex() >= 0)
                if (const CActorAIDecision* b = GetActorAIDecision(actor->GetBrain()))
                {
                    const int32_t bucket = 2 - int32_t(b->mMeleeMode);
                    if (bucket >= 0 && bucket < 3) ++buckets[bucket];
                }
        }
        // The order was built from the query, so it is released first.
        if (order) ReleaseOrder(order);
        ReleaseQuery(query);
    }
    // Sums the buckets ranked ahead of this brain, to leave the nearer places to them. With
    // mMeleeMode 0, one player-driven lead and one mode 1 follower give k = 2, so the search
    // starts at place 2. With mode 2 nothing is summed and it starts at place 1.
    int32_t k = 0;
    for (int32_t i = 0; i < 2 - int32_t(mMeleeMode) && i < 3; ++i)
        k += buckets[i];
    if (k >= 4) return 0;
    // Place 0 is never handed out, even when k is 0. Places below k are not tried, so the result
    // can be 0 while a nearer place is free.
    for (int32_t i = k < 1 ? 1 : k; i < 4; ++i)
        if (AIFormation[i] == 0)
        {
            AIFormation[i] = self;
            return i;
        }
    return 0;
}

// Returns false only without a lead. True doesn't promise a walkable point, as the last fallback
// hands out the raw offset position.
bool CActorAIDecision::GetFollowPoint(CActor* lead, int32_t place, SVec3& out) const
{
    if (!lead) return false;
    int32_t base = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (AIFormation[i] == lead->GetHandle()) base = i;
    // A lead hero missing from the formation counts from place 3 for an actor without a
    // player slot and from place 0 for one with a slot.
    if (base < 0) base = mActor && mActor->GetPlayerIndex() >= 0 ? 0 : 3;
    place = place < 0 || place > 3 ? 0 : place;
    const SVec3& p = lead->GetOrigin();
    const SVec3& v = lead->GetVelocity();
    // Compares squared speed, so the limit is a speed of about 0.0007.
    const int32_t moving = v.x * v.x + v.y * v.y + v.z * v.z > 5e-7f ? 1 : 0;
    const int32_t quadrant = FormationQuadrant(lead->GetAngles().z * 57.29578f);
    const SCellOffset& a = kFormation[moving][place][quadrant];
    const SCellOffset& b = kFormation[moving][base][quadrant];
    IPathGrid& grid = GetPathGrid();
    const float c = grid.GetCellSize();
    SVec3 q = p;
    if (place != 1) grid.ClampToWalkable(q, p);
    // Offsets are relative to the lead's place. Standing in quadrant A, place 3 behind a lead in
    // place 1 gives (-2, 0) - (-1, 1), which is one cell back on both axes.
    q.x += float(a.x - b.x) * c;
    q.y += float(a.y - b.y) * c;
    SVec3 projected = q;
    bool usable = grid.IsWalkable(q);
    if (usable)
    {
        grid.ClampToWalkable(projected, q);
        // Rejects a point on another level, more than 12 units above or below the lead, or in a
        // cell with a nonzero value.
        usable = std::fabs(projected.z - p.z) <= 12.0f && grid.GetCellAt(q) == 0;
    }
    if (usable)
    {
        out = projected;
        return true;
    }
    SVec3 snapped;
    out = grid.SnapToGrid(q, snapped, 0, false) ? snapped : q;
    return true;
}

// Without force, this runs only for an actor with the trail bit set while mOnScreen is 0. With
// force, it skips both tests and sets m_bCameraVisible in the query.
bool CActorAIDecision::FollowPlayerTrail(bool force)
{
    if (!mActor) return false;
    if (!force && !(mActor->TestAiBit(CActor::kAiTrailFollow) && mOnScreen == 0)) return false;
    CActor* hero = GetPlayerHero(GetPlayerIndex());
    if (!hero) return false;
    // Set before the search, so a failed search moves this time forward too.
    mTrailTime = mTimeNow + 8.0f;
    CActorAIDecision* hb = GetActorAIDecision(hero->GetBrain());
    int32_t index = 0;
    if (hb)
    {
        // The hero's trail index is taken on first use and kept in the hero's brain, so all its
        // followers read the same trail. A hero without a brain uses trail 0.
        if (hb->mTrailIndex < 0) hb->mTrailIndex = GetAiSystem().TakeTrailIndex();
        hb->mTrailIndex = hb->mTrailIndex < 0 ? 0 : (hb->mTrailIndex > 3 ? 3 : hb->mTrailIndex);
        index = hb->mTrailIndex;
    }
    STrailQuery query;
    query.m_bMoveThere = true;
    query.m_bCameraVisible = force;
    SVec3 point;
    if (!FindTrailPoint(GetAiSystem().GetTrail(index), point, mActor, hero->GetOrigin(), query)) return false;
    // A short wait after the catch-up, from now on.
    mWaitUntil = mTimeNow + 0.1f;
    return true;
}

void CActorAIDecision::HaltInPlace()
{
    mFlagsC = uint8_t((mFlagsC & ~(1u << 6)) | (1u << 4));
    if (mActor)
    {
        // The goal becomes the actor's own position, so no distance is left to cover once the path
        // and move request are dropped.
        mMoveGoal = mActor->GetOrigin();
        GetActorBrainQueries().StopPath(mActor);
        mActor->ClearMoveRequest();
        mActor->StopMotion();
    }
    SetState(1);
    if (GetMap().IsHaltZone())
    {
        mFlagsD = uint8_t(mFlagsD | 1u);
        mWaitUntil = mTimeNow + 2.0f;
    }
}

bool CActorAIDecision::IsOffScreen() const
{
    if (!mActor) return false;
    // The edges count as on screen: x = 0.4 gives false, 0.41 gives true. A brain without an actor
    // also reports false.
    SVec3 projected = {0.0f, 0.0f, 0.0f};
    GetCamera().ProjectPoint(mActor->GetOrigin(), 0.0f, &projected);
    return projected.x < -0.4f || projected.x > 0.4f || projected.y < -0.4f || projected.y > 0.4f;
}

bool CActorAIDecision::CanFlyNow() const
{
    return mActor && (mActor->IsFlying() || mActor->IsControllable());
}

// Switches following on or off. Both branches rewrite the same flag sets, so a bit changed in one
// needs its counterpart checked in the other.
void CActorAIDecision::SetFollowingHero(bool on, CActor* hero)
{
    CAi& ai = GetAiSystem();
    const AIBrainHandle self = mActor ? mActor->GetBrain() : AIBrainHandle{};
    if (on)
    {
        mFlagsH = uint8_t(mFlagsH | (1u << 2));
        ai.SetBrainCanMove(self, true);
        mAllowFlags = uint8_t(mAllowFlags & ~(1u << 1));
        mTarget = 0;
        SetState(1);
        mCurrentThought.m_uTarget = 0;
        // Keeps bit 0 alone and adds bit 6, so 0x0F becomes 0x41.
        mAllowFlags = uint8_t((mAllowFlags & 1u) | (1u << 6));
        mModeFlags = uint8_t((mModeFlags & ~1u) | (1u << 1));
        mFlagsC = uint8_t(mFlagsC & ~1u);
        mFlagsH = uint8_t(mFlagsH | 1u);
        const int32_t slot = GetMultiplayer().DeviceOfPlayer(GetMultiplayer().GetPrimaryController());
        // An actor can't be told to follow itself through the argument; in that case, or with no
        // hero given, the primary controller's hero is used.
        CActor* lead = hero && hero != mActor ? hero : GetPlayerHero(slot);
        mTarget = lead ? lead->GetHandle() : 0u;
        SetState(1);
        return;
    }
    mFlagsH = uint8_t(mFlagsH & ~((1u << 2) | 1u));
    ai.SetBrainCanMove(self, true);
    // Team 28 and brains with a nonzero mFleeMode don't get these permissions back.
    if (mActor && mActor->GetTeam() != 28 && mFleeMode == 0)
    {
        mAllowFlags = uint8_t(mAllowFlags | (1u << 1) | (1u << 2) | (1u << 3));
        mTarget = 0;
        SetState(1);
        mModeFlags = uint8_t(mModeFlags | 1u);
    }
    // For other actors this completes the set: 0x41 gains bits 1 to 3 above to make 0x4F, then
    // 0xFF here.
    mAllowFlags = uint8_t(mAllowFlags | 0xF0u);
    mModeFlags = uint8_t(mModeFlags & ~(1u << 1));
    mFlagsC = uint8_t(mFlagsC & ~1u);
    mTarget = 0;
    if (mActor)
    {
        mActor->ClearMoveRequest();
        GetActorBrainQueries().StopPath(mActor);
    }
}

// Picks the two heroes with the lowest mAIClass in one pass, the first as lead and the second as
// partner. Heroes without a brain are skipped.
CActor* CAi::ChooseLeadHero()
{
    CMultiplayer& players = GetMultiplayer();
    const int32_t controller = players.GetPrimaryController();
    uint32_t heroes[CGame::kPlayers] = {};
    CGame& game = GetGameObject();
    const int32_t n = game.GetHeroes(heroes, controller);
    CActor* lowest = nullptr;
    CActor* second = nullptr;
    uint32_t lowestClass = 0, secondClass = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        CActor* actor = GetActor(heroes[i]);
        const CActorAIDecision* brain = actor ? GetActorAIDecision(actor->GetBrain()) : nullptr;
        if (!brain) continue;
        if (!lowest || brain->mAIClass < lowestClass)
        {
            // The old lowest moves down to second before it is replaced. Classes 3, 1, 2 end with
            // 1 as lowest and 2 as second. On a tie the earlier hero stays ahead.
            second = lowest;
            secondClass = lowestClass;
            lowest = actor;
            lowestClass = brain->mAIClass;
        }
        else if (!second || brain->mAIClass < secondClass)
        {
            second = actor;
            secondClass = brain->mAIClass;
        }
    }
    if (!lowest)
    {
        AILeadHero = 0;
        return nullptr;
    }
    const int32_t slot = players.DeviceOfPlayer(controller);
    // A negative device slot falls back to slot 0.
    game.AssignPlayerHero(lowest, slot >= 0 ? slot : 0);
    AILeadHero = lowest->GetHandle();
    AILeadPartner = second ? second->GetHandle() : 0u;
    const int32_t place = lowest->GetPlayerIndex();
    if (second && place >= 0 && place < 4) AIPartners[place] = second->GetHandle();
    return lowest;
}
