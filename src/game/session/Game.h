// The game object's interface: game time, frame time, the time scale, control locks and
// whether a zone is loading, as entity code sees it, and the lifecycle and frame
// operations the application shell calls. The game object publishes itself when it is
// built; until then (and in tests that build none) a null game answers time 0, no zone
// loading and does nothing.
#pragma once
#include <cstdint>

class IPlayfield;
struct SGameState;

class IGame
{
  public:
    virtual ~IGame() = default;
    // Game time in seconds.
    virtual float GetGameTime() = 0;
    // The current frame's time step in seconds.
    virtual float GetFrameTime() = 0;
    // True while a zone load is in progress.
    virtual bool IsMapLoading() = 0;

    // Starts the gameplay systems.
    virtual void Init() {}
    // Starts a new game: the saved state, checkpoints and session flags return to their
    // defaults (the "resetgame" command).
    virtual void ResetGameState() {}
    virtual void Shutdown() {}
    // One game frame.
    virtual void Update() {}
    // Continues a requested zone load between frames.
    virtual void ContinueZoneLoad() {}
    // The start-menu exit request byte (set when the signed-in user or controller is lost).
    virtual uint8_t GetRuntimeByte() { return 0; }
    virtual void SetRuntimeByte(uint8_t) {}
    // The hero actor handle of a local player (0..3), 0 when none.
    virtual uint32_t GetPlayerHeroName(int32_t) { return 0; }
    // The zone view's playfield, null when there is none.
    virtual IPlayfield* GetMainPlayfield() { return nullptr; }
    // True when the frame should be drawn without its full passes.
    virtual bool MapQueryA() { return false; }

    // The time scale entity moves run at (slow motion and the heroes' time factors).
    virtual float GetEffectiveTimeScale() { return 1.0f; }
    // True while the controls of the player (0..3, -1 for all) are locked.
    virtual bool LogEntities(int32_t) { return false; }
    // The run-time game-over flag, set while a game-over sequence runs.
    virtual bool GetStateFlag0() const { return false; }
    // The saved game state record, null when there is no game object.
    virtual SGameState* GetSavedState() { return nullptr; }
    virtual uint32_t GetDifficulty() const { return 1; }
    // The player slot whose hero has the character name, -1 for none.
    virtual int32_t FindPlayerByName(const char*) const { return -1; }
    // The package category of a character's name (a player's slot, the team, the zone's 12).
    virtual int32_t ClassifyName(const char*) const { return 12; }
    // The team special mode runs (the game object's state flag 3), and the special mode's
    // interned name (0 for none), as actors ask them each think.
    virtual bool IsVorkanActive() { return false; }
    virtual uint32_t GetSpecialModeName() const { return 0; }
    // The zone's floor height; entities below it die.
    virtual float GetReviveValue() const { return -1e30f; }
    // The hint icon table: an icon model floated over an entity for a hint type, and its
    // withdrawal.
    virtual void RegisterHintIcon(uint32_t, const char*, uint8_t, float) {}
    virtual void WithdrawHintIcon(uint32_t, uint8_t) {}
};

// The published game object, or the null game when none is published.
IGame* GetGame();
// Publishes the game object (null withdraws it); the game object calls it when it is
// built and destroyed.
void PublishGame(IGame* game);

// GetGame()->GetGameTime(), the form entity code uses.
float GetGameTime();
