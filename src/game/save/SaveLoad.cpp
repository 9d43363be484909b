// The save system's step machine: player records, operations 1 to 5, the chooser and
// its confirmations, slot writes and loads, and the prompts it shows.
#include "game/save/SaveLoad.h"

#include <cstring>

#include "core/Clock.h"
#include "core/Command.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online/ProfileInfo.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr int kPromptLayer = 1;
constexpr float kNoticeSeconds = 2.0f;
constexpr uint32_t kOnlineGame = 2;

// Kinds 1 to 3 are notices that ask nothing: another prompt may replace them, SelectRecord may
// proceed while one is waited on, and Update closes them by time.
bool IsBusyNotice(uint32_t kind)
{
    return kind >= 1 && kind <= 3;
}

// The answer picks the error text (write or read) and decides whether an online game is paused for
// the operation.
bool IsWriting(uint32_t operation)
{
    return operation == CSaveLoad2::kOpStoreBlocks || operation == CSaveLoad2::kOpSaveGame;
}

const char* Text(uint16_t id)
{
    // A string that is not found becomes an empty text, so callers can pass the result on without
    // a null check.
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

// The running game object answers for the save system.
class CGameSaveHost final : public ISaveGameHost
{
  public:
    bool WriteSaveGame(CSaveGameStream& stream) override { return GetGameObject().WriteSaveGame(stream); }
    bool ReadSaveGame(CSaveGameStream& stream, int32_t mode) override
    {
        return GetGameObject().ReadSaveGame(stream, mode, false);
    }
    bool IsGameStarted() override { return GetGameObject().IsGameStarted(); }
    bool IsGameOver() override { return GetGameObject().GetStateFlag0(); }
    // With this host the lose-game question therefore depends on the started and over states
    // alone.
    bool IsCourseActive() override { return false; }
};

CGameSaveHost s_gameHost;
ISaveGameHost* s_pHost = nullptr;

// A slot's stream is written here first, so a failed write leaves the slot as it was.
uint8_t s_auScratch[CSaveGameStream::kCapacity];
} // namespace

ISaveGameHost& GetSaveGameHost()
{
    return s_pHost ? *s_pHost : s_gameHost;
}

// The pointer is kept without ownership, so the host must stay alive until it is replaced. Null
// brings back the running game object.
void SetSaveGameHost(ISaveGameHost* host)
{
    s_pHost = host;
}

CSaveLoad2::CSaveLoad2()
{
    // The images' bytes are cleared when a record is first taken over: clearing all four
    // here would touch megabytes at start-up that most runs never use.
    for (SSavePlayerRecord& record : m_aRecords)
        saveimage::ClearHeader(record.m_image);
}

// Ends whatever is running, then marks each record free so that the next TakeOver treats it as
// new. The image bytes and m_bCleared stay, because TakeOver clears the header again anyway.
void CSaveLoad2::ForgetRecords()
{
    CSaveLoad2::Shutdown(); // the base part only: file access stays as it is
    for (SSavePlayerRecord& record : m_aRecords)
    {
        record.m_uKey = SSavePlayerRecord::kFree;
        record.m_bKeepAside = 0;
        record.m_bReadAgain = 0;
        record.m_fLastUse = 0.0f;
    }
    // Without a current record Update does nothing after Poll, and late answers to the chooser or
    // a confirmation are refused.
    m_pCurrent = nullptr;
}

// Records are keyed by the player's pad index, not by the player number, so the number is
// translated first. Null when the player is outside 0..3 or has no record yet.
const SSavePlayerRecord* CSaveLoad2::FindRecord(int32_t player) const
{
    if (player < 0 || player > 3) return nullptr;
    const uint32_t key = uint32_t(GetProfileInfo().GetPadIndex(player));
    for (const SSavePlayerRecord& record : m_aRecords)
        if (record.m_uKey == key) return &record;
    return nullptr;
}

bool CSaveLoad2::HasRecord(int32_t player) const
{
    return GetProfileInfo().IsSignedIn(player) && FindRecord(player) != nullptr;
}

bool CSaveLoad2::HasSavedGames(int32_t player) const
{
    const SSavePlayerRecord* record = GetProfileInfo().IsSignedIn(player) ? FindRecord(player) : nullptr;
    return record && record->m_image.m_iUsedSlots > 0;
}

