// The tap-sequence event that hands a button sequence to the actor's button-tap record
// (its own, or a challenge entity's, which it also starts), the power-button hint on the
// HUD, and the per-actor button-tap records' lookup.
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "core/data/XmlbDocument.h"
#include "entities/World.h"
#include "entities/kinds/ChallengeEnt.h"
#include "entities/kinds/Percent16.h"
#include "render/ActorMotion.h"
#include "ui/hud/Hud.h"

namespace
{
// The class test has to come before the cast; a null entity or one of another class gives null.
CChallengeEntity* AsChallenge(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CChallengeEntity::s_factory) ? static_cast<CChallengeEntity*>(entity)
                                                                           : nullptr;
}
} // namespace

CButtonTapData* GetButtonTapData(TCombatHandlerData<CButtonTapData, 4>& table, uint32_t actor)
{
    return table.Get(actor);
}

// Null reads as 0, which lets Execute pass a record's pointer on without testing it.
float ReadButtonTapPercent(const SButtonSequence* sequence)
{
    return sequence ? UnpackPercent16(sequence->m_uSequenceTime) : 0.0f;
}

// Tap records hold plain pointers to sequences they don't own, so whoever destroys a sequence must
// call this first. Only the pointer is cleared; the record's meter and ratio stay as they were.
void ForgetButtonSequence(const SButtonSequence* sequence)
{
    if (!sequence) return;
    g_buttonTapData.ForEach(
        [sequence](CButtonTapData& record)
        {
            if (record.pRecord == sequence) record.pRecord = nullptr;
        });
}

// --- Tap sequence -----------------------------------------------------------------------

CCETapSequenceData::~CCETapSequenceData()
{
    // Execute may have pointed a record at this event's own sequence, which would dangle once the
    // event is gone.
    ForgetButtonSequence(&m_sequence);
}

bool CCETapSequenceData::ParseBlock(const XmlbNode* element)
{
    if (!element) return false;
    // The type has to be settled before the buttons, since ParseButtonSequence takes it as an
    // argument. Without the attribute the earlier type stands and is still written to the
    // sequence.
    if (const char* type = element->FindAttribute("challengetype")) m_iType = int32_t(ChallengeTypeFromName(type));
    m_sequence.m_uType = uint32_t(m_iType);
    if (const char* buttons = element->FindAttribute("buttonseq"))
        ParseButtonSequence(buttons, m_sequence, uint32_t(m_iType));
    // A missing attribute leaves the flag alone, while one that doesn't read as true clears it.
    if (const char* centre = element->FindAttribute("center_hint"))
        m_sequence.m_uFlags = uint8_t(IsTrueText(centre) ? m_sequence.m_uFlags | SButtonSequence::kCentreHint
                                                         : m_sequence.m_uFlags & ~SButtonSequence::kCentreHint);
    const auto number = [element](const char* name)
    {
        // A missing time counts as 0, so the three times are overwritten on each parse, even when
        // the block names none of them.
        const char* text = element->FindAttribute(name);
        return text ? float(ParseDecimalNumber(text)) : 0.0f;
    };
    float start = number("starttime");
    // Types other than kSequence start no earlier than 0.3: a start time of 0.1, or none given,
    // becomes 0.3, while kSequence keeps 0.1 or 0.
    if (m_iType != int32_t(SButtonSequence::kSequence) && start < 0.3f) start = 0.3f;
    m_sequence.m_uStartTime = PackPercent16(start);
    m_sequence.m_uWinTime = PackPercent16(number("wintime"));
    m_sequence.m_uFailTime = PackPercent16(number("failtime"));
    return CCombatNodeEvent::ParseBlock(element);
}

bool CCETapSequenceData::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "challengeentname"))
    {
        m_challenge.Assign(value ? value : "");
        return true;
    }
    // The block keys were read by name before the attributes came here.
    static constexpr const char* kBlockKeys[] = {"challengetype", "buttonseq", "center_hint",
                                                 "starttime",     "wintime",   "failtime"};
    // These names are accepted without being stored, so they don't reach the base parser. An
    // attribute newly read in ParseBlock needs its name in this list too.
    for (const char* name : kBlockKeys)
        if (key && EqualsNoCase(key, name)) return true;
    return CCombatNodeEvent::ParseKey(key, value);
}

void CCETapSequenceData::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCETapSequenceData* other = static_cast<const CCETapSequenceData*>(source);
    // The copy gets a sequence of its own; tap records aimed at the source's sequence keep
    // pointing there.
    m_sequence = other->m_sequence;
    m_iType = other->m_iType;
    m_challenge = other->m_challenge;
}

