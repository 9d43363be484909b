// The team menu's data model: the shared state, the animation queue, the stage actors,
// construction and closing, and the small operations on heroes and team slots.
#include "ui/menus/team/MenuTeam.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "actors/ActorPlayerControl.h"
#include "actors/ActorTeam.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/session/GameState.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "render/ModelComponents.h"
#include "render/Playfield.h"
#include "render/ZoneExtension.h"
#include "actors/Actor.h"
#include "core/data/Strings.h"
#include "game/options/Options.h"
#include "game/tips/TipSystem.h"
#include "simulator/Simulator.h"
#include "ui/menus/List.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"

namespace
{
// One instance serves every team menu and outlives them all. Whatever must not carry over to the
// next opening, such as the mode stack depth, is therefore reset by hand in OnClose and the
// destructor.
STeamMenuShared g_shared;
// The cheats the menu arms while it is open, in the order it switches them.
constexpr int32_t kMenuCheats[] = {0, 5, 6, 8, 14, 15, 2};
} // namespace

STeamMenuShared& GetTeamMenuShared()
{
    return g_shared;
}

// ---------------------------------------------------------------------------------------
// The animation queue

void CTeamAnimQueue::Reset()
{
    // Each index enters the free ring once. Queue takes indexes from the read position and Remove
    // puts them back behind the last free one.
    for (uint32_t i = 0; i < uint32_t(kEntries); ++i)
    {
        m_aEntries[i] = STeamAnimRequest{};
        m_auFree[i] = i;
    }
    m_uFreeRead = 0;
    m_uFreeCount = kEntries;
    m_uInUse = 0;
    // kNone in both ends marks the empty list; Queue and Remove rely on head and tail becoming
    // kNone together.
    m_uHead = m_uTail = kNone;
    m_iCount = 0;
}

const STeamAnimRequest* CTeamAnimQueue::FindSlot(int32_t slot) const
{
    // The result points into the queue's own array, so it must not be kept across a Remove or
    // Reset, which clear the entry in place.
    for (uint32_t i = m_uHead; i != kNone; i = m_aEntries[i].m_uNext)
        if (m_aEntries[i].m_iSlot == slot) return &m_aEntries[i];
    return nullptr;
}

// Keeps at most one request per slot: a second one for the same slot overwrites the first where it
// stands, and only a new slot takes an entry from the free ring.
bool CTeamAnimQueue::Queue(int32_t slot, const char* name, float start, float blend)
{
    if (!name || !name[0] || m_iCount >= kEntries) return false;
    uint32_t at = kNone;
    for (uint32_t i = m_uHead; i != kNone && at == kNone; i = m_aEntries[i].m_uNext)
        if (m_aEntries[i].m_iSlot == slot) at = i;
    if (at == kNone)
    {
        if (m_uFreeCount == 0) return false;
        at = m_auFree[m_uFreeRead];
        m_uFreeRead = (m_uFreeRead + 1) % kEntries;
        --m_uFreeCount;
        // One bit marks each entry in use, and Remove trusts it. The mask is stored in eight bits,
        // so kEntries must not exceed 8.
        m_uInUse = uint8_t(m_uInUse | (1u << at));
        STeamAnimRequest& entry = m_aEntries[at];
        entry = STeamAnimRequest{};
        // New entries go in front. The old head gets its back link, and the tail changes only when
        // the list was empty.
        entry.m_uNext = m_uHead;
        if (m_uHead != kNone) m_aEntries[m_uHead].m_uPrev = at;
        m_uHead = at;
        if (m_uTail == kNone) m_uTail = at;
        ++m_iCount;
    }
    STeamAnimRequest& entry = m_aEntries[at];
    // Only the pointer is kept, so the name must outlive the request; string literals such as
    // "menu_idle" do.
    entry.m_pszName = name;
    entry.m_iSlot = slot;
    entry.m_fBlend = blend;
    entry.m_fStart = start;
    return true;
}

