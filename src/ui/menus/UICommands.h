// The user-interface console commands that the menu manager registers at start-up, and
// what the start-up ones have done (tests, the status line).
#pragma once

struct SUICommandRecord
{
    int m_iResetGame = 0;
    int m_iSaveDefaultOptions = 0;
    int m_iRunScript = 0;
    char m_szLastScript[128] = {};
    int m_iOpenMenu = 0;
    int m_iOpenMainMenu = 0;
    char m_szLastMenu[64] = {};
};

// Fills the four player slots with the configured or start heroes ("builddefaultteam").
void BuildDefaultTeam();
// Leaves the menus and starts the game chosen in the lobby or the host screen.
void StartSelectedGame();
// The user-interface command set: registers its 43 commands once, at the menu manager's
// start; a name already registered (or a full registry) leaves that command out.
class IUICommands
{
  public:
    virtual ~IUICommands() = default;
    virtual void RegisterUICommands() = 0;
};

class CUICommands final : public IUICommands
{
  public:
    static constexpr int kCommandCount = 43;
    void RegisterUICommands() override;
};

IUICommands& GetUICommands();
// What the commands have done since start (tests, the status line).
const SUICommandRecord& GetUICommandRecord();
