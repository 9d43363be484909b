// Brain set-up from the character's AI statistics and the definition's AI keys: the AI
// class, the attack and idle handlers, the power summary, key reading, the brain's think
// entry and the hero power assignment when the AI takes a hero over.
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "ai/patterns/PatternManager.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "characters/weapons/Weapons.h"
#include "simulator/Simulator.h"

// Turns a character's record, its name and the definition's keys into a working brain, then steps
// it. SetUp settles the AI class once and has ChooseAttackHandler build the attack handler, which
// ends in RefreshPowerInfo and ApplyPowerSummary; the idle handler is picked after that, from the
// class they leave behind. ReadKeys lays the fleeing, guarding and alert values over the record's.
// Step runs StepPrelude first and reaches the state machine when the prelude has not already
// settled the result. AssignHeroPowers and RestoreHeroPowers are a pair that swaps power names in
// the hero's record and puts them back, refreshing the power summary after each change.
const uint32_t AIPowerKindMasks[kAIPowerKinds] = {0,  4,  20,  20,  20, 20, 4,   1,  2,  32,  64,
                                                  32, 64, 512, 128, 20, 4,  276, 20, 20, 1024};
// Two distances for each power kind, with rows in the same order as AIPowerKindMasks: a kind added
// to one table needs its row in the other.
const float AIPowerRangeTable[kAIPowerKinds][2] = {
    {0, 0},   {0, 90},    {100, 500}, {100, 500}, {90, 185}, {90, 500}, {0, 120},
    {0, 500}, {0, 500},   {0, 500},   {0, 500},   {0, 90},   {0, 90},   {0, 90},
    {0, 500}, {120, 500}, {0, 500},   {0, 500},   {0, 500},  {0, 500},  {0, 500},
};

// The demo roster's winged creatures carry it in their names.
const char kFlyingCreatureFragment[] = "wisp";

namespace
{
// One row per AI class. Row 12 stands for a class not chosen yet, and ChooseAttackHandler also
// falls back to it for a class number beyond the table.
struct SClassRow
{
    float m_fAlertRange;
    // A starting value: ApplyPowerSummary replaces it with the masks of the actor's own powers as
    // soon as one of them is usable.
    uint32_t m_uCapability;
    uint32_t m_uBehaviour;
    uint32_t m_uFirstPowerKind;
};
// Alert range of the general path, default capability mask, behaviour kind and the power
// kind the teleporter and hit-and-run paths assume for the first slot.
const SClassRow kClassTable[13] = {
    {350, 3, 3, 3},   {300, 12, 2, 3},  {300, 16, 2, 5}, {300, 16, 2, 5}, {400, 16, 2, 3},
    {250, 64, 2, 3},  {300, 16, 2, 3},  {300, 16, 2, 3}, {300, 96, 2, 3}, {350, 16, 2, 3},
    {350, 112, 3, 0}, {350, 160, 3, 0}, {0, 96, 2, 0},
};

// Fragments of character names and the class each marks, tested in order.
constexpr struct
{
    // Matched with strstr, so case counts and the fragment may stand anywhere in the name. The
    // first matching row wins: "shade_wing" must stay above "shade", or a shade_wing character
    // would get class 11 instead of 10, and "cursed" stands last so that a cursed archer is still
    // class 6.
    char m_szFragment[30];
    uint32_t m_uClass;
} kNameFragments[26] = {
    {"mortar", 1},     {"catapult", 1}, {"hexer", 2},    {"mystic", 2}, {"mender", 3}, {"priest", 3},
    {"warden", 4},     {"golem", 4},    {"sentinel", 4}, {"archer", 6}, {"bowman", 6}, {"spitter", 6},
    {"slingshot", 6},  {"rifle", 8},    {"gunner", 8},   {"musket", 8}, {"sniper", 8}, {"shade_wing", 10},
    {"wingshade", 10}, {"shade", 11},   {"wraith", 11},  {"brute", 0},  {"thug", 0},   {"ogre", 0},
    {"hulk", 0},       {"cursed", 2},
};
// Class-8 characters that fight with a gun.
const char* const kGunFragments[2] = {"gunner", "musket"};
// Named characters whose handler fights in their own style variant.
const char* const kStyleFragments[2] = {"captain", "chieftain"};

// The class of the flier that keeps off the navigation grid, as its record's class key gives it.
constexpr uint32_t kFlyNoNavClass = 5;

// The chain action of power slot 0; slots 1 to 3 follow it.
constexpr int32_t kPowerChainAction = 5;

// A bit for each character of the text (the character's low six bits): a text holds
// another only when it has every bit of the other's.
constexpr uint64_t CharacterBits(const char* text)
{
    // Example: 'a' is 97, and 97 & 63 gives bit 33. Characters 64 apart, such as '!' and 'a',
    // share a bit, so a full match of bits still has to be confirmed by a text search; a missing
    // bit is proof that the fragment is absent.
    uint64_t bits = 0;
    for (; *text; ++text)
        bits |= uint64_t(1) << (uint8_t(*text) & 63u);
    return bits;
}
// Worked out at compile time, entry i for row i of kNameFragments.
constexpr auto kFragmentBits = []
{
    std::array<uint64_t, std::size(kNameFragments)> bits{};
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = CharacterBits(kNameFragments[i].m_szFragment);
    return bits;
}();

// The first row of kNameFragments whose fragment the name holds, or -1. Texts of pool 0
// are never cleared or moved, so a handle names one text for good and the answer for the
// last handle asked is kept: the actors of one character ask in turn.
int32_t NameFragmentRow(handle_str<0> name)
{
    // Tells an empty cache from a kept answer for handle value 0, which is also what s_uName
    // starts with.
    static bool s_bKept = false;
    static uint32_t s_uName = 0;
    static int32_t s_iRow = -1;
    if (!s_bKept || s_uName != name.value())
    {
        const char* text = name.c_str();
        const uint64_t bits = CharacterBits(text);
        s_iRow = -1;
        // The bit test throws out most rows without a search: a fragment with a character that the
        // name lacks cannot be in it. Since the loop stops at the first hit, the table's order
        // decides between several matches. A name without a match keeps -1, and that answer is
        // cached too.
        for (int32_t i = 0; i < int32_t(std::size(kNameFragments)); ++i)
            if ((kFragmentBits[size_t(i)] & ~bits) == 0 && std::strstr(text, kNameFragments[i].m_szFragment))
            {
                s_iRow = i;
                break;
            }
        s_uName = name.value();
        s_bKept = true;
    }
    return s_iRow;
}

// True when either fragment occurs in the name; a null name holds none.
bool NameHas(const char* name, const char* const (&fragments)[2])
{
    return name && (std::strstr(name, fragments[0]) || std::strstr(name, fragments[1]));
}

inline void SetBit(uint8_t& bits, int bit, bool on)
{
    bits = uint8_t(on ? (bits | (1u << bit)) : (bits & ~(1u << bit)));
}

float Min(float a, float b)
{
    return a < b ? a : b;
}
} // namespace