void CTeamAnimQueue::Remove(uint32_t index)
{
    // Removing an entry that is not in use does nothing. Otherwise its index would enter the free
    // ring twice and later be given to two slots.
    if (index >= uint32_t(kEntries) || !(m_uInUse & (1u << index))) return;
    STeamAnimRequest& entry = m_aEntries[index];
    // A missing neighbour means the entry was the head or the tail, so that end moves instead of a
    // neighbour's link. The entry is cleared only after its links have been used.
    if (entry.m_uPrev != kNone)
        m_aEntries[entry.m_uPrev].m_uNext = entry.m_uNext;
    else
        m_uHead = entry.m_uNext;
    if (entry.m_uNext != kNone)
        m_aEntries[entry.m_uNext].m_uPrev = entry.m_uPrev;
    else
        m_uTail = entry.m_uPrev;
    entry = STeamAnimRequest{};
    m_uInUse = uint8_t(m_uInUse & ~(1u << index));
    // The index goes just behind the last free one. After a Reset and one Queue, the read position
    // is 1 and the count kEntries - 1, so the sum wraps to place 0, the one just emptied.
    m_auFree[(m_uFreeRead + m_uFreeCount) % kEntries] = index;
    ++m_uFreeCount;
    --m_iCount;
}

// ---------------------------------------------------------------------------------------
// Construction and closing

CMenuTeam::CMenuTeam()
{
    // GetLiveTeamMenu relies on this kind when it casts a live menu to CMenuTeam.
    m_eKind = kKindTeam;
    mCamOriginXform.makeIdentity();
    mCamSpinXform.makeIdentity();
    m_iCurrentMode = 0;
}

CMenuTeam::~CMenuTeam()
{
    // Runs here because the panels are found through the menu's items, which belong to the base
    // class, and its destructor runs after this one.
    ClearHeroPanels();
    g_shared.mModeStackDepth = 0;
    ReleasePreviewActors();
    CMenuMgr& menus = GetMenuMgr();
    if (mSelectRingModel)
    {
        // The model is detached from the menu scene before its reference is released, the same
        // order as in ReleaseHeadIcons.
        menus.DetachModel(mSelectRingModel, 1);
        ReleaseModel(mSelectRingModel);
    }
    // All four slots are covered here, while ClearHeroPanels clears the effects of slots 0 to 2.
    for (int32_t slot = 0; slot < 4; ++slot)
        SetSlotFx(slot, nullptr, -1.0f);
    ReleaseHeadIcons();
    if (IZoneExtension* zone = GetMainZoneExtension()) zone->SetZoneFlag(false);
    // Item changes that CommitTeam has not replayed by now are dropped.
    mPendingItemCount = 0;
}

IZoneExtension* CMenuTeam::GetMainZoneExtension() const
{
    IPlayfield* main = GetGameObject().GetMainPlayfield();
    if (!main) return nullptr;
    // The playfield's own extension goes first and the global one stands in for it, so null comes
    // back only when there is no main playfield.
    if (IZoneExtension* zone = main->GetZoneExtension()) return zone;
    return &GetZoneExtension();
}

void CMenuTeam::OnClose()
{
    mFlags |= kClosed;
    // The pending command runs before the lines below clear kLeave and the mode stack, so it still
    // finds the state the menu was left in.
    if (g_shared.mStaticFlags & STeamMenuShared::kExitClosed) RunPendingCommand();
    g_shared.mModeStackDepth = 0;
    g_shared.mStaticFlags &= uint8_t(~STeamMenuShared::kLeave);
    for (int32_t cheat : kMenuCheats)
        GetCheats().SetCheatActive(cheat, false);
    CMenu::OnClose();
    GetMenuMgr().SetScreenSeenFlag(true);
}

// ---------------------------------------------------------------------------------------
// The animation queue on the stage

bool CMenuTeam::QueueActorAnim(int32_t slot, const char* name, float delay, float blend)
{
    // The delay becomes an absolute start on the menu clock: a request made at 12.0 with a delay
    // of 0.5 is due at 12.5. RunAnimQueue compares against the same clock.
    return g_shared.mAnimQueue.Queue(slot, name, GetMenuMgr().GetMenuTime() + delay, blend);
}

