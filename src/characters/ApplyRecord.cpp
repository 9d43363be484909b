// Bringing a character record onto its actors: talent values, the powerups its talents
// grant, maximum health and energy, the powerups the party's heroes share, and taking
// all of that off again.
#include <strings.h>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "characters/AutoSpend.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "characters/TeamBonus.h"
#include "characters/items/ItemInstance.h"
#include "combat/nodes/CombatNode.h"
#include "core/Clock.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Turns a record's talents and worn items into powerups on the actors that carry the record.
// ApplyTalentPowerups rebuilds the record's granted list, after DetachPowerups has stripped and
// released the old entries, and ApplyGrantedPowerups puts the list onto one actor. ApplyToActor
// wraps both with talent values, maximums and the preserved health and energy. ApplyToParty runs
// that for each hero and then shares powerups between them. Removal finds powerups through the
// list, so entries must not be cleared while actors still carry them.
constexpr uint32_t kHeroTeam = 29;

bool IsPlayersCharacter(const SCharacterRecord& record)
{
    return GetGameObject().FindPlayerByName(record.m_name.c_str()) >= 0;
}

// Attaches a granted definition with its magnitude; source 0 is no source entity.
void AddGrantedPowerupToActor(CActor* actor, uint32_t source, const TPowerupRef& definition, float magnitude)
{
    if (!actor || !definition.IsValid()) return;
    TAttachedRef attached;
    // The magnitude belongs to the attached instance and not to the definition, so it can be set
    // only once the attachment has succeeded.
    if (AddPowerup(actor, definition, &attached, source, 0, false, false, 0.0f) && attached.IsValid())
        attached.Get()->SetAmount(magnitude);
}

void AttachSourceless(CActor* actor, const TPowerupRef& definition)
{
    uint32_t source = 0;
    if (actor && definition.IsValid()) AddPowerup(actor, definition, nullptr, source, 0, false, false, 0.0f);
}

// The active team bonus's powerup definition for a player's character; invalid otherwise.
TPowerupRef ActiveBonusPowerup(const SCharacterRecord& record)
{
    CTeamBonus& bonus = GetTeamBonus();
    if (!bonus.IsBonusActive() || !IsPlayersCharacter(record)) return {};
    return GetPowerupAllocation().FindPowerupDef(bonus.GetActiveBonusPowerup());
}

// On the hero side: team flag 29, or while its team is switched an enemy team flag.
bool IsOnHeroSide(const CActor& actor)
{
    if (actor.TestFlag(kFlagTeamHero)) return true;
    // A hero whose team is switched carries an enemy flag for the time being; the state byte tells
    // it from a real enemy.
    return (actor.GetStateByte() & kStateTeamSwitched) && (actor.TestFlag(kFlagTeamEnemy) || actor.TestFlag(kFlagTeamAltEnemy));
}

// The larger of what the actor had and what it has now.
void KeepAtLeast(CActor* actor, float health, float energy)
{
    // Only ever raises the values. An actor that had 80 health and now has 60 is put back to 80,
    // while one that now has 100 keeps 100.
    if (actor->GetHealth() < health) actor->SetHealth(health);
    if (actor->GetEnergy() < energy) actor->SetEnergy(energy);
}
} // namespace

bool SActorList::Contains(const CActor* actor) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_apActors[i] == actor) return true;
    return false;
}

void SActorList::Add(CActor* actor)
{
    // Null, an actor already listed and a full list are silently ignored, so callers can add
    // without checking and no actor is handled twice.
    if (actor && m_iCount < kMax && !Contains(actor)) m_apActors[m_iCount++] = actor;
}

// Scans the used world slots for actors whose stat record is this one, then adds the given actor,
// which may be null or may not be found by the scan. Without a world the list holds at most that
// actor.
void SCharacterRecord::CollectActors(SActorList& list, CActor* actor) const
{
    if (IWorld* world = GetWorld())
        for (int32_t i = world->NextInUse(0); i < CWorld::kSlots && list.m_iCount < SActorList::kMax;
             i = world->NextInUse(i + 1))
        {
            CActor* found = AsActor(world->GetEntityByIndex(i));
            if (found && found->GetStatRecord() == this) list.Add(found);
        }
    list.Add(actor);
}

