// The local players singleton.
#include "game/players/Multiplayer.h"

#include "input/Input.h"

void CMultiplayer::Init()
{
    m_iActive = GetInput().GetPrimaryController() >= 0 ? 1 : 0;
    m_iPendingPlayer = -1;
}

CMultiplayer& GetMultiplayer()
{
    static CMultiplayer s_multiplayer;
    return s_multiplayer;
}
