// The loading screen: the menu "loading" shown while a zone loads. It goes on at once
// when it opens (handing a pending zone change to the map) and, once the map has finished
// loading, closes every menu so that play resumes.
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

class CMenuMgr;

class CMenuLoading final : public CMenu
{
  public:
    // 0 results showing, 1 waiting to go on, 2 going on, 3 finishing.
    enum EStep : int32_t
    {
        kResults = 0,
        kWaiting = 1,
        kGoingOn = 2,
        kFinishing = 3,
    };

    // The screen has become the live menu.
    void OnOpen(const SMenuHistoryRecord* record) override;
    void HandleInput() override;
    // Ends the waiting step: a pending zone change goes to the map.
    void GoOn(CMenuMgr& menus);
    // The screen's frame: nothing while the map loads; then it finishes and closes all
    // menus.
    void Step(CMenuMgr& menus);

    int32_t GetStep() const { return m_iStep; }

  private:
    int32_t m_iStep = kResults;
};
