// Owner, description, hint types and team switch of game entities: the hint tables, the
// delayed clearing of the owner, registering and withdrawing hint icons with the game,
// and deriving the team-switched state from the powerups.
#include "entities/EntityOwner.h"

#include "entities/GameEntity.h"
#include "game/session/Game.h"
#include "powerups/Affecter.h"
#include "powerups/PowerupSystem.h"

bool IsRegisteredHintType(uint8_t type)
{
    return type != kHintNone && type != kHintExit && type != kHintBoss && type != kHintUnknown && type < 13;
}

void CGameEntity::ClearOwnerAfter(float delay)
{
    m_clearOwnerEvent.Cancel();
    ScheduleEntityEvent(this, &m_clearOwnerEvent, delay);
}

void CGameEntity::OnEvent(const EClearOwner&)
{
    m_uOwner = 0;
}

void CGameEntity::SetHintType(uint8_t type)
{
    if (type == m_uHintType) return;
    if (IsRegisteredHintType(m_uHintType)) WithdrawHint();
    m_uHintType = type;
    RegisterHint();
}

void CGameEntity::RegisterHint()
{
    if (!IsEnabled() || !IsRegisteredHintType(m_uHintType)) return;
    GetGame()->RegisterHintIcon(m_uHandle, HintTypeModel(m_uHintType), m_uHintType, -1.0f);
}

void CGameEntity::WithdrawHint()
{
    GetGame()->WithdrawHintIcon(m_uHandle, m_uHintType);
}

void CGameEntity::ClearOneShotHint()
{
    switch (m_uHintType)
    {
    case kHintUse:
    case kHintTalk:
    case kHintImportantTalk:
    case kHintObjectiveHide:
    case kHintHeld:
    case kHintUnnamed:
        SetHintType(kHintNone);
        break;
    default:
        break;
    }
}

bool CGameEntity::UpdateTeamSwitch()
{
    const bool switched = GetPowerupSystem()->GetAffectValueRounded(this, kAttrTeamSwitch) != 0;
    if (switched == ((m_uState & kStateTeamSwitched) != 0)) return false;
    SetTeamSwitched(switched);
    return true;
}
