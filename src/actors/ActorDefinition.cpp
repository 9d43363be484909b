// The actor's definition keys: character, team, removal, skin and model, leader and
// weapon; the leader powerup table.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/Random.h"
#include "core/Text.h"
#include "entities/EntityDefinitions.h"
#include "fx/FxManager.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "simulator/Simulator.h"
#include "characters/weapons/Weapons.h"

namespace
{
// An entry's position is the index SetLeaderPowerup stores and the random choices draw from, so
// reordering changes what they select. kLeaderPowerupNone is both the table size and the stored
// value for no powerup, so it has to fit in four bits.
const char* const kLeaderPowerups[CActor::kLeaderPowerupNone] = {
    "ldr_shared_damage", "ldr_shared_speed",  "ldr_shared_elemental", "ldr_shared_drain", "ldr_shared_altered",
    "ldr_health_regen",  "ldr_leech_invuln",  "ldr_shared_invuln",    "ldr_need_finisher", "ldr_need_popup",
    "ldr_need_knockback", "ldr_regen_finisher", "ldr_2vuln",
};
const char* const kSwimmingStyle = "data/fightstyles/interact_swimming";
constexpr uint32_t kSwimmingStylePool = 12;
} // namespace

const char* GetLeaderPowerupName(int32_t index)
{
    // The none index lies one past the last entry, so it gives null like any other index out of
    // range.
    return index >= 0 && index < CActor::kLeaderPowerupNone ? kLeaderPowerups[index] : nullptr;
}

int32_t FindLeaderPowerup(const char* name)
{
    // A null name fails the loop condition at once and falls through to -1.
    for (int32_t i = 0; name && i < CActor::kLeaderPowerupNone; ++i)
        if (strcasecmp(kLeaderPowerups[i], name) == 0) return i;
    return -1;
}

bool CActor::IsHeroSide() const
{
    // The hero flag decides at once, whatever the switch state; the enemy flags count as hero side
    // only while kStateTeamSwitched is set.
    if (TestFlag(kFlagTeamHero)) return true;
    return (GetStateByte() & kStateTeamSwitched) && (TestFlag(kFlagTeamEnemy) || TestFlag(kFlagTeamAltEnemy));
}

void CActor::ApplyTeam(int32_t team)
{
    SetTeam(team);
}