// Plays each request that is due and whose slot has an actor, and leaves the others queued. The
// result is the length of the longest animation started in this pass, or 0 if none was.
float CMenuTeam::RunAnimQueue(bool noChain)
{
    CTeamAnimQueue& queue = g_shared.mAnimQueue;
    const float now = GetMenuMgr().GetMenuTime();
    float longest = 0.0f;
    for (uint32_t i = queue.GetHead(); i != CTeamAnimQueue::kNone;)
    {
        // The request is copied and its successor saved first, because Remove clears the entry and
        // the idle request queued below may reuse it.
        const STeamAnimRequest request = queue.Get(i);
        const uint32_t next = request.m_uNext;
        if (now < request.m_fStart)
        {
            i = next;
            continue;
        }
        // A request waits while its slot has no character stage item.
        CMenuItemActorModel* actor = GetStageActor(request.m_iSlot);
        if (!actor)
        {
            i = next;
            continue;
        }
        const SCharacterRecord* hero = PlayerRecord(request.m_iSlot);
        const char* played = request.m_pszName;
        // A knocked-out hero plays its own animation, without blending, whatever was requested.
        if (IsKnockedOut(hero))
        {
            played = "menu_kowned";
            actor->PlayAnim(played, 0.0f, 0.0f);
        }
        else
            actor->PlayAnim(played, 0.0f, request.m_fBlend);
        const float length = actor->GetAnimLength();
        if (length > longest) longest = length;
        queue.Remove(i);
        // Each animation but the idle one is followed by an idle: started at 10 with a length of
        // 2, it is due at 12. For a knocked-out hero that idle is replaced again when it comes
        // due, so the knocked-out animation repeats. The new request goes to the head of the list,
        // behind the walk, and is not met in this pass.
        if (!noChain && std::strcmp(played, "menu_idle") != 0)
            queue.Queue(request.m_iSlot, "menu_idle", now + length, 0.1f);
        i = next;
    }
    return longest;
}

CMenuItemActorModel* CMenuTeam::GetStageActor(int32_t slot) const
{
    if (slot < 0 || slot > 3) return nullptr;
    char name[32];
    // Slots count from 0 but the item names from 1: slot 0 is "actor01_model".
    std::snprintf(name, sizeof(name), "actor%02d_model", int(slot + 1));
    CMenuItem* item = FindItem(name);
    return item ? item->AsActorModel() : nullptr;
}

bool CMenuTeam::GetItemTransform(const char* name, Gap::Math::igMatrix44f& out) const
{
    // The name has to exist twice, as a menu item and as a node of the menu scene. If either is
    // missing, or there is no scene, the result is false.
    if (!name || !FindItem(name)) return false;
    IModel* scene = GetMenuMgr().GetMenuSceneModel();
    IModelTransform* transform = scene ? scene->GetTransform() : nullptr;
    return transform && transform->GetNodeWorldMatrix(name, out);
}

// ---------------------------------------------------------------------------------------
// Heroes and slots

SCharacterRecord* CMenuTeam::PlayerRecord(int32_t player)
{
    // An index outside 0 to 3 gives null just as an empty slot does, so callers need only the one
    // check.
    return player >= 0 && player < 4 ? GetGameObject().GetPlayerCharacterRecord(player) : nullptr;
}

bool CMenuTeam::IsKnockedOut(const SCharacterRecord* record)
{
    // A missing record or missing stats count as not knocked out, which lets RunAnimQueue pass
    // PlayerRecord's result unchecked.
    return record && record->m_pStats && record->m_pStats->IsTimerExpired();
}

CMenuItemText* CMenuTeam::FindText(const char* name) const
{
    CMenuItem* item = FindItem(name);
    // The type test is what makes the static_cast valid.
    return item && item->IsTextItem() ? static_cast<CMenuItemText*>(item) : nullptr;
}

void CMenuTeam::SetNameSelected(const SCharacterRecord* record)
{
    CMenuItemText* text = FindText("name_selected");
    if (!text) return;
    // No record, no name and an empty name all end in string 3601.
    const handle_str<0>* name =
        record ? GetCharacters().GetEntryCharacterName(int16_t(record->m_uTableIndex)) : nullptr;
    if (name && !name->empty())
        text->SetText(name->c_str());
    else
        text->SetText(GetStrings().Get(3601));
}