// Chooses the record to work on without changing it: the player's own, else the first free one,
// else the least recently used. Process calls TakeOver next, which puts the new key into it.
bool CSaveLoad2::SelectRecord(int32_t player)
{
    if (player < 0 || player > 3 || !GetProfileInfo().IsSignedIn(player)) return false;
    // A running operation blocks the choice, since switching m_pCurrent would move its later steps
    // to another player's image. An operation that merely waits for a busy notice to time out has
    // finished its work and may be replaced.
    if (m_uOperation != kOpNone && !(m_uStep == kStepWaitPrompt && IsBusyNotice(m_uPromptKind))) return false;
    const uint32_t key = uint32_t(GetProfileInfo().GetPadIndex(player));
    SSavePlayerRecord* exact = nullptr;
    SSavePlayerRecord* freeRecord = nullptr;
    SSavePlayerRecord* oldest = nullptr;
    for (SSavePlayerRecord& record : m_aRecords)
    {
        if (record.m_uKey == key)
        {
            exact = &record;
            break;
        }
        if (!freeRecord && record.m_uKey == SSavePlayerRecord::kFree) freeRecord = &record;
        // With last uses of 12.0, 5.0, 9.0 and 7.5 seconds and no match or free record, the second
        // record is reused.
        if (!oldest || record.m_fLastUse < oldest->m_fLastUse) oldest = &record;
    }
    m_pCurrent = exact ? exact : (freeRecord ? freeRecord : (oldest ? oldest : &m_aRecords[0]));
    // Kept apart from the record, which may still hold the previous player's key until TakeOver
    // runs.
    m_uProfileKey = key;
    return true;
}

// Gives the record to the key. The use time and the file-backed mark are refreshed on every call;
// the rest is reset only for a new key or a record still waiting to be read.
void CSaveLoad2::TakeOver(SSavePlayerRecord& record, uint32_t key, bool fileBacked)
{
    record.m_bFileBacked = fileBacked ? 1 : 0;
    record.m_fLastUse = GetClock().GetSeconds(false);
    if (record.m_uKey == key && !record.m_bReadAgain) return;
    if (!record.m_bCleared)
    {
        std::memset(&record.m_image, 0, sizeof(record.m_image));
        record.m_bCleared = 1;
    }
    // Also done when the same key is read again, so nothing left from a failed read can pass for
    // saved games.
    saveimage::ClearHeader(record.m_image);
    record.m_uKey = key;
    record.m_auNewFlags[0] = record.m_auNewFlags[1] = record.m_auNewFlags[2] = 1;
    record.m_bKeepAside = 0;
    // Process sees this flag and starts with a read instead of deciding on an empty table.
    record.m_bReadAgain = 1;
}

int32_t CSaveLoad2::GetPrimaryPlayer() const
{
    // The player slots' primary controller, else the input service's; with neither the
    // first player is the primary one.
    int32_t controller = GetMultiplayer().GetPrimaryController();
    if (controller < 0) controller = GetInput().GetPrimaryController();
    return controller < 0 ? 0 : GetInput().GetPlayerForController(controller);
}

// Starts one operation for one player; the later work happens in Update and in the answers to
// prompts. A player outside 0..3, negative ones included, means the primary player. False when
// nothing was started; a player who is not signed in is refused without a message, the other
// failures past the range check show an error.
bool CSaveLoad2::Process(uint32_t operation, int32_t player)
{
    if (operation < kOpLoadRecord || operation > kOpLoadStats) return false;
    const int32_t primary = GetPrimaryPlayer();
    if (uint32_t(player) > 3)
    {
        if (uint32_t(primary) > 3)
        {
            ShowError(IsWriting(operation));
            return false;
        }
        player = primary;
    }
    if (GetProfileInfo().GetSignInState(player) == 0) return false;
    if (!SelectRecord(player))
    {
        ShowError(IsWriting(operation));
        return false;
    }
    m_uPromptKind = kPromptNone;
    // Only the primary player's record is file-backed, which is what lets ApplyBlocks and
    // StoreBlocks exchange the shared options with it.
    TakeOver(*m_pCurrent, m_uProfileKey, player == primary);
    // A new record or one whose read failed must be read; else the image is current.
    SetStep(m_pCurrent->m_bReadAgain ? kStepReadRequested : kStepDecide);
    SetOperation(operation);
    return true;
}