// Takes the powerups off the actor but leaves the record's list untouched, so the same entries can
// be attached again or removed from further actors. A definition's secondary powerup is removed
// with it.
void SCharacterRecord::RemoveGrantedPowerups(CActor* actor) const
{
    if (!actor) return;
    for (const SGrantedPowerup& entry : m_aGranted)
    {
        if (!entry.m_def.IsValid()) continue;
        RemovePowerupsByDef(actor, entry.m_def, false);
        const TPowerupRef linked = entry.m_def.Get()->GetSecondaryPowerup();
        if (linked.IsValid()) RemovePowerupsByDef(actor, linked, false);
    }
}

void SCharacterRecord::PrecacheGrantedPowerups() const
{
    for (const SGrantedPowerup& entry : m_aGranted)
        if (entry.m_def.IsValid()) entry.m_def.Get()->Precache(int32_t(entry.m_uCategory));
}

uint32_t SCharacterRecord::CountGrantedPowerups(bool onlyFromEquipment) const
{
    uint32_t count = 0;
    for (const SGrantedPowerup& entry : m_aGranted)
        if (entry.m_def.IsValid() && (!onlyFromEquipment || entry.m_def.Get()->IsFromEquipment())) ++count;
    return count;
}

// Stores the definition in the first free slot and attaches nothing yet; that is left to
// ApplyGrantedPowerups. Returns false for an invalid definition, for one of limited life and for a
// full list.
bool SCharacterRecord::AddGrantedPowerup(const TPowerupRef& definition, float magnitude, bool fromEquipment)
{
    if (!definition.IsValid() || !definition.Get()->IsPermanent()) return false;
    for (SGrantedPowerup& entry : m_aGranted)
    {
        if (entry.m_def.IsValid()) continue;
        entry.m_def = definition;
        entry.m_fMagnitude = magnitude;
        entry.m_uCategory = 12;
        definition.Get()->SetFromEquipment(fromEquipment);
        return true;
    }
    return false;
}

void SCharacterRecord::ApplyGrantedPowerups(CActor* actor)
{
    // Stripping first keeps repeated calls from stacking the same grants. The team bonus is not in
    // the list and is taken off by DetachPowerups instead, so callers run ApplyTalentPowerups
    // beforehand.
    RemoveGrantedPowerups(actor);
    if (!actor) return;
    for (const SGrantedPowerup& entry : m_aGranted)
        AddGrantedPowerupToActor(actor, 0, entry.m_def, entry.m_fMagnitude);
    AttachSourceless(actor, ActiveBonusPowerup(*this));
}

void SCharacterRecord::DetachPowerups(CActor* actor)
{
    SActorList list;
    CollectActors(list, actor);
    const TPowerupRef bonus = ActiveBonusPowerup(*this);
    if (bonus.IsValid())
        for (int32_t i = 0; i < list.m_iCount; ++i)
            RemovePowerupsByDef(list.m_apActors[i], bonus, false);
    // ApplyToParty puts this record's powerups onto heroes that carry other records, and the scan
    // above misses those. All heroes therefore join the list before the grants are stripped.
    if (IsPlayersCharacter(*this) || strcasecmp(m_name.c_str(), "team_character") == 0)
    {
        uint32_t heroes[CGame::kPlayers];
        const int32_t n = GetGameObject().GetHeroes(heroes, -1);
        for (int32_t i = 0; i < n; ++i)
            list.Add(GetActor(heroes[i]));
    }
    for (int32_t i = 0; i < list.m_iCount; ++i)
        RemoveGrantedPowerups(list.m_apActors[i]);
    // The definitions are released only after the loop above, because removing a powerup needs the
    // entry that names it.
    for (SGrantedPowerup& entry : m_aGranted)
    {
        if (entry.m_def.IsValid()) GetPowerupAllocation().ReleasePowerupDef(entry.m_def);
        entry = SGrantedPowerup();
    }
    if (m_pStats)
        for (int32_t i = 0; i < m_pStats->GetEntryCount(); ++i)
            if (IItemInstance* item = m_pStats->GetEntry(i).Get(); item && item->GetItemType())
                item->ReleaseResources();
}

