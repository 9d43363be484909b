/*
 * Opening the screen starts the player and one movie, m_iHandle carries that movie from frame to
 * frame, and the first frame that finds it finished closes the movie, then the player, then the
 * menus.
 */
#include "ui/menus/MovieScreen.h"

#include "core/Command.h"
#include "render/MovieManager.h"
#include "ui/menus/MenuMgr.h"

CMenu* CreateMovieScreen(CMenuStore& store)
{
    CMenu* menu = store.Create<CMovieScreen>();
    if (menu) menu->m_eKind = CMenu::kKindMovie;
    return menu;
}

void CMovieScreen::OnOpen(const SMenuHistoryRecord* record)
{
    CMenu::OnOpen(record);
    CMovieManager& movies = GetMovieManager();
    movies.Init();
    m_iHandle = movies.OpenMovie(GetMenuMgr().GetNextMovie(), 0, false);
    // A movie that cannot open ends the screen at its first frame.
    if (m_iHandle >= 0) movies.PlayMovie(m_iHandle);
}

void CMovieScreen::UpdateItems()
{
    if (GetMovieManager().IsFinished(m_iHandle)) Finish();
}

void CMovieScreen::Finish()
{
    CMovieManager& movies = GetMovieManager();
    movies.CloseMovie(m_iHandle);
    movies.Shutdown();
    // -1 stands for no movie, as it does before the first opening.
    m_iHandle = -1;
    GetMenuMgr().SetNextMovie("");
    GetMenuMgr().CloseAllMenus();
}
