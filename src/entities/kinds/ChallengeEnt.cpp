// The challenge entity: its record, the button text parser, the start of a
// challenge, the isolation of the challenger and the win and fail course.
#include "entities/kinds/ChallengeEnt.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/AnimIds.h"
#include "ai/Ai.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/events/CombatNodeEvent.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "entities/EntityScript.h"
#include "entities/World.h"
#include "entities/kinds/Percent16.h"
#include "game/session/GameObject.h"
#include "powerups/PowerupEffects.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"

// Runs a button challenge from its keys to its outcome. The constructor takes a record from the
// pool and fills it, Act locks the input, isolates the challenger and begins the interaction, and
// Finish undoes all this and plays the win or fail results. The challenger's handle in the record
// is the running mark: Act sets it, Finish clears it, and the destructor uses it to end a
// challenge still under way. An entity that got no record stays inert, so the methods test
// m_pChallenge before they use it.
CEntityFactory<CChallengeEntity, CInteractEntity> CChallengeEntity::s_factory("challengeent", "interactent");

namespace
{
// Input actions of the button letters.
constexpr uint32_t kActionAttack = 4;
constexpr uint32_t kActionSmash = 5;
constexpr uint32_t kActionMove = 6;
constexpr uint32_t kActionGuard = 8;
constexpr uint32_t kActionBlock = 12;

// The action of a button letter; false for a token that names none.
bool ButtonAction(const char* token, uint32_t& action)
{
    if (strcasecmp(token, "R") == 0) return action = kActionBlock, true;
    static constexpr struct
    {
        const char* m_pszLetter;
        uint32_t m_uAction;
    } kLetters[] = {{"A", kActionAttack}, {"B", kActionSmash}, {"X", kActionGuard}, {"Y", kActionMove}};
    for (const auto& letter : kLetters)
        if (strcasecmp(token, letter.m_pszLetter) == 0) return action = letter.m_uAction, true;
    return false;
}

// An actor of either enemy team counts as hero side while its switched flag is set, so Isolate
// makes it invulnerable as well.
bool IsHeroSide(CActor* actor)
{
    const int32_t team = actor->GetTeam();
    if (team == kFlagTeamHero) return true;
    return actor->TestFlag(kFlagTeamSwitched) && (team == kFlagTeamEnemy || team == kFlagTeamAltEnemy);
}
} // namespace

// --- The tap sequence ------------------------------------------------------------------

float SButtonSequence::GetStartTime() const
{
    return UnpackPercent16(m_uStartTime);
}
float SButtonSequence::GetWinTime() const
{
    return UnpackPercent16(m_uWinTime);
}
float SButtonSequence::GetFailTime() const
{
    return UnpackPercent16(m_uFailTime);
}

uint32_t ChallengeTypeFromName(const char* name)
{
    // The index is returned as the type, so the order of the names must match the type constants
    // of SButtonSequence.
    static constexpr const char* kNames[] = {"hold", "tap", "loop", "sequence"};
    for (uint32_t i = 0; i < 4; ++i)
        if (name && strcasecmp(name, kNames[i]) == 0) return i;
    return SButtonSequence::kSequence;
}