// Starts or ends an operation. Ending lifts the network pause, drops the prompt kind and goes back
// to the idle step, in that order before a save-all may start its next player.
void CSaveLoad2::SetOperation(uint32_t operation)
{
    m_uOperation = operation;
    if (IsWriting(operation) && GetNetPlayManager().HasState(kOnlineGame))
    {
        // The other machines wait while this one writes.
        GetNetMenuManager().SetMenuPause(true);
        m_bNetworkPause = 1;
        GetCommand().Execute("runscript openWaitingDialog()");
    }
    if (operation != kOpNone) return;
    // m_bNetworkPause remembers that the pause was set here, so a menu pause from elsewhere is
    // left alone.
    if (m_bNetworkPause && GetNetMenuManager().IsMenuPaused()) GetNetMenuManager().SetMenuPause(false);
    m_bNetworkPause = 0;
    // A busy notice still up goes with its operation, so no notice outlives it.
    if (IsBusyNotice(m_uPromptKind)) ClosePrompt();
    m_uPromptKind = kPromptNone;
    SetStep(kStepIdle);
    // Must stay last: ContinueSaveAll can start a new operation through Process, and any reset
    // after it would wipe that operation's step and prompt.
    if (m_uSaveAllMode != 0) ContinueSaveAll();
}

// Entering a step runs its action at once. Steps without an action here, such as kStepDecide, are
// carried out by Update.
void CSaveLoad2::SetStep(uint32_t step)
{
    m_uStep = step;
    switch (step)
    {
    case kStepReadRequested:
        if (RequestRead()) ShowPrompt(kPromptReading, 3402);
        break;
    case kStepReading:
        ReadFile();
        break;
    case kStepLoadSlot:
        // Only the notice goes up now; Update does the loading, so the notice is already open when
        // that work starts.
        ShowPrompt(kPromptLoading, 10053);
        break;
    case kStepWriting:
        if (WriteFile()) ShowPrompt(kPromptWriting, 10054);
        break;
    default:
        break;
    }
}

// Fills the open popup for the current operation. Each option carries a script command with its
// slot number, and that number comes back through ChooseFile.
void CSaveLoad2::BuildChooser()
{
    CPopupDialog& popup = GetPopupDialog();
    const SSaveImage& image = m_pCurrent->m_image;
    const int32_t used = image.m_iUsedSlots;
    if ((m_uOperation == kOpLoadGame || m_uOperation == kOpLoadStats) && used <= 0)
    {
        popup.SetText(Text(3401));
        popup.AddOption(Text(2039), "saveloadAbort()", "", true, false, false);
        // Turns cancel off, which leaves the one option as the way out. ShowPrompt reads this flag
        // after the call, not before.
        if (m_uOperation == kOpLoadGame) m_bChooserCancel = 0;
        return;
    }
    popup.SetText(Text(m_uOperation == kOpSaveGame ? 2022 : m_uOperation == kOpLoadGame ? 2021 : 2157));
    char command[32];
    if (m_uOperation == kOpSaveGame && used < SSaveImage::kSlots)
    {
        // The entry for a new save is offered while fewer than ten slots are used and names the
        // lowest free slot; with slots 0, 1 and 3 taken the command is "saveloadChooseFile(2)".
        const int32_t free = saveimage::FindFreeSlot(image);
        if (free >= 0 &&
            FormatToStringBuffer(command, int32_t(sizeof(command)), "saveloadChooseFile(%d)", free) > 0)
            popup.AddOption(Text(2023), command, "", true, false, false);
    }
    // The header check keeps the count within 0..10 and the entries within 0..9.
    for (int32_t i = 0; i < used && i < SSaveImage::kSlots; ++i)
    {
        const int32_t slot = image.m_aiOrder[i];
        if (slot < 0 || slot >= SSaveImage::kSlots || image.m_aSlots[slot].m_uMagic != kSaveMagic) continue;
        if (!image.m_aszNames[slot][0]) continue; // an option without a text is not added
        if (FormatToStringBuffer(command, int32_t(sizeof(command)), "saveloadChooseFile(%d)", slot) > 0)
            popup.AddOption(image.m_aszNames[slot], command, "", true, false, false);
    }
}

