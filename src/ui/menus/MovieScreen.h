// The movie screen: the menu "movie" plays the menu manager's next movie through the movie
// manager (player up, movie opened and played) and, when it ends or cannot open, closes the
// movie and the player again and leaves the menus. "setnextmovie <name>" names the movie.
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

class CMovieScreen final : public CMenu
{
  public:
    void OnOpen(const SMenuHistoryRecord* record) override;
    // Once a frame while live: the movie's end closes the screen.
    void UpdateItems() override;
    int32_t GetMovieHandle() const { return m_iHandle; }

  private:
    void Finish();
    int32_t m_iHandle = -1;
};

// The screen of the menu files' "MOVIE_MENU" type.
CMenu* CreateMovieScreen(CMenuStore& store);