// Walks the tokens with a small state machine: a button, then optionally its start, then
// optionally its end. For a sequence, "A_0.5_2_B" gives A the window 0.5 to 2 and B, which has no
// numbers, the default window 1.6 to 2.6. An unknown letter or a step beyond the last ends the
// parse, and the steps read so far stay.
void ParseButtonSequence(const char* text, SButtonSequence& sequence, uint32_t type)
{
    // A bounded copy: a longer text is cut, and steps past the fifth are ignored anyway.
    char buffer[184];
    std::strncpy(buffer, text ? text : "", sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = 0;
    sequence.m_uSequenceTime = PackPercent16(3.5f);
    enum EExpect
    {
        kButton,
        kFirst,
        kSecond
    } expect = kButton;
    int32_t step = 0;
    char* save = nullptr;
    // The minus sign is a separator too, so "A-2" reads as A and 2, and no number can be negative.
    for (char* token = strtok_r(buffer, "_- ", &save); token; token = strtok_r(nullptr, "_- ", &save))
    {
        // A letter where a number was expected closes the step and starts the next.
        if (expect != kButton && token[0] != '0' && std::atof(token) == 0.0)
        {
            ++step;
            expect = kButton;
        }
        if (expect == kButton)
        {
            uint32_t action = 0;
            if (step >= SButtonSequence::kSteps || !ButtonAction(token, action)) return;
            SButtonSequence::SButton& button = sequence.m_aButtons[step];
            button.m_uAction = action;
            // A hold needs just one button, so the rest of the text is ignored.
            if (type == SButtonSequence::kHold) return;
            // Default windows last 1.0 and start 1.3 apart, which leaves a gap of 0.3: 0.3 to 1.3,
            // 1.6 to 2.6, 2.9 to 3.9.
            const float start = 0.3f + 1.3f * float(step);
            button.m_uStart = PackPercent16(start);
            button.m_uEnd = PackPercent16(start + 1.0f);
            expect = kFirst;
            continue;
        }
        const float number = float(std::atof(token));
        SButtonSequence::SButton& button = sequence.m_aButtons[step];
        if (expect == kFirst)
        {
            // For tap and loop the first number is the length of the whole challenge, not a
            // window, and it ends the parse.
            if (type == SButtonSequence::kTap || type == SButtonSequence::kLoop)
            {
                sequence.m_uSequenceTime = PackPercent16(number);
                return;
            }
            button.m_uStart = PackPercent16(number);
            // The end moves along with the start, so a step with one number still gets a window of
            // 1.0.
            button.m_uEnd = PackPercent16(number + 1.0f);
            expect = kSecond;
            continue;
        }
        button.m_uEnd = PackPercent16(number);
        ++step;
        expect = kButton;
    }
}

// --- The record -------------------------------------------------------------------------

SChallengeRecord::~SChallengeRecord()
{
    EntityFxRecord::Release(m_uFailRecord);
    EntityFxRecord::Release(m_uWinRecord);
}

// --- Construction and keys --------------------------------------------------------------

CChallengeEntity::CChallengeEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                   const SVec3& angles)
    : CInteractEntity(handle, name, def, origin, angles), m_pChallenge(nullptr), m_uChallengeHandle(0),
      m_bIsolate(true), m_bKeepOnWin(false), m_bKeepOnLose(false)
{
    // The pool can run out. The pointer is then null, no key is read, and Act refuses every
    // activation.
    m_pChallenge = ChallengeRecordPool::Acquire(m_uHandle, m_uChallengeHandle);
    if (!m_pChallenge) return;
    m_pChallenge->m_iHeroAnim = -1;
    // ReadChallengeKeys takes the present bit as the default of "nomightscale", so it has to be
    // cleared before the keys are read.
    m_pChallenge->m_sequence.m_uFlags &= uint8_t(~SButtonSequence::kNoMightScale);
    if (def) ReadChallengeKeys(def);
}

CChallengeEntity::~CChallengeEntity()
{
    // A challenge cut short by the entity going away (removed, or the zone changing) ends
    // as a loss would, so that no lock, isolation or hidden actor outlives it.
    if (IsRunning()) Finish(false, true);
    // No button-tap record may keep pointing at the sequence that goes with the record.
    if (m_pChallenge) ForgetButtonSequence(&m_pChallenge->m_sequence);
    // The record goes back last, because Finish and ForgetButtonSequence above still work on it.
    if (m_uChallengeHandle) ChallengeRecordPool::Release(m_uChallengeHandle);
    m_pChallenge = nullptr;
    m_uChallengeHandle = 0;
}