// Order matters here: the record comes first because health, team, skin and weapon start from it,
// and the definition's own keys then override those defaults. A null definition changes nothing.
void CActor::ReadDefinition(IEntityDef* def)
{
    if (!def) return;
    const char* character = def->GetString("character", nullptr);
    if (!character) character = def->GetString("name", nullptr);
    if (character)
    {
        // An unknown name leaves what the roster gives (the "default" record, or none).
        m_pRecord = GetCharacters().GetRecordByName(character, -1);
        // Only the stored name is lowered and cut to this buffer; the record lookup above used the
        // full text as written.
        char lower[64];
        strcpy_Safe(lower, character, int32_t(sizeof(lower)));
        StrLower(lower);
        m_character.Assign(lower);
    }
    if (const char* script = def->GetString("smartoutreplacementscript", nullptr))
        m_smartOutScript = handle_str<3>(script);
    if (m_pRecord)
    {
        int32_t bonus = 0;
        m_fMaxHealth = m_pRecord->ComputeMaxHealth(false, this, &bonus);
        // The actor starts at its maximum less the reported bonus: a maximum of 120 with a bonus
        // of 20 starts at 100 and can still rise to 120.
        SetHealth(m_fMaxHealth - float(bonus));
        // Cleared so that the health bonus can't carry over into the energy sum.
        bonus = 0;
        m_fMaxEnergy = m_pRecord->ComputeMaxEnergy(false, this, &bonus);
        SetEnergy(m_fMaxEnergy - float(bonus));
        m_fHealthRecovery = 0.0f;
        m_fEnergyRecovery = 0.0f;
        SetDamageClass(m_pRecord->m_uStructure);
        m_uHeaviness = m_pRecord->m_uHeaviness < 3 ? m_pRecord->m_uHeaviness : 3;
        ApplyTeam(int32_t(m_pRecord->m_uTeam));
    }
    // Runs after the record's team so that the key wins, and before the IsHeroSide test below,
    // which depends on the final team.
    if (const char* team = def->GetString("team", nullptr)) ApplyTeam(TeamFromName(team));
    if (const char* delay = def->GetString("removedelay", nullptr))
        m_sRemoveDelay = int16_t(std::strtol(delay, nullptr, 10));
    if (IsHeroSide())
    {
        SetBitA(kARemoveOnDeath, false);
        SetFlagBit(kFlagSmartEnt, false);
        m_iRandomPickups = 0;
    }
    if (m_uHeaviness == 3)
    {
        SetFlagBit(kFlagNoPush, false);
        SetFlagBit(kFlagNoPickup, false);
    }
    if (m_pRecord)
    {
        // Raises 0 or 1 to 2 and leaves 2 and 3 alone, so it can't produce the value 3 tested
        // above.
        if ((m_pRecord->m_uFlagsA & kFlagA_Large) && m_uHeaviness < 2) m_uHeaviness = 2;
        m_iCounter = m_pRecord->m_iCounter;
        // The record's first three "flying" stat effects, with their effect levels.
        for (int32_t i = 0; i < 3; ++i)
        {
            uint8_t level = 0;
            const SStatEffectRecord* effect = m_pRecord->NextStatEffect("flying", i, nullptr, &level, nullptr);
            const bool named = effect && !effect->m_effect.empty();
            // A missing or nameless effect writes 0 for both id and level, so nothing from an
            // earlier read stays in the slot.
            m_aiFlyingFx[i] = named ? int32_t(GetFxManager()->GetEffectId(effect->m_effect.c_str(), GetPoolId())) : 0;
            m_auFlyingFxLevels[i] = named ? level : 0;
        }
        m_iFootstepFx =
            m_pRecord->m_footstepFx.empty()
                ? 0
                : int32_t(GetFxManager()->GetEffectId(m_pRecord->m_footstepFx.c_str(), GetPoolId()));
    }
    // The permanent powerups arrive by event, not within this call; for a character that is no
    // player's, the handler applies the record to the actor.
    ScheduleTeamPowerupUpdate(0.0f);
    SetFlagBit(kFlagTargetLockable, true);
    int32_t skinIndex = -1;
    def->GetInt("skinindex", skinIndex);
    CreateSkinModel(skinIndex, def->GetString("skin", nullptr));
    def->GetInt("coverGroup", m_iCoverGroup);
    SetState(kSSpawnExactLocation, def->GetBoolDefault("spawnexactlocation", false));
    SetState(kSNoAiDisable, def->GetBoolDefault("noaidisable", false));
    // Mask 3 is bits 1 and 2 together, so both claws are asked to retract.
    if (IsGrivak()) ScheduleRetractClaws(3, 0.0f);
    if (def->GetBoolDefault("leader", false))
    {
        char name[64];
        const char* chosen = def->GetString("leaderpowerup", nullptr);
        const char* own = m_pRecord && m_pRecord->m_pStats ? m_pRecord->m_pStats->GetLeaderPowerup() : nullptr;
        // The definition's key comes first, then a non-empty name from the record's stats, and
        // last a random choice that depends on whether the character can fly.
        if (!chosen && own && own[0]) chosen = own;
        if (!chosen) chosen = m_pRecord && (m_pRecord->m_uFlagsA & kFlagA_CanFly) ? "random_no_invuln" : "r";
        strcpy_Safe(name, chosen, int32_t(sizeof(name)));
        // Has to precede MakeLeader, which reads the stored index to decide whether to queue the
        // powerup event.
        SetLeaderPowerup(name);
        MakeLeader();
    }
    ApplyTrackerPowerup();
    BorrowHeroSkin();
    ReadWeapon(def);
    if (TestState(kSStopNothing)) SetFlagBit(kFlagSmartEnt, false);
    // The actor stands in "idle"; its first control pass starts the node and its motion.
    if (CCombatNode* idle = FindNode(GetStandardNodeName(kNodeIdle))) ChangeNode(idle, false, -1);
    if (m_pRecord && GetMap().IsUnderwater())
    {
        const bool player = GetGame()->FindPlayerByName(m_pRecord->m_name.c_str()) >= 0;
        const float danger = m_pRecord->m_fDangerRating;
        // Both bounds are exclusive: a rating of 50 swims, while 10 or 100 does so only for a
        // player's character.
        if (player || (danger > 10.0f && danger < 100.0f)) ApplySwimmingStyle();
    }
    m_fNextIdleTime = NextIdleTime() + 5.0f;
}

