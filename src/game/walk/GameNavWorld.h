// The navigation layer's view of the running game: game time, the zone, what blocks a grid
// cell, the actors, the camera and the frame's mouse cast view. The game object installs it
// when it starts and removes it when it shuts down.
#pragma once
#include "collision/NavHooks.h"

class CGameNavWorld final : public INavWorld
{
  public:
    float GetGameTime() override;
    const char* GetZoneName() override;
    EBlocker ClassifyBlocker(CEntity& entity, const SVec3& cellCentre) override;
    int32_t GetActors(SNavActor* out, int32_t capacity) override;
    bool GetActor(uint32_t handle, SNavActor& out) override;
    int32_t GetActivePlayerCount() override;
    bool GetViewDirection(SVec3& out) override;
    bool GetMouseCastView(SMouseCastView& out) override;
    bool ShowsHealthBar(CEntity& entity) override;
    bool IsLivingTarget(CEntity& entity) override;
};

// Installs the game's navigation world (InstallGameNavWorld(false) restores the null one).
void InstallGameNavWorld(bool on);