// Null without an actor, so callers either test the result or pass it to ReadBrainStats, which
// accepts null.
SCharacterRecord* CActorAIDecision::GetRecord() const
{
    return mActor ? GetCharacters().GetRecordByHandle(mActor->GetCharacter(), -1) : nullptr;
}

// Without a record the stats keep their default values, so callers need no test of their own.
// Chances are copied as the record's percentages; SetUp scales them.
SBrainStats ReadBrainStats(const SCharacterRecord* record)
{
    SBrainStats stats;
    if (!record) return stats;
    stats.m_uAIClass = record->m_uAiClassType;
    stats.m_bForceRanged = (record->m_uFlagsB & kFlagB_AiForceRanged) != 0;
    stats.m_iAlertRadius = record->m_uAlertRadius;
    stats.m_iAttackRange = record->m_uAttackRange;
    stats.m_fMeleeTimerOffset = record->m_fMeleeTimerOffset;
    stats.m_fMeleeTimerRandomAdd = record->m_fMeleeTimerRandomAdd;
    stats.m_fRangedTimerOffset = record->m_fRangedTimerOffset;
    stats.m_fGrabChance = record->m_fGrabChance;
    stats.m_fPickupThrowChance = record->m_fPickupThrowChance;
    stats.m_fPickupWeaponChance = record->m_fAiPickupWeaponChance;
    stats.m_bNonHumanoidSkeleton = (record->m_uFlagsB & kFlagB_NonHumanoid) != 0;
    stats.m_uScriptLevel = uint32_t(record->m_iScriptLevel);
    stats.m_fDangerRating = record->m_fDangerRating;
    stats.m_iComboLevel = record->m_iComboLevel;
    stats.m_bCanFly = (record->m_uFlagsA & kFlagA_CanFly) != 0;
    stats.m_bNoStrafe = (record->m_uFlagsB & kFlagB_AiNoStraffe) != 0;
    stats.m_uWillFlee = (record->m_uFlagsA & kFlagA_WillFlee) ? 1 : 0;
    stats.m_fFleeDistance = record->m_fFleeDistance;
    return stats;
}

