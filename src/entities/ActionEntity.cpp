// The action entity: key reading, the act with its filters and counters, delayed and
// repeated triggers, targets and spawn lists, removal, the loop effect and its state.
#include "entities/ActionEntity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "entities/EntityScript.h"
#include "entities/EntityState.h"
#include "entities/GameEntity.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"
#include "online/session/NetPlayManager.h"

// This object is also the class key that AsActionEntity tests an entity against before it casts.
CEntityFactory<CActionEntity, CEntity> CActionEntity::s_factory("actionent", "ent");

namespace
{
// The event objects are shared by all action entities, so the code that schedules one with a value
// writes m_value immediately before scheduling it.
CEventArgs<CActionEntity, EAct, CActionEventArgs> g_actEvent;
CEventArgs<CActionEntity, EFirstAct, float> g_firstActEvent;
CEvent<CActionEntity, ESpawn> g_spawnEvent;

// This default answers -1 for any actor, so g_pActorSlots can be used without a null check before
// real slots are installed.
IActorPlayerSlots g_nullActorSlots;
IActorPlayerSlots* g_pActorSlots = &g_nullActorSlots;

// The count spans all entities, not one: it is the number of Act calls now on the stack, and Act
// refuses to start at kMaxActDepth.
int32_t g_iActDepth = 0;

// List text beyond 256 characters is cut off, and tokens beyond 128 are ignored.
constexpr int kMaxListText = 256;
constexpr int kMaxTokens = 128;
constexpr int kMaxGroup = 32;

// Splits a copy of the text at " ,\t\n"; the token count.
int SplitList(const char* text, char (&buffer)[kMaxListText + 1], const char* (&tokens)[kMaxTokens])
{
    // The copy is needed because strtok_r writes into its input. The tokens point into the buffer,
    // so they are valid only as long as the caller's buffer is.
    std::strncpy(buffer, text ? text : "", kMaxListText);
    // strncpy adds no terminator when the text has 256 characters or more.
    buffer[kMaxListText] = '\0';
    int count = 0;
    char* save = nullptr;
    // Runs of separators count as one, so "a, b" gives two tokens and an empty or null text gives
    // none.
    for (char* token = strtok_r(buffer, " ,\t\n", &save); token && count < kMaxTokens;
         token = strtok_r(nullptr, " ,\t\n", &save))
        tokens[count++] = token;
    return count;
}

uint32_t HandleOf(const CEntity* entity)
{
    return entity ? entity->GetHandle() : 0;
}

bool IsActor(const CEntity* entity)
{
    IEntityFactory* actor = FindRegisteredFactory("actor");
    return entity && actor && IsEntityOfClass(entity, *actor);
}

bool NameEquals(const char* a, const char* b)
{
    // The casts matter because tolower is undefined for negative char values other than EOF.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the first terminator, so the names match only if both ended there: "door"
    // against "door2" compares the terminator with '2' and fails.
    return *a == *b;
}

// Holds one level of nested acts.
struct SActDepth
{
    // The destructor gives the level back on each return path of Act, including the early refusals
    // by its filters.
    SActDepth() { ++g_iActDepth; }
    ~SActDepth() { --g_iActDepth; }
};
} // namespace

IActorPlayerSlots* GetActorPlayerSlots()
{
    return g_pActorSlots;
}

void SetActorPlayerSlots(IActorPlayerSlots* slots)
{
    // A null argument puts the default back, which keeps the pointer usable at all times.
    g_pActorSlots = slots ? slots : &g_nullActorSlots;
}

CActionEntity* AsActionEntity(CEntity* entity)
{
    // static_cast checks nothing at run time, so the class test must come first.
    return entity && IsEntityOfClass(entity, CActionEntity::s_factory) ? static_cast<CActionEntity*>(entity)
                                                                       : nullptr;
}

CActionEntity* GetActionEntity(uint32_t handle)
{
    return AsActionEntity(GetEntity(handle));
}

CEntity* AsEntity(CEntity* entity)
{
    return entity;
}

CEntity* AsGameEntity(CEntity* entity)
{
    // Looked up once: factories live for the run, and the cast runs many times a frame.
    static IEntityFactory* s_game = nullptr;
    if (!entity) return nullptr;
    // A failed lookup leaves the pointer null, so the next call tries again instead of remembering
    // the failure.
    if (!s_game) s_game = FindRegisteredFactory("gameent");
    return s_game && IsEntityOfClass(entity, *s_game) ? entity : nullptr;
}

bool IsPlayerSlotActor(const CEntity* actor)
{
    const int32_t slot = actor ? GetActorPlayerSlots()->GetPlayerSlot(actor) : -1;
    // Both directions must agree: the actor reports a slot from 0 to 3, and that slot stores this
    // actor's handle. A null actor has slot -1 and stops at the first test, before it is
    // dereferenced.
    return slot >= 0 && slot < 4 && GetActorPlayerSlots()->GetSlotCharacter(slot) == actor->GetHandle();
}

uint32_t GetPlayerSlotCharacter(const CEntity* actor)
{
    const int32_t slot = actor ? GetActorPlayerSlots()->GetPlayerSlot(actor) : -1;
    // This returns whatever handle the slot stores, which need not be the handle of the actor
    // passed in; 0 means no valid slot.
    return slot >= 0 && slot < 4 ? GetActorPlayerSlots()->GetSlotCharacter(slot) : 0;
}