// Builds and opens a prompt on the save layer. A question makes the operation wait in
// kStepWaitPrompt, while a busy notice leaves the step as it is, so the work behind it goes on.
bool CSaveLoad2::ShowPrompt(uint32_t kind, uint16_t text)
{
    // A question on screen gives way to an error only. Code that moves from one question to the
    // next must therefore set the kind to kPromptNone first, as ChooseFile and Confirm do.
    if (m_uPromptKind != kPromptNone && !IsBusyNotice(m_uPromptKind) && kind != kPromptError) return false;
    if (kind == kPromptChooser) m_bChooserCancel = 1;
    m_uPromptKind = kind;
    m_uPromptText = text;
    m_fPromptTime = GetClock().GetSeconds(true);
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(kPromptLayer);
    popup.SetText(Text(text));
    char command[64];
    // This relies on the order of the prompt kinds: kPromptError and everything above it can be
    // cancelled unless the chooser decides otherwise.
    bool canCancel = kind >= kPromptError || kind == kPromptNoSpace;
    switch (kind)
    {
    case kPromptChooser:
        BuildChooser();
        canCancel = m_bChooserCancel != 0;
        break;
    case kPromptLoseGame:
    case kPromptOverwrite:
    {
        const char* format = kind == kPromptLoseGame ? "saveloadLoseGameState(%d)" : "saveloadOverwrite(%d)";
        popup.SetText(Text(kind == kPromptLoseGame ? 3317 : 3403));
        FormatToStringBuffer(command, int32_t(sizeof(command)), format, kBackToChooser);
        popup.AddOption(Text(2027), command, "", true, false, false);
        // Both options run the same command, and the argument tells them apart. Confirm compares
        // it with kBackToChooser and takes the slot itself from m_iChosenSlot.
        FormatToStringBuffer(command, int32_t(sizeof(command)), format, m_iChosenSlot);
        popup.AddOption(Text(2026), command, "", true, false, false);
        break;
    }
    case kPromptSaveAfterUpdate:
        popup.SetScriptOk("saveLoadSaveAfterDLCUpdatePrompt()");
        popup.AddOption(Text(2050), "saveLoadSaveAfterDLCUpdatePrompt()", "", true, false, false);
        break;
    default:
        break;
    }
    popup.SetLayer(kPromptLayer);
    popup.SetCanCancel(canCancel);
    if (canCancel) popup.SetScriptCancel("saveloadAbort()");
    popup.SetLayerStyle(GetProfileInfo().FindPlayerByPad(int32_t(m_uProfileKey)), kPromptLayer);
    popup.Show();
    if (!IsBusyNotice(kind)) m_uStep = kStepWaitPrompt;
    // Restarts the grace count that Update keeps after a prompt has closed.
    m_uClosedUpdates = 0;
    return true;
}

// Does nothing when no prompt is recorded, so it can be called more than once and leaves the layer
// alone after an answer has already cleared the kind.
void CSaveLoad2::ClosePrompt()
{
    if (m_uPromptKind == kPromptNone) return;
    m_uPromptKind = kPromptNone;
    GetPopupDialog().Close(kPromptLayer);
}

// Reports the failure and shows it over any other prompt. It does not end the operation: Update
// does that once the prompt has closed, and a save-all then goes on with the next player.
void CSaveLoad2::ShowError(bool writing)
{
    const uint16_t text = writing ? kTextWriteError : kTextReadError;
    ReportError("%s: %s\n", writing ? "save failed" : "load failed", Text(text));
    ShowPrompt(kPromptError, writing ? kTextWriteError : kTextReadError);
}

// Takes down the prompt and the network pause but leaves the operation and its step;
// FinishOperation and Shutdown end those as well.
void CSaveLoad2::Abort()
{
    ClosePrompt();
    if (m_bNetworkPause && GetNetMenuManager().IsMenuPaused()) GetNetMenuManager().SetMenuPause(false);
    m_bNetworkPause = 0;
}

void CSaveLoad2::FinishOperation()
{
    Abort();
    // Cleared before the operation ends, otherwise SetOperation would go on to the next player of
    // a save-all.
    m_uSaveAllMode = 0;
    SetOperation(kOpNone);
}

