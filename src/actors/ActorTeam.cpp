// The actor's team rules and small switches: the harm test, the best score, holding the
// AI still, announced flight; the taunt queue and the team-order cooldowns; the party's
// record refresh around zone changes; the reputation and reward texts.
#include <cstdio>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorTeam.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "combat/CombatNodeHandler.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "powerups/StatCache.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Keeps the actor module's game-wide team state in file-scope variables: the taunt entries, four
// cooldowns, the zone start time and the reputation message's id. QueueAttacker adds taunts and
// GetCurrentTaunter prunes them while it reads. UpdatePartyRecords works in two directions: it
// captures live actors into their stats, or restores them through CActor::RestoreFromRecord and
// then spawns and assigns the heroes. The thrown-flight pair stores a launch and later turns it
// into a position, once per launch. The rest are small rules, lookups and HUD texts.
constexpr uint16_t kReputationText = 111;
constexpr uint32_t kReputationColour = 69;

// The taunt queue: at most three entries from the oldest to the newest.
struct STaunt
{
    uint32_t m_uEntity = 0;
    float m_fExpiry = 0.0f;
};
// Entries 0 to g_iTaunts - 1 are in use; anything beyond the count is leftover data and must not
// be read.
STaunt g_aTaunts[kTauntQueueSize];
int32_t g_iTaunts = 0;

float g_afTeamOrderCooldowns[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
float g_fZoneStartTime = 0.0f;
int32_t g_iReputationText = 0;

// Shifts the later entries down one place: of A, B, C, the last two move to 0 and 1 and the count
// becomes 2. The count is lowered without a test, so the queue must not be empty.
void DropOldestTaunt()
{
    for (int32_t i = 1; i < g_iTaunts; ++i)
        g_aTaunts[i - 1] = g_aTaunts[i];
    --g_iTaunts;
}
} // namespace

void QueueAttacker(uint32_t entity, float duration)
{
    if (g_iTaunts == kTauntQueueSize) DropOldestTaunt();
    // Only the newest entry is compared, so A, B, A is stored as three entries and the later A
    // outranks B.
    if (g_iTaunts == 0 || g_aTaunts[g_iTaunts - 1].m_uEntity != entity) g_aTaunts[g_iTaunts++] = {entity, 0.0f};
    g_aTaunts[g_iTaunts - 1].m_fExpiry = GetGameTime() + duration;
}

uint32_t GetCurrentTaunter()
{
    // Works back from the newest end and pops entries that are gone, dead or expired, so an older
    // taunt takes over again once the newer ones are spent. With A valid until 20 and B until 12,
    // B is returned up to and including time 12, then A.
    while (g_iTaunts > 0)
    {
        const STaunt& newest = g_aTaunts[g_iTaunts - 1];
        const CPhysicalEntity* entity = AsPhysicalEntity(GetEntity(newest.m_uEntity));
        const bool living = entity && (entity->GetHealth() > 0.0f || entity->IsUndying());
        if (living && !(GetGameTime() > newest.m_fExpiry)) return newest.m_uEntity;
        --g_iTaunts;
    }
    return 0;
}

// Does not prune, so spent entries still count until GetCurrentTaunter removes them.
int32_t GetTauntCount()
{
    return g_iTaunts;
}

void ResetAttackQueue()
{
    g_iTaunts = 0;
}

void SetActorZoneStartTime(float time)
{
    g_fZoneStartTime = time;
}

float GetActorZoneStartTime()
{
    return g_fZoneStartTime;
}

void ResetTeamOrderCooldowns()
{
    for (float& cooldown : g_afTeamOrderCooldowns)
        cooldown = -1.0f;
}

// Returns a reference, so the caller can set the cooldown as well as read it. The mask wraps the
// index into 0 to 3: slot 5 reaches entry 1.
float& TeamOrderCooldown(int32_t slot)
{
    return g_afTeamOrderCooldowns[slot & 3];
}

bool CActor::CanHarm(const CEntity* other) const
{
    if (!other) return false;
    const int32_t own = GetTeam(), theirs = other->GetTeam();
    if (own == kFlagTeamNone) return false;
    if (own != theirs)
    {
        const CActor* actor = AsActor(const_cast<CEntity*>(other));
        // Across teams the answer is yes, except for an actor without a team; a teamless entity
        // that is no actor can still be harmed.
        return !(actor && theirs == kFlagTeamNone);
    }
    return GetGameSwitches().bFriendlyFire;
}

