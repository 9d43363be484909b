// Icon quads as four-corner strips.
#include "ui/hud/ProcIcons.h"

bool CProcIcons::Add(const SIcon& icon)
{
    if (m_iCount >= kMaxIcons) return false;
    m_aIcons[m_iCount++] = icon;
    return true;
}

void CProcIcons::Generate(IProcGeometryBuilder& builder)
{
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        const SIcon& icon = m_aIcons[i];
        builder.BeginPrimitive(1, icon.m_avCorners, 4);
        const float u[4] = {icon.m_fU0, icon.m_fU1, icon.m_fU0, icon.m_fU1};
        const float v[4] = {icon.m_fV0, icon.m_fV0, icon.m_fV1, icon.m_fV1};
        for (int32_t corner = 0; corner < 4; ++corner)
            builder.AddVertex({icon.m_avCorners[corner], u[corner], v[corner], icon.m_uColour});
        builder.EndPrimitive();
    }
}