void CCETapSequenceData::Execute(CActor* owner, CActor*)
{
    if (!owner) return;
    CButtonTapData* record = GetButtonTapData(g_buttonTapData, owner->GetHandle());
    if (!record) return;
    // An empty challenge name selects the event's own sequence, and the record then points into
    // this event until the destructor clears it.
    if (m_challenge.empty())
    {
        record->fMeter = ReadButtonTapPercent(&m_sequence);
        record->fRatio = 1.0f;
        record->pRecord = &m_sequence;
        return;
    }
    // With no world, no entity of that name or one of another class, the actor's record is left
    // untouched.
    CChallengeEntity* challenge = AsChallenge(GetWorld() ? GetWorld()->FindEntityByName(m_challenge.c_str()) : nullptr);
    if (!challenge) return;
    const SChallengeRecord* data = challenge->GetChallenge();
    record->uChallengeEntity = challenge->GetHandle();
    // Here the sequence belongs to the challenge. A challenge without a record leaves the pointer
    // null and the meter at 0, yet it is still started below.
    record->pRecord = data ? &data->m_sequence : nullptr;
    record->fMeter = ReadButtonTapPercent(record->pRecord);
    challenge->TryAct(owner, 0.0f, false, nullptr);
}

// --- Power-button hint ------------------------------------------------------------------

bool CCEPowerButtonHint::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (EqualsNoCase(key, "life"))
    {
        m_fLife = float(ParseDecimalNumber(value));
        return true;
    }
    if (!EqualsNoCase(key, "button")) return CCombatNodeEvent::ParseKey(key, value);
    static constexpr struct
    {
        const char* m_pName;
        uint32_t m_uKind;
        uint32_t m_uButton;
    } kButtons[] = {{"samepowerclick", 0, kNoButtonAction}, {"samepowerhold", 1, kNoButtonAction},
                    {"twirl_stick", 2, kNoButtonAction},    {"attack", 3, 4},
                    {"smash", 3, 5},                        {"move", 3, 6},
                    {"guard", 3, 8},                        {"twirl_stick2", 4, kNoButtonAction}};
    for (const auto& row : kButtons)
    {
        // A value no row matches leaves kind and button as they were, but the key still counts as
        // handled.
        if (!EqualsNoCase(value, row.m_pName)) continue;
        m_uKind = row.m_uKind;
        // Only rows of kind 3 carry a button; the other kinds keep whatever m_uButton held before.
        if (row.m_uKind == 3) m_uButton = row.m_uButton;
        break;
    }
    return true;
}

void CCEPowerButtonHint::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEPowerButtonHint* other = static_cast<const CCEPowerButtonHint*>(source);
    m_fLife = other->m_fLife;
    m_uButton = other->m_uButton;
    m_uKind = other->m_uKind;
}

void CCEPowerButtonHint::Execute(CActor* owner, CActor*)
{
    if (!owner || owner->GetPlayerIndex() < 0 || owner->IsAiControlled()) return;
    // Kinds 0 and 1 take the button from the power whose node the actor is in; the rest use the
    // parsed one.
    const uint32_t button = m_uKind <= 1 ? FindNodePowerButton(owner) : m_uButton;
    // Kinds 2 and 4 are stick hints that need no button, so they alone may go on without one.
    if (button == kNoButtonAction && m_uKind != 2 && m_uKind != 4) return;
    float duration = m_fLife;
    // A negative life means "until the animation ends". With a length of 2.0, a time of 0.5 and a
    // rate of 1.5, the hint lasts 1.5 / 1.5 = 1.0. Without a model it is 0.
    if (duration < 0.0f)
    {
        duration = 0.0f;
        if (CModelActor* model = owner->GetModelActor())
        {
            const float remaining = model->GetCurrentAnimDuration() - model->GetAnimTime(GetGameTime());
            const float rate = owner->GetAnimRate();
            // A stopped or reversed playback would never end the hint: the plain remainder.
            duration = rate > 0.0f ? remaining / rate : remaining;
            if (duration < 0.0f) duration = 0.0f;
        }
    }
    // The hint lives in the actor's player-control record, which the HUD reads when it
    // draws the hint.
    static constexpr uint32_t kStyles[5] = {1, 0, 4, 0, 6};
    owner->SetButtonHintButton(int32_t(button));
    owner->SetButtonHintStyle(int32_t(m_uKind < 5 ? kStyles[m_uKind] : 0));
    CHud& hud = GetHud();
    // The previous hint is cut to zero time before the new handle is stored, as its handle would
    // otherwise be lost and it could no longer be updated.
    if (owner->GetButtonHintHandle() != 0)
        hud.UpdateButtonHint(int32_t(owner->GetButtonHintHandle()), 0.0f, nullptr);
    const uint32_t params[5] = {owner->GetHandle(), 0, 0, 0, 0};
    owner->SetButtonHintHandle(uint32_t(hud.ShowButtonHint(0, duration, params)));
}

uint32_t FindNodePowerButton(CActor* actor)
{
    const CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    if (!node || !record) return kNoButtonAction;
    static constexpr uint32_t kActions[4] = {4, 5, 8, 6};
    const char* name = node->GetName()->c_str();
    // The first slot whose power name occurs in the node's name wins, so order matters when two
    // fit. The match is case-sensitive. Slot 2 gives action 8, the one ParseKey calls "guard".
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        const char* power = record->GetPowerName(slot);
        // An empty power slot names no power; as a substring it would match every node.
        if (power && power[0] && std::strstr(name, power)) return kActions[slot];
    }
    // For kinds 0 and 1 this result makes Execute drop the hint.
    return kNoButtonAction;
}
