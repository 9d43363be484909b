// The pattern nodes: reading them from their elements and what each does when it runs.
#include "ai/patterns/PatternNodes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "ai/Ai.h"
#include "ai/patterns/PatternManager.h"
#include "ai/states/BossRecord.h"
#include "collision/PathGrid.h"
#include "core/Random.h"
#include "core/data/XmlbDocument.h"
#include "entities/EntityScript.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/session/Game.h"

namespace
{
// Reads the session's game time, the one clock that the refire, sequence-time and pause tests
// below share. It uses GetGame() unchecked, so a game must exist whenever a node asks for the
// time.
float Now()
{
    return GetGame()->GetGameTime();
}

// The "setstate" names by id; ids without a name here match no text.
const char* const kStateNames[70] = {
    "attackphysents", "ignoreattacks", nullptr, nullptr, "pause", nullptr, nullptr, nullptr, nullptr,
    "brasko_start", "brasko_norm", "brasko_weak", "krogath_start", "krogath_fight", "krogath_run",
    "krogath_destroy1", "krogath_destroy2", "krogath_destroy3", "krogath_destroy4", "krogath_destroy5",
    "krogath_destroy6", "skellow_start", "sylquine_start", "vesk_start", "veskgesture", "veskgesture2",
    "vesk_destroy", "vesk_rage", "haldrun_start", "nhollow_start", "nhollow_challenge", "nhollow_normal",
    "ghorrat_start", "ghorrat_burn", "ghorrat_ondeck", "ghorrat_offdeck", "thessiq_start", "endflow",
    "thessiq_inflow", "durmak_start", "durmak_inflow", "quellan", "quellan_1", "quellan_2", "quellan_3",
    "orrisa", "umbrath_start", "umbrath_grab", "umbrath_endstage", "umbrath_tavrinstage", "umbrath_pound",
    "umbrath_togglebossaction", "umbrath_shot1", "umbrath_shot2", "umbrath_shot3", "umbrath_shot4",
    "umbrath_fight", "umbrath_fightoff", "vantrok", "vantrok_1", "vantrok_2", "vantrok_2_noknock",
    "vantrok_3", "vantrok_5", "jevvetbot", "bstill", "zarquil", "zarquil_sword", "zarquil_heal",
    "zarquil_heal_hero",
};

// The match is exact in case. A missing or unlisted name gives 30, which the attack node takes as
// "no button": "smash" gives 5, "Smash" gives 30.
uint32_t ButtonOf(const char* text)
{
    static const struct
    {
        const char* m_pszName;
        uint32_t m_uAction;
    } kButtons[] = {{"attack", 4}, {"smash", 5}, {"move", 6}, {"power", 7}, {"guard", 8}};
    if (!text) return 30;
    for (const auto& b : kButtons)
        if (std::strcmp(text, b.m_pszName) == 0) return b.m_uAction;
    return 30;
}

// The default covers a missing or empty attribute, not bad text: atof turns text that is no number
// into 0, so a speed of "fast" gives 0 and not 1.
float FloatOf(const char* text, float def)
{
    return text && text[0] ? float(std::atof(text)) : def;
}

// The brain's actor stops: its path ends and it asks for no move.
void StopActor(CActorAIDecision* brain)
{
    // The set-state node checks its brain but not the brain's actor, so the check for a brain
    // without an actor sits here.
    if (!brain->mActor) return;
    GetActorBrainQueries().StopPath(brain->mActor);
    brain->mActor->ClearMoveRequest();
}
} // namespace

// A node starts with flags 4 (armed); with fire-once set they are 6. The first call returns true
// and leaves 2, later calls return false, and Rearm brings the flags back to 6. Without fire-once
// the result is true whatever the armed bit says.
bool BasePatternNode::TakeShot()
{
    if ((m_uFlags & kFireOnce) && !(m_uFlags & kArmed)) return false;
    m_uFlags = uint8_t(m_uFlags & ~kArmed);
    return true;
}

// ----- building -----

