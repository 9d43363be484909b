// The user-interface console commands that the menu manager registers at start-up.
#pragma once

// Fills the four player slots with the configured or start heroes ("builddefaultteam").
void BuildDefaultTeam();
// Leaves the menus and starts the game chosen in the lobby or the host screen.
void StartSelectedGame();
// The user-interface command set: registers its 44 commands once, at the menu manager's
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
    static constexpr int kCommandCount = 44;
    void RegisterUICommands() override;
};

IUICommands& GetUICommands();
