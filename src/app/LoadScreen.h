// The loading-screen thread as the zone loader sees it: begin while the loading menu is
// live, end when the load is over. Until the application installs its thread a null one
// does nothing, so that loaders run alike in tools and tests.
#pragma once

class ILoadScreen
{
  public:
    virtual ~ILoadScreen() = default;
    // Starts drawing when the live menu is the loading menu.
    virtual bool BeginIfLoadingMenu() { return false; }
    virtual bool End() { return false; }
    virtual bool IsActive() { return false; }
};

namespace load_screen_detail
{
inline ILoadScreen*& Installed()
{
    static ILoadScreen* s_pScreen = nullptr;
    return s_pScreen;
}
} // namespace load_screen_detail

inline ILoadScreen& GetLoadScreen()
{
    static ILoadScreen s_null;
    ILoadScreen* screen = load_screen_detail::Installed();
    return screen ? *screen : s_null;
}
// Installs the loading-screen thread (null restores the null one).
inline void SetLoadScreen(ILoadScreen* screen)
{
    load_screen_detail::Installed() = screen;
}