BasePatternNode* BuildPatternNode(const XmlbNode* element, void* storage)
{
    // The nodes are built with placement new, which does not check the size of the caller's
    // storage. A new node kind has to join this list, or one that is too large would write past
    // its element.
    static_assert(sizeof(CPatternNodeMoveTo) <= kPatternNodeStorage && sizeof(CPatternNodeAttack) <= kPatternNodeStorage &&
                      sizeof(CPatternNodeCondition) <= kPatternNodeStorage &&
                      sizeof(CPatternNodeSetState) <= kPatternNodeStorage &&
                      sizeof(CPatternNodeMessage) <= kPatternNodeStorage &&
                      sizeof(CPatternNodeInterrupt) <= kPatternNodeStorage &&
                      sizeof(CPatternNodeSound) <= kPatternNodeStorage,
                  "every node kind fits its element");
    const char* type = element ? element->FindAttribute("type") : nullptr;
    if (!type) return nullptr;
    auto attr = [element](const char* name) { return element->FindAttribute(name); };
    if (std::strcmp(type, "moveto") == 0)
        return new (storage) CPatternNodeMoveTo(attr("name"), FloatOf(attr("speed"), 1.0f), attr("basewaypoint"));
    // Neither name is required here: the node is built without them, and Enter tests each string
    // before it gives an order.
    if (std::strcmp(type, "attack") == 0)
    {
        const char* b1 = attr("button1");
        const char* who = attr("attack");
        // A missing "button1" falls back to 4 (attack), but a misspelt one becomes 30 and presses
        // nothing. A missing "button2" is 30 as well. Any "attack" text but "anyhero", or none,
        // selects choice 1, the player-controlled hero first.
        return new (storage)
            CPatternNodeAttack(b1 ? ButtonOf(b1) : 4u, ButtonOf(attr("button2")),
                               who && std::strcmp(who, "anyhero") == 0 ? 0u : 1u, FloatOf(attr("maxrange"), 250.0f),
                               FloatOf(attr("refiretime"), 0.0f));
    }
    if (std::strcmp(type, "condition") == 0)
    {
        const char* kind = attr("condition");
        const char* test = attr("test");
        const char* jump = attr("jumpto");
        if (!kind || !test || !jump) return nullptr;
        // Text that is neither "time" nor "heightlessthan" falls to kind 0, the run counter, so a
        // misspelt kind still builds a node that jumps after "test" runs.
        const uint32_t k = std::strcmp(kind, "time") == 0 ? 1u : std::strcmp(kind, "heightlessthan") == 0 ? 2u : 0u;
        return new (storage) CPatternNodeCondition(k, jump, FloatOf(test, 0.0f));
    }
    if (std::strcmp(type, "interrupt") == 0)
    {
        const char* kind = attr("interrupt");
        const char* jump = attr("jumpto");
        if (!kind || !jump) return nullptr;
        // Text other than the two known names becomes kind 3 and does not stop the node from being
        // built.
        const uint32_t k = std::strcmp(kind, "failconfine") == 0 ? 1u : std::strcmp(kind, "beingattacked") == 0 ? 2u : 3u;
        return new (storage) CPatternNodeInterrupt(k, jump);
    }
    if (std::strcmp(type, "setstate") == 0)
    {
        const char* name = attr("name");
        const char* value = attr("value");
        if (!name || !value) return nullptr;
        // An unknown name becomes id 0 and so acts as "attackphysents". The value is true for the
        // exact text "true"; "True" and "1" count as false.
        return new (storage) CPatternNodeSetState(CPatternNodeSetState::FindName(name), std::strcmp(value, "true") == 0);
    }
    if (std::strcmp(type, "sound") == 0)
    {
        const char* name = attr("name");
        if (!name) return nullptr;
        // One name stands for category 31; any other text is read as the category number itself,
        // and atoi gives 0 for text that does not start with a number.
        const uint32_t category = std::strcmp(name, "dorrimmansiontaunt") == 0 ? 31u : uint32_t(std::atoi(name));
        const char* chance = attr("percentchance");
        return new (storage) CPatternNodeSound(category, chance && chance[0] ? float(std::atoi(chance)) : 1.0f);
    }
    if (std::strcmp(type, "message") == 0)
    {
        const char* value = attr("value");
        if (!value) return nullptr;
        return new (storage) CPatternNodeMessage(value);
    }
    return nullptr;
}