void CActor::ReadWeapon(IEntityDef* def)
{
    // The record's weapon is the fallback: it stays when the key is absent, or when the named
    // weapon is neither found nor loaded. The key "none" replaces it with -1.
    int32_t candidate = m_pRecord ? m_pRecord->m_iWeapon : -1;
    if (const char* weapon = def->GetString("weapon", nullptr))
    {
        if (strcasecmp(weapon, "none") == 0)
            candidate = -1;
        else
        {
            const int32_t found = GetWeapons().FindWeapon(weapon);
            if (found != -1)
                candidate = found;
            else if (!m_pRecord || !GetCharacters().IsHeroEntry(int16_t(m_pRecord->m_uTableIndex)))
            {
                const int32_t loaded = GetWeapons().LoadWeapon(handle_str<3>(weapon), handle_str<3>());
                if (loaded != -1) candidate = loaded;
            }
        }
    }
    EquipWeapon(candidate, false, false, false);
}

void CActor::CreateSkinModel(int32_t skinIndex, const char* skin)
{
    // The bolt-ons come off before the old model instance they hang on is released.
    CBoltOn::DetachAll(BoltOnSlots());
    ReleaseModelInstance();
    CSafePtr<IModel> model;
    CreateModel(model, GetActorModelPolicy());
    SetModelInstance(model);
    // The old model is already gone here, so a failed creation leaves the actor without one and
    // skips the skin, style and animation setup.
    if (!model) return;
    // An explicit skin name wins, and skinIndex is then ignored; without a name or a record no
    // skin is applied.
    if (skin && *skin)
        ApplySkin(skin, 12);
    else if (m_pRecord)
    {
        char name[64] = "";
        const bool zone = !GetSimulator().IsCourseActive() && GetPoolId() == 12;
        m_pRecord->FormatSkinName(name, int32_t(sizeof(name)), skinIndex, zone);
        ApplySkin(name, zone ? 12 : kOwnPool);
    }
    InitStyleSet();
    LoadAnimLayers();
    SetOriginAndAngles(GetOrigin(), GetAngles());
    m_pPreviousNode = m_pNode;
    StartSkinEffect();
    // A rebuilt model is dressed again; construction dresses the first one itself.
    if (TestState(kSConstructed))
    {
        DressMultipartSkin();
        CBoltOn::Spawn(BoltOnSlots(), m_pRecord, GetModel(), GetPoolId(), false);
    }
}

bool CActor::SetLeaderPowerup(const char* name)
{
    if (!name) return false;
    int32_t index;
    // Below difficulty 2 the bound of 5 stops the draw short of the two invuln entries at 6 and 7;
    // from 2 up it uses the same bound as plain "random".
    if (strcasecmp(name, "random_no_invuln") == 0)
        index = RandomInt(0, GetGame()->GetDifficulty() < 2 ? 5 : 9, true);
    else if (strcasecmp(name, "r") == 0 || strcasecmp(name, "random") == 0)
        index = RandomInt(0, 9, true);
    else if (strcasecmp(name, "none") == 0)
        index = kLeaderPowerupNone;
    else if ((index = FindLeaderPowerup(name)) < 0)
        return false;
    // Only the low four bits change: 0xA3 with index 7 becomes 0xA7. An unknown name has already
    // returned, leaving the byte untouched.
    m_uLeaderByte = uint8_t((m_uLeaderByte & 0xF0u) | uint32_t(index));
    return true;
}

void CActor::MakeLeader()
{
    // A second call does nothing, so the skin, the pickup count and the powerup event aren't set
    // again.
    if (IsLeader()) return;
    SetState(kSLeader, true);
    if (m_pRecord && m_pRecord->m_pStats)
    {
        char skin[64] = "";
        m_pRecord->FormatSkinName(skin, int32_t(sizeof(skin)), m_pRecord->m_pStats->GetLeaderSkin(), false);
        SetSkin(skin, int32_t(kOwnPool));
    }
    m_iRandomPickups = 4;
    // The handler reads the index when the event runs, so a powerup changed before then is the one
    // that gets added.
    if (GetLeaderPowerupIndex() != kLeaderPowerupNone) ScheduleEntityEvent(this, &m_leaderPowerupEvent, 0.0f);
}

void CActor::ApplySwimmingStyle()
{
    // The swimming moves override the actor's own (style layer 5) while the zone is
    // under water; an actor already swimming keeps its layer as it is.
    CFightStyle* style = GetCombatStyles().LoadStyle(kSwimmingStylePool, kSwimmingStyle, 0);
    SStyleSet* set = GetStyleSet();
    // A style that fails to load, or an actor with no style set, leaves the current moves in
    // place.
    if (!style || !set || GetStyleLayer(*set, SCombatState::kLayers - 1) == style) return;
    SetNodeSetName(style->GetPoolId(), *style->GetPathName(), false);
}
