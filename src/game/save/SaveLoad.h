// The save system: four in-memory "game.sav" images, one per local player (only the
// primary player's is read from and written to disk), and the step machine that loads a
// player's record, stores the options block and writes the file over several frames,
// speaking to the player through popup prompts.
#pragma once
#include <cstdint>

#include "game/save/SaveImage.h"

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
};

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
    };
    enum EPrompt : uint32_t
    {
        kPromptNone,
        kPromptReading = 1,
        kPromptWriting = 3,
        kPromptSaveAfterUpdate = 8,
        kPromptError = 9,
    };
    static constexpr uint16_t kTextWriteError = 10044;
    static constexpr uint16_t kTextReadError = 10045;

    CSaveLoad2();
    virtual ~CSaveLoad2() = default;

    // The running operation, 0 while idle.
    int32_t GetState() const { return int32_t(m_uOperation); }
    // Sets the operation directly (flows and tests).
    void SetState(int32_t operation) { m_uOperation = uint32_t(operation); }
    // The per-frame step of the application's update.
    void LoadSlot() { Update(); }
    void Update();
    // Closes the prompt and disables file access for the rest of the run.
    virtual void Shutdown();
    // Starts operation 1 (load the player's record) or 2 (store the options block and
    // write); the other operations are not offered. True when started.
    bool Process(uint32_t operation, int32_t player);
    void Abort();
    bool IsBusy() const { return m_bPending || m_uOperation != kOpNone; }
    void SetPending(bool on) { m_bPending = on; }
    bool SelectRecord(int32_t player);
    bool HasRecord(int32_t player) const;
    bool HasSavedGames(int32_t player) const;
    // The accept command of the prompt after a first load.
    void SaveAfterUpdatePrompt();

    // Writes a save stream into a slot (0..9) of the player's record in memory: the
    // stream's bytes (at most a slot's room), the description as its name, the slot
    // moved to the front of the order, the options block stored; the file is written by
    // a later operation 2. False for a bad slot, stream or player.
    bool WriteSlot(int32_t player, int32_t slot, const char* description, const void* stream, int32_t size);

    uint32_t GetStep() const { return m_uStep; }
    uint32_t GetPromptKind() const { return m_uPromptKind; }
    uint16_t GetPromptText() const { return m_uPromptText; }
    bool AreOptionsApplied() const { return m_bOptionsApplied != 0; }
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
    // Clears the header of a foreign, old or damaged image and marks the file to be kept
    // aside.
    void ValidateImage(SSavePlayerRecord& record);
    bool ApplyBlocks(SSavePlayerRecord& record);
    bool StoreBlocks(SSavePlayerRecord& record);
    void TakeOver(SSavePlayerRecord& record, uint32_t key, bool fileBacked);

    SSavePlayerRecord m_aRecords[kRecords];
    SSavePlayerRecord* m_pCurrent = nullptr;
    uint32_t m_uStep = kStepIdle;
    uint32_t m_uOperation = kOpNone;
    uint32_t m_uPromptKind = kPromptNone;
    uint16_t m_uPromptText = 0;
    float m_fPromptTime = 0.0f;
    uint32_t m_uProfileKey = SSavePlayerRecord::kFree;
    bool m_bPending = false;
    uint8_t m_bOptionsApplied = 0;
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

CSaveLoad2_X64& GetSaveLoad();