void SCharacterRecord::ApplyTalentPowerups(CActor* actor)
{
    DetachPowerups(actor);
    // Talent levels are worked out against an actor. When none is given, the first one carrying
    // this record serves, or none at all if the world holds no such actor.
    if (!actor)
    {
        SActorList list;
        CollectActors(list, nullptr);
        actor = list.m_iCount > 0 ? list.m_apActors[0] : nullptr;
    }
    CTalentSystem& talents = GetTalentSystem();
    CPowerupAllocation& allocation = GetPowerupAllocation();
    const uint32_t category = uint32_t(GetGameObject().ClassifyName(m_name.c_str()));
    for (uint32_t t = 0; t < m_attributes.GetTalentCount(); ++t)
    {
        const uint16_t id = m_attributes.GetTalentEntry(t).m_uId;
        const ITalent* talent = talents.GetTalentById(id);
        if (!talent) continue;
        // A skin of -1 fits all skins; any other value limits the talent to that one.
        if (talent->GetSkin() != -1 && talent->GetSkin() != int32_t(m_uSkinIndex)) continue;
        const int32_t level = m_attributes.GetEffectiveTalentLevel(id, actor, nullptr);
        if (level <= 0) continue;
        // Levels count from 1 but the talent's table from 0, so level 3 asks for index 2. The call
        // with a null output only tests whether an nth powerup exists; the second call below
        // fetches it.
        for (int32_t n = 0; talent->AttachPowerups(uint8_t(level - 1), n, nullptr, false); ++n)
        {
            // Tested before a definition is fetched, so a full list never leaves one in hand that
            // would have to be released.
            if (IsGrantedListFull()) break;
            TPowerupRef definition;
            talent->AttachPowerups(uint8_t(level - 1), n, &definition, true);
            if (!definition.IsValid()) continue;
            IPowerup* made = definition.Get();
            // Only powerups of unlimited life stay with the record; an enemy's that would
            // be shared with those around it is not kept.
            if (!made->IsPermanent() || (m_uTeam != kHeroTeam && made->GetShareRadius() > 0.0f))
            {
                allocation.ReleasePowerupDef(definition);
                continue;
            }
            for (SGrantedPowerup& entry : m_aGranted)
                if (!entry.m_def.IsValid())
                {
                    entry.m_def = definition;
                    entry.m_fMagnitude = 0.0f;
                    entry.m_uCategory = category;
                    break;
                }
        }
    }
    // The worn items of categories 0 to 2 add their own powerups.
    for (int32_t itemCategory = 0; m_pStats && itemCategory < 3; ++itemCategory)
        if (IItemInstance* item = m_pStats->FindEquippedByCategory(itemCategory).Get(); item && item->GetItemType())
        {
            item->AcquireResources();
            item->ApplyToCharacter(this);
        }
}

