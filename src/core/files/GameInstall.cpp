// The install progress object and its singleton.
#include "core/files/GameInstall.h"

void CGameInstall::Init()
{
    for (int32_t i = 0; i < kParts; ++i)
    {
        m_auCounters[i] = 0;
        m_afProgress[i] = 1.0f;
    }
    m_uUpdatePending = 1;
    m_uEnabled = 1;
}

void CGameInstall::Update(float time, int32_t a, int32_t b)
{
    // Shutdown leaves the pending flag alone, and a disabled object returns here without clearing
    // it.
    if (!m_uEnabled || !m_uUpdatePending) return;
    OnUpdate(time, a, b);
    m_uUpdatePending = 0;
}

bool CGameInstall::IsPartInstalled(int32_t part) const
{
    // The range test must come first, as it guards the array index. Before Init the progress is 0,
    // so parts 0 to 2 report false.
    return part >= 0 && part < kParts && !(m_afProgress[part] < 1.0f);
}

float CGameInstall::GetPartProgress(int32_t part) const
{
    return part >= 0 && part < kParts ? m_afProgress[part] : 0.0f;
}

CGameInstall& GetGameInstall()
{
    static CGameInstall s_install;
    return s_install;
}