// A brain without an actor is on neither side: this and IsEnemySide both return false for it.
bool CActorAIDecision::IsHeroSide() const
{
    return mActor && mActor->GetTeam() == kFlagTeamHero;
}

bool CActorAIDecision::IsEnemySide() const
{
    const int32_t team = mActor ? mActor->GetTeam() : kFlagTeamNone;
    return team == kFlagTeamEnemy || team == kFlagTeamAltEnemy;
}

// May run more than once on a brain. The timers, flags, pattern, home position and known health
// are renewed each time, while the class, the tuning values and the handlers are set on the first
// run alone, guarded by bit 5 of mFlagsC.
void CActorAIDecision::SetUp(CActor* actor, IEntityDef* def)
{
    mActor = actor;
    mTimeNow = GetGame()->GetGameTime();
    const SBrainStats stats = ReadBrainStats(GetRecord());
    const char* character = actor ? actor->GetCharacter().c_str() : "";

    // The record's forced-ranged flag is ignored for heroes, but an "aiforceranged" key then
    // decides for either side, and can also switch the flag off. The bit must be final before the
    // class is chosen below.
    SetBit(mFlagsG, 4, stats.m_bForceRanged && !IsHeroSide());
    bool forced = false;
    if (def && def->GetBool("aiforceranged", forced)) SetBit(mFlagsG, 4, forced);
    // An "aipattern" key gives the brain an instance of its character's pattern.
    // The factory's preload reads the file under the file's name; the brain's instance is
    // of its character's pattern, read here under the character's name (a pattern already
    // read is not read again).
    if (const char* file = def ? def->GetString("aipattern", nullptr) : nullptr; file && file[0])
    {
        GetAiSystem().LoadPattern(file, character);
        // The old instance goes back before its handle is overwritten, since nothing else here
        // would still name it. The sequence and node belong to that old instance and so start
        // again from 0.
        if (mPatternState && IsPatternManagerLoaded()) GetPatternManager().FreeInstance(mPatternState);
        mPatternState = GetPatternManager().Instantiate(character);
        mPatternSequence = 0;
        mPatternNode = 0;
    }
    if (def) mPatrolIdle = def->GetBoolDefault("patrolidle", mPatrolIdle != 0) ? 1 : 0;
    // The random part spreads the first decisions of brains that are set up in the same frame.
    mWaitUntil = mTimeNow + 0.5f + 0.3f * RandomFloat(true);
    mDangerRating = stats.m_fDangerRating;
    SetBit(mFlagsC, 0, false);
    mCurrentThought.m_fDueTime = -1.0f;
    // The attack range plus 72, but at least 250: a range of 90 gives 250, a range of 550 gives
    // 622. This stands on a repeated set-up; on the first one the block below replaces it with the
    // record's alert radius.
    mAlertRange = mAttackRange + 72.0f > 250.0f ? mAttackRange + 72.0f : 250.0f;

    if (!(mFlagsC & (1u << 5)))
    {
        SetBit(mFlagsC, 5, true);
        mAlertRange = float(stats.m_iAlertRadius);
        mAttackRange = float(stats.m_iAttackRange);
        mMeleeTimerOffset = stats.m_fMeleeTimerOffset;
        mMeleeTimerRandomAdd = stats.m_fMeleeTimerRandomAdd;
        mRangedTimerOffset = stats.m_fRangedTimerOffset;
        // The record holds a percentage, the brain a fraction: 25 becomes 0.25.
        mGrabChance = stats.m_fGrabChance * 0.01f;
        // A non-humanoid skeleton gets no chance to throw or to pick up weapons, whatever its
        // record says.
        mPickupThrowChance = stats.m_bNonHumanoidSkeleton ? 0.0f : stats.m_fPickupThrowChance * 0.01f;
        mPickupWeaponChance = stats.m_bNonHumanoidSkeleton ? 0.0f : stats.m_fPickupWeaponChance * 0.01f;
        mScriptLevel = stats.m_uScriptLevel;
        // Class 12 means that no class was given; a class set beforehand is kept.
        if (mAIClass == 12)
        {
            // The weakest choice: 8 for a forced shooter, otherwise 0. A name fragment overrides
            // it, so a forced-ranged "golem" is still class 4, and the record's class is consulted
            // for the flier when no fragment matches.
            mAIClass = (mFlagsG & (1u << 4)) ? 8 : 0;
            if (const int32_t row = actor ? NameFragmentRow(actor->GetCharacter()) : -1; row >= 0)
                mAIClass = kNameFragments[row].m_uClass;
            // No name marks the flier without navigation: a record that names its class
            // ("flynonav") gets it, rather than fighting as a brawler.
            else if (stats.m_uAIClass == kFlyNoNavClass)
                mAIClass = kFlyNoNavClass;
        }
        // These defaults must be in place before ChooseAttackHandler, which may replace the
        // capability mask with that of the real powers.
        mCapabilityMask = kClassTable[mAIClass].m_uCapability;
        mBehaviourKind = kClassTable[mAIClass].m_uBehaviour;
        mPatrolSpeed = 0.5f;
        mRunTime = 4.0f;
        mAIType = 0;
        if (def)
        {
            // The keys are read ahead of ChooseAttackHandler because it depends on them: "aitype"
            // 2 selects the hit-and-run handler, and "rangedfreemove" (bit 5) changes how a
            // shooter is set up.
            int32_t value = 0;
            if (def->GetInt("aitype", value)) mAIType = uint32_t(value);
            def->GetFloat("aitype_patrolspeed", mPatrolSpeed);
            def->GetFloat("aitype_runtime", mRunTime);
            bool on = false;
            if (def->GetBool("rangedfreemove", on)) SetBit(mAggressionFlags, 5, on);
            if (def->GetBool("rangedholdpos", on)) SetBit(mAggressionFlags, 6, on);
        }
        mAttackHandler = nullptr;
        // Must come before the idle handler is chosen: for a hero with a ranged attack handler,
        // ApplyPowerSummary resets mAIClass to 0, and the switch below then builds the brawler's
        // idle handler. Weapon -1 stands for no actor.
        ChooseAttackHandler(mActor ? mActor->GetCurrentWeapon() : -1);
        if (IsHeroSide())
        {
            switch (mAIClass)
            {
            case 0:
                BuildIdleHandler<CAIBrawlerIdleHandler>();
                break;
            case 1:
            case 6:
            case 7:
            case 8:
                BuildIdleHandler<CAIArtilleryIdleHandler>();
                break;
            case 2:
                BuildIdleHandler<CAIAffectorIdleHandler>();
                break;
            case 3:
                BuildIdleHandler<CAISupportIdleHandler>();
                break;
            default:
                BuildIdleHandler<CAIHeroIdleHandler>();
                break;
            }
        }
        else
        {
            // The other classes that can reach this switch, such as 0, 2, 3 and 9, share the base
            // idle handler.
            switch (mAIClass)
            {
            case 1:
            case 6:
            case 7:
            case 8:
                BuildIdleHandler<CAIArtilleryIdleHandler>();
                break;
            case 4:
                BuildIdleHandler<CAIWardrixIdleHandler>();
                break;
            case 5:
                BuildIdleHandler<CAIFlyNoNavIdleHandler>();
                break;
            case 10:
            case 11:
                BuildIdleHandler<CAIShadesIdleHandler>();
                break;
            default:
                BuildIdleHandler<CAIBaseIdleHandler>();
                break;
            }
            if (mAIClass == 10 || mAIClass == 11)
            {
                mBehaviourKind = 3;
                // Replaces the 90 that ChooseAttackHandler set for these classes, so it has to
                // follow that call.
                mAttackRange = mAIClass == 10 ? 300.0f : 100.0f;
            }
        }
        // The power summary stands as ChooseAttackHandler left it: choosing the idle
        // handler changes none of what it is made from.
        mIdleHandler->SetBrain(this);
    }

    // A weak enemy stays hidden until a player's hero sees it (the reveal check), unless it
    // was made visible for good.
    if (IsEnemySide() && mDangerRating <= 12.0f && GetGameSwitches().bAiActive && actor &&
        !GetSimulator().IsCourseActive() && !(actor->GetState3() & CGameEntity::kS3NoDistanceCull))
    {
        SEntityFlags flags = actor->GetFlags();
        flags.Clear(kFlagDistanceCull);
        actor->SetFlagWords(flags);
        // Hidden first, checked afterwards: in the opposite order, hiding would undo a reveal that
        // the check had just made.
        actor->SetVisible(false);
        RevealCheck(50);
    }
    if (actor) mHomePosition = actor->GetOrigin();
    if ((actor && actor->GetTeam() == kFlagTeamNone) || mFleeMode == 1) SetBit(mFlagsE, 6, false);
    mMeleeMode = 1;
    mKnownHealth = actor ? uint32_t(actor->GetHealth()) : 0;
    // Read after the class, weapon and record have set the alert range, so the definition's value
    // wins.
    if (def) def->GetFloat("aialertrange", mAlertRange);
    // A cap applied after the other sources of the range: 550 becomes 180, while 90 stays 90.
    if (IsFlyingOrSwimming()) mAttackRange = Min(mAttackRange, 180.0f);
}

