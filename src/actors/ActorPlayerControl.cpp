// The player-control records of players' actors (a pool of four), the actor that stands
// for the player, the seating of the party on the active players and the target labels.
#include "actors/ActorPlayerControl.h"

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

namespace
{
// The pool: a slot index under the mask 3 with its generation above; a handle is valid
// while its slot stores it and is in use. Freed indexes go to the back of the ring.
struct SRecordPool
{
    static constexpr int32_t kSlots = 4;
    static constexpr uint32_t kGenerationStep = 4;
    // Generations start at 1, so the first handles are 4, 5, 6 and 7. No slot ever stores 0, which
    // leaves 0 free to mean "no record".
    uint32_t m_auHandles[kSlots] = {kGenerationStep | 0, kGenerationStep | 1, kGenerationStep | 2,
                                    kGenerationStep | 3};
    uint32_t m_auOwners[kSlots] = {};
    SPlayerControlRecord m_aRecords[kSlots];
    // The free indexes in order of reuse: Take reads at the head, Free writes at the tail, and
    // both wrap at four.
    int32_t m_aiRing[kSlots] = {0, 1, 2, 3};
    int32_t m_iHead = 0;
    int32_t m_iTail = 0;
    int32_t m_iUsed = 0;
    uint8_t m_uInUse = 0;

    int32_t IndexOf(uint32_t handle) const
    {
        const int32_t index = int32_t(handle & 3u);
        // The in-use bit is needed besides the comparison: a free slot already stores the handle
        // its next owner will get.
        if (handle == 0 || m_auHandles[index] != handle || !(m_uInUse & (1u << index))) return -1;
        return index;
    }
    uint32_t Take(uint32_t owner)
    {
        // Head and tail are equal both when all slots are free and when all are taken, so only the
        // count tells a full pool. Without this test the head would hand out an index still in
        // use.
        if (m_iUsed >= kSlots) return 0;
        const int32_t index = m_aiRing[m_iHead];
        m_iHead = (m_iHead + 1) % kSlots;
        ++m_iUsed;
        m_uInUse = uint8_t(m_uInUse | (1u << index));
        SPlayerControlRecord& record = m_aRecords[index];
        // The hint style stays as the previous owner left it.
        const int32_t style = record.m_iHintStyle;
        record = SPlayerControlRecord();
        record.m_iHintStyle = style;
        m_auOwners[index] = owner;
        return m_auHandles[index];
    }
    // The index must be in use. Freeing one twice would put it in the ring twice and let two
    // actors share a record, so both callers check first.
    void Free(int32_t index)
    {
        m_uInUse = uint8_t(m_uInUse & ~(1u << index));
        m_aiRing[m_iTail] = index;
        m_iTail = (m_iTail + 1) % kSlots;
        --m_iUsed;
        // Stepping by 4 leaves the slot bits alone: slot 2 goes from 6 to 10, and 10 & 3 is still
        // 2. The old handle stops matching at once.
        uint32_t next = m_auHandles[index] + kGenerationStep;
        // On reaching bit 31 the generation starts again at 1, so slot 2 returns to 6 and never to
        // 0.
        if (next & 0x80000000u) next = kGenerationStep | uint32_t(index);
        m_auHandles[index] = next;
        m_auOwners[index] = 0;
    }
};
SRecordPool g_recordPool;
STargetLabel g_aTargetLabels[4];

// An undying actor counts as living even at zero health; a null actor does not.
bool IsLiving(const CActor* actor) { return actor && (actor->IsUndying() || actor->GetHealth() > 0.0f); }
} // namespace

int32_t GetPlayerControlRecordsInUse()
{
    return g_recordPool.m_iUsed;
}

void ResetPlayerControlRecords()
{
    // The actors are not told. One that held a record keeps its stale handle and reads none until
    // ReleasePlayerControlRecord sets it to 0.
    for (int32_t i = 0; i < SRecordPool::kSlots; ++i)
        if (g_recordPool.m_uInUse & (1u << i)) g_recordPool.Free(i);
}

