// What the game object asks of the cheats: a new game clears them, and the saved game
// carries whether any were used. The application installs its cheats here; until then
// a null link keeps nothing.
#pragma once

class IGameCheats
{
  public:
    virtual ~IGameCheats() = default;
    // Clears every enabled cheat and the cheats-used flag.
    virtual void ClearAll() {}
    virtual bool WereCheatsUsed() const { return false; }
    virtual void SetCheatsUsed(bool) {}
};

IGameCheats& GetGameCheats();
// Installs the cheats (null restores the null link).
void SetGameCheats(IGameCheats* cheats);