// Replaces the attack handler and the ranges that go with it. The first match decides: record
// class 9 teleports, AI type 2 hits and runs, a usable held weapon makes a shooter, and otherwise
// mAIClass picks the handler. The strafing rule, the combo level and the power summary then follow
// for whichever handler was built.
void CActorAIDecision::ChooseAttackHandler(int32_t weapon)
{
    DestroyAttackHandler();
    const char* character = mActor ? mActor->GetCharacter().c_str() : "";
    const SBrainStats stats = ReadBrainStats(GetRecord());
    const SClassRow& row = kClassTable[mAIClass < 13 ? mAIClass : 12];
    const bool hasPlayer = mActor && mActor->GetPlayerIndex() >= 0;
    // A player's hero that the AI currently controls; it implies hasPlayer.
    const bool computerHero = hasPlayer && mActor->IsAiControlled();
    // A held weapon of the table makes a shooter, unless it is a melee weapon (category 2)
    // or the power gloves; the weapon's first attack gives the attack range.
    IWeaponInfo* info = weapon >= 0 ? GetWeapons().GetWeapon(weapon) : nullptr;
    // Null for no weapon or a weapon without modes. Such a weapon cannot count as melee below and
    // leaves the attack range as it was.
    IWeaponMode* firstAttack = info && info->GetModeCount() > 0 ? info->GetMode(0) : nullptr;
    const bool melee = firstAttack && info->GetIntFieldA() == 2;
    const bool weaponValid = info && !melee && weapon != GetWeapons().FindWeapon("wp_powergloves");

    // Tests the record's class, not mAIClass, while the row is still that of mAIClass: a
    // teleporter whose mAIClass is 0 takes alert range 350 and first power kind 3.
    if (stats.m_uAIClass == 9)
    {
        mAlertRange = row.m_fAlertRange;
        // An assumption for slot 0. RefreshPowerInfo at the end overwrites it if the slot holds a
        // usable power, and leaves it otherwise.
        mPowerKind[0] = row.m_uFirstPowerKind;
        BuildAttackHandler<CAITeleporterAttackHandler>();
        SetBit(mFlagsE, 1, false);
        // Bit 0 permits strafing; the no-strafe test further down can still take it away.
        SetBit(mFlagsE, 0, true);
    }
    else if (mAIType == 2)
    {
        mAlertRange = row.m_fAlertRange;
        mPowerKind[0] = row.m_uFirstPowerKind;
        mAttackRange = 90.0f;
        BuildAttackHandler<CAIHitAndRunAttackHandler>();
        // A non-zero AI-wide override takes the place of the usual level 2.
        const int32_t override = GetAiSystem().GetAggressionOverride();
        SetAggressionLevel(override != 0 ? uint32_t(override) : 2u);
        SetBit(mFlagsE, 0, false);
        SetBit(mFlagsE, 1, true);
    }
    else if (weaponValid)
    {
        // This branch takes the weapon's reach and not the class row's alert range, so the alert
        // range set earlier stays unless free movement raises it.
        if (firstAttack) mAttackRange = firstAttack->GetRange();
        CAIRangedAttackHandler* handler = BuildAttackHandler<CAIRangedAttackHandler>();
        handler->SetComboLevel(computerHero ? 6 : 2);
        if (!computerHero) mRepositionLevel = 1;
        if (mAggressionFlags & (1u << 5))
        {
            // With "rangedfreemove" the shooter notices targets from 2000 away, far beyond the 250
            // to 400 of the class rows.
            SetBit(mAggressionFlags, 0, true);
            SetBit(mAggressionFlags, 1, false);
            mAlertRange = 2000.0f;
            SetBit(mFlagsE, 1, false);
        }
    }
    else
    {
        mAlertRange = row.m_fAlertRange;
        mAttackRange = 90.0f;
        switch (mAIClass)
        {
        case 6:
        case 7:
            // For a hero this range does not last: ApplyPowerSummary returns a hero with a ranged
            // handler to 90.
            mAttackRange = 550.0f;
            BuildAttackHandler<CAIRangedAttackHandler>()->SetComboLevel(6);
            mRepositionLevel = 5;
            if (mAIClass == 7) SetBit(mFlagsE, 0, false);
            break;
        case 8:
            mAttackRange = 550.0f;
            // Class 8 splits by name: "gunner" and "musket" get the gun handler; a rifle, a sniper
            // or a nameless forced shooter gets the plain ranged one.
            if (NameHas(character, kGunFragments))
            {
                BuildAttackHandler<CAIEnemyGunAttackHandler>();
                SetBit(mAggressionFlags, 0, !(mAggressionFlags & (1u << 5)));
            }
            else
                BuildAttackHandler<CAIEnemyRangedAttackHandler>();
            mAttackHandler->SetComboLevel(6);
            mRepositionLevel = 5;
            break;
        case 1:
        case 2:
            BuildAttackHandler<CAIArtilleryAttackHandler>()->SetComboLevel(6);
            if (hasPlayer) mRepositionLevel = 5;
            break;
        case 4:
        case 5:
        case 10:
            if (mAIClass == 4)
                BuildAttackHandler<CAIWardrixAttackHandler>();
            else if (mAIClass == 5)
                BuildAttackHandler<CAIFlyNoNavAttackHandler>();
            else
                BuildAttackHandler<CAIShadesWingAttackHandler>();
            SetBit(mFlagsE, 0, false);
            SetBit(mFlagsE, 1, false);
            break;
        case 11:
            BuildAttackHandler<CAIHitAndRunAttackHandler>();
            SetBit(mFlagsE, 0, false);
            SetBit(mFlagsE, 1, true);
            break;
        default:
            // A class above 3 without a player index gets level 2 here, the rest 6; a class 0
            // enemy therefore gets 6.
            BuildAttackHandler<CAIStandardAttackHandler>()->SetComboLevel(
                !hasPlayer && mAIClass > 3 ? (computerHero ? 6 : 2) : 6);
            break;
        }
    }
    // Each path above has built a handler by now, the default case included, so the pointer can be
    // used without a test.
    mAttackHandler->SetBrain(this);
    mTeamHelpTimer = 0.0f;
    if (NameHas(character, kStyleFragments))
    {
        // Bit 4 of mFlagsF mirrors the variant and is cleared for other characters, so no earlier
        // value survives a new choice of handler.
        mAttackHandler->SetStyleVariant(1);
        mAttackHandler->SetComboLevel(3);
        SetBit(mFlagsF, 4, true);
    }
    else
        SetBit(mFlagsF, 4, false);
    // No strafing while the zone is under water.
    if (stats.m_bNoStrafe || GetMap().IsUnderwater()) SetBit(mFlagsE, 0, false);
    // The record's combo level is handed over last, after those given by the branches and the
    // style variant.
    mAttackHandler->SetComboLevel(stats.m_iComboLevel);
    // Must follow the building of the handler, because ApplyPowerSummary asks the new handler
    // whether it is ranged.
    RefreshPowerInfo();
}