void CSaveLoad2::Shutdown()
{
    Abort();
    m_uSaveAllMode = 0;
    SetOperation(kOpNone);
}

// Replaces an unusable header by an empty one in memory. The blocks flag becomes 0 too, so a
// kOpLoadRecord that follows stores fresh blocks instead of applying the rejected ones.
void CSaveLoad2::ValidateImage(SSavePlayerRecord& record)
{
    const ESaveHeader header = saveimage::CheckHeader(record.m_image, GetUserId());
    if (header == kSaveHeaderValid || header == kSaveHeaderNew) return;
    ReportError("game.sav: %s; it is kept aside and replaced by an empty table at the next save\n",
                header == kSaveHeaderForeign ? "another user's or another version's file"
                                             : "damaged slot table");
    saveimage::ClearHeader(record.m_image);
    record.m_bKeepAside = 1;
}

// Copies the blocks from the image into the game. The profile is restored for any player, the
// options only from the file-backed record, since there is one set of options for the whole game.
// False when the player or the size of the profile data does not fit, before anything is copied.
bool CSaveLoad2::ApplyBlocks(SSavePlayerRecord& record)
{
    CProfileInfo& profiles = GetProfileInfo();
    const int32_t player = profiles.FindPlayerByPad(int32_t(record.m_uKey));
    uint8_t* data = profiles.GetPlayerData(player);
    const int32_t size = profiles.GetPlayerDataSize(player);
    if (uint32_t(player) > 3 || !data || size <= 0 || size > SSaveImage::kProfileSize) return false;
    std::memcpy(data, record.m_image.m_auProfile, size_t(size));
    if (!record.m_bFileBacked) return true;
    COptions& options = GetOptions();
    options.PushOptions(COptions::kMaskProgress | COptions::kMaskSettings);
    std::memcpy(options.GetRecord().m_au, record.m_image.m_auOptions, SOptionsRecord::kSize);
    options.ApplyOptions(COptions::kMaskProgress);
    return true;
}

// The reverse of ApplyBlocks: it fills the image in memory and leaves the writing to the
// kStepWriting step.
bool CSaveLoad2::StoreBlocks(SSavePlayerRecord& record)
{
    CProfileInfo& profiles = GetProfileInfo();
    const int32_t player = profiles.FindPlayerByPad(int32_t(record.m_uKey));
    const uint8_t* data = profiles.GetPlayerData(player);
    const int32_t size = profiles.GetPlayerDataSize(player);
    if (uint32_t(player) > 3 || !data || size <= 0 || size > SSaveImage::kProfileSize) return false;
    std::memcpy(record.m_image.m_auProfile, data, size_t(size));
    // A record that is not file-backed keeps the options already in a valid image. Without a valid
    // header it gets the default options rather than the primary player's.
    if (!record.m_bFileBacked && saveimage::CheckHeader(record.m_image, GetUserId()) == kSaveHeaderValid)
    {
        record.m_auNewFlags[2] = 1;
        return true;
    }
    const SOptionsRecord& source =
        record.m_bFileBacked ? GetOptions().GetRecord() : GetOptions().GetDefaultRecord();
    std::memcpy(record.m_image.m_auOptions, source.m_au, SOptionsRecord::kSize);
    record.m_image.m_uBlocksValid = 1;
    saveimage::WriteHeader(record.m_image, GetUserId());
    record.m_auNewFlags[2] = 1;
    return true;
}

// The answer to the prompt DecideByOperation shows after changing a save's marker. Writing the
// image now makes that change last.
void CSaveLoad2::SaveAfterUpdatePrompt()
{
    if (!m_pCurrent || m_uPromptKind != kPromptSaveAfterUpdate)
    {
        ReportError("CSaveLoad2::SaveAfterUpdatePrompt(): no first-load prompt is shown; refused\n");
        return;
    }
    m_pCurrent->m_auNewFlags[2] = 1;
    m_uPromptKind = kPromptNone;
    // The write needs an operation to belong to: Update returns at once while there is none.
    if (m_uOperation == kOpNone) m_uOperation = kOpStoreBlocks;
    SetStep(kStepWriting);
}

