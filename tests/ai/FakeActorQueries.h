// Test stand-ins for the actor's fighting side as the brain reads it: the combat node and
// its chains, busy and lying bits, power moves, path moves, and what the brain asked.
#pragma once
#include <map>
#include <vector>

#include "actors/ActorBrainQueries.h"
#include "actors/ActorCombatQueries.h"

// Answers the brain's questions from public fields that a test sets beforehand, and records the
// brain's orders in other fields for the test to check afterwards. The actor argument is ignored
// throughout, so one instance gives every actor the same answers and mixes their orders together.
// Nothing advances by itself: a move or a busy node lasts until a call or the test changes its
// field.
class CFakeBrainQueries final : public IActorBrainQueries
{
  public:
    bool GetCurrentNode(const CActor*, SAINodeInfo& out) override
    {
        // The node is copied out even when its id is 0, which counts as having no current node.
        out = m_current;
        return m_current.m_uId != 0;
    }
    bool FindChainedNode(const CActor*, int32_t action, bool free, SAINodeInfo& out) override
    {
        const auto it = m_chains.find(action);
        // Being busy hides a chain only from callers that ask for a free node; on failure the
        // output keeps its old contents.
        if (it == m_chains.end() || (free && m_bBusy)) return false;
        out = it->second;
        return true;
    }
    bool HasPowerMove(const CActor*, int32_t slot) override
    {
        return slot >= 0 && slot < 4 && m_abPowerMoves[slot];
    }
    bool IsNodeBusy(const CActor*) override { return m_bBusy; }
    float GetAnimTime(const CActor*) override { return m_fAnimTime; }
    bool IsAlternateStyle(const CActor*) override { return m_bAlternate; }
    void SetAimTrack(CActor*, const SVec3& p, const SVec3& v, float t) override
    {
        m_vAim = p;
        m_vAimVelocity = v;
        m_fAimTime = t;
        ++m_iAims;
    }
    void SetTargetLockUntil(CActor*, float t) override { m_fLockUntil = t; }
    void MoveTo(CActor*, const SVec3& p, float) override
    {
        m_moves.push_back(p);
        // The move stays pending, and the path active, until StopPath or the test sets this flag
        // again.
        m_bMoveDone = false;
    }
    bool IsMoveDone(const CActor*) override { return m_bMoveDone; }
    bool HasActivePath(const CActor*) override { return !m_bMoveDone; }
    bool IsAirborne(const CActor*) override { return m_bAirborne; }
    void TryBlock(CActor*) override { ++m_iBlocks; }
    bool HasKnownWeapon(const CActor*) override { return m_bWeapon; }
    void StopPath(CActor*) override { m_bMoveDone = true; }
    int32_t GetNodeRequestState(const CActor*) override { return m_iNodeRequest; }
    void SetNodeRequest(CActor*, int32_t state, CCombatNode* node) override
    {
        m_iNodeRequest = state;
        m_pRequestedNode = node;
        // Counts every call whatever the state passed; a test that writes m_iNodeRequest directly
        // leaves the count alone.
        ++m_iNodeRequestResets;
    }

    // Chains the current node to a node of the id for the action.
    void Chain(int32_t action, uint32_t id = 100)
    {
        SAINodeInfo node;
        node.m_uId = id;
        // Chaining the same action again replaces its earlier node.
        m_chains[action] = node;
    }

    SAINodeInfo m_current;
    std::map<int32_t, SAINodeInfo> m_chains;
    bool m_abPowerMoves[4] = {};
    bool m_bBusy = false;
    bool m_bAlternate = false;
    bool m_bAirborne = false;
    bool m_bMoveDone = true;
    bool m_bWeapon = false;
    float m_fAnimTime = 0.0f;
    SVec3 m_vAim = {0, 0, 0}, m_vAimVelocity = {0, 0, 0};
    float m_fAimTime = -1.0f;
    int m_iAims = 0;
    float m_fLockUntil = 0.0f;
    int m_iBlocks = 0;
    std::vector<SVec3> m_moves;
    int32_t m_iNodeRequest = 0;
    CCombatNode* m_pRequestedNode = nullptr;
    int m_iNodeRequestResets = 0;
};

// Gives one shared lying answer for every entity, standing until the test flips it.
class CLyingQueries final : public IActorCombatQueries
{
  public:
    bool IsLyingDown(const CPhysicalEntity*) override { return m_bLying; }
    bool m_bLying = false;
};