void SCharacterRecord::ApplyToActor(CActor* actor, SActorList* given)
{
    if (m_pStats && m_pStats->GetAutoSpendMode() == 2) GetAutoSpend().SpendAll(this);
    RecomputeTalentValues(actor);
    SActorList local;
    SActorList& list = given ? *given : local;
    CollectActors(list, actor);
    // Health and energy are read before the powerups come off, since stripping and reattaching can
    // change them. An undying actor is left out of this.
    const bool keep = actor && !actor->IsUndying();
    const float health = keep ? actor->GetHealth() : 0.0f;
    const float energy = keep ? actor->GetEnergy() : 0.0f;
    ApplyTalentPowerups(actor);
    PrecacheGrantedPowerups();
    const bool nonCombat = GetMap().IsNonCombatZone();
    for (int32_t i = 0; i < list.m_iCount; ++i)
    {
        CActor* a = list.m_apActors[i];
        // A player's character is applied to its heroes.
        if (IsPlayersCharacter(*this)) a->SetCharacterApplied();
        ApplyGrantedPowerups(a);
        a->SetMaxEnergy(ComputeMaxEnergy(false, nullptr, nullptr));
        a->SetMaxHealth(ComputeMaxHealth(false, nullptr, nullptr));
        // Outside combat zones living heroes are filled up to their new maximums. The health test
        // keeps a dead hero from being revived by a mere refresh.
        if (!a->IsUndying() && a->GetHealth() > 0.0f && IsOnHeroSide(*a) && nonCombat)
        {
            a->SetHealth(a->GetMaxHealth());
            a->SetEnergy(a->GetMaxEnergy());
        }
    }
    if (m_pStats) m_pStats->SetItemListDirty(false);
    FillDefaultPowers();
    // keep is true only for a non-null actor, so the lines below may use the pointer without
    // testing it again.
    if (!keep) return;
    // The special meter is allowed only while power slot 3 names a combat node of the
    // actor's styles that accepts the actor.
    const CCombatNode* special = actor->FindNode(GetPowerName(3));
    actor->SetState(CActor::kSSpecialAllowed, special && special->MeetsRequirements(actor, false));
    if (actor->IsSpecialMeterReady() && GetPowerupAllocation().ArePowerupsLoaded() && !GetClock().IsPaused())
        AttachSourceless(actor, GetPowerupAllocation().GetSharedPowerup(1));
    // Asked a second time because the powerups attached since the first test may have changed the
    // answer.
    if (actor->IsUndying()) return;
    actor->OnStatsChanged(1);
    // Comes after OnStatsChanged so that it corrects the final values: the actor does not lose
    // health or energy by having its record applied again.
    KeepAtLeast(actor, health, energy);
}

void SCharacterRecord::RefreshDerivedStats(CActor* actor)
{
    SActorList list;
    CollectActors(list, actor);
    for (int32_t i = 0; i < list.m_iCount; ++i)
        if (list.m_apActors[i]) list.m_apActors[i]->OnStatsChanged(1);
}

void SCharacterRecord::RefreshEquipment(CActor* actor)
{
    RefreshPassivePowerups(actor, false);
    RefreshDerivedStats(actor);
}

void SCharacterRecord::ApplyToActorAndRefresh(CActor* actor)
{
    SActorList list;
    // The list filled here is used again below, so the menu and AI follow-up reaches the same
    // actors the record was applied to.
    ApplyToActor(actor, &list);
    for (int32_t i = 0; i < list.m_iCount; ++i)
    {
        if (!list.m_apActors[i]) continue;
        GetMenuMgr().RestoreHeldActor(list.m_apActors[i]);
        GetAi().RefreshBrainHandlers(list.m_apActors[i]->GetBrain());
    }
}

bool SCharacterRecord::FindFreeGrantedSlot(int32_t* outIndex) const
{
    for (int32_t i = 0; i < kGrantedPowerups; ++i)
        if (!m_aGranted[i].m_def.IsValid())
        {
            if (outIndex) *outIndex = i;
            return true;
        }
    return false;
}

