// The actor's team-combo memory: the power node it last hit with, kept only for the
// characters that count for team combos, and the level the combo bonus reads.
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "combat/nodes/CombatNode.h"

void CActor::UpdateCharacterNodeSet(handle_str<3> name)
{
    Extras().m_comboNode = handle_str<3>();
    if (name.empty() || !m_pRecord) return;
    if (!GetCharacters().GetEntryFlag6(int16_t(m_pRecord->m_uTableIndex))) return;
    // A node without combo texts is remembered as the empty name, which finds no node.
    if (CCombatNode* node = FindNode(name))
        if (!node->GetComboTextStarter() && !node->GetComboTextFinisher()) return;
    Extras().m_comboNode = name;
}

int32_t CActor::GetStatLevel() const
{
    return m_pRecord ? int32_t(m_pRecord->GetEffectiveLevel()) : 0;
}