// Empties whatever shows the current hero. The lists are looked up by name and skipped where the
// menu lacks them, so it can run in any mode and more than once.
void CMenuTeam::ClearHeroPanels()
{
    for (const char* name : {"skill_list", "outfit_list", "myteam_skill_list"})
        if (CMenuItem* item = FindItem(name))
            if (CMenuItemList* list = item->AsList()) list->ClearRows();
    for (int32_t slot = 0; slot < 3; ++slot)
        SetSlotFx(slot, nullptr, -1.0f);
    mAssignLeaf = -1;
    mRelatedLeafCount = 0;
    GetTeamSkillTree().Clear();
}

// Puts a hero, or nobody for a null or empty name, into a slot. Each call marks the slot dirty,
// but it counts as touched only if the name differs from the present one, and CommitTeam looks at
// the touched bit. A slot other than the selected one needs no display work, so the method stops
// early for it.
void CMenuTeam::ApplyPlayerHero(int32_t player, const char* name, bool resetSkin)
{
    if (player < 0 || player > 3) return;
    const char* hero = name ? name : "";
    CGame& game = GetGameObject();
    if (player == g_shared.mSelPlayer) ClearHeroPanels();
    if (std::strcmp(hero, game.GetPlayerCharacter(player).c_str()) != 0)
        g_shared.mSlotTouchedMask |= 1u << player;
    if (SCharacterRecord* old = PlayerRecord(player); old && strcasecmp(old->m_name.c_str(), hero) != 0)
    {
        ReleasePreviewActors();
        old->RefreshPassivePowerups(nullptr, false);
    }
    game.ChangeActivatingHero(player, hero[0] ? handle_str<0>(hero) : handle_str<0>());
    g_shared.mSlotDirtyMask |= 1u << player;
    // The record is fetched again because the slot now holds the new hero; the old pointer would
    // reset the wrong skin.
    if (resetSkin)
        if (SCharacterRecord* record = PlayerRecord(player)) record->m_uSkinIndex = 0;
    if (player != g_shared.mSelPlayer) return;
    SCharacterRecord* record = hero[0] ? GetCharacters().GetRecordByName(hero, -1) : nullptr;
    // The panels are cleared again only if the shared hero really changes, since they may have
    // been filled for it by another path.
    if (record != g_shared.mHero) ClearHeroPanels();
    g_shared.mHero = record;
    UpdateStageEffects(-1);
    Refresh();
}

bool CMenuTeam::AddItemChange(const STeamItemChange& change)
{
    // The list has a fixed size; when it is full the change is not stored, and the caller learns
    // so from the result.
    if (mPendingItemCount >= kMaxItemChanges) return false;
    mPendingItems[mPendingItemCount++] = change;
    return true;
}

// Makes the menu's pending edits final in a fixed order: attributes of the team's heroes, then
// item changes, then the party's actors, and last the attributes of other heroes that have a
// record.
void CMenuTeam::CommitTeam()
{
    bool rebuild = false;
    for (int32_t player = 0; player < 4; ++player)
    {
        SCharacterRecord* record = PlayerRecord(player);
        if (!record) continue;
        // The commit is a statement of its own so that it runs for each hero; placed behind the
        // touched test in one condition, it could be skipped.
        const bool moved = record->m_attributes.CommitPending();
        const bool counted = moved || (g_shared.mSlotTouchedMask & (1u << player)) != 0;
        if (!counted) continue;
        // The party's actors are collected again; a hero's record applies to its actor as
        // the actor is rebuilt.
        rebuild = true;
    }
    // Items are handed over before the actors are collected again, so the rebuild already finds
    // the new inventory.
    ReplayItemChanges();
    if (rebuild) CollectPartyActors();
    CCharacters& characters = GetCharacters();
    // HasRecord is asked before GetRecord, so heroes without a record are passed over. The walk
    // starts at index 1 and leaves out entry 0.
    for (int32_t index = 1; index < characters.GetCharacterCount(); ++index)
        if (characters.GetEntryFlag6(int16_t(index)) && characters.HasRecord(int16_t(index)))
            characters.GetRecord(int16_t(index))->m_attributes.CommitPending();
}

