// The players' profile statistics that their heroes' fights feed each frame.
#pragma once

// Time under attack (profile statistic 10): each player hero, not under AI control, that
// was hit within the last second adds the frame time to its player's statistic. Nothing
// while a menu is active.
void AddTimeUnderAttack(float frameTime);