int32_t TeamFromFlags(uint32_t firstWord)
{
    // The lowest of the three bits wins: with bits 30 and 31 both set the result is 30.
    if (firstWord & (1u << 29)) return 29;
    if (firstWord & (1u << 30)) return 30;
    if (firstWord & (1u << 31)) return 31;
    return 28;
}

namespace
{
// The name a script calls: past leading blanks, up to its '(' (or its end), trailing white
// space cut off.
struct SCalledName
{
    // It stays null for a null script, and Is then matches nothing.
    const char* m_pszStart = nullptr;
    // The length is kept because the name is not terminated where it ends inside the script text.
    size_t m_uLength = 0;

    explicit SCalledName(const char* script)
    {
        if (!script) return;
        while (*script == ' ' || *script == '\t')
            ++script;
        const char* end = std::strchr(script, '(');
        if (!end) end = script + std::strlen(script);
        // For "  portal (1)" the start is at 'p', the end moves back from '(' over the blank, and
        // the length is 6. The bound keeps an empty name from running back past the start.
        while (end > script && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
            --end;
        m_pszStart = script;
        m_uLength = static_cast<size_t>(end - script);
    }
    bool Is(const char* function) const
    {
        // Comparing lengths first makes the match exact: "extractAll" does not count as "extract".
        return m_pszStart && function && m_uLength == std::strlen(function) &&
               std::strncmp(m_pszStart, function, m_uLength) == 0;
    }
};
} // namespace

bool ScriptCallsFunction(const char* script, const char* function)
{
    return SCalledName(script).Is(function);
}

CActionEntity::CActionEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                             const SVec3& angles)
    : CEntity(handle, name, def, origin, angles), m_uActRecord(0), m_uSpawnRecord(0), m_actSpawn(),
      m_actTargets(), m_fActDistance(0.0f), m_fActDelay(0.0f), m_fRescheduleDelay(0.0f),
      m_fRescheduleDelayMin(0.0f), m_fInactiveDelay(0.0f), m_fLastActTime(-1000.0f), m_uLoopFxTemplate(0),
      m_uParent(0), m_uSupport(0), m_parentName(), m_matchName(), m_uTriggerCount(0), m_uActEvery(0),
      m_uActCount(0), m_uRemoveAfter(0), m_uDisableAfter(0), m_uEffectLevel(0), m_uOptions(kOptLoopFxOn)
{
    // These defaults come before ReadActionKeys because it starts from a copy of the current
    // flags; without a definition they are what the entity keeps.
    SetFlagBit(kFlagEnabled, true);
    SetFlagBit(kFlagToggleState, true);
    SetFlagBit(kFlagToggleOnAct, false);
    SetOption(kOptMatchTeam | kOptLeader, false);
    if (def) ReadActionKeys(def);
    // The spawn record is played by the event's handler, and an entity without one schedules
    // nothing.
    if (m_uSpawnRecord) ScheduleEvent(&g_spawnEvent, 0.0f);
}

CActionEntity::~CActionEntity()
{
    if (m_uLoopFxTemplate && m_uLoopFxInstance && GetFxManager()->IsPersistLoop(m_uLoopFxTemplate))
    {
        GetFxManager()->StopEffect(m_uLoopFxInstance);
        m_uLoopFxInstance = 0;
    }
    // Loop sounds are stopped through their records, so this has to happen before the records are
    // released.
    EntityFxRecord::StopLoopSound(m_uSpawnRecord);
    EntityFxRecord::StopLoopSound(m_uActRecord);
    EntityFxRecord::Release(m_uSpawnRecord);
    EntityFxRecord::Release(m_uActRecord);
}

void CActionEntity::SetFlagBit(int bit, bool on)
{
    // Changes go through here rather than straight to m_flags so that each one is followed by
    // PublishFlags.
    m_flags.Assign(bit, on);
    PublishFlags();
}