void CMenuTeam::ReplayItemChanges()
{
    // Changes are replayed in the order they were added. One whose slot no longer has a hero is
    // skipped, and the reset count keeps a second call from applying them again.
    for (int32_t i = 0; i < mPendingItemCount; ++i)
        if (GetGameObject().GetPlayerHeroName(mPendingItems[i].m_uSlot))
            GetGameObject().OnInventoryPickup(mPendingItems[i].m_uSlot, mPendingItems[i].m_item, true);
    mPendingItemCount = 0;
}

void CMenuTeam::SendTeamToSession()
{
    if (!GetNetPlayManager().IsHost()) return;
    CNetMenuManager& flow = GetNetMenuManager();
    flow.SendHeroSheet(0, "team_character", true, true);
    for (int32_t slot = 0; slot < 4; ++slot)
        flow.SendHeroSheet(slot, GetGameObject().GetPlayerCharacter(slot).c_str(), true, true);
    // Sets the bits of slots 0 to 3, so the next CommitTeam counts each filled slot as changed and
    // collects the actors again.
    g_shared.mSlotTouchedMask |= 0xFu;
}

void CMenuTeam::SelectLocalSlot()
{
    CNetPlayManager& net = GetNetPlayManager();
    const int32_t primary = GetInput().GetPrimaryController();
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        const uint32_t id = g_shared.mSlotNetId[slot];
        // Unassigned slots are skipped before the casts below, where ~0u would turn into -1 and
        // could match an id that is itself unset.
        if (id == ~0u) continue;
        bool chosen = false;
        // The stored ids mean different things: in net state 2 they are compared with the local
        // player's id, otherwise with the primary controller, and then only with several active
        // players. If no slot matches, the selection stays as it was.
        if (net.HasState(2))
            chosen = int32_t(id) == net.GetLocalPlayerId();
        else if (primary >= 0 && GetMultiplayer().GetActivePlayerCount() > 1 &&
                 GetGameObject().IsRuntimeFlag11())
            chosen = int32_t(id) == primary;
        if (!chosen) continue;
        g_shared.mSelPlayer = uint8_t(slot & 7);
        return;
    }
}

void CMenuTeam::MakeSlotHeroCurrent(int32_t slot)
{
    SCharacterRecord* record = PlayerRecord(slot);
    // Reselecting the same hero keeps its panels as they are; an empty slot makes the shared hero
    // null.
    if (record != g_shared.mHero) ClearHeroPanels();
    g_shared.mHero = record;
    UpdateStageEffects(-1);
    Refresh();
}

// Moves the selection by direction and returns whether the slot changed. With wrap the slots form
// a ring; without it, each direction leads to a fixed slot wherever the selection stands.
bool CMenuTeam::StepTeamSlot(int32_t dx, int32_t dy, bool wrap)
{
    CGame& game = GetGameObject();
    if (game.IsRuntimeFlag11() && GetMultiplayer().GetActivePlayerCount() > 1) return false;
    const int32_t start = g_shared.mSelPlayer;
    const int32_t step = dx + dy < 1 ? -1 : 1;
    int32_t target = start;
    if (wrap)
        target = (start + step + 4) % 4;
    else if (dx < 0)
        target = 2;
    else if (dx >= 1)
        target = 1;
    else if (dy > 0)
        target = 3;
    else if (dy < 0)
        target = 0;
    if (IsLocalCoopPick())
    {
        if (!(g_shared.mStaticFlags & STeamMenuShared::kNamedTeam)) return false;
        const int32_t primary = GetInput().GetPrimaryController();
        // Slots whose hero another player controls are stepped over. The search ends at an empty
        // slot, at a hero of the primary controller, or after returning to the start, which counts
        // as no move.
        while (const SCharacterRecord* record = PlayerRecord(target))
        {
            if (primary < 0 || record->GetControllingPlayer(true) == primary) break;
            target = (target + step + 4) % 4;
            if (target == start) return false;
        }
    }
    bool changed = false;
    if (target != start)
    {
        const int32_t mode = GetCurrentMode();
        // Stage items are selected only in modes 0 and 1 and outside 0 to 9; in modes 2 to 9 the
        // menu's item selection is left alone.
        if (mode == 0 || mode == 1 || mode < 0 || mode > 9)
        {
            char item[32];
            std::snprintf(item, sizeof(item), "actor%02d_model", int(target + 1));
            SelectStageItem(item);
        }
        SetNameSelected(PlayerRecord(target));
        g_shared.mSelPlayer = uint8_t(target & 7);
        changed = true;
    }
    // Outside mode 0 a filled slot is only selected, and the shared hero stays. Mode 0 and empty
    // slots go on to switch the hero too.
    if (PlayerRecord(target) && GetCurrentMode() != 0) return changed;
    MakeSlotHeroCurrent(target);
    return changed;
}