// Reads the powers through the node the actor is in now, so the summary is a snapshot: it has to
// be taken again after the record's power names change, as AssignHeroPowers and RestoreHeroPowers
// do.
void CActorAIDecision::RefreshPowerInfo()
{
    // The actor's current combat node chains to its four powers (chain actions 5..8);
    // without a current node all four are empty.
    SAIPowerNode nodes[4] = {};
    if (mActor && mActor->GetCurrentNode())
    {
        const SCharacterRecord* record = GetRecord();
        for (int32_t slot = 0; slot < 4; ++slot)
            nodes[slot] = DescribePowerNode(mActor->GetChainedNode(kPowerChainAction + slot), record);
    }
    ApplyPowerSummary(nodes);
}

// Rebuilds the four slots and the capability mask from the descriptions. If no power is usable,
// the mask keeps its earlier value, such as the class default, and bit 6 of mFlagsH records the
// lack.
void CActorAIDecision::ApplyPowerSummary(const SAIPowerNode (&nodes)[4])
{
    bool any = false;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        // Reset ahead of the usability test, so a skipped slot ends with no flags, a cooldown of 5
        // and a ready time of 0.
        mPowerFlags[slot] = 0;
        mPowerCooldown[slot] = 5.0f;
        mPowerReadyTime[slot] = 0.0f;
        const SAIPowerNode& node = nodes[slot];
        if (!node.m_bExists || node.m_iReuse >= 500 || !node.m_bCanUse || node.m_bBlocking) continue;
        // Cleared once, at the first usable power; the later ones add to it. Kinds 1 and 7 have
        // masks 4 and 1, which gives 5.
        if (!any) mCapabilityMask = 0;
        any = true;
        // A kind outside the tables counts as kind 0, whose mask is 0, so the lookup stays within
        // bounds.
        const uint32_t kind = node.m_uKind < uint32_t(kAIPowerKinds) ? node.m_uKind : 0;
        mPowerKind[slot] = kind;
        mCapabilityMask |= AIPowerKindMasks[kind];
        mPowerFlags[slot] = AIPowerKindMasks[kind];
        if (node.m_iReuseTime < 0)
        {
            // A negative reuse time means that the power also starts on cooldown: -8 gives a
            // cooldown of 8 and a first use 8 seconds from now, while 8 gives the same cooldown
            // with the power ready at once.
            mPowerCooldown[slot] = float(-node.m_iReuseTime);
            mPowerReadyTime[slot] = GetGame()->GetGameTime() + float(-node.m_iReuseTime);
        }
        else
            mPowerCooldown[slot] = float(node.m_iReuseTime);
        SetBit(mFlagsH, 6, false);
        // Two values packed in four bits each: a combo of 0x31 gives type 1 and range 3.
        mPowerComboType[slot] = node.m_uCombo & 15u;
        mPowerComboRange[slot] = (node.m_uCombo >> 4) & 15u;
        if (mPowerComboType[slot] == kAIComboStart) SetBit(mFlagsI, 0, true);
        mTeamComboCount = 0;
    }
    if (!any) SetBit(mFlagsH, 6, true);
    if (IsHeroSide() && mAttackHandler && mAttackHandler->IsRanged())
    {
        // A hero with a ranged handler is treated as a brawler in class and reach, though the
        // handler itself stays.
        mAIClass = 0;
        SetBit(mFlagsG, 4, false);
        mAttackRange = 90.0f;
    }
}

