// The save system: four in-memory "game.sav" images, one per local player (only the
// primary player's is read from and written to disk), and the step machine that loads a
// player's record, stores the options and profile blocks, chooses, writes and loads
// saved games over several frames, speaking to the player through popup prompts.
#pragma once
#include <cstdint>

#include "game/save/SaveImage.h"

class CSaveGameStream;

struct SSavePlayerRecord
{
    static constexpr uint32_t kFree = 0xFFFFFFFFu;
    uint32_t m_uKey = kFree; // pad index of the owning profile
    SSaveImage m_image;
    uint8_t m_auNewFlags[3] = {}; // [2] is the dirty flag
    float m_fLastUse = 0.0f;
    uint8_t m_bFileBacked = 0;
    // The file on disk could not be used (another user's, another version, damaged):
    // it is copied aside before the first write replaces it.
    uint8_t m_bKeepAside = 0;
    // The last read failed: the next operation for this key reads again.
    uint8_t m_bReadAgain = 0;
    // The image's bytes were cleared (the first take-over does it).
    uint8_t m_bCleared = 0;
};

// What the save system needs of the running game: the save stream of a slot written and
// read, and whether a game that loading would drop is in progress.
class ISaveGameHost
{
  public:
    virtual ~ISaveGameHost() = default;
    virtual bool WriteSaveGame(CSaveGameStream& stream) = 0;
    virtual bool ReadSaveGame(CSaveGameStream& stream, int32_t mode) = 0;
    virtual bool IsGameStarted() = 0;
    // Set while a game-over sequence runs.
    virtual bool IsGameOver() = 0;
    virtual bool IsCourseActive() = 0;
};

// The game object as the host (the default); a test may install its own (null restores).
ISaveGameHost& GetSaveGameHost();
void SetSaveGameHost(ISaveGameHost* host);

class CSaveLoad2
{
  public:
    static constexpr int kRecords = 4;
    enum EStep : uint32_t
    {
        kStepIdle,
        kStepReadRequested,
        kStepReading,
        kStepDecide,
        kStepLoadSlot,
        kStepWriting,
        kStepWaitPrompt,
    };
    enum EOperation : uint32_t
    {
        kOpNone,
        kOpLoadRecord,
        kOpStoreBlocks,
        kOpLoadGame,
        kOpSaveGame,
        kOpLoadStats,
    };
    enum EPrompt : uint32_t
    {
        kPromptNone,
        kPromptReading,
        kPromptLoading,
        kPromptWriting,
        kPromptChooser,
        kPromptNoSpace,
        kPromptLoseGame,
        kPromptOverwrite,
        kPromptSaveAfterUpdate,
        kPromptError,
    };
    static constexpr uint16_t kTextWriteError = 10044;
    static constexpr uint16_t kTextReadError = 10045;
    // The argument of the two confirmations that means back to the chooser.
    static constexpr int32_t kBackToChooser = -42;

    CSaveLoad2();
    virtual ~CSaveLoad2() = default;

    // The running operation, 0 while idle.
    int32_t GetState() const { return int32_t(m_uOperation); }
    // Sets the operation directly (flows and tests).
    void SetState(int32_t operation) { m_uOperation = uint32_t(operation); }
    // The per-frame step of the application's update.
    void LoadSlot() { Update(); }
    void Update();
    // Closes the prompt; the platform part then disables file access for the run.
    virtual void Shutdown();
    // Starts an operation (1 to 5) for a player (above 3: the primary player). True when
    // started.
    bool Process(uint32_t operation, int32_t player);
    // Closes the save system's prompt and releases the network pause.
    void Abort();
    // Ends a running operation: its prompt closes and the system is idle again.
    void FinishOperation();
    bool IsBusy() const { return m_bPending || m_uOperation != kOpNone; }
    void SetPending(bool on) { m_bPending = on; }
    bool SelectRecord(int32_t player);
    bool HasRecord(int32_t player) const;
    bool HasSavedGames(int32_t player) const;
    // Runs an operation for every active local player in turn (mode below 6).
    void SaveAllPlayers(uint32_t mode);
    // A chooser option was picked.
    void ChooseFile(int32_t slot);
    // The overwrite and drop-the-game confirmations (kBackToChooser: the chooser again).
    void ConfirmOverwrite(int32_t argument) { Confirm(argument); }
    void ConfirmLoseGameState(int32_t argument) { Confirm(argument); }
    // The accept command of the prompt after a first load.
    void SaveAfterUpdatePrompt();
    uint32_t GetProfileKey() const { return m_uProfileKey; }