// ----- move to -----

CPatternNodeMoveTo::CPatternNodeMoveTo(const char* name, float speed, const char* base)
    : BasePatternNode(1), m_destination(name), m_fSpeed(speed), m_base(base)
{
}

// Gaps in the numbering do not end the search: with base "cave", wp_cave03 is found even if 01 and
// 02 are missing or stand on blocked ground. The name in out is meaningful when the result is
// true; after a failure it holds the last name tried.
bool CPatternNodeMoveTo::FindBaseWaypoint(const char* base, char (&out)[32])
{
    IWorld* world = GetWorld();
    if (!world || !base || !base[0]) return false;
    for (int32_t i = 1; i <= 32; ++i)
    {
        const int n = std::snprintf(out, sizeof(out), "wp_%s%02d", base, i);
        // snprintf returns the full length without the terminator, so 32 or more means the name
        // was cut, and a cut name could match a different entity. "wp_" plus two digits leaves
        // room for a base of 26 characters (3 + 26 + 2 = 31).
        if (n < 0 || n >= int(sizeof(out))) return false;
        CEntity* entity = world->FindEntityByName(out);
        if (entity && AsWaypoint(entity) && GetPathGrid().IsWalkable(entity->GetOrigin())) return true;
    }
    return false;
}

// Gives the move order once; Run then watches the brain until it is idle. A destination that
// exists in the world wins, and the numbered waypoints are searched otherwise. With neither, no
// order is given and the node still returns true.
bool CPatternNodeMoveTo::Enter(const SPatternContext& c)
{
    IWorld* world = GetWorld();
    if (!world || !c.m_pBrain) return true;
    if (m_destination.value() && world->FindEntityByName(m_destination.c_str()))
    {
        // The reset comes before the move so that it applies to earlier orders and not to the one
        // given next.
        c.m_pBrain->ResetOrders();
        c.m_pBrain->MoveToEntity(m_destination.c_str());
        return true;
    }
    char name[32];
    if (m_base.value() && FindBaseWaypoint(m_base.c_str(), name))
    {
        c.m_pBrain->ResetOrders();
        c.m_pBrain->MoveToEntity(name);
    }
    return true;
}

// The test is for the idle state, not for arrival, so a walk that was broken off also lets the
// pattern move on once the brain is idle. Without a brain the result stays false.
bool CPatternNodeMoveTo::Run(const SPatternContext& c)
{
    return c.m_pBrain && c.m_pBrain->mState == 1;
}

// ----- attack -----

CPatternNodeAttack::CPatternNodeAttack(uint32_t button1, uint32_t button2, uint32_t choice, float range, float refire)
    : BasePatternNode(2), m_uButton1(button1), m_uButton2(button2), m_uChoice(choice), m_fRange(range), m_fRefire(refire)
{
}

// Choice 1 returns the first player-controlled hero in range by slot order, even if an AI-run hero
// is nearer: with range 250, a human at 200 beats an AI hero at 50. If no human is in range, or
// with choice 0, the nearest hero is returned.
uint32_t CPatternNodeAttack::ChooseHero(const CActorAIDecision* brain) const
{
    if (!brain || !brain->mActor) return 0;
    const SVec3& at = brain->mActor->GetOrigin();
    CActor* best = nullptr;
    float bestSq = m_fRange * m_fRange;
    for (int32_t player = 0; player < 4; ++player)
    {
        CActor* hero = GetPlayerHero(player);
        if (!hero) continue;
        const SVec3& p = hero->GetOrigin();
        const float dsq = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) + (p.z - at.z) * (p.z - at.z);
        // Squared distances are compared, which saves the root. The range itself is excluded: at
        // range 250, a hero at exactly 250 gives 62500 >= 62500 and is skipped.
        if (dsq >= m_fRange * m_fRange) continue;
        if (m_uChoice == 1 && !hero->IsAiControlled()) return hero->GetHandle();
        if (dsq < bestSq || !best)
        {
            best = hero;
            bestSq = dsq;
        }
    }
    return best ? best->GetHandle() : 0u;
}

