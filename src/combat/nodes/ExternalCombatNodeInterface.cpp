// The node-side services offered to code outside the combat nodes.
#include "combat/nodes/ExternalCombatNodeInterface.h"

#include "combat/events/CombatNodeEvent.h"

namespace
{
struct SFinisher
{
    const char* m_pszName;
    uint16_t m_uText;
};
constexpr SFinisher kFinisherTable[CExtrnalCombatNodeInterface::kFinishers] = {
    {"attackknockback2", 800},
    {"attackstun_finish", 801},
    {"attacktrip2", 802},
    {"popupattack2", 803},
};
} // namespace

const char* CExtrnalCombatNodeInterface::GetFinisherNodeName(int32_t i)
{
    return i >= 0 && i < kFinishers ? kFinisherTable[i].m_pszName : "";
}

uint16_t CExtrnalCombatNodeInterface::GetFinisherValue(int32_t i)
{
    return i >= 0 && i < kFinishers ? kFinisherTable[i].m_uText : 0;
}

void CExtrnalCombatNodeInterface::ReplaceTrailEffect(uint32_t effect, CCombatNodeEvent* event)
{
    if (!event || !event->IsA(EEventKind::CCEEffectTrail)) return;
    static_cast<CCEEffectTrail*>(event)->OverrideEffect(effect);
}

IExtrnalCombatNodeInterface& GetExtrnalCombatNodeInterface()
{
    static CExtrnalCombatNodeInterface s_interface;
    return s_interface;
}

uint32_t PeekTrailEffectOverride()
{
    return PeekEffectOverride();
}

uint32_t TakeTrailEffectOverride()
{
    const uint32_t effect = PeekEffectOverride();
    ClearEffectOverride();
    return effect;
}