bool CMenuTeam::IsAnySlotTouched() const
{
    return (g_shared.mSlotTouchedMask & 0xFu) != 0;
}

int32_t CMenuTeam::CountRosterHeroesInTeam() const
{
    const STeamRecord* team = GetGameObject().GetSavedState();
    int32_t count = 0;
    for (int32_t player = 0; player < 4; ++player)
        if (const SCharacterRecord* record = PlayerRecord(player))
            for (uint32_t place = 0; place < uint32_t(STeamRecord::kRosterPlaces); ++place)
                if (strcasecmp(record->m_name.c_str(), team->GetRosterName(place)) == 0)
                {
                    ++count;
                    // A hero counts once even if the roster lists the name twice.
                    break;
                }
    return count;
}

uint32_t CMenuTeam::GetPanelMode() const
{
    // ~0u means no mode has been stored yet; the panel then starts in mode 2, and GetMyTeamMode
    // likewise in mode 10.
    return g_shared.mLastPanelMode == ~0u ? 2u : g_shared.mLastPanelMode;
}

uint32_t CMenuTeam::GetMyTeamMode() const
{
    return g_shared.mLastMyTeamMode == ~0u ? 10u : g_shared.mLastMyTeamMode;
}

bool CMenuTeam::IsSlotPickable(int32_t slot) const
{
    if (slot < 0 || slot > 3) return false;
    CSimulator& simulator = GetSimulator();
    if (!simulator.IsCourseActive()) return true;
    // A single-player course leaves only slot 0 to choose; other courses, and play without a
    // course, allow all four.
    return !simulator.IsSinglePlayerCourse() || slot == 0;
}

bool CMenuTeam::GetTeamRecordFlag0() const
{
    return (GetGameObject().GetSavedState()->uTeamFlags & 1u) != 0;
}

bool CMenuTeam::GetTeamRecordFlag1() const
{
    return (GetGameObject().GetSavedState()->uTeamFlags & 2u) != 0;
}

bool CMenuTeam::GetHeroSummary(const SCharacterRecord* record, STeamHeroSummary& out) const
{
    // Cleared before the record is checked, so a caller that ignores the false result does not
    // read old numbers.
    out = STeamHeroSummary{};
    if (!record) return false;
    CActor* actor = FindHeroRecord(this, record);
    int32_t healthBonus = 0, energyBonus = 0;
    const float health = record->ComputeMaxHealth(true, actor, &healthBonus);
    const float energy = record->ComputeMaxEnergy(true, actor, &energyBonus);
    out.m_fMaxHealth = health > 0.0f ? health : 0.0f;
    out.m_fMaxEnergy = energy > 0.0f ? energy : 0.0f;
    out.m_fHealthBonus = float(healthBonus);
    out.m_fEnergyBonus = float(energyBonus);
    GetPartyMaxVitals(&out.m_fPartyMaxHealth, &out.m_fPartyMaxEnergy);
    // A stand-in's health is not the hero's: the hero then shows its maxima less the bonus.
    if (actor && !actor->IsPreview() && actor->IsAlive())
    {
        out.m_fHealth = actor->GetHealth() > 0.0f ? actor->GetHealth() : 0.0f;
        out.m_fEnergy = actor->GetEnergy() > 0.0f ? actor->GetEnergy() : 0.0f;
    }
    else
    {
        out.m_fHealth = out.m_fMaxHealth - out.m_fHealthBonus;
        out.m_fEnergy = out.m_fMaxEnergy - out.m_fEnergyBonus;
    }
    // Current values are held between 0 and the maximum: a live actor with 120 health and a
    // maximum of 100 shows 100, and a bonus larger than the maximum shows 0.
    out.m_fHealth =
        out.m_fHealth < 0.0f ? 0.0f : (out.m_fHealth > out.m_fMaxHealth ? out.m_fMaxHealth : out.m_fHealth);
    out.m_fEnergy =
        out.m_fEnergy < 0.0f ? 0.0f : (out.m_fEnergy > out.m_fMaxEnergy ? out.m_fMaxEnergy : out.m_fEnergy);
    return true;
}