void CActionEntity::ReadActionKeys(IEntityDef* def)
{
    // The current text is passed as the default, so a missing key is read as the value already
    // held.
    m_actSpawn = handle_str<3>(def->GetString("actspawn", m_actSpawn.c_str()));
    m_actTargets = handle_str<3>(def->GetString("acttargets", m_actTargets.c_str()));
    m_matchName = handle_str<3>(def->GetString("actmatchent", m_matchName.c_str()));
    def->GetFloat("actdistance", m_fActDistance);
    def->GetFloat("actdelay", m_fActDelay);
    def->GetFloat("actinactivedelay", m_fInactiveDelay);
    def->GetFloat("actrescheduledelay", m_fRescheduleDelay);
    def->GetFloat("actrescheduledelaymin", m_fRescheduleDelayMin);
    SetOption(kOptRemoveIfSupportMoves, def->GetBoolDefault("removeifsupportmoves", false));
    // Clamping keeps large values from wrapping in the byte: 300 becomes 255 rather than 44, and
    // -5 becomes 0.
    auto count = [def](SDefKey key)
    {
        int32_t value = 0;
        def->GetInt(key, value);
        return static_cast<uint8_t>(std::clamp(value, 0, 255));
    };
    // For these limits 0 means none: Act tests the remove and disable limits for being above 0,
    // and any trigger reaches an act count of 0 or 1.
    m_uRemoveAfter = count("actcountremove");
    m_uDisableAfter = count("actcountdisable");
    m_uActEvery = count("actcountact");

    SEntityFlags flags = m_flags;
    def->GetFlagBit("actonuse", kFlagActOnUse, flags);
    def->GetFlagBit("actontouch", kFlagActOnTouch, flags);
    def->GetFlagBit("startenabled", kFlagEnabled, flags);
    def->GetFlagBit("toggleonact", kFlagToggleOnAct, flags);
    def->GetFlagBit("togglestarton", kFlagToggleState, flags);
    def->GetFlagBit("aishootme", kFlagAiShootMe, flags);
    SetFlagWords(flags);
    // The same key also feeds an option below, but with the opposite default: leaving it out sets
    // this flag and clears that option.
    if (def->GetBoolDefault("aishootaimdirection", true)) SetFlagBit(kFlagAiShootAimDirection, true);

    static constexpr struct
    {
        SDefKey m_key;
        uint32_t m_bit;
    } options[] = {{"actondamage", kOptActOnDamage},
                   {"actonrecover", kOptActOnRecover},
                   {"actonremove", kOptActOnRemove},
                   {"actondeath", kOptActOnDeath},
                   {"actmustface", kOptActMustFace},
                   {"actmatchteam", kOptMatchTeam},
                   {"actleader", kOptLeader},
                   {"actteamplayer", kOptTeamPlayer},
                   {"ignoretelekinesis", kOptIgnoreTelekinesis},
                   {"killallfxonremoval", kOptKillAllFxOnRemoval},
                   {"aishootaimdirection", kOptAiShootAimDirection}};
    // The default is false, so a missing key turns its option off, whatever it was before.
    for (const auto& option : options)
        SetOption(option.m_bit, def->GetBoolDefault(option.m_key, false));

    if (def->GetBoolDefault("alwaysvisible", false))
    {
        SetFlagBit(kFlagDistanceCull, false);
        SetVisible(true);
    }
    else
        SetFlagBit(kFlagDistanceCull, true);

    int16_t level = 0;
    def->GetShort("fxlevel", level);
    // Only the low byte is kept, so 257 becomes 1; unlike the counts above, this value is not
    // clamped.
    m_uEffectLevel = static_cast<uint8_t>(level & 0xFF);

    // Both options are cleared first, so they stay off when the key is missing or its effect id
    // comes back as 0.
    SetOption(kOptLoopFxOn | kOptToggleLoopFx, false);
    if (const char* loop = def->GetString("loopfx", nullptr))
    {
        m_uLoopFxTemplate = GetFxManager()->GetEffectId(loop, GetPoolId());
        if (m_uLoopFxTemplate)
        {
            SetOption(kOptLoopFxOn, def->GetBoolDefault("loopfxstarton", false));
            SetOption(kOptToggleLoopFx, def->GetBoolDefault("acttogglesloopfx", false));
        }
    }

    // The spawn keys are read only when reading the act keys returned true.
    if (EntityFxRecord::ReadKeys(m_uActRecord, kActFxKeys, def, GetPoolId()))
        EntityFxRecord::ReadKeys(m_uSpawnRecord, kSpawnFxKeys, def, GetPoolId());

    if (const char* first = def->GetString("firstact", nullptr))
    {
        // The value is at least 0.001 because the event itself takes 0.001 and its handler waits
        // for the rest: "2" fires at 0.001 and then asks TryAct for 1.999 more, while "0" becomes
        // 0.001 and acts when the event fires.
        g_firstActEvent.m_value = std::max(static_cast<float>(std::atof(first)), 0.001f);
        ScheduleEvent(&g_firstActEvent, 0.001f);
    }

    // Markers by the function the act script calls.
    const SCalledName called(EntityFxRecord::GetScriptName(m_uActRecord));
    if (called.Is("loadSparhallCourse") && GetNetPlayManager().IsSessionActive())
        Remove(nullptr, 0.0f, false);
    // With kOptActOnActivator, an act that reaches no listed target is passed to the activator
    // instead, as ForEachListedName shows.
    if (called.Is("extract")) SetOption(kOptActOnActivator | kOptExtraction, true);
    if (called.Is("portal")) SetOption(kOptPortal, true);
    if (called.Is("stashMenu")) SetOption(kOptStash | kOptActOnActivator, true);
}