// Returns true on every path, so an attack that could not be made does not hold up the pattern.
bool CPatternNodeAttack::Run(const SPatternContext& c)
{
    const float now = Now();
    if ((m_uFlags & kFireOnce) && !(m_uFlags & kArmed)) return true;
    // A refire time below 0.1 means no wait. With a refire of 2, an attack at 10.0 blocks the node
    // until the clock is past 12.0. The test stands before the disarming, so a fire-once node
    // still waiting for its refire time keeps its shot.
    if (m_fRefire >= 0.1f && !(now > m_fNextFire)) return true;
    // The shot is spent before a hero is looked for: a fire-once node that finds nobody in range
    // stays quiet until it is rearmed, though its refire time is not restarted.
    m_uFlags = uint8_t(m_uFlags & ~kArmed);
    CActorAIDecision* b = c.m_pBrain;
    // ChooseHero returns 0 for a missing brain or actor, so once a hero has been found, b and
    // b->mActor are known to be set and are used unchecked below.
    CActor* hero = GetActor(ChooseHero(b));
    if (!hero) return true;
    b->mActor->SetLookAtRequest(hero->GetOrigin());
    const SVec3& at = b->mActor->GetOrigin();
    const SVec3& p = hero->GetOrigin();
    // A hero at exactly the same x and y gives no direction to face, so the turn and the presses
    // are left out; the refire time starts all the same.
    if (p.x != at.x || p.y != at.y)
    {
        b->FaceEntity(hero->GetHandle());
        for (uint32_t button : {m_uButton1, m_uButton2})
        {
            if (button == 30) continue;
            // Each button is queued as a press thought of its own, with 30 (no button) in the
            // second word.
            const uint32_t payload[9] = {button, 30, 0, 0, 0, 0, 0, 0, 0};
            b->AddThought(0.0f, kThoughtPress, 0, payload, 0, 0.0f);
        }
    }
    m_fNextFire = now + m_fRefire;
    return true;
}

// ----- condition -----

CPatternNodeCondition::CPatternNodeCondition(uint32_t test, const char* jump, float value)
    : BasePatternNode(5), m_uTest(test), m_jump(jump), m_fValue(value)
{
}

// After a jump the result is false, because the manager has already been told where to go on and
// must not also step to the next node. Since Enter returns false, the test is made as soon as the
// node is reached.
bool CPatternNodeCondition::Run(const SPatternContext& c)
{
    CPatternManager& manager = GetPatternManager();
    bool jump = false;
    switch (m_uTest)
    {
    case 1:
        // With a sequence start of 100 and a value of 5, the jump comes once the clock is past
        // 105.
        jump = Now() > manager.GetSequenceStartTime(c.m_uInstance) + m_fValue;
        break;
    case 2:
        jump = c.m_pBrain && c.m_pBrain->mActor && c.m_pBrain->mActor->GetOrigin().z < m_fValue;
        // The script runs when the height test passes, before the jump, and not on the runs that
        // fail the test.
        if (jump)
            if (IEntityScript* script = GetEntityScript()) script->RunScript("haarp/ext/resetbrelltriggers", true);
        break;
    default:
        // Counts the runs of this node. With a value of 3 the first two runs let the pattern go on
        // and the third jumps; the counter then returns to 0, so the next round counts afresh. A
        // value of 1 or less jumps on the first run.
        m_fCounter += 1.0f;
        jump = m_fCounter >= m_fValue;
        break;
    }
    if (!jump) return true;
    manager.JumpToSequence(c.m_uInstance, m_jump, c.m_pBrain);
    m_fCounter = 0.0f;
    return false;
}

// ----- interrupt -----