// Each value starts from the record or a fixed default, and the definition's key, where present,
// replaces it. A null definition leaves the starting values.
void CActorAIDecision::ReadKeys(IEntityDef* def)
{
    const SBrainStats stats = ReadBrainStats(GetRecord());
    mFleeMode = stats.m_uWillFlee;
    mFleeDistance = stats.m_fFleeDistance;
    float guard = 600.0f;
    if (def) def->GetFloat("guarddistance", guard);
    // The key gives the full distance and the brain keeps half: the default of 600 becomes a
    // radius of 300.
    mGuardRadius = 0.5f * guard;
    if (mActor) mHomePosition = mActor->GetOrigin();
    int32_t coverGoto = 0;
    // Zero and negative values are ignored and leave mCoverGoto as it was.
    if (def && def->GetInt("covergoto", coverGoto) && coverGoto > 0) mCoverGoto = uint32_t(coverGoto);
    // "aggression" and "monster_aggression" are read but every enemy starts at level 3.
    if (IsEnemySide()) SetAggressionLevel(3);
    // The definition's alert range overrides the aggression level's as it does the class's.
    if (def) def->GetFloat("aialertrange", mAlertRange);
    bool flee = false;
    if (def && def->GetBool("willflee", flee)) mFleeMode = flee ? 1 : 0;
    if (def) def->GetFloat("fleedistance", mFleeDistance);
    SetBit(mFlagsD, 2, stats.m_bCanFly);
    // Repeats the fliers' cap from SetUp, here based on the record's can-fly flag.
    if (stats.m_bCanFly) mAttackRange = Min(mAttackRange, 180.0f);
}