void CActor::SetBestScore(uint32_t handle, float score)
{
    // Only a strictly higher score replaces the stored one, so on a tie the earlier victim stays.
    if (!(score > Extras().m_fBestScore)) return;
    Extras().m_fBestScore = score;
    Extras().m_uBestScoreVictim = handle;
}

void CActor::SetNoTarget(bool on)
{
    if (IsDead()) return;
    IAI& ai = GetAi();
    // The brain's may-target bit (off drops its target), then the flagged form, which
    // also sets the brain's mode bit.
    ai.SetBrainCanTarget(m_uBrain, !on);
    ai.SetBrainCanEngage(m_uBrain, !on);
    StopMovementAndAI();
    ai.SetBrainActive(m_uBrain, true);
}

void CActor::SetFlying(bool on, bool announce)
{
    // The sound needs a real change of state on a player-controlled actor with a record. The
    // flight start time is stamped in here too, so an unannounced or AI flight leaves it as it
    // was.
    if (!IsAiControlled() && announce && on != m_bFlying && m_pRecord)
    {
        char sound[128];
        FormatToStringBuffer(sound, int32_t(sizeof(sound)), on ? "char/%s/flybegin" : "char/%s/flyend",
                             m_pRecord->m_soundDir.c_str());
        PlaySoundByName(sound, 0, 1.0f);
        if (on) Extras().m_fFlightStart = GetGameTime();
    }
    m_bFlying = on;
}

void CActor::RestoreFromRecord()
{
    if (!m_pRecord) return;
    const int32_t player = GetGame()->FindPlayerByName(m_character.c_str());
    // The record is applied only if this actor is the hero its player currently holds; the stats
    // below are restored whether or not a player holds it.
    if (player >= 0 && GetGame()->GetPlayerHeroName(player) == GetHandle()) m_pRecord->ApplyToActor(this, nullptr);
    if (m_pRecord->m_pStats) m_pRecord->m_pStats->RestoreActorState(this);
}

void CollectPartyActors()
{
    CActor* party[CGame::kPlayers] = {};
    for (int32_t i = 0; i < CGame::kPlayers; ++i)
        party[i] = GetActor(GetGame()->GetPlayerHeroName(i));
    SCharacterRecord::ApplyToParty(party, CGame::kPlayers);
}

// Without restore it only captures stats, and the actors and player slots stay as they are. With
// restore each actor is refreshed first, and spawning and assigning follow.
void UpdatePartyRecords(bool restore, bool force)
{
    if (GetSimulator().IsPartyUpdateBlocked()) return;
    CGame& game = GetGameObject();
    CMap& map = GetMap();
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = game.GetHeroes(heroes, -1);
    CActor* party[CGame::kPlayers] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* actor = GetActor(heroes[i]);
        party[i] = actor;
        if (!actor) continue;
        if (!restore)
        {
            if (SCharacterRecord* record = actor->GetStatRecord())
                if (record->m_pStats) record->m_pStats->CaptureActorState(actor);
            continue;
        }
        actor->RestoreFromRecord();
        // The map blocks while no zone is in play.
        const bool blocking = (map.GetState() & CMap::kZoneActive) == 0;
        // Rage is emptied on a forced restore or when no zone is active; an unforced restore
        // during an active zone keeps it.
        if (!force && !blocking) continue;
        if (SCharacterRecord* record = actor->GetStatRecord())
            if (record->m_pStats) record->m_pStats->SetRageFraction(0.0f);
    }
    if (!restore) return;
    const bool sectionsRead = map.IsRestoredFromSave();
    if (sectionsRead) game.SetPlayerSlotActive(false);
    game.SpawnHeroes(force, sectionsRead);
    // Uses the actors gathered before the spawn, with the index in the hero list as the player
    // number; entries without an actor are skipped.
    for (int32_t i = 0; i < count; ++i)
        if (party[i]) game.AssignPlayerHero(party[i], i);
    game.ResetPlayerSlots();
    if (sectionsRead) SeatPartyPlayers();
}

