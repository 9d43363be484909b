// The team special events: starting, joining, finishing and ending the team special mode,
// its display, the rest of an actor's animation at a world speed, and the end of a
// special whose starter left its node or died without ending it.
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "ui/hud/Hud.h"

namespace
{
// The least world speed the special mode starts with.
constexpr float kMinWorldSpeed = 0.001f;

// The team-level special running, its starter and the node it started in; cleared by an
// "end" event, by the mode's end, and when the starter leaves that node or dies.
struct SSpecialStarter
{
    // Zero stands for no special being tracked.
    uint32_t m_uActor = 0;
    // Used only for comparing addresses, not for reaching into the node.
    const CCombatNode* m_pNode = nullptr;
};
SSpecialStarter g_starter;

void EndStartedSpecial()
{
    // The record is cleared before the mode is ended, so a node change raised during the ending
    // finds no starter and can't come back in here.
    g_starter = SSpecialStarter();
    CGame& game = GetGameObject();
    if (game.IsStateFlag3()) game.EndVorkanMode();
}
} // namespace

float GetRemainingAnimTime(CActor* actor, const void* record, float worldSpeed)
{
    // The record is only tested for presence; without it, or without an actor, the answer is a
    // flat 1.0.
    if (!actor || !record) return 1.0f;
    const float length = actor->GetMotionDuration(actor->GetCurrentMotion());
    const float position = actor->GetAnimTime(nullptr, true) * length;
    float rate = actor->GetAnimRate();
    // Written as a negated test so that zero, negative and NaN rates are all replaced by 1.
    if (!(rate > 0.0f)) rate = 1.0f;
    const float speed = worldSpeed > kMinWorldSpeed ? worldSpeed : kMinWorldSpeed;
    // GetAnimTime gives a fraction here, hence the product with the length above. For length 2.0,
    // fraction 0.25, rate 1 and speed 0.5: (2.0 - 0.5) / 1 / 0.5 - 0.25 = 2.75. The floor on the
    // speed keeps the division away from zero.
    return (length - position) / rate / speed - speed * 0.5f;
}

void OnActorLeavesEventNode(CActor* actor, const CCombatNode* node)
{
    if (!actor) return;
    StopEventBeamLoop(actor, node);
    // A null node matches whichever node the special began in, which is how death ends it.
    // Otherwise only leaving the recorded node does; leaving a later one changes nothing.
    if (g_starter.m_uActor == actor->GetHandle() && (!node || g_starter.m_pNode == node)) EndStartedSpecial();
}

void OnActorDiesForEvents(CActor* actor)
{
    OnActorLeavesEventNode(actor, nullptr);
}

// ---- CCEVorkan --------------------------------------------------------------------

bool CCEVorkan::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (EqualsNoCase(key, "life"))
    {
        m_fLife = float(ParseDecimalNumber(value));
        return true;
    }
    if (EqualsNoCase(key, "worldspeed"))
    {
        m_fWorldSpeed = float(ParseDecimalNumber(value));
        return true;
    }
    if (EqualsNoCase(key, "team_vorkan"))
    {
        m_uTeamLevel = uint8_t(ParseLeadingInteger(value));
        return true;
    }
    struct SFlagKey
    {
        const char* m_pKey;
        uint8_t m_uBit;
    };
    static const SFlagKey kFlags[] = {{"end", kEnd},
                                      {"displayname", kDisplayName},
                                      {"finisher", kFinisher},
                                      {"spend", kSpend},
                                      {"alternate", kAlternate}};
    for (const SFlagKey& flag : kFlags)
        if (EqualsNoCase(key, flag.m_pKey))
        {
            const bool on = IsTrueText(value);
            // Keys act in the order they arrive. "end" drops the name display even when its own
            // value is false, and a "displayname" that follows can switch it on again.
            m_uVorkanFlags =
                on ? uint8_t(m_uVorkanFlags | flag.m_uBit) : uint8_t(m_uVorkanFlags & ~flag.m_uBit);
            // The "end" key also clears the name display.
            if (flag.m_uBit == kEnd) m_uVorkanFlags = uint8_t(m_uVorkanFlags & ~kDisplayName);
            return true;
        }
    return ParseCommonKey(key, value);
}

void CCEVorkan::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    // The kind must match exactly here; a source of another kind passes on only the common fields.
    if (!source || source->GetKind() != kKind) return;
    const CCEVorkan* other = static_cast<const CCEVorkan*>(source);
    m_fLife = other->m_fLife;
    m_fWorldSpeed = other->m_fWorldSpeed;
    m_uTeamLevel = other->m_uTeamLevel;
    m_uVorkanFlags = other->m_uVorkanFlags;
}

bool CCEVorkan::Precache(bool)
{
    CCombatNode* node = GetOwner();
    // A finisher leaves its node's settings untouched.
    if (!node || (m_uVorkanFlags & kFinisher)) return true;
    if (m_uVorkanFlags & kSpend)
    {
        node->SetMarks(true, (m_uVorkanFlags & kAlternate) != 0);
        // The node carries the team level so that Execute can read it back from a joining hero's
        // node and put that hero in the chain.
        node->SetUserByte(m_uTeamLevel);
    }
    if (m_fWorldSpeed != 1.0f) node->SetBlendTime(0.0f);
    return true;
}