bool CActionEntity::SaveState(EntityStateRecord& record)
{
    const bool result = CEntity::SaveState(record);
    uint8_t& bits = record.m_uStateFlags;
    // The three bits are cleared first so that values already in the record cannot survive the
    // save.
    bits = static_cast<uint8_t>(
        bits & ~(EntityStateRecord::kToggled | EntityStateRecord::kEnabled | EntityStateRecord::kLoopEffect));
    if (TestFlag(kFlagToggleState)) bits |= EntityStateRecord::kToggled;
    if (TestFlag(kFlagEnabled)) bits |= EntityStateRecord::kEnabled;
    if (TestOption(kOptLoopFxOn)) bits |= EntityStateRecord::kLoopEffect;
    // With 0 or 1 any trigger passes the counter, so the count decides nothing and is not stored.
    // The flag tells LoadState that the byte holds a count.
    if (m_uActEvery > 1)
    {
        record.m_auBlock[4] = m_uTriggerCount;
        bits |= EntityStateRecord::kTriggerCountStored;
    }
    // A limit of 1 is reached by the first act, so the count matters only for larger limits.
    if (m_uDisableAfter > 1 || m_uRemoveAfter > 1)
    {
        record.m_auBlock[3] = m_uActCount;
        bits |= EntityStateRecord::kActCountStored;
    }
    return result;
}

bool CActionEntity::LoadState(const EntityStateRecord& record)
{
    const bool result = CEntity::LoadState(record);
    const uint8_t bits = record.m_uStateFlags;
    // For a spawner's record these three states are left as they are, and only the counts below
    // are taken from it.
    if (!EntityStateRecord::IsSpawnerRecord(record))
    {
        SetFlagBit(kFlagToggleState, (bits & EntityStateRecord::kToggled) != 0);
        SetFlagBit(kFlagEnabled, (bits & EntityStateRecord::kEnabled) != 0);
        SetOption(kOptLoopFxOn, (bits & EntityStateRecord::kLoopEffect) != 0);
    }
    // Without the stored flag the byte is not read and the count starts again at 0.
    m_uTriggerCount = (bits & EntityStateRecord::kTriggerCountStored) ? record.m_auBlock[4] : 0;
    m_uActCount = (bits & EntityStateRecord::kActCountStored) ? record.m_auBlock[3] : 0;
    return result;
}

void CActionEntity::SetVisible(bool visible)
{
    CEntity::SetVisible(visible);
    if (!visible)
    {
        EntityFxRecord::StopLoopSound(m_uSpawnRecord);
        // kOptLoopFxOn stays set while the entity is hidden, which is how the branch below knows
        // to start the effect again when it is shown.
        if (TestOption(kOptLoopFxOn)) StopLoopFx(true);
        return;
    }
    // Only a looping sound is started again; a single sound would otherwise be heard each time the
    // entity comes into view.
    if (EntityFxRecord::IsLooping(m_uSpawnRecord)) EntityFxRecord::PlaySound(m_uSpawnRecord, m_vOrigin, 0.0f);
    if (TestOption(kOptLoopFxOn))
    {
        const float loop = GetFxManager()->GetLoopTime(m_uLoopFxTemplate, true);
        // The random factor scales the loop time or 0.1, whichever is smaller: 0.04 for a loop of
        // 0.04, 0.1 for a loop of 2. Entities shown together therefore need not start their
        // effects together.
        ScheduleEntityEvent(this, &m_fxSpawnEvent, RandomFloat(true) * std::min(loop, 0.1f));
    }
}

void CActionEntity::AttachToParent(CEntity* owner)
{
    SetOption(kOptRemoveIfSupportMoves, true);
    // The stored parent name is used only when no owner is passed.
    if (!owner) owner = GetWorld()->FindEntityByName(m_parentName.c_str());
    if (owner)
    {
        m_uParent = owner->GetHandle();
        SetSupport(owner->GetHandle());
        return;
    }
    // With no owner found the entity rests on the world and has no parent, so IsLinkedTo finds no
    // link upwards.
    m_uParent = 0;
    uint32_t world = 0;
    SetSupport(GetWorld()->GetWorldEntityHandle(world));
}

void CActionEntity::OnUse(CEntity* user)
{
    if (TestFlag(kFlagActOnUse)) TryAct(user, 0.0f, false, nullptr);
}

void CActionEntity::OnTouch(CEntity* toucher)
{
    if (TestFlag(kFlagActOnTouch)) TryAct(toucher, 0.0f, false, nullptr);
}

void CActionEntity::OnSupportMoved(CEntity*)
{
    if (TestOption(kOptRemoveIfSupportMoves)) Remove(nullptr, 0.0f, false);
}

void CActionEntity::ReceiveDamage(const void* attack)
{
    if (!TestOption(kOptActOnDamage)) return;
    uint32_t attacker = 0;
    // The record is untyped, so its first four bytes are copied rather than read through a cast
    // pointer. A null record leaves the attacker at 0.
    if (attack) std::memcpy(&attacker, attack, sizeof(attacker));
    TryAct(GetEntity(attacker), 0.0f, false, nullptr);
}

void CActionEntity::OnRecover(uint32_t& handle, float, float)
{
    if (!TestOption(kOptActOnRecover)) return;
    // Unlike damage, a recovery triggers nothing unless its handle resolves to an entity.
    if (CEntity* entity = GetEntity(handle)) TryAct(entity, 0.0f, false, nullptr);
}

void CActionEntity::OnActivate(CEntity* activator, bool silent, CEntity* cause)
{
    // ActOn of another action entity arrives here with that entity as the activator, so each link
    // of a trigger chain applies its own delay and readiness check.
    TryAct(activator, 0.0f, silent, cause);
}