void CChallengeEntity::ReadChallengeKeys(IEntityDef* def)
{
    SChallengeRecord& r = *m_pChallenge;
    int32_t anim = -1;
    // A name that is no animation leaves the field unset (-1).
    if (const char* hero = def->GetString("heroanim", nullptr))
        r.m_iHeroAnim = int16_t(LookupAnimId(hero, anim) ? anim : -1);
    if (const char* fail = def->GetString("failanim", nullptr))
        r.m_uFailAnim = LookupAnimId(fail, anim) ? uint32_t(anim) : 0xFFFFFFFFu;
    const bool failTaken = EntityFxRecord::ReadKeys(r.m_uFailRecord, kFailFxKeys, def, GetPoolId());
    if (const char* targets = def->GetString("failtargets", nullptr)) r.m_failTargets.Assign(targets);
    // The win effect keys are read only if the read of the fail keys returned true.
    if (failTaken) EntityFxRecord::ReadKeys(r.m_uWinRecord, kWinFxKeys, def, GetPoolId());
    if (const char* targets = def->GetString("wintargets", nullptr)) r.m_winTargets.Assign(targets);
    SButtonSequence& seq = r.m_sequence;
    // The type must be known before "buttonseq" is parsed, since it decides what the numbers in
    // that text mean.
    if (const char* type = def->GetString("challengetype", nullptr)) seq.m_uType = ChallengeTypeFromName(type);
    const bool noMight = def->GetBoolDefault("nomightscale", (seq.m_uFlags & SButtonSequence::kNoMightScale) != 0);
    seq.m_uFlags = uint8_t(noMight ? (seq.m_uFlags | SButtonSequence::kNoMightScale)
                                   : (seq.m_uFlags & ~SButtonSequence::kNoMightScale));
    if (const char* buttons = def->GetString("buttonseq", nullptr)) ParseButtonSequence(buttons, seq, seq.m_uType);
    // A sequence starts at 0 unless the key says otherwise; the other types fall back on the time
    // already in the record.
    float start = seq.m_uType == SButtonSequence::kSequence ? 0.0f : seq.GetStartTime();
    def->GetFloat("starttime", start);
    seq.m_uStartTime = PackPercent16(start);
    float win = seq.GetWinTime();
    def->GetFloat("wintime", win);
    seq.m_uWinTime = PackPercent16(win);
    float fail = seq.GetFailTime();
    def->GetFloat("failtime", fail);
    if (seq.m_uType != SButtonSequence::kSequence)
    {
        // Outside a sequence the fail time must lie at least 0.3 below the start time and not
        // below 0. With a start of 5, a fail time of 6 becomes 4.7; with a start of 0.2 the limit
        // is -0.1, so it becomes 0.
        const float top = start - 0.3f;
        fail = fail > top ? top : fail;
        fail = fail < 0.0f ? 0.0f : fail;
    }
    seq.m_uFailTime = PackPercent16(fail);
    m_bIsolate = def->GetBoolDefault("isolate", true);
    m_bKeepOnWin = def->GetBoolDefault("noresetisolateonwin", false);
    m_bKeepOnLose = def->GetBoolDefault("noresetisolateonlose", false);
    // Usable only when the definition itself asks for the use action.
    m_uState1 &= uint8_t(~kS1ActTogglesAnim);
    SEntityFlags flags = m_flags;
    // Drops the use flag that was set before this point, so that only the "actonuse" key can bring
    // it back. The change is made on a copy and written in one go by SetFlagWords.
    flags.Assign(kFlagActOnUse, false);
    def->GetFlagBit("actonuse", kFlagActOnUse, flags);
    SetFlagWords(flags);
}

// --- The challenge ----------------------------------------------------------------------

uint32_t CChallengeEntity::RandomButton()
{
    static constexpr uint32_t kButtons[4] = {kActionAttack, kActionSmash, kActionGuard, kActionMove};
    // Both bounds count, so the index runs over exactly the four entries.
    return kButtons[RandomInt(0, 3, true)];
}

bool CChallengeEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (!m_pChallenge || !GetRecord()) return false;
    // Calls the CPhysicalEntity version directly and so passes over the one of CInteractEntity;
    // the interaction is begun further down instead.
    if (!CPhysicalEntity::Act(activator, silent, cause)) return false;
    CEntity* challenger = cause ? cause : activator;
    // The activation itself has succeeded by now, so the result is true even though no challenge
    // starts.
    if (!challenger || !IsAvailable()) return true;
    CGame& game = GetGameObject();
    game.SetChallengeMode(true);
    CActor* actor = AsActor(challenger);
    if (actor)
    {
        SetPowerupFxHidden(actor, true);
        // The entity becomes the owner only if the actor neither holds nor is owned by another
        // actor, so such a pairing is not broken. Finish checks for this handle before it clears
        // the owner.
        if (!GetActor(actor->GetHeldEntity()) && !GetActor(actor->GetOwner()))
        {
            actor->SetOwner(m_uHandle);
            // Finish clears the owner with a delay. A new challenge begun within that delay would
            // lose its owner without this call.
            actor->CancelClearOwner();
        }
        if (m_bIsolate) Isolate(true, actor);
    }
    // From here on IsRunning is true, and Finish can find the challenger again.
    m_pChallenge->m_uChallenger = challenger->GetHandle();
    game.SetChallengeInputLock(true);
    BeginInteraction(challenger->GetHandle(), m_pChallenge->m_iHeroAnim, true);
    return true;
}