// Puts a finished stream into a slot, moves the slot to the front of the order and refreshes the
// header and blocks. The bounds are checked before the first byte is copied, so a stream that is
// too large leaves the image alone. Everything here happens in memory.
bool CSaveLoad2::CommitSlot(SSavePlayerRecord& record, int32_t slot, const char* description,
                            const void* bytes, int32_t size)
{
    if (slot < 0 || slot >= SSaveImage::kSlots || size < 0 || size > SSaveSlot::kRoom || (size > 0 && !bytes))
        return false;
    SSaveImage& image = record.m_image;
    // A full order that lacks the slot cannot take it (the header check prevents it).
    if (image.m_aSlots[slot].m_uMagic != kSaveMagic && image.m_iUsedSlots >= SSaveImage::kSlots) return false;
    if (size > 0) std::memcpy(image.m_aSlots[slot].m_auData, bytes, size_t(size));
    // Clears what a longer earlier save left behind: a stream of 200000 bytes is followed by
    // 130000 zero bytes.
    std::memset(image.m_aSlots[slot].m_auData + size, 0, size_t(SSaveSlot::kRoom - size));
    saveimage::SetSlotName(image, slot, description);
    if (!saveimage::TouchSlot(image, slot)) return false;
    saveimage::WriteHeader(image, GetUserId());
    record.m_auNewFlags[2] = 1;
    return StoreBlocks(record);
}

// Stores a ready stream for a player who already has a record; it does not create one and starts
// no write step. The cast is sound because the records are members of this object, which is not
// const here.
bool CSaveLoad2::WriteSlot(int32_t player, int32_t slot, const char* description, const void* stream,
                           int32_t size)
{
    SSavePlayerRecord* record = const_cast<SSavePlayerRecord*>(FindRecord(player));
    return record && CommitSlot(*record, slot, description, stream, size);
}

// Has the game write its state into the scratch buffer and commits that to the slot. A host that
// refuses or a stream that fails returns false before the image is touched.
bool CSaveLoad2::WriteChosenSlot(int32_t slot)
{
    if (!m_pCurrent || slot < 0 || slot >= SSaveImage::kSlots) return false;
    GetCommand().Execute("runscript checkpointSave()");
    CSaveGameStream stream;
    stream.BeginWrite(s_auScratch, int32_t(sizeof(s_auScratch)));
    if (!GetSaveGameHost().WriteSaveGame(stream) || stream.HasFailed()) return false;
    return CommitSlot(*m_pCurrent, slot, stream.m_sDescription.c_str(), s_auScratch, stream.GetUsed());
}

void CSaveLoad2::ChooseFile(int32_t slot)
{
    // Only an answer to the chooser counts: before it is shown the image may not be read
    // yet, and a slot written into it would replace the saved games on disk.
    if (!m_pCurrent || m_uOperation < kOpLoadGame || m_uPromptKind != kPromptChooser ||
        m_uStep != kStepWaitPrompt)
    {
        ReportError("CSaveLoad2::ChooseFile(%d): no save chooser is shown; refused\n", int(slot));
        return;
    }
    // The press has used up the chooser. With the kind left set, ShowPrompt would refuse the
    // question that may follow.
    m_uPromptKind = kPromptNone;
    m_iChosenSlot = slot;
    const bool inRange = slot >= 0 && slot < SSaveImage::kSlots;
    if (m_uOperation == kOpSaveGame)
    {
        // A slot in use is not written yet: m_iChosenSlot holds it until Confirm gets the answer.
        // A free slot is written at once, and a number out of range fails in WriteChosenSlot and
        // ends in the write error.
        if (inRange && m_pCurrent->m_image.m_aSlots[slot].m_uMagic == kSaveMagic)
            ShowPrompt(kPromptOverwrite, 3403);
        else if (WriteChosenSlot(slot))
            SetStep(kStepWriting);
        else
            ShowError(true);
        return;
    }
    ISaveGameHost& host = GetSaveGameHost();
    // A load replaces the running game, so one that is started and not yet over is asked about
    // first.
    if ((host.IsGameStarted() && !host.IsGameOver()) || host.IsCourseActive())
        ShowPrompt(kPromptLoseGame, 3317);
    else
        SetStep(kStepLoadSlot);
}

