// The rider pair: "rider_top" keeps a rider moving with the mount it hangs on, and
// "rider_bottom" throws mount and rider apart when the mount is about to be hurt.
#pragma once
#include <cstdint>

#include "powerups/Powerup.h"

class CPURiderTop : public CPowerup
{
  public:
    // The rider lets go of the powerup this long after its mount is gone.
    static constexpr float kDetachDelay = 0.01f;
    CPURiderTop();
    void Update(const TAttachedRef& attached) override;
};

class CPURiderBottom : public CPowerup
{
  public:
    static constexpr float kDetachDelay = 0.01f;
    // The damage modifier of hits that kill on touch.
    static constexpr uint32_t kModTouchODeath = 0x8000000;
    // The tuning value of the throw's strength ("K3").
    static constexpr int32_t kThrowStrengthValue = 4;
    CPURiderBottom();
    void OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack) override;
};