// The record is taken on first use, even through a const getter, so merely reading a hint can
// occupy one of the four slots. An actor without a player slot gets null, even if it still holds a
// handle.
SPlayerControlRecord* CActor::GetPlayerControlRecord() const
{
    if (m_iPlayerSlot == -1) return nullptr;
    CActor* self = const_cast<CActor*>(this);
    if (m_uPlayerControl != 0)
    {
        // A stale handle is not replaced here: it reads as none until released.
        const int32_t index = g_recordPool.IndexOf(m_uPlayerControl);
        return index < 0 ? nullptr : &g_recordPool.m_aRecords[index];
    }
    // A full pool gives 0, which leaves the actor without a handle, so the next call tries again.
    self->m_uPlayerControl = g_recordPool.Take(GetHandle());
    const int32_t index = g_recordPool.IndexOf(m_uPlayerControl);
    return index < 0 ? nullptr : &g_recordPool.m_aRecords[index];
}

void CActor::ReleasePlayerControlRecord()
{
    // The player slot is not consulted, so a record can still be given back after the slot was set
    // to -1.
    if (m_uPlayerControl == 0) return;
    const int32_t index = g_recordPool.IndexOf(m_uPlayerControl);
    // A stale handle frees nothing, since its slot may already serve another actor.
    if (index >= 0) g_recordPool.Free(index);
    m_uPlayerControl = 0;
}

float CActor::GetPlayerRecordFloat(int32_t index) const
{
    const SPlayerControlRecord* record = GetPlayerControlRecord();
    // The fallback differs from a fresh record: without a record or with a bad index the answer is
    // 0, while an unset timing reads -1.
    return record && index >= 0 && index < 4 ? record->m_afNodeTiming[index] : 0.0f;
}

void CActor::SetPlayerRecordFloat(int32_t index, float value)
{
    SPlayerControlRecord* record = GetPlayerControlRecord();
    if (record && index >= 0 && index < 4) record->m_afNodeTiming[index] = value;
}

void CActor::SetPlayerRecordFloats(float value)
{
    if (SPlayerControlRecord* record = GetPlayerControlRecord())
        for (float& timing : record->m_afNodeTiming)
            timing = value;
}

int32_t CActor::GetButtonHintStyle() const
{
    const SPlayerControlRecord* record = GetPlayerControlRecord();
    // 7 comes back only when there is no record; a record starts at style 0.
    return record ? record->m_iHintStyle : 7;
}

int32_t CActor::GetButtonHintButton() const
{
    const SPlayerControlRecord* record = GetPlayerControlRecord();
    // Likewise 4 means no record here, while a fresh record answers kNoButton (30).
    return record ? record->m_iHintButton : 4;
}

uint32_t CActor::GetButtonHintHandle() const
{
    const SPlayerControlRecord* record = GetPlayerControlRecord();
    return record ? record->m_uHintHandle : 0;
}

void CActor::SetButtonHintStyle(int32_t style)
{
    if (SPlayerControlRecord* record = GetPlayerControlRecord()) record->m_iHintStyle = style;
}

void CActor::SetButtonHintButton(int32_t button)
{
    if (SPlayerControlRecord* record = GetPlayerControlRecord()) record->m_iHintButton = button;
}

void CActor::SetButtonHintHandle(uint32_t handle)
{
    if (SPlayerControlRecord* record = GetPlayerControlRecord()) record->m_uHintHandle = handle;
}

float CActor::GetPlayerTimingValue(int32_t affect) const
{
    // Affects 15..41 map to entries 0..26. Affect 42 would be entry 27, one past the end, and
    // reads 0.
    const int32_t i = affect - SPlayerControlRecord::kFirstAffect;
    if (i < 0 || i >= SPlayerControlRecord::kAffects) return 0.0f;
    const SPlayerControlRecord* record = GetPlayerControlRecord();
    return record ? record->m_afAffectTimes[i] : 0.0f;
}