// The answer to the lose-game or overwrite question. Going back reopens the chooser; any other
// argument accepts and uses the slot stored by ChooseFile.
void CSaveLoad2::Confirm(int32_t argument)
{
    // Read before the kind is cleared below, because the branches still need to know which
    // question was answered.
    const uint32_t shown = m_uPromptKind;
    if (!m_pCurrent || m_uOperation == kOpNone || (shown != kPromptLoseGame && shown != kPromptOverwrite))
    {
        ReportError("CSaveLoad2::Confirm(%d): no save confirmation is shown; refused\n", int(argument));
        return;
    }
    m_uPromptKind = kPromptNone;
    if (argument == kBackToChooser)
    {
        ShowPrompt(kPromptChooser, 0);
        return;
    }
    if (shown == kPromptLoseGame)
        SetStep(kStepLoadSlot);
    else if (shown == kPromptOverwrite)
    {
        if (WriteChosenSlot(m_iChosenSlot))
            SetStep(kStepWriting);
        else
            ShowError(true);
    }
}

// Runs from Update while the loading notice is up. A lobby that is setting up a host receives the
// save; otherwise the running game reads it.
void CSaveLoad2::LoadChosenSlot()
{
    const int32_t slot = m_iChosenSlot;
    SSaveImage& image = m_pCurrent->m_image;
    // ChooseFile passes the number of a load on unchecked, so a slot that is out of range or empty
    // is caught here.
    if (slot < 0 || slot >= SSaveImage::kSlots || image.m_aSlots[slot].m_uMagic != kSaveMagic)
    {
        ShowError(false);
        return;
    }
    CSaveGameStream stream;
    stream.BeginRead(image.m_aSlots[slot].m_auData, SSaveSlot::kRoom);
    const int32_t mode = m_uOperation == kOpLoadStats ? 1 : 0;
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    if (lobby.IsSettingUpHost())
    {
        // The lobby hosts the save: it goes to the joiners before play, not into this game.
        char name[SSaveImage::kNameSize + 1] = {};
        // The buffer is one byte longer than a stored name and starts zeroed, so a name that fills
        // all 50 bytes is still terminated. For kOpLoadStats the name stays empty.
        if (m_uOperation == kOpLoadGame) std::memcpy(name, image.m_aszNames[slot], SSaveImage::kNameSize);
        lobby.SetSaveName(name);
        lobby.SetSaveGame(image.m_aSlots[slot].m_auData, CSaveGameStream::kCapacity, mode == 1);
        // A saved game is a campaign with all content; the match type (co-op or against
        // each other) stays the host's choice, since joiners search by it.
        GetNetPlayManager().GetGameDesc().m_uGameType = 4;
        lobby.SetGameType(4);
        // The difficulty is taken from the game object only after the read succeeded; otherwise
        // the description keeps its earlier value.
        if (mode == 0 && GetSaveGameHost().ReadSaveGame(stream, 3))
            GetNetPlayManager().GetGameDesc().m_uDifficulty = uint8_t(GetGameObject().GetDifficulty());
        GetOptions().ApplyOptions(COptions::kMaskProgress);
        ClosePrompt();
        SetOperation(kOpNone);
        return;
    }
    // A damaged slot is refused by the game's reader and leaves the running game alone.
    if (!GetSaveGameHost().ReadSaveGame(stream, mode))
    {
        ShowError(false);
        return;
    }
    GetOptions().ApplyOptions(COptions::kMaskProgress);
    ClosePrompt();
    SetOperation(kOpNone);
}

// Runs once the image is in memory. Loading the record applies the blocks, storing goes on to the
// write, and the remaining operations open the chooser.
void CSaveLoad2::DecideByOperation()
{
    ValidateImage(*m_pCurrent);
    // An image without stored blocks has nothing to apply, as with a new file or a rejected
    // header, so the current values are stored instead.
    if (m_uOperation == kOpLoadRecord && m_pCurrent->m_image.m_uBlocksValid == 0)
        m_uOperation = kOpStoreBlocks;
    switch (m_uOperation)
    {
    case kOpLoadRecord:
        if (!ApplyBlocks(*m_pCurrent))
        {
            ShowError(false);
            return;
        }
        GetOptions().ApplyOptions(COptions::kMaskProgress);
        if (m_pCurrent->m_bFileBacked)
        {
            m_bOptionsApplied = 1;
            GetOptions().PushBindingsToInput();
        }
        if (saveimage::MarkStartPrompted(m_pCurrent->m_image) &&
            (m_uPromptKind == kPromptNone || IsBusyNotice(m_uPromptKind)))
            ShowPrompt(kPromptSaveAfterUpdate, 11080);
        // A prompt now shown is waited on; a busy notice closes itself after its time.
        if (m_uPromptKind != kPromptNone)
            m_uStep = kStepWaitPrompt;
        else
            SetOperation(kOpNone);
        return;
    case kOpStoreBlocks:
        if (StoreBlocks(*m_pCurrent))
            SetStep(kStepWriting);
        else
            ShowError(true);
        return;
    default:
        ShowPrompt(kPromptChooser, 0);
        return;
    }
}