void ShowReputationGain(int32_t amount)
{
    if (!GetOptions().GetSwitch(COptions::kDisplayDamage)) return;
    const char* name = GetStrings().Get(kReputationText);
    char text[81];
    // The plus sign is added by hand because %d prints only a minus: 12 gives "+12", -5 gives "-5"
    // and 0 gives "0".
    FormatToStringBuffer(text, int32_t(sizeof(text)), amount > 0 ? "+%d %s" : "%d %s", amount, name ? name : "");
    g_iReputationText = GetHud().SetMessage(g_iReputationText, text, 3.0f,
                                            GetMenuMgr().GetColor(kReputationColour, 1.0f, 1.0f), 0);
}

void ShowHudReward(int32_t amount, int32_t, uint32_t entity)
{
    GetHud().ShowReward(amount, entity);
}

bool FindStealthSeers(CActor*& aiSeer)
{
    IWorld* world = GetWorld();
    if (!world) return false;
    bool playerSees = false;
    // Visits every slot without stopping early, because one pass must settle both the player
    // result and the AI seer.
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        CActor* actor = AsActor(world->GetEntityByIndex(i));
        if (!actor || !actor->TestFlag(kFlagTeamHero)) continue;
        const SCharacterRecord* record = actor->GetStatRecord();
        const StatCache* cache = actor->GetStatCache();
        const bool sees = (record && (record->m_uFlagsA & kFlagA_SeeStealthed)) ||
                          (cache && (cache->statusFlags & StatCache::kStatusRevealHidden));
        if (!sees) continue;
        if (actor->IsAiControlled())
            aiSeer = actor;
        else
            playerSees = true;
    }
    return playerSees;
}

bool IsPlayableRecord(const SCharacterRecord* record)
{
    if (!record) return false;
    ICharacters& characters = GetCharacters();
    return characters.IsPlayable(characters.FindCharacter(record->m_name.c_str(), -1));
}

void CopyText20(char (&destination)[20], const char* source)
{
    int32_t n = 0;
    // A null source yields an empty string, and a 25-character source is cut to its first 19.
    for (; source && source[n] && n < 19; ++n)
        destination[n] = source[n];
    destination[n] = '\0';
}

CDoorEntity* AsDoorEntity(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CDoorEntity::s_factory) ? static_cast<CDoorEntity*>(entity) : nullptr;
}

CDoorEntity* AsDoorEntityByHandle(uint32_t handle)
{
    return handle ? AsDoorEntity(GetEntity(handle)) : nullptr;
}

void CActor::StartConversationNode()
{
    CCombatNode* idle = FindNode(GetStandardNodeName(kNodeIdle));
    SStyleSet* set = GetStyleSet();
    // Prefers the special node chained from idle and falls back to idle itself. Without an idle
    // node nothing is entered, yet the conversation count and start time are still reset.
    CCombatNode* node = idle && set ? FindChainedNode(*set, idle, kChainSpecial, this) : nullptr;
    if (!node) node = idle;
    if (node) TryEnterNode(node, -1, -1.0f, 0, false, false, 0);
    Extras().m_iConversationCount = 0;
    Extras().m_fConversationStart = GetGameTime();
}

void CActor::SetThrownFlight(const SVec3& start, const SVec3& velocity)
{
    Extras().m_vThrownStart = start;
    Extras().m_vThrownVelocity = velocity;
    Extras().m_fThrownTime = GetGameTime();
    Extras().m_bThrownHit = true;
}

// Answers true once per SetThrownFlight, since the flag is cleared on reading; on false the
// position is left untouched.
bool CActor::ConsumeHitFlag(SVec3& position)
{
    SCombatState& s = Extras();
    if (!s.m_bThrownHit) return false;
    s.m_bThrownHit = false;
    // The path is a straight line without gravity: 0.5 s after a launch at 10 units per second
    // along x, the position is 5 units further along x.
    const float t = GetGameTime() - s.m_fThrownTime;
    position = {s.m_vThrownStart.x + t * s.m_vThrownVelocity.x, s.m_vThrownStart.y + t * s.m_vThrownVelocity.y,
                s.m_vThrownStart.z + t * s.m_vThrownVelocity.z};
    return true;
}
