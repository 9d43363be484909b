// Style layer 5 of an actor's fight-style set: an override style pushed on top of the
// actor's own (swimming, a weapon, interactions, powerups), the two styles it replaced,
// restored in turn, the weapon style removed at the next node start, and temporary
// styles that idle drops.
#include <strings.h>

#include "actors/Actor.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"

namespace
{
// Manages the top layer of an actor's style set as a small stack. SetNodeSetName loads a style
// into the layer and saves the one it replaces; RestoreOverrideStyle clears the layer and reloads
// the newest saved style by name and kind. The saved list holds names, not pointers, so a restore
// depends on loading. SetWeaponName only marks a style for removal, which happens at a later node
// start or style change.
constexpr int32_t kOverrideLayer = SCombatState::kLayers - 1;
// A style of this kind cannot be loaded again.
constexpr uint32_t kUnreloadableKind = 24;

bool SameName(handle_str<3> a, handle_str<3> b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

void EraseSavedAt(SCombatState& state, int32_t at)
{
    // Closes the gap and keeps the order, since the last entry is the next to be restored. The
    // index must be below the count.
    for (int32_t i = at; i + 1 < state.m_iSavedStyles; ++i)
        state.m_aSavedStyles[i] = state.m_aSavedStyles[i + 1];
    state.m_aSavedStyles[--state.m_iSavedStyles] = SCombatState::SSavedStyle{};
}

template <class Match> void EraseSaved(SCombatState& state, Match match)
{
    // Runs from the end, so entries shifted down by an erase have already been tested.
    for (int32_t i = state.m_iSavedStyles - 1; i >= 0; --i)
        if (match(state.m_aSavedStyles[i])) EraseSavedAt(state, i);
}
} // namespace

void CActor::ResetStyleNodeState()
{
    // The queued node may come from the layer that is changing.
    m_pNextNode = nullptr;
}

void CActor::SetNodeSetName(uint32_t kind, handle_str<3> name, bool temporary)
{
    SStyleSet* set = GetStyleSet();
    if (name.empty() || !set) return;
    SCombatState& state = *m_pCombatState;
    if (!m_weaponStyle.empty() && SameName(name, m_weaponStyle))
    {
        // The pending weapon style comes back: it is not removed.
        m_weaponStyle = handle_str<3>();
        SetState(kSWeaponStyle, false);
    }
    else if (TestState(kSWeaponStyle))
    {
        RemoveOverrideStyle(m_weaponStyle);
        m_weaponStyle = handle_str<3>();
        SetState(kSWeaponStyle, false);
    }
    CFightStyle* current = GetStyleLayer(*set, kOverrideLayer);
    if (current && SameName(*current->GetPathName(), name)) return;
    // A style being pushed again leaves the saved list, so it is not restored later beneath
    // itself.
    EraseSaved(state, [name](const SCombatState::SSavedStyle& saved) { return SameName(saved.m_name, name); });
    SCombatState::SSavedStyle remembered;
    if (current) remembered = {*current->GetPathName(), current->GetPoolId(), state.m_bOverrideTemporary};
    ResetStyleNodeState();
    // If loading fails, the current style and its temporary flag stay.
    if (CFightStyle* loaded = GetCombatStyles().LoadStyle(kind, name.c_str(), 0))
    {
        SetStyleLayer(*set, kOverrideLayer, loaded);
        state.m_bOverrideTemporary = temporary;
        // A full list forgets the style being replaced.
        if (!remembered.m_name.empty() && state.m_iSavedStyles < SCombatState::kSavedStyles)
            state.m_aSavedStyles[state.m_iSavedStyles++] = remembered;
    }
    RefreshAnimTables();
}

void CActor::RemoveOverrideStyle(handle_str<3> name)
{
    SStyleSet* set = GetStyleSet();
    if (!set) return;
    CFightStyle* current = GetStyleLayer(*set, kOverrideLayer);
    if (current && SameName(*current->GetPathName(), name))
    {
        RestoreOverrideStyle();
        return;
    }
    EraseSaved(*m_pCombatState,
               [name](const SCombatState::SSavedStyle& saved) { return SameName(saved.m_name, name); });
}

bool CActor::RestoreOverrideStyle()
{
    SStyleSet* set = GetStyleSet();
    if (!set) return false;
    SCombatState& state = *m_pCombatState;
    SetStyleLayer(*set, kOverrideLayer, nullptr);
    ResetStyleNodeState();
    while (state.m_iSavedStyles > 0)
    {
        // Copied, because erasing clears the slot.
        const SCombatState::SSavedStyle entry = state.m_aSavedStyles[state.m_iSavedStyles - 1];
        EraseSavedAt(state, state.m_iSavedStyles - 1);
        if (entry.m_name.empty() || entry.m_uKind == kUnreloadableKind)
        {
            SetStyleLayer(*set, kOverrideLayer, nullptr);
            ResetStyleNodeState();
            continue;
        }
        CFightStyle* loaded = GetCombatStyles().LoadStyle(entry.m_uKind, entry.m_name.c_str(), 0);
        if (loaded)
        {
            SetStyleLayer(*set, kOverrideLayer, loaded);
            SetState(kSWeaponStyle, false);
            state.m_bOverrideTemporary = entry.m_bTemporary;
        }
        RefreshAnimTables();
        // True means a saved style was tried, even if it could not be loaded; the layer is then
        // empty.
        return true;
    }
    RefreshAnimTables();
    state.m_bOverrideTemporary = false;
    return false;
}

void CActor::SetWeaponName(handle_str<3> name)
{
    // A weapon style still waiting for removal goes now, as only one name can be pending.
    if (!m_weaponStyle.empty()) RemoveOverrideStyle(m_weaponStyle);
    m_weaponStyle = name;
    SetState(kSWeaponStyle, true);
}

void CActor::ClearNodeSets()
{
    if (!m_pCombatState) return;
    // Temporary saved styles go first; otherwise the restore below could bring one back.
    EraseSaved(*m_pCombatState, [](const SCombatState::SSavedStyle& saved) { return saved.m_bTemporary; });
    if (m_pCombatState->m_bOverrideTemporary) RestoreOverrideStyle();
}