void CActionEntity::Remove(CEntity* activator, float delay, bool skipAct)
{
    const float when = GetGameTime() + delay;
    // A repeated request for the same moment is dropped before it can act or schedule again; a
    // request for another moment goes on to reschedule the removal.
    if (m_removeEvent.IsPending() && std::fabs(m_removeEvent.GetPendingTime() - when) <= 1e-6f) return;
    if (TestOption(kOptActOnRemove) && !skipAct)
    {
        // When neither a removal delay nor an act delay applies, the act runs inside this call,
        // before the removal is scheduled 0.1 later.
        TryAct(activator, delay, false, nullptr);
        delay += 0.1f;
    }
    m_removeEvent.SetValue(HandleOf(activator));
    RescheduleEntityEvent(this, &m_removeEvent, delay);
    // The loop effect is stopped at the request, not at the removal; one that is not persistent is
    // freed only with kOptKillAllFxOnRemoval.
    StopLoopFx(!TestOption(kOptKillAllFxOnRemoval));
}

// Names are spawned in order, and a group in parentheses yields one random member: "a ( b c ) d"
// spawns a, then b or c, then d. Parentheses must stand apart, since "(b" is read as a name.
void CActionEntity::SpawnList(handle_str<3> list, uint32_t owner)
{
    char buffer[kMaxListText + 1];
    const char* tokens[kMaxTokens];
    const int count = SplitList(list.c_str(), buffer, tokens);
    auto spawn = [&](const char* name)
    {
        uint32_t handle = 0;
        SpawnDefinition(handle, name);
        // With owner 0, as Act passes it, the spawned entity is left unattached.
        if (!handle || !owner) return;
        CActionEntity* spawned = GetActionEntity(handle);
        CEntity* ownerEntity = GetEntity(owner);
        if (!spawned || !ownerEntity) return;
        spawned->SetParentName(ownerEntity->GetName());
        spawned->AttachToParent(ownerEntity);
    };
    for (int i = 0; i < count; ++i)
    {
        if (std::strcmp(tokens[i], "(") != 0)
        {
            spawn(tokens[i]);
            continue;
        }
        const char* group[kMaxGroup];
        int members = 0;
        for (++i; i < count; ++i)
        {
            // The index stops on the ")", and the outer loop then steps past it. A group that is
            // not closed ends with the list.
            if (std::strcmp(tokens[i], ")") == 0 || members == kMaxGroup) break;
            group[members++] = tokens[i];
        }
        // An empty group spawns nothing, and the test keeps RandomInt from getting an upper bound
        // of -1.
        if (members > 0) spawn(group[RandomInt(0, members - 1, true)]);
    }
}

bool CActionEntity::IsReadyToAct(float extraDelay) const
{
    // While a delayed act is waiting, further triggers are refused, so they neither queue up nor
    // count.
    if (!TestFlag(kFlagEnabled) || TestOption(kOptActPending)) return false;
    // The test looks at when the act would run, not at now: with the last act at 10, an inactive
    // delay of 5 and an act delay of 2, triggers are accepted from 13 on, because the act then
    // falls at 15.
    return m_fInactiveDelay == 0.0f ||
           GetGameTime() + extraDelay + m_fActDelay >= m_fLastActTime + m_fInactiveDelay;
}

bool CActionEntity::IsInactiveDelayOver() const
{
    // This one ignores the act delay and is strict: at exactly last act plus inactive delay it is
    // still false.
    return m_fInactiveDelay == 0.0f || GetGameTime() > m_fLastActTime + m_fInactiveDelay;
}

void CActionEntity::TryAct(CEntity* activator, float delay, bool silent, CEntity* cause)
{
    if (!IsReadyToAct(delay)) return;
    const float d = delay + m_fActDelay;
    // A total of zero acts inside this call, a positive one goes through the scheduler, and a
    // negative one drops the trigger.
    if (d == 0.0f)
    {
        Act(activator, silent, cause);
        // Act can leave the pending option set when it falls back to the activator; clearing it
        // here makes the entity ready again.
        SetOption(kOptActPending, false);
    }
    else if (d > 0.0f)
    {
        // Handles are stored instead of pointers because either entity may be removed during the
        // wait; the handler looks them up again.
        g_actEvent.m_value = {HandleOf(activator), HandleOf(cause), static_cast<uint8_t>(silent ? 1 : 0)};
        // A refused delay leaves the entity ready rather than pending for ever.
        if (ScheduleEvent(&g_actEvent, d)) SetOption(kOptActPending, true);
    }
}

bool CActionEntity::ScheduleAct(float delay)
{
    // This path skips IsReadyToAct and does not add the act delay.
    g_actEvent.m_value = {0, 0, 0};
    if (!ScheduleEvent(&g_actEvent, delay)) return false;
    SetOption(kOptActPending, true);
    return true;
}

void CActionEntity::ScheduleSpawn(float delay)
{
    // A delay that is negative, or 1800 or more, is ignored without notice to the caller.
    if (delay >= 0.0f && delay < 1800.0f) ScheduleEvent(&g_spawnEvent, delay);
}

void CActionEntity::ScheduleFxSpawn(float delay)
{
    RescheduleEntityEvent(this, &m_fxSpawnEvent, delay);
}