// Does the work due before the state machine. True means that the step is over and result holds
// its answer; false means that Step should go on.
bool CActorAIDecision::StepPrelude(CActor* actor, SActorControl* control, bool& result)
{
    mActor = actor;
    UpdateBrain(control);
    uint32_t team = 29;
    if (PreStep(result, control, team)) return true;
    if (!GetGameSwitches().bAiEnemies && (team == 30 || team == 31))
    {
        // With enemy AI switched off, teams 30 and 31 stop here, after UpdateBrain and PreStep
        // have run but before fear, confusion and the boss step.
        result = false;
        return true;
    }
    ApplyFearAndConfusion();
    // A boss step that returns false lets the boss go on to the ordinary state machine.
    if ((mFlagsH & (1u << 5)) && BossStep(control))
    {
        result = true;
        return true;
    }
    return false;
}

// With the state machine switched off the step still reports true.
bool CActorAIDecision::Step(CActor* actor, SActorControl* control)
{
    bool result = false;
    if (StepPrelude(actor, control, result)) return result;
    if (bFSMEnabled) return mStateMachine.Update(control);
    return true;
}

// A null node gives the default description, whose m_bExists stays unset, and ApplyPowerSummary
// treats that as an empty slot.
SAIPowerNode DescribePowerNode(const CCombatNode* node, const SCharacterRecord* record)
{
    SAIPowerNode out;
    if (!node) return out;
    out.m_bExists = true;
    out.m_bCanUse = node->IsAICanUse();
    out.m_uKind = node->GetAIType();
    out.m_iReuseTime = int32_t(node->GetAIReuseTime());
    out.m_uCombo = node->GetAICombo();
    out.m_bAcceptsRecord = node->MeetsCharacterRequirements(record);
    return out;
}

