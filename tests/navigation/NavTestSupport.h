// Test support for the navigation layer: a navigation world whose actors, time, camera and
// blockers the test sets, and a fixture that loads the grid fixtures over a known
// entity grid.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "collision/MouseCast.h"
#include "collision/NavHooks.h"
#include "collision/PathGrid.h"
#include "entities/EntityTestSupport.h"

class CTestNavWorld final : public INavWorld
{
  public:
    float GetGameTime() override { return m_fTime; }
    const char* GetZoneName() override { return m_zone.c_str(); }
    EBlocker ClassifyBlocker(CEntity& entity, const SVec3&) override;
    int32_t GetActors(SNavActor* out, int32_t capacity) override;
    bool GetActor(uint32_t handle, SNavActor& out) override;
    int32_t GetActivePlayerCount() override { return m_iPlayers; }
    bool GetViewDirection(SVec3& out) override;
    bool GetMouseCastView(SMouseCastView& out) override
    {
        out = m_mouseView;
        return m_bMouse;
    }
    bool ShowsHealthBar(CEntity& entity) override { return m_healthBars.count(entity.GetHandle()) != 0; }
    bool IsLivingTarget(CEntity& entity) override { return m_living.count(entity.GetHandle()) != 0; }

    SNavActor& AddActor(uint32_t handle, SVec3 origin, int32_t team = 29);

    float m_fTime = 0.0f;
    std::string m_zone;
    std::map<std::string, EBlocker> m_blockers; // by entity name
    std::vector<SNavActor> m_actors;
    int32_t m_iPlayers = 1;
    bool m_bCamera = false;
    SVec3 m_vView = {1.0f, 0.0f, 0.0f};
    bool m_bMouse = false;
    SMouseCastView m_mouseView = {};
    std::set<uint32_t> m_healthBars, m_living; // by entity handle
};

// The zone name of a compiled fixture, "maps/<name>" (the grid adds the extension).
std::string NavMap(const char* name);

class NavFixture : public EntityFixture
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // Entity grid from (0, 0) to (480, 480) with 120-unit cells, then the navigation grid.
    void LoadGrid(const char* name, float minHeight = 0.0f);
    // The demo zone's entity grid (-1000 .. 1000, 120-unit cells), grid and graph.
    void LoadDemoZone();
    CPathGrid& Grid() { return GetPathGrid(); }
    // The world centre of a grid cell at level 0.
    SVec3 At(int x, int y) { return Grid().CellCentre(x, y, 0); }

    CTestNavWorld m_nav;
};