// The order is filters, trigger count, inactive delay, then the act itself. A refusal by a filter
// changes no counter; true is returned only when the act was carried out.
bool CActionEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    // A cycle of zero-delay triggers would otherwise nest acts without end.
    if (g_iActDepth >= kMaxActDepth) return false;
    SActDepth depth;
    // ActOn passes the cause on unchanged, so along a chain it remains the entity that began it,
    // while the activator is the previous link.
    if (!cause) cause = activator;
    // An act without an activator, such as one from ScheduleAct, skips all these filters.
    if (activator)
    {
        if (m_matchName.c_str()[0] && !NameEquals(m_matchName.c_str(), activator->GetName().c_str()))
            return false;
        if (TestOption(kOptMatchTeam) && activator->GetTeam() != GetTeam()) return false;
        const bool actor = IsActor(activator);
        // The team player and leader tests apply to actors only; other entities pass them.
        if (actor && TestOption(kOptTeamPlayer) && GetActorPlayerSlots()->GetPlayerSlot(activator) < 0)
            return false;
        if (actor && TestOption(kOptLeader) && !IsPlayerSlotActor(activator)) return false;
    }
    // The count stops at 255, because wrapping to 0 would lose the triggers already counted.
    if (m_uTriggerCount < 255) ++m_uTriggerCount;
    // With "actcountact" 3 the first two triggers end here, and the third acts and sets the count
    // back to 0.
    if (m_uTriggerCount < m_uActEvery) return false;
    const float now = GetGameTime();
    // A trigger refused here has already been counted and the count is kept, so with "actcountact"
    // 3 a third trigger that comes too early lets the fourth act once the delay is over.
    if (m_fInactiveDelay != 0.0f && now < m_fLastActTime + m_fInactiveDelay) return false;
    // The time is set before anything is triggered, so with an inactive delay a target that
    // triggers this entity back within the same act is refused.
    m_fLastActTime = now;
    m_uTriggerCount = 0;
    if (m_uActCount < 255) ++m_uActCount;

    IEntityScript* script = GetEntityScript();
    const uint32_t owner = m_uHandle;
    const uint32_t activatorHandle = HandleOf(activator);
    script->SetOwner(&owner);
    script->SetActivator(&activatorHandle);

    if (TestOption(kOptToggleLoopFx))
    {
        SetOption(kOptLoopFxOn, !TestOption(kOptLoopFxOn));
        if (TestOption(kOptLoopFxOn))
            ScheduleEntityEvent(this, &m_fxSpawnEvent, 0.0f);
        else
            StopLoopFx(true);
    }

    const SVec3 position = m_vOrigin;
    const SVec3 direction = AnglesToDirection(m_vAngles);
    if (TestFlag(kFlagToggleOnAct))
    {
        // Starting with the state on, the first act plays the sound and turns the state off; the
        // second finds a looping sound with the state off and stops it. The effect and the script
        // run on both, even for a silent act.
        if (EntityFxRecord::IsLooping(m_uActRecord) && !TestFlag(kFlagToggleState))
            EntityFxRecord::StopLoopSound(m_uActRecord);
        else if (!silent)
            EntityFxRecord::PlaySound(m_uActRecord, position, 0.0f);
        EntityFxRecord::PlayEffect(m_uActRecord, m_uHandle, position, direction, m_uEffectLevel);
        SetFlagBit(kFlagToggleState, !TestFlag(kFlagToggleState));
        EntityFxRecord::RunScript(m_uActRecord);
    }
    else
        EntityFxRecord::Play(m_uActRecord, m_uHandle, position, direction, m_uEffectLevel, !silent, 0.0f);

    // The targets come after this entity's own record because a target that acts at once sets and
    // clears the script owner and activator itself.
    ForEachListedName(m_actTargets, activator, cause);
    SpawnList(m_actSpawn, 0);
    script->ClearOwner();
    script->ClearActivator();

    if (m_uRemoveAfter > 0 && m_uActCount >= m_uRemoveAfter)
    {
        // The removal goes through an event, so the entity is also disabled to refuse triggers
        // until then.
        Remove(nullptr, 0.0f, false);
        Disable();
    }
    else if (m_uDisableAfter > 0 && m_uActCount >= m_uDisableAfter)
    {
        // Resetting the count gives an entity that is enabled again its full number of acts: with
        // a limit of 3 it acts three more times.
        m_uActCount = 0;
        Disable();
    }
    // This runs after the limits because TryAct refuses a disabled entity, which ends the
    // repetition.
    ActAgainAfterReschedule();
    return true;
}

void CActionEntity::ActAgainAfterReschedule()
{
    if (m_fRescheduleDelay == 0.0f) return;
    const float delay = m_fRescheduleDelayMin != 0.0f
                            ? RandomFloatRange(m_fRescheduleDelayMin, m_fRescheduleDelay, true)
                            : m_fRescheduleDelay;
    // TryAct adds the act delay to this one, and the sum must reach the inactive delay: with 2
    // against an inactive delay of 5 the repeat is refused and the chain ends.
    TryAct(this, delay, false, nullptr);
}

void CActionEntity::ActOn(CEntity* target, CEntity* cause)
{
    if (target) target->OnActivate(this, false, cause);
}