// Stricter than the test in ApplyPowerSummary: kinds 0, 9 and 13 are refused, and the character
// must meet the node's requirements.
bool IsAssignablePowerNode(const SAIPowerNode& node)
{
    return node.m_bExists && !node.m_bBlocking && node.m_uKind != 0 && node.m_uKind != 9 &&
           node.m_uKind != 13 && node.m_bCanUse && node.m_bAcceptsRecord;
}

// Mixes just the first two places, since AssignHeroPowers fills at most two slots. Entries are
// swapped and not copied, so none is lost or doubled; a place may also draw itself and stay as it
// is.
void ShuffleHeroPowerCandidates(const char** candidates, int32_t count)
{
    for (int32_t position = 0; position < 2 && position < count; ++position)
    {
        const int32_t other = RandomInt(0, count - 1, true);
        const char* kept = candidates[position];
        candidates[position] = candidates[other];
        candidates[other] = kept;
    }
}

// Replaces those of the hero's first two powers that the AI cannot use with random usable ones.
// RestoreHeroPowers must run before the next call, or the replacements would be saved as if they
// were the hero's own.
void CActorAIDecision::AssignHeroPowers()
{
    SCharacterRecord* record = GetRecord();
    if (!record) return;
    // Saved before the early return below, so a restore is valid even when nothing was replaced.
    for (int32_t slot = 0; slot < 2; ++slot)
        mSavedPowerName[slot] = handle_str<0>(record->m_aPowers[slot].m_name.c_str()).value();
    // The learned powers that may go into slot 0, at most 9.
    constexpr int32_t kAssignable = 9;
    SPowerList powers;
    const int32_t offered = record->ListAssignablePowers(powers, 0);
    // The record may offer more than the arrays hold; anything past the ninth is ignored.
    const int32_t count = offered < kAssignable ? offered : kAssignable;
    const char* listed[kAssignable] = {};
    for (int32_t i = 0; i < count; ++i)
        listed[i] = powers.m_aNames[i].c_str();
    // A power counts when the actor's node of that name may be used by the AI.
    auto usableNode = [this, record](const char* name)
    {
        return mActor && name && name[0] &&
               IsAssignablePowerNode(DescribePowerNode(mActor->FindNode(name), record));
    };
    const char* candidates[kAssignable] = {};
    int32_t usable = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Powers already in the two slots are left out, so that a hero does not end up with the
        // same one twice.
        if (usableNode(listed[i]) && std::strcmp(listed[i], record->m_aPowers[0].m_name.c_str()) != 0 &&
            std::strcmp(listed[i], record->m_aPowers[1].m_name.c_str()) != 0)
            candidates[usable++] = listed[i];
    }
    if (usable == 0) return;
    ShuffleHeroPowerCandidates(candidates, usable);
    const bool slot0Usable = usableNode(record->m_aPowers[0].m_name.c_str());
    const bool slot1Usable = usableNode(record->m_aPowers[1].m_name.c_str());
    // The range covers just the unusable slots: both usable gives 1 to 1, which is empty; slot 0
    // alone usable gives slot 1; slot 1 alone usable gives slot 0; neither gives both.
    const int32_t first = slot0Usable ? 1 : 0;
    const int32_t end = slot1Usable ? 1 : 2;
    int32_t next = 0;
    // Also ends when candidates run out: with one candidate and two unusable slots, slot 1 keeps
    // its old power.
    for (int32_t slot = first; slot < end && next < usable; ++slot)
    {
        record->m_aPowers[slot].m_name.assign(candidates[next++]);
        RefreshPowerInfo();
    }
}

// Without a record it returns early and keeps the saved names, so a later call can still restore
// them.
void CActorAIDecision::RestoreHeroPowers()
{
    SCharacterRecord* record = GetRecord();
    if (!record) return;
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        if (!mSavedPowerName[slot]) continue;
        record->m_aPowers[slot].m_name.assign(handle_str<0>::FromValue(mSavedPowerName[slot]).c_str());
        // Zero marks the slot as having nothing saved, so a second restore leaves the record
        // alone.
        mSavedPowerName[slot] = 0;
        RefreshPowerInfo();
    }
}
