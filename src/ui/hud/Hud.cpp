// The HUD accessor.
#include "ui/hud/Hud.h"

CHud& GetHud()
{
    static CHud s_hud;
    return s_hud;
}