void CActionEntity::ForEachListedName(handle_str<3> list, CEntity* activator, CEntity* cause)
{
    bool actedOn = false;
    if (list.c_str()[0])
    {
        char buffer[kMaxListText + 1];
        const char* tokens[kMaxTokens];
        const int count = SplitList(list.c_str(), buffer, tokens);
        if (CStaticQuery* query = CreateQueryEmptyOrAll(false))
        {
            for (int i = 0; i < count; ++i)
                query->CombineNamed(kQueryAdd, handle_str<3>(tokens[i]), 0);
            const CSortOrder inSlotOrder;
            // The targets are gathered before the first one is acted on, so what an act spawns
            // does not join this list.
            if (CStaticOrder* order = CreateOrder(*query, inSlotOrder))
            {
                for (int32_t i = 0; i < order->GetCount(); ++i)
                {
                    ActOn(order->GetEntity(i), cause);
                    actedOn = true;
                }
                ReleaseOrder(order);
            }
            ReleaseQuery(query);
        }
    }
    // Names that match no entity count as no target, so they lead here too. The last test keeps an
    // entity that activated itself from triggering itself again.
    if (!actedOn && TestOption(kOptActOnActivator) && activator && activator != this)
    {
        // Pending is set first so that an activator that triggers this entity back is refused by
        // IsReadyToAct instead of bouncing the act to and fro.
        SetOption(kOptActPending, true);
        ActOn(activator, cause);
    }
}

void CActionEntity::EnableTargets()
{
    char buffer[kMaxListText + 1];
    const char* tokens[kMaxTokens];
    const int count = SplitList(m_actTargets.c_str(), buffer, tokens);
    IWorld* world = GetWorld();
    for (int i = 0; i < count; ++i)
    {
        SEntitySet named = {};
        if (!world->FindAllByName(tokens[i], named)) continue;
        // Only action entities are enabled, and none of them is made to act.
        for (int slot = 0; slot < SEntitySet::kBits; ++slot)
            if (named.Test(slot))
                if (CActionEntity* target = AsActionEntity(world->GetEntityByIndex(slot))) target->Enable();
    }
}

uint32_t& CActionEntity::SpawnDefinition(uint32_t& out, const char* defName)
{
    // The definition name is also given as the entity's name, so target lists can refer to spawned
    // entities by it.
    CEntity* spawned = SpawnEntity(defName, defName, m_vOrigin, m_vAngles, 0);
    // A spawned game entity starts moving at once, so that it falls and settles.
    if (spawned && IsEntityOfClass(spawned, CGameEntity::s_factory))
        static_cast<CGameEntity*>(spawned)->TimedUpdate(-1.0f, false);
    // A failed spawn gives 0, which SpawnList takes as nothing to attach.
    out = HandleOf(spawned);
    return out;
}

bool CActionEntity::IsWithinActDistance(CEntity* other)
{
    if (!other) return false;
    const SVec3& o = other->GetOrigin();
    const SVec3 d = {o.x - m_vOrigin.x, o.y - m_vOrigin.y, o.z - m_vOrigin.z};
    SVec3 half;
    other->GetHalfExtents(half);
    const float r = std::max(half.x, half.y);
    float a = GetActDistance();
    // A distance of 0 or less means 32. With half extents of 16 and 12 the reach is then 32 + 16 =
    // 48, and an entity exactly 48 away is outside it.
    if (a <= 0.0f) a = 32.0f;
    // The reach is horizontal: an entity straight below is within it at any depth.
    if (d.x * d.x + d.y * d.y >= (a + r) * (a + r)) return false;
    const SBox* box = GetBounds();
    const float height = box ? box->m_vMax.z - box->m_vMin.z : 0.0f;
    // The height is the only vertical limit; without bounds it is 0, so the other origin must lie
    // below this one.
    return d.z < height;
}

void CActionEntity::Enable()
{
    SetFlagBit(kFlagEnabled, true);
}

void CActionEntity::Disable()
{
    // An act already waiting is not cancelled here; its handler tests the flag when the time
    // comes.
    SetFlagBit(kFlagEnabled, false);
}

void CActionEntity::UpdateFxPositions()
{
    EntityFxRecord::UpdateLoopSound(m_uActRecord, m_vOrigin);
    EntityFxRecord::UpdateLoopSound(m_uSpawnRecord, m_vOrigin);
}

// The result is the time after which the effect should be started again; 0 means that no restart
// is wanted, either because nothing was started or because the effect persists.
float CActionEntity::StartEffect(const uint32_t* templateId, uint32_t* instance, float scale,
                                 const SVec3* position)
{
    if (!templateId || !*templateId) return 0.0f;
    IFxManager* fx = GetFxManager();
    if (!TestFlag(kFlagInView) && !fx->IsEffectValid(*templateId)) return 0.0f;
    if (!fx->IsPersistLoop(*templateId))
    {
        PlayEffect(*templateId, 0, nullptr, position, nullptr, m_uEffectLevel, instance, nullptr, -1, nullptr,
                   0.0f, scale);
        return fx->GetLoopTime(*templateId, true);
    }
    // A persistent effect is started only when the caller has a place for its instance, which
    // StopLoopFx later needs to stop it.
    if (instance)
    {
        SFxPlayParams request = {};
        request.m_uTemplateId = *templateId;
        request.m_uFirstEntity = m_uHandle;
        request.m_vPosition = position ? *position : m_vOrigin;
        request.m_vDirection = AnglesToDirection(m_vAngles);
        request.m_iSecondBone = -1;
        request.m_uPlayerNumber = m_uEffectLevel;
        request.m_fTimeScale = scale;
        request.m_fLifeOverride = -1.0f;
        request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
        fx->UpdateEffect(request, instance);
    }
    return 0.0f;
}