bool CMenuTeam::GetPartyMaxVitals(float* health, float* energy) const
{
    if (!health || !energy) return false;
    *health = *energy = 0.0f;
    // The two maxima are taken separately and may come from different heroes. An empty party gives
    // 0 for both and still returns true.
    for (int32_t i = 0; i < GetPartyCount(); ++i)
    {
        const SCharacterRecord* record = GetPartyRecord(i);
        if (!record) continue;
        CActor* actor = FindHeroRecord(this, record);
        const float h = record->ComputeMaxHealth(true, actor, nullptr);
        const float e = record->ComputeMaxEnergy(true, actor, nullptr);
        if (h > *health) *health = h;
        if (e > *energy) *energy = e;
    }
    return true;
}

void CMenuTeam::ShowModeTips()
{
    if (GetNetPlayManager().HasState(2)) return;
    // While the scene animation on channel 0 is still running nothing is shown or marked.
    if (const SMenuSceneAnim* anim = GetSceneAnimChannel(0); anim && !IsMenuAnimDone(anim)) return;
    CGame& game = GetGameObject();
    CPopupDialog& popup = GetPopupDialog();
    // The named-team notice is due once per saved game, when the team has gone into a zone
    // under its name.
    const bool noticeDue = !game.IsTeamNoticeShown() &&
                           (GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam) &&
                           GetTeamRecordFlag1();
    if (!GetOptions().AreTipsEnabled(false))
    {
        // Without tips the notice counts as shown, so that turning tips on later does not
        // bring it up for a team that has long been playing.
        if (noticeDue && !popup.IsOpen()) game.SetTeamNoticeShown(true);
        return;
    }
    CTipSystem& tips = GetTipSystem();
    const int32_t mode = GetCurrentMode();
    // The mode's own tip goes first, then tip 34, each only while unseen. In mode 2 with 35
    // already seen the choice falls to 34; with both seen it stays -1 and the team notice gets its
    // turn.
    int32_t tip = -1;
    if (mode == 2 && tips.GetSeenCount(35) == 0)
        tip = 35;
    else if (mode == 3 && tips.GetSeenCount(36) == 0)
        tip = 36;
    else if (mode == 11 && tips.GetSeenCount(38) == 0)
        tip = 38;
    else if (tips.GetSeenCount(34) == 0)
        tip = 34;
    // This check precedes the marking below, so a notice held back by another dialog stays due for
    // a later call.
    if (popup.IsOpen()) return;
    if (tip < 0)
    {
        if (!noticeDue) return;
        const char* notice = GetStrings().Get(3664);
        game.SetTeamNoticeShown(true);
        if (notice && *notice) popup.ShowTimed(notice, -1.0f, 0, true);
        return;
    }
    // Data without that tip shows nothing rather than an empty dialog.
    const char* text = tips.GetTipText(tip);
    if (!text || !*text) return;
    popup.ShowTimed(text, -1.0f, 0, true);
}

void CMenuTeam::LoadHeadIcons()
{
    // The old models are detached and released first, since the loop below loads into the same
    // pointers.
    ReleaseHeadIcons();
    const STeamRecord* team = GetGameObject().GetSavedState();
    if (GetNetPlayManager().HasState(2) && team->IsRosterEmpty()) return;
    const char* logo = team->acTeamLogo[0] ? team->acTeamLogo : "ui/models/logos/9999.igb";
    // Each place receives the same logo. A load that fails but leaves a model behind is released,
    // so that no half-loaded icon remains.
    for (CSafePtr<IModel>& model : mRosterModels)
        if (!GetMenuMgr().LoadModel(model, logo, 14, 1) && model) ReleaseModel(model);
}

