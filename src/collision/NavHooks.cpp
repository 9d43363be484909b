// The navigation world: the null world used until the game installs its own.
#include "collision/NavHooks.h"

namespace
{
// Leaves the mouse cast hooks to INavWorld's defaults, which answer false, so CastMouseToGrid does
// not touch its record under this world.
class CNullNavWorld final : public INavWorld
{
  public:
    float GetGameTime() override { return 0.0f; }
    const char* GetZoneName() override { return ""; }
    EBlocker ClassifyBlocker(CEntity&, const SVec3&) override { return kBlockerNone; }
    int32_t GetActors(SNavActor*, int32_t) override { return 0; }
    bool GetActor(uint32_t, SNavActor&) override { return false; }
    int32_t GetActivePlayerCount() override { return 0; }
    bool GetViewDirection(SVec3&) override { return false; }
};

CNullNavWorld s_nullWorld;
INavWorld* s_pWorld = &s_nullWorld;
} // namespace

void SetNavWorld(INavWorld* world)
{
    // Keeps s_pWorld non-null, which GetNavWorld relies on. The world is not owned and must
    // outlive its use.
    s_pWorld = world ? world : &s_nullWorld;
}

INavWorld& GetNavWorld()
{
    return *s_pWorld;
}