void CCEVorkan::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    CGame& game = GetGameObject();
    const SCharacterRecord* sponsorRecord = sponsor ? sponsor->GetStatRecord() : nullptr;
    float duration = m_fLife;
    // A negative life is an offset from the animation's end, with -1 as the neutral value: if 2.75
    // remains, -1 gives 2.75 and -0.5 gives 3.25.
    if (m_fLife < 0.0f) duration = GetRemainingAnimTime(owner, sponsorRecord, m_fWorldSpeed) + m_fLife + 1.0f;

    CCombatNode* node = GetOwner();
    CCombatNode* current = owner->GetCurrentNode();
    // The name is shown only by an event that is about to start the mode at team level 0, so this
    // has to run before StartVorkanMode changes the state.
    if (!game.IsStateFlag3() && m_uTeamLevel == 0 && !(m_uVorkanFlags & kFinisher) &&
        (m_uVorkanFlags & kDisplayName) && node && current)
    {
        // The talent is the one named like this node among those the character learned.
        if (const SCharacterRecord* record = current->GetStatRecordFor(owner))
        {
            const ITalent* talent = GetTalentSystem().GetTalentById(
                record->m_attributes.FindLearnedTalent(node->GetName()->c_str()));
            char text[257] = {};
            if (talent && talent->GetDescName(text, sizeof(text)) && text[0])
                GetHud().ShowVorkanMessage(owner->GetHandle(), handle_str<3>(text), handle_str<3>());
        }
    }

    // "end" is tested before "finisher", so an event with both acts as an end. Both return before
    // the meter is spent.
    if (m_uVorkanFlags & kEnd)
    {
        // Only the starter's own "end" clears the record; another actor's leaves it in place.
        if (g_starter.m_uActor == owner->GetHandle()) g_starter = SSpecialStarter();
        game.VorkanModeHelper(owner->GetHandle());
        return;
    }
    if (m_uVorkanFlags & kFinisher)
    {
        // The speed change depends on the sponsor being player-controlled, not on the owner.
        if (sponsor && !sponsor->IsAiControlled()) game.SetGameSpeed(m_fWorldSpeed, duration);
        return;
    }

    // Adding the negated meter empties it. This happens even when the mode is already running, so
    // an actor who joins pays as well.
    owner->AddSpecialMeter(-owner->GetSpecialMeter());
    const TPowerupRef momentum = GetPowerupAllocation().GetSharedPowerup(1);
    if (momentum.IsValid()) RemovePowerupsByDef(owner, momentum, false);

    if (!game.IsStateFlag3())
    {
        // A stale starter must go first, because a level 0 special returns below without recording
        // one and could otherwise be ended by the old starter's node change.
        g_starter = SSpecialStarter();
        if (m_uTeamLevel != 0)
        {
            GetHud().ClearVorkanMessage();
            game.ResetVorkanChain();
            // The computed duration is replaced by a long one, since a team special is meant to be
            // closed by an "end" or by its starter being cut short.
            duration = 999.0f;
        }
        game.StartVorkanMode(m_fWorldSpeed, duration);
        if (m_uTeamLevel == 0) return;
        // A special that lasts until its "end" also ends when its starter is cut short.
        if (game.IsStateFlag3())
        {
            g_starter.m_uActor = owner->GetHandle();
            g_starter.m_pNode = node;
        }
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t count = game.GetHeroes(heroes, -1);
        for (int32_t i = 0; i < count && i < CGame::kPlayers; ++i)
        {
            CActor* hero = AsActor(GetEntity(heroes[i]));
            // Only heroes with a full meter are pulled in, and the owner is left for the call at
            // the bottom.
            if (!hero || hero == owner || !hero->IsSpecialMeterReady()) continue;
            const SCharacterRecord* record = hero->GetStatRecord();
            const char* power = record ? record->GetPowerName(3) : "";
            if (!power || !power[0]) continue;
            CCombatNode* join = hero->FindNode(power);
            if (!join) continue;
            // The level comes from the user byte that Precache stored in the hero's node.
            game.AddToVorkanChain(join->GetUserByte(), hero->GetHandle());
            handle_str<0> freeze;
            freeze.Assign("freeze");
            // The freeze is taken off before ChangeNode, so the hero enters the joining node
            // without it.
            RemovePowerupsByClass(hero, freeze);
            hero->ChangeNode(join, true, -1);
        }
    }
    // Reached both by the starter, after the heroes it pulled in, and by an actor whose event runs
    // while the mode is already on.
    if (m_uTeamLevel != 0) game.AddToVorkanChain(m_uTeamLevel, owner->GetHandle());
}

// ---- CCEVorkanTeamMsg -------------------------------------------------------------

bool CCEVorkanTeamMsg::ParseKey(const char* key, const char* value)
{
    // A missing value stores an empty text, replacing an earlier one.
    if (key && EqualsNoCase(key, "title"))
    {
        m_title.Assign(value ? value : "");
        return true;
    }
    if (key && EqualsNoCase(key, "description"))
    {
        m_description.Assign(value ? value : "");
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCEVorkanTeamMsg::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    m_title = static_cast<const CCEVorkanTeamMsg*>(source)->m_title;
    m_description = static_cast<const CCEVorkanTeamMsg*>(source)->m_description;
}

void CCEVorkanTeamMsg::Execute(CActor* owner, CActor*)
{
    if (owner) GetHud().ShowVorkanMessage(owner->GetHandle(), m_title, m_description);
}