bool CPatternNodeInterrupt::Run(const SPatternContext& c)
{
    if (c.m_pBrain && (c.m_pBrain->mPatternInterrupt == 1 || c.m_pBrain->mPatternInterrupt == 2))
    {
        // Cleared before the jump, so that an interrupt node in the target sequence does not take
        // the same event again.
        c.m_pBrain->mPatternInterrupt = 0;
        GetPatternManager().JumpToSequence(c.m_uInstance, m_jump, c.m_pBrain);
    }
    return true;
}

// ----- sound -----

bool CPatternNodeSound::Run(const SPatternContext& c)
{
    // Stricter than TakeShot: a node without the fire-once flag says nothing at all.
    if (!(m_uFlags & kFireOnce) || !(m_uFlags & kArmed)) return true;
    // Disarmed before the roll, so a failed roll also uses up the shot until the next rearm.
    m_uFlags = uint8_t(m_uFlags & ~kArmed);
    const float r = RandomFloat(true);
    if (r > m_fChance) return true;
    // The cast drops the fraction: with a spread of 1, a roll below 1 adds 0 and the category
    // itself is said. The value is kept even if there is no actor to speak it.
    m_iLastSaid = int32_t(m_uCategory + uint32_t(RandomFloat(true) * float(m_uSpread)));
    if (c.m_pBrain && c.m_pBrain->mActor) c.m_pBrain->mActor->SayCategory(m_iLastSaid);
    return true;
}

// ----- set state -----

uint32_t CPatternNodeSetState::FindName(const char* text)
{
    if (!text) return 0;
    // Ids without a name are null entries and must be skipped before strcmp.
    for (uint32_t id = 0; id < 70; ++id)
        if (kStateNames[id] && std::strcmp(kStateNames[id], text) == 0) return id;
    return 0;
}