void CActor::SetPlayerTimingValue(const CEntity* entity, int32_t affect, float time)
{
    const int32_t i = affect - SPlayerControlRecord::kFirstAffect;
    // A time is kept only for the actor's current target. The entries carry no entity, so times of
    // different targets would otherwise mix.
    if (!entity || i < 0 || i >= SPlayerControlRecord::kAffects || entity->GetHandle() != m_uTarget) return;
    if (SPlayerControlRecord* record = GetPlayerControlRecord()) record->m_afAffectTimes[i] = time;
}

// The primary controller's actor comes first if it lives, then the first living hero that the AI
// does not control.
uint32_t GetActivePlayerActor()
{
    const int32_t primary = GetPlayerControlHost().GetPrimaryController();
    const uint32_t h = primary >= 0 && primary < 4 ? GetPlayerActor(primary) : 0;
    if (IsLiving(GetActor(h))) return h;
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
    {
        const CActor* hero = GetActor(heroes[i]);
        if (IsLiving(hero) && !hero->IsAiControlled()) return heroes[i];
    }
    return 0;
}

// Works in two steps: the first loop collects the heroes without a player and settles the dead
// ones, then the free active slots are handed out in party order.
void SeatPartyPlayers()
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    CActor* unseated[4] = {};
    int32_t unseatedCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        if (!hero) continue;
        const int32_t slot = hero->GetPlayerIndex();
        // Both sides must agree: the hero names the slot and the table names the hero. A hero with
        // an outdated slot number counts as unseated.
        const bool seated = slot >= 0 && slot < 4 && GetPlayerActor(slot) == hero->GetHandle();
        if (!seated && unseatedCount < 4) unseated[unseatedCount++] = hero;
        if (!hero->IsDead()) continue;
        // A dead hero whose player is active comes back in place and skips the death handling
        // below.
        if (seated && GetPlayerControlHost().IsControllerActive(slot))
        {
            hero->Resurrect(false);
            continue;
        }
        const IStatsData* stats = hero->GetStatRecord() ? hero->GetStatRecord()->m_pStats : nullptr;
        const char* deathNode = stats ? stats->GetDeathNode() : nullptr;
        // A dead hero without an active player goes to its death node, if its stats name one that
        // exists. If it is also unseated, the last loop may still give it a slot and resurrect it.
        if (CCombatNode* node = deathNode && deathNode[0] ? hero->FindNode(deathNode) : nullptr)
            hero->ChangeNode(node, true, -1);
        hero->SetEntityFlag(1, true);
        hero->MoveAttached();
        hero->SetEntityFlag(2, true);
    }
    int32_t freeSlots[4] = {};
    int32_t freeCount = 0;
    // A slot is free when its controller is active and its handle finds no actor, so a handle left
    // by a vanished actor does not block it.
    for (int32_t i = 0; i < 4; ++i)
        if (GetPlayerControlHost().IsControllerActive(i) && !GetActor(GetPlayerActor(i))) freeSlots[freeCount++] = i;
    // The shorter list decides. With slots 1 and 2 free and one unseated hero, the hero gets slot
    // 1 and slot 2 stays empty.
    for (int32_t k = 0; k < freeCount && k < unseatedCount; ++k)
    {
        CActor* hero = unseated[k];
        hero->SetPlayerSlot(freeSlots[k]);
        SetPlayerActor(freeSlots[k], hero->GetHandle());
        if (hero->IsDead()) hero->Resurrect(false);
    }
}

STargetLabel& GetTargetLabel(int32_t slot)
{
    // The mask keeps any slot inside the table by wrapping it: 4 gives label 0 and -1 gives label
    // 3.
    return g_aTargetLabels[slot & 3];
}

void ResetTargetLabelTable()
{
    for (STargetLabel& label : g_aTargetLabels)
        label = STargetLabel();
}