void CChallengeEntity::Isolate(bool on, CActor* challenger)
{
    const uint32_t self = challenger ? challenger->GetHandle() : 0;
    // An actor the challenger holds, or is owned by, takes part in the scene and is left out of
    // the isolation. Unused slots stay 0.
    uint32_t exempt[2] = {0, 0};
    if (challenger)
    {
        if (GetActor(challenger->GetHeldEntity())) exempt[0] = challenger->GetHeldEntity();
        if (GetActor(challenger->GetOwner())) exempt[1] = challenger->GetOwner();
    }
    // Set before the query, so the switches change even if no query can be made.
    GetAiSystem().SetNoTargetSwitches(on, on);
    CStaticQuery* query = CreateQueryOfClassName("actor");
    if (!query) return;
    CGame& game = GetGameObject();
    if (CStaticOrder* order = CreateOrder(*query, CSortOrder()))
    {
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            CActor* actor = AsActor(order->GetEntity(i));
            if (!actor || actor->IsDead()) continue;
            const uint32_t handle = actor->GetHandle();
            if (IsHeroSide(actor))
            {
                // Comes before the exemption test below, so the challenger and its partners are
                // made invulnerable too.
                actor->SetInvulnerable(on ? -1.0f : 0.0f);
                // Locks the other human players only. Switching off passes 0.5 instead of -1.
                if (handle != self && !actor->IsAiControlled() && actor->GetPlayerIndex() >= 0)
                    game.LockControls(on ? -1.0f : 0.5f, actor->GetPlayerIndex());
            }
            if (handle == self || handle == exempt[0] || handle == exempt[1]) continue;
            actor->SetInvisible(!on);
            SEntityFlags flags = actor->GetFlags();
            flags.Assign(kFlagNoCollide, on);
            actor->SetFlagWords(flags);
            actor->MoveAttached();
            actor->SetNoTarget(on);
        }
        // The order was made from the query, so it is released first.
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
}

// Undoes what Act set up, then plays the outcome. The keep flags can leave the input lock and the
// isolation in place after a win or a loss, but a quiet end overrides them, because no entity
// would remain to lift them.
void CChallengeEntity::Finish(bool won, bool quiet)
{
    CGame& game = GetGameObject();
    const bool keep = won ? m_bKeepOnWin : m_bKeepOnLose;
    if (!keep || quiet) game.SetChallengeInputLock(false);
    if (!m_pChallenge) return;
    StopLoopSound();
    CActor* challenger = GetActor(m_pChallenge->m_uChallenger);
    if (challenger)
    {
        SetPowerupFxHidden(challenger, false);
        if (challenger->GetOwner() == m_uHandle) challenger->ClearOwnerAfter(0.01f);
    }
    if (m_bIsolate && (!keep || quiet)) Isolate(false, challenger);
    if (IRigidAnimCtrl* anim = m_pModel && IsAnimating() ? m_pModel->GetIGB()->GetAnimCtrl() : nullptr)
    {
        const float now = GetGameTime();
        if (won)
        {
            // After a win the model animation plays on from where it stands to its end at normal
            // speed, whatever rate PlayChallengeAnim gave it. The time is clamped first: with a
            // length of 2, a time of 2.5 becomes 2 and nothing is left to play.
            float at = anim->GetTime(now);
            const float length = anim->GetDuration();
            at = at < 0.0f ? 0.0f : (at > length ? length : at);
            if (at < length) anim->Play(now, now, at, 1.0f);
        }
        else
            StopModelAnim(false);
    }
    if (!quiet)
    {
        IEntityScript* script = GetEntityScript();
        const uint32_t owner = m_uHandle;
        const uint32_t activator = m_pChallenge->m_uChallenger;
        // The script gets pointers to these two locals, so both must live until ClearOwner and
        // ClearActivator have run.
        script->SetOwner(&owner);
        script->SetActivator(&activator);
        const SVec3 facing = AnglesToDirection(m_vAngles);
        EntityFxRecord::Play(won ? m_pChallenge->m_uWinRecord : m_pChallenge->m_uFailRecord, m_uHandle, m_vOrigin,
                             facing, m_uEffectLevel, true, 0.0f);
        script->ClearOwner();
        script->ClearActivator();
        CEntity* actorEntity = challenger;
        // The challenger is passed as null here if it is no actor or no longer exists.
        ForEachListedName(won ? m_pChallenge->m_winTargets : m_pChallenge->m_failTargets, actorEntity, this);
    }
    game.SetChallengeMode(false);
    // Cleared at the very end, since the steps above still read the handle. IsRunning stays true
    // while the targets are acted on.
    m_pChallenge->m_uChallenger = 0;
}

void CChallengeEntity::PlayChallengeAnim(float time, float rate)
{
    if (!m_pChallenge || !m_pModel || !IsAnimating()) return;
    IRigidAnimCtrl* anim = m_pModel->GetIGB()->GetAnimCtrl();
    const float now = GetGameTime();
    // The direction lies in the choice of call, so the rate passed on is never negative: -2
    // becomes PlayReverse at 2.
    if (rate < 0.0f)
        anim->PlayReverse(now, now, time, -rate);
    else
        anim->Play(now, now, time, rate);
}