void CMenuTeam::ReleaseHeadIcons()
{
    for (CSafePtr<IModel>& model : mRosterModels)
        if (model)
        {
            GetMenuMgr().DetachModel(model, 1);
            ReleaseModel(model);
        }
}

void CMenuTeam::DetachHeadIcons()
{
    // Only the link to the scene is cut; the references stay, unlike in ReleaseHeadIcons.
    for (CSafePtr<IModel>& model : mRosterModels)
        if (model) GetMenuMgr().DetachModel(model, 1);
}

void CMenuTeam::ReleaseActorModels()
{
    // The zone change empties the pools the models and their bolt-ons came from; the
    // records are let go too, so the next stage rebuild loads the heroes again.
    for (int32_t slot = 0; slot < 4; ++slot)
        if (CMenuItemActorModel* actor = GetStageActor(slot)) actor->ReleaseMenuModel();
}

void CMenuTeam::RebuildPreviewActors()
{
    ReleasePreviewActors();
    for (CActor*& actor : mPreviewActors)
        actor = CActor::CreatePreview();
}

void CMenuTeam::ReleasePreviewActors()
{
    // Each stand-in lets go of its powerups and stat cache as it is destroyed.
    for (CActor*& actor : mPreviewActors)
    {
        CActor::DestroyPreview(actor);
        // Cleared so that GetPreviewActor returns null afterwards and not a destroyed actor.
        actor = nullptr;
    }
}

CActor* CMenuTeam::GetPreviewActor(int32_t slot) const
{
    return slot >= 0 && slot < 4 ? mPreviewActors[slot] : nullptr;
}

CActor* FindHeroRecord(const CMenuTeam* menu, const SCharacterRecord* record)
{
    if (!record) return nullptr;
    CGame& game = GetGameObject();
    const int32_t player = game.FindPlayerByName(record->m_name.c_str());
    if (player < 0) return nullptr;
    if (CActor* live = GetActor(GetPlayerActor(player))) return live;
    // A companion the AI plays has no player actor: its hero actor is found by its record.
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = game.GetHeroes(heroes, -1);
    // The second bound keeps the walk inside the array should the count be larger than it.
    for (int32_t i = 0; i < count && i < CGame::kPlayers; ++i)
        if (CActor* actor = GetActor(heroes[i]); actor && GetCharacterRecordOf(actor) == record) return actor;
    return menu ? menu->GetPreviewActor(player) : nullptr;
}

void ShowTeamLogoModel(CMenu* menu, bool show)
{
    CMenuItem* item = menu ? menu->FindItem("logo") : nullptr;
    CMenuItemModel* logo = item ? item->AsModel() : nullptr;
    const STeamRecord* team = GetGameObject().GetSavedState();
    if (!logo || !team) return;
    const char* path = show && team->acTeamLogo[0] ? team->acTeamLogo : kMenuInvisibleModel;
    // If the wanted model is already shown or parked, nothing is loaded, so repeated calls cost
    // little.
    if (strcasecmp(logo->GetModelName(), path) == 0 || strcasecmp(logo->GetParkedName(), path) == 0) return;
    CSafePtr<IModel> model;
    // The pointers are compared, not the texts, which works because path was set from one of these
    // two sources just above. A logo that fails to load falls through to the invisible model.
    if (path != kMenuInvisibleModel && GetMenuMgr().LoadModel(model, path, 14, 0))
    {
        logo->SetNamedModel(model, nullptr, handle_str<2>(path));
        return;
    }
    ReleaseModel(model);
    logo->LoadModel(kMenuInvisibleModel, nullptr);
}

CMenuTeam* GetLiveTeamMenu()
{
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    // Both the kind and the screen type must match before the cast; callers get null for any other
    // live menu and for none.
    return menu && menu->m_eKind == CMenu::kKindTeam && menu->m_iScreenType == 0
               ? static_cast<CMenuTeam*>(menu)
               : nullptr;
}

CMenu* CreateMenuTeam(CMenuStore& store)
{
    return store.Create<CMenuTeam>();
}