// Called repeatedly to drive the machine: it polls first, then does the work of the current step.
void CSaveLoad2::Update()
{
    if (m_uOperation == kOpNone) return;
    Poll();
    // Poll can end the operation, so the state is tested again before the step is used.
    if (m_uOperation == kOpNone || !m_pCurrent) return;
    switch (m_uStep)
    {
    case kStepDecide:
        DecideByOperation();
        break;
    case kStepLoadSlot:
        LoadChosenSlot();
        break;
    case kStepWaitPrompt:
        if (GetPopupDialog().IsLayerOpen(kPromptLayer))
        {
            // A notice shown at 10.0 seconds is still up at 12.0 and closes at the first update
            // after that.
            if (IsBusyNotice(m_uPromptKind) && GetClock().GetSeconds(true) - m_fPromptTime > kNoticeSeconds)
            {
                ClosePrompt();
                SetOperation(kOpNone);
            }
        }
        // A prompt answered by a press closes at once and queues its answer, which runs
        // with the frame's commands: the operation waits for it before it ends.
        else if (++m_uClosedUpdates > kAnswerUpdates)
            SetOperation(kOpNone);
        break;
    default:
        break;
    }
}

// Runs an operation for the players one after another. Only the first is started here; the end of
// each operation starts the next through SetOperation.
void CSaveLoad2::SaveAllPlayers(uint32_t mode)
{
    if (mode >= 6) return;
    m_uSaveAllMode = mode;
    // The search begins at the cursor plus one, so -1 makes player 0 the first candidate.
    m_iPlayerCursor = -1;
    ContinueSaveAll();
    // ContinueSaveAll clears the mode when no further player qualifies; a mode already 0 at this
    // point is shown as a write error.
    if (m_uSaveAllMode == 0) ShowError(true);
}

// Finds the next player above the cursor with an active controller and a sign-in. With mode
// kOpSaveGame, primary player 0 and player 2 also present, player 0 gets the chooser and player 2
// then only stores the blocks.
void CSaveLoad2::ContinueSaveAll()
{
    const int32_t primary = GetPrimaryPlayer();
    CProfileInfo& profiles = GetProfileInfo();
    int32_t next = -1;
    for (int32_t p = m_iPlayerCursor + 1; p <= 3 && next < 0; ++p)
        if (GetMultiplayer().IsControllerActive(GetInput().GetControllerIndex(p)) && profiles.IsSignedIn(p) &&
            profiles.HasController(p))
            next = p;
    if (next < 0)
    {
        m_uSaveAllMode = 0;
        return;
    }
    // Moved before Process is called, so a nested call looks further on and does not pick the same
    // player again.
    m_iPlayerCursor = next;
    uint32_t operation = m_uSaveAllMode;
    if (next != primary)
    {
        if (operation == kOpLoadGame) operation = kOpLoadRecord;
        if (operation == kOpSaveGame) operation = kOpStoreBlocks;
    }
    // A player who cannot be started is passed over. The recursion ends because the cursor rises
    // with each call and stops at 3.
    if (!Process(operation, next)) ContinueSaveAll();
}

// Like WriteFile and RequestRead below, this touches no file: it ends the operation and returns
// true.
bool CSaveLoad2::ReadFile()
{
    SetOperation(kOpNone);
    return true;
}

bool CSaveLoad2::WriteFile()
{
    SetOperation(kOpNone);
    return true;
}

bool CSaveLoad2::RequestRead()
{
    SetOperation(kOpNone);
    return true;
}