void CActionEntity::StopLoopFx(bool keepNonPersistent)
{
    if (!m_uLoopFxTemplate || !m_uLoopFxInstance) return;
    IFxManager* fx = GetFxManager();
    if (fx->IsPersistLoop(m_uLoopFxTemplate))
    {
        // A persistent effect does not end by itself, so it is stopped whatever the argument says.
        fx->StopEffect(m_uLoopFxInstance);
        m_uLoopFxInstance = 0;
    }
    else if (!keepNonPersistent)
    {
        fx->FreePrimitive(m_uLoopFxInstance);
        m_uLoopFxInstance = 0;
    }
}

void CActionEntity::RemoveNow()
{
    MoveAttached();
    StopLoopFx(!TestOption(kOptKillAllFxOnRemoval));
    // This comes last because the two steps before it still work on the entity in the world.
    GetWorld()->RemoveEntity(m_uHandle);
}

bool CActionEntity::IsLinkedTo(uint32_t handle) const
{
    // The link is tested both ways, this entity's parent and then the other's, and one level deep.
    // The stored parent handle is checked for validity because the parent may have been removed.
    if (m_uParent && IsEntityHandleValid(m_uParent) && m_uParent == handle) return true;
    const CActionEntity* other = GetActionEntity(handle);
    return other && other->m_uParent == m_uHandle;
}

void CActionEntity::SetSupport(uint32_t handle)
{
    // Returning early for an unchanged support keeps OnContact from being reported again.
    if (handle == m_uSupport) return;
    uint32_t world = 0;
    GetWorld()->GetWorldEntityHandle(world);
    // The world is passed to the link as 0, while m_uSupport keeps the world's real handle.
    GetWorld()->SetSupportLink(0, m_uHandle, handle == world ? 0 : handle);
    if (handle != world)
        if (CEntity* support = GetEntity(handle)) support->OnContact(this);
    m_uSupport = handle;
}

void CActionEntity::OnEvent(const EAct&, const CActionEventArgs& args)
{
    // This is cleared before the tests so that an entity disabled during the wait can be triggered
    // again once it is enabled.
    SetOption(kOptActPending, false);
    // Act is called directly because the delay has already passed; TryAct would add the act delay
    // a second time.
    if (!IsRemovePending() && TestFlag(kFlagEnabled))
        Act(GetEntity(args.m_uActivator), args.m_bSilent & 1u, GetEntity(args.m_uCause));
}

void CActionEntity::OnEvent(const EFirstAct&, const float& time)
{
    // An entity that is disabled at this moment loses its first act; nothing schedules it again.
    if (!TestFlag(kFlagEnabled)) return;
    if (time <= 0.001f)
        Act(this, false, nullptr);
    else
        TryAct(this, time - 0.001f, false, nullptr);
}

void CActionEntity::OnEvent(const ESpawn&)
{
    IEntityScript* script = GetEntityScript();
    const uint32_t self = m_uHandle;
    script->SetOwner(&self);
    script->SetActivator(&self);
    // The sound is played here only if it does not loop; SetVisible starts the looping ones.
    EntityFxRecord::Play(m_uSpawnRecord, m_uHandle, m_vOrigin, AnglesToDirection(m_vAngles), m_uEffectLevel,
                         !EntityFxRecord::IsLooping(m_uSpawnRecord), 0.0f);
    script->ClearOwner();
    script->ClearActivator();
}

void CActionEntity::OnEvent(const EFxSpawn&)
{
    if (TestOption(kOptActPending) && TestOption(kOptToggleLoopFx) && TestOption(kOptLoopFxOn)) return;
    if (!TestOption(kOptLoopFxOn)) return;
    const float t = StartEffect(&m_uLoopFxTemplate, &m_uLoopFxInstance, GetLoopFxScale(), nullptr);
    // An effect that is not persistent is replayed by this handler after each loop time. A
    // persistent one returns 0 and so schedules nothing.
    if (t > 0.0f && t < 172800.0f && !m_fxSpawnEvent.IsPending())
        ScheduleEntityEvent(this, &m_fxSpawnEvent, t);
}

void CActionEntity::OnEvent(const ERemove&, const uint32_t&)
{
    RemoveNow();
}

void CActionEntity::SilenceActRecord()
{
    if (!m_uActRecord) return;
    // The name is copied before the release because it is read through the record that is about to
    // go.
    const handle_str<3> script(EntityFxRecord::GetScriptName(m_uActRecord));
    EntityFxRecord::Release(m_uActRecord);
    if (!script.empty()) EntityFxRecord::SetScript(m_uActRecord, script.c_str());
}
