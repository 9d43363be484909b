// The install progress singleton.
#include "core/files/GameInstall.h"

CGameInstall& GetGameInstall()
{
    static CGameInstall s_install;
    return s_install;
}