// Enter calls this too, so a node that is not fire-once applies its state on both calls, while a
// fire-once node spends its shot on the first.
bool CPatternNodeSetState::Run(const SPatternContext& c)
{
    if (!TakeShot()) return true;
    CActorAIDecision* b = c.m_pBrain;
    if (!b) return true;
    auto setBit = [](uint8_t& bits, int bit, bool on) { bits = uint8_t(on ? (bits | (1u << bit)) : (bits & ~(1u << bit))); };
    const uint32_t id = m_uName;
    // The boss states entered by name.
    static const struct
    {
        uint32_t m_uName, m_uState;
    } kStarts[] = {{9, 34},  {12, 35}, {21, 36}, {22, 37}, {23, 43}, {28, 38}, {29, 42}, {32, 39},
                   {36, 40}, {39, 41}, {41, 45}, {45, 46}, {46, 44}, {58, 47}, {64, 48}, {66, 49}};
    // These ids enter a state and are done, whatever m_bValue is; "krogath_start" (12) enters
    // state 35. None of them has a case in the switch below, and one added there would not be
    // reached.
    for (const auto& s : kStarts)
        if (s.m_uName == id)
        {
            b->SetState(s.m_uState);
            return true;
        }
    switch (id)
    {
    case 1:
        // Allow bit 1 takes the inverse of the value and mFlagsF bit 1 the value itself; the
        // patrol state skips its search for targets while the latter is set. Both values drop the
        // target and go idle.
        setBit(b->mAllowFlags, 1, !m_bValue);
        b->DropTarget();
        b->SetState(1);
        if (m_bValue) b->ClearCurrentThought();
        setBit(b->mFlagsF, 1, m_bValue);
        break;
    case 4:
        b->WaitFor(0.3f);
        b->mWaitUntil = Now() + 0.3f;
        b->DropTarget();
        b->SetState(1);
        break;
    case 10:
    case 11:
        gBossWords[kBossValue] = id - 10;
        break;
    case 13:
    case 14:
        // "krogath_fight" (13) gives phase 0 and "krogath_run" (14) phase 1.
        gBossWords[kBossPhase] = id - 13;
        gBossWords[kBossMode] = 0;
        StopActor(b);
        break;
    case 15: case 16: case 17: case 18: case 19: case 20:
        // Ids 15 to 20 give stages 1 to 6, so "krogath_destroy1" is stage 1.
        gBossWords[kBossStage] = id - 14;
        gBossWords[kBossPhase] = 2;
        gBossWords[kBossMode] = 0;
        StopActor(b);
        break;
    case 24:
    case 25:
        gBossWords[kBossPhase] = 1;
        gBossWords[kBossMode] = id - 24;
        break;
    case 26: case 33: case 65:
        gBossWords[kBossStage] = 1;
        break;
    case 27:
        // Takes effect only in stage 1. Each run adds 0.5 up to a ceiling of 20, so 19.8 becomes
        // 20. The same index is written as a whole number for ids 10 and 11 and by bytes for 42 to
        // 44 and 56.
        if (gBossWords[kBossStage] == 1) SetBossFloat(kBossValue, std::fmin(GetBossFloat(kBossValue) + 0.5f, 20.0f));
        break;
    case 30:
    case 31:
        gBossWords[kBossStage] = id == 30 ? 1u : 0u;
        break;
    case 34:
    case 35:
    {
        const uint32_t stage = id == 34 ? 1u : 0u;
        // The changed byte is set only if the stage really differs, so repeating the same name
        // does not signal a second change.
        if (gBossWords[kBossStage] != stage)
        {
            gBossWords[kBossStage] = stage;
            SetBossByte(kBossStageChangedWord, 0, 1);
        }
        break;
    }
    case 37:
        SetBossByte(kBossInflowWord, 2, 0);
        SetBossByte(kBossInflowWord, 3, 0);
        break;
    case 38:
        SetBossByte(kBossInflowWord, 2, 1);
        break;
    case 40:
        SetBossByte(kBossInflowWord, 3, 1);
        break;
    case 42: case 43: case 44:
        gBossWords[kBossStage] = id - 41;
        SetBossByte(kBossValue, 0, 1);
        break;
    case 47: case 48: case 49: case 50:
    {
        // The stage numbers skip 3, so a table is used instead of an offset: "umbrath_tavrinstage"
        // (49) gives 4.
        static const uint32_t kStages[4] = {1, 2, 4, 5};
        gBossWords[kBossStage] = kStages[id - 47];
        break;
    }
    case 51:
        // Flips on each run that acts and ignores m_bValue.
        SetBossByte(kBossMode, 2, GetBossByte(kBossMode, 2) ? 0 : 1);
        break;
    case 52: case 53: case 54: case 55:
        gBossWords[kBossShot] = id - 51;
        break;
    case 56:
        SetBossByte(kBossValue, 0, 1);
        break;
    case 57:
        gBossWords[kBossShot] = 5;
        break;
    case 59:
        SetBossByte(kBossPhase, 1, 1);
        break;
    case 60: case 61: case 63:
        // Ids 60 and 62 both give mode 2; byte 2 of the phase word tells them apart, set for 60
        // and cleared for 62. Id 61 leaves that byte as it was.
        gBossWords[kBossMode] = id == 60 ? 2u : id == 61 ? 3u : 5u;
        SetBossByte(kBossPhase, 0, 1);
        if (id == 60) SetBossByte(kBossPhase, 2, 1);
        break;
    case 62:
        gBossWords[kBossMode] = 2;
        SetBossByte(kBossPhase, 0, 1);
        SetBossByte(kBossPhase, 2, 0);
        break;
    case 67:
        gBossWords[kBossMode] = 1;
        break;
    case 68:
        gBossWords[kBossHealRequest] = 1;
        break;
    case 69:
        gBossWords[kBossHealHeroRequest] = 1;
        SetBossByte(kBossHealHeroLatchWord, 1, 1);
        break;
    default: // "attackphysents" and every name it stands for
        // Also reached by ids 2, 3 and 5 to 8, which have no name. The brain goes idle for both
        // values; the value decides whether bit 0 of mFlagsF is set or cleared.
        b->SetState(1);
        setBit(b->mFlagsF, 0, m_bValue);
        break;
    }
    return true;
}