void SCharacterRecord::ApplyToParty(CActor* const* party, int32_t count)
{
    // The arrays below have one place per player, so further party members are left out.
    if (count > CGame::kPlayers) count = CGame::kPlayers;
    CCharacters& roster = GetCharacters();
    SCharacterRecord* team = roster.GetRecordByName("team_character", -1);
    if (team) team->RecomputeTalentValues(nullptr);
    bool remembered[CGame::kPlayers] = {};
    float health[CGame::kPlayers] = {}, energy[CGame::kPlayers] = {};
    // Taken before anything is stripped, and only for players' characters. A remembered index also
    // guarantees a non-null party entry in the last loop.
    for (int32_t i = 0; i < count; ++i)
        if (party[i] && party[i]->GetStatRecord() && IsPlayersCharacter(*party[i]->GetStatRecord()))
        {
            remembered[i] = true;
            health[i] = party[i]->GetHealth();
            energy[i] = party[i]->GetEnergy();
        }
    // Shared grants sit on heroes other than their owner, so each record is removed from each
    // hero. With three heroes that makes nine removals, plus three for the team record.
    for (int32_t a = 0; a < count; ++a)
    {
        if (!party[a]) continue;
        for (int32_t b = 0; b < count; ++b)
            if (party[b] && party[b]->GetStatRecord()) party[b]->GetStatRecord()->RemoveGrantedPowerups(party[a]);
        if (team) team->RemoveGrantedPowerups(party[a]);
    }
    if (team)
    {
        // The team record must be rebuilt before the sharing below, which reads its granted list.
        // It has no actor of its own to pass.
        team->ApplyTalentPowerups(nullptr);
        team->PrecacheGrantedPowerups();
    }
    for (int32_t i = 0; i < count; ++i)
        if (party[i] && party[i]->GetStatRecord()) party[i]->GetStatRecord()->ApplyToActor(party[i], nullptr);
    // Sharing: a hero's granted powerups whose ally range reaches another hero go onto
    // it with the first hero as their source; the team record's without a source.
    CPowerupAllocation& allocation = GetPowerupAllocation();
    // Sharing must wait until ApplyToActor has run for all heroes. Each of those calls goes
    // through DetachPowerups, which takes that record's grants off the other heroes and would undo
    // what was shared earlier.
    for (int32_t a = 0; a < count; ++a)
    {
        if (!party[a] || !party[a]->GetStatRecord()) continue;
        for (int32_t b = 0; b < count; ++b)
        {
            // A hero's own grants are already on it from ApplyToActor, so it is not paired with
            // itself.
            if (b == a || !party[b] || !party[b]->GetStatRecord()) continue;
            for (const SGrantedPowerup& entry : party[b]->GetStatRecord()->m_aGranted)
                if (entry.m_def.IsValid() &&
                    allocation.IsInApplyRange(entry.m_def.Get()->GetApplyAlly(), party[b], party[a], false))
                    AddGrantedPowerupToActor(party[a], party[b]->GetHandle(), entry.m_def, entry.m_fMagnitude);
        }
        if (team)
            for (const SGrantedPowerup& entry : team->m_aGranted)
                if (entry.m_def.IsValid() &&
                    allocation.IsInApplyRange(entry.m_def.Get()->GetApplyAlly(), nullptr, party[a], false))
                    AddGrantedPowerupToActor(party[a], 0, entry.m_def, entry.m_fMagnitude);
    }
    if (team && team->m_pStats) team->m_pStats->SetItemListDirty(false);
    for (int32_t i = 0; i < count; ++i)
    {
        // ApplyToActor has already restored these values once, but the powerups shared since then
        // can change the stats again, so the levels remembered at the start are enforced a second
        // time.
        if (!remembered[i] || party[i]->IsUndying()) continue;
        party[i]->OnStatsChanged(1);
        KeepAtLeast(party[i], health[i], energy[i]);
    }
}

// Rebuilds and reattaches the grants without setting maximums or restoring health and energy.
// RefreshEquipment follows it with RefreshDerivedStats so that the actors take up the change.
void SCharacterRecord::RefreshPassivePowerups(CActor* actor, bool)
{
    ApplyTalentPowerups(actor);
    PrecacheGrantedPowerups();
    SActorList list;
    CollectActors(list, actor);
    for (int32_t i = 0; i < list.m_iCount; ++i)
        ApplyGrantedPowerups(list.m_apActors[i]);
}

void RefreshPlayersPassivePowerups()
{
    CGame& game = GetGameObject();
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
    {
        const handle_str<0> character = game.GetPlayerCharacter(player);
        // Player slots without a character, and names without a record, are skipped. The null
        // actor below leaves it to CollectActors to find the actors in the world.
        if (character.empty()) continue;
        if (SCharacterRecord* record = GetCharacters().GetRecordByName(character.c_str(), -1))
            record->RefreshPassivePowerups(nullptr, true);
    }
}