    // Writes save-stream bytes into a slot (0..9) of the player's record in memory: the
    // bytes (at most a slot's room), the description as its name, the slot moved to the
    // front of the order, the blocks stored; the file is written by a later operation
    // 2. False for a bad slot, stream or player.
    bool WriteSlot(int32_t player, int32_t slot, const char* description, const void* stream, int32_t size);

    // Tests and tools: ends any operation and frees every record, so that the next
    // operation reads the file anew.
    void ForgetRecords();

    uint32_t GetStep() const { return m_uStep; }
    uint32_t GetPromptKind() const { return m_uPromptKind; }
    uint16_t GetPromptText() const { return m_uPromptText; }
    int32_t GetChosenSlot() const { return m_iChosenSlot; }
    bool AreOptionsApplied() const { return m_bOptionsApplied != 0; }
    // The start screen clears it so that its accept loads the profile again.
    void ClearOptionsApplied() { m_bOptionsApplied = 0; }
    bool HoldsNetworkPause() const { return m_bNetworkPause != 0; }
    const SSavePlayerRecord* FindRecord(int32_t player) const;

  protected:
    virtual bool ReadFile();
    virtual bool WriteFile();
    virtual bool RequestRead();
    virtual void Poll() {}
    // The platform user id, the owner of the file.
    virtual uint64_t GetUserId() const { return 0; }

    void SetStep(uint32_t step);
    void SetOperation(uint32_t operation);
    bool ShowPrompt(uint32_t kind, uint16_t text);
    void ClosePrompt();
    void ShowError(bool writing);
    void ShowErrorForOperation() { ShowError(m_uOperation == kOpStoreBlocks || m_uOperation == kOpSaveGame); }
    // Clears the header of a foreign, old or damaged image and marks the file to be kept
    // aside.
    void ValidateImage(SSavePlayerRecord& record);
    bool ApplyBlocks(SSavePlayerRecord& record);
    bool StoreBlocks(SSavePlayerRecord& record);
    void TakeOver(SSavePlayerRecord& record, uint32_t key, bool fileBacked);
    int32_t GetPrimaryPlayer() const;

  private:
    void DecideByOperation();
    void LoadChosenSlot();
    void BuildChooser();
    void Confirm(int32_t argument);
    // Writes the running game into a slot of the current record; false (slot untouched)
    // when the index is bad or the game's stream could not be written.
    bool WriteChosenSlot(int32_t slot);
    bool CommitSlot(SSavePlayerRecord& record, int32_t slot, const char* description, const void* bytes,
                    int32_t size);
    void ContinueSaveAll();

  protected:
    SSavePlayerRecord m_aRecords[kRecords];
    SSavePlayerRecord* m_pCurrent = nullptr;
    uint32_t m_uStep = kStepIdle;
    uint32_t m_uOperation = kOpNone;
    uint32_t m_uPromptKind = kPromptNone;
    uint16_t m_uPromptText = 0;
    float m_fPromptTime = 0.0f;
    uint32_t m_uProfileKey = SSavePlayerRecord::kFree;
    int32_t m_iChosenSlot = -1;
    int32_t m_iPlayerCursor = -1;
    uint32_t m_uSaveAllMode = 0;
    bool m_bPending = false;
    uint8_t m_bOptionsApplied = 0;
    uint8_t m_bNetworkPause = 0;
    uint8_t m_bChooserCancel = 0;
    // Updates since the waited-on prompt was found closed (its answer may still be queued).
    static constexpr uint8_t kAnswerUpdates = 2;
    uint8_t m_uClosedUpdates = 0;
};

// The platform part: "game.sav" in "SavesDir" under the installation folder.
class CSaveLoad2_X64 : public CSaveLoad2
{
  public:
    void Shutdown() override;
    // Tests and tools: a base folder and user id in place of the platform's (a null
    // folder means none).
    void SetPlatformOverride(const char* baseFolder, uint64_t userId);
    void ClearPlatformOverride() { m_bOverride = false; }
    void SetFileEnabled(bool on) { m_bFileEnabled = on; }

  protected:
    bool ReadFile() override;
    bool WriteFile() override;
    bool RequestRead() override;
    void Poll() override;
    uint64_t GetUserId() const override;

  private:
    const char* GetBaseFolder() const;

    bool m_bReadRequest = false;
    bool m_bFileEnabled = true;
    bool m_bOverride = false;
    uint64_t m_uOverrideUser = 0;
    char m_szOverrideFolder[1024] = {};
};

// The singleton; its first use also registers the save system's script commands.
CSaveLoad2_X64& GetSaveLoad();
// Tests: the script commands act on this system instead of the singleton (null: the
// singleton again).
void SetSaveLoadCommandTarget(CSaveLoad2* target);
// The object the answers go to: the installed target, else the game's save system.
CSaveLoad2& GetSaveLoadCommandTarget();
