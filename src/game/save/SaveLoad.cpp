// The save system's step machine, its player records and the "game.sav" file access of
// the platform part.
#include "game/save/SaveLoad.h"

#include <cstring>

#include "core/Clock.h"
#include "core/data/Strings.h"
#include "game/options/Options.h"
#include "game/save/SaveFile.h"
#include "online/SteamWrapper.h"
#include "os/Os.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr int kPromptLayer = 1;
constexpr float kNoticeSeconds = 2.0f;

bool IsBusyNotice(uint32_t kind)
{
    return kind >= 1 && kind <= 3;
}
} // namespace

CSaveLoad2::CSaveLoad2()
{
    for (SSavePlayerRecord& record : m_aRecords)
    {
        std::memset(&record.m_image, 0, sizeof(record.m_image));
        saveimage::ClearHeader(record.m_image);
    }
}

const SSavePlayerRecord* CSaveLoad2::FindRecord(int32_t player) const
{
    if (player < 0 || player > 3) return nullptr;
    for (const SSavePlayerRecord& record : m_aRecords)
        if (record.m_uKey == uint32_t(player)) return &record;
    return nullptr;
}

bool CSaveLoad2::HasRecord(int32_t player) const
{
    return FindRecord(player) != nullptr;
}

bool CSaveLoad2::HasSavedGames(int32_t player) const
{
    const SSavePlayerRecord* record = FindRecord(player);
    return record && record->m_image.m_iUsedSlots > 0;
}

bool CSaveLoad2::SelectRecord(int32_t player)
{
    if (player < 0 || player > 3) return false;
    if (m_uOperation != kOpNone && !(m_uStep == kStepWaitPrompt && IsBusyNotice(m_uPromptKind))) return false;
    const uint32_t key = uint32_t(player);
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
        if (!oldest || record.m_fLastUse < oldest->m_fLastUse) oldest = &record;
    }
    m_pCurrent = exact ? exact : (freeRecord ? freeRecord : (oldest ? oldest : &m_aRecords[0]));
    m_uProfileKey = key;
    return true;
}

void CSaveLoad2::TakeOver(SSavePlayerRecord& record, uint32_t key, bool fileBacked)
{
    record.m_bFileBacked = fileBacked ? 1 : 0;
    record.m_fLastUse = GetClock().GetSeconds(false);
    if (record.m_uKey == key && !record.m_bReadAgain) return;
    saveimage::ClearHeader(record.m_image);
    record.m_uKey = key;
    record.m_auNewFlags[0] = record.m_auNewFlags[1] = record.m_auNewFlags[2] = 1;
    record.m_bKeepAside = 0;
    record.m_bReadAgain = 1;
}

bool CSaveLoad2::Process(uint32_t operation, int32_t player)
{
    if (operation != kOpLoadRecord && operation != kOpStoreBlocks) return false;
    // The primary player is the first; players above 3 stand for it.
    const int32_t primary = 0;
    if (player > 3 || player < 0) player = primary;
    if (!SelectRecord(player))
    {
        ShowError(operation == kOpStoreBlocks);
        return false;
    }
    m_uPromptKind = kPromptNone;
    TakeOver(*m_pCurrent, m_uProfileKey, player == primary);
    // A new record or one whose read failed must be read; else the image is current.
    SetStep(m_pCurrent->m_bReadAgain ? kStepReadRequested : kStepDecide);
    SetOperation(operation);
    return true;
}

void CSaveLoad2::SetOperation(uint32_t operation)
{
    m_uOperation = operation;
    if (operation == kOpNone)
    {
        m_uPromptKind = kPromptNone;
        SetStep(kStepIdle);
    }
}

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
    case kStepWriting:
        if (WriteFile()) ShowPrompt(kPromptWriting, 10054);
        break;
    default:
        break;
    }
}

bool CSaveLoad2::ShowPrompt(uint32_t kind, uint16_t text)
{
    if (m_uPromptKind != kPromptNone && !IsBusyNotice(m_uPromptKind) && kind != kPromptError) return false;
    m_uPromptKind = kind;
    m_uPromptText = text;
    m_fPromptTime = GetClock().GetSeconds(true);
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(kPromptLayer);
    popup.SetLayer(kPromptLayer);
    const char* shown = GetStrings().Get(text);
    popup.SetText(shown ? shown : "");
    const bool canCancel = kind >= kPromptError;
    popup.SetCanCancel(canCancel);
    if (canCancel) popup.SetScriptCancel("saveloadAbort()");
    if (kind == kPromptSaveAfterUpdate)
    {
        const char* help = GetStrings().Get(2050);
        popup.AddOption(help ? help : "", "saveLoadSaveAfterDLCUpdatePrompt()", "", false, false, false);
    }
    popup.Show();
    if (!IsBusyNotice(kind)) m_uStep = kStepWaitPrompt;
    return true;
}

void CSaveLoad2::ClosePrompt()
{
    if (m_uPromptKind == kPromptNone) return;
    m_uPromptKind = kPromptNone;
    GetPopupDialog().Close(kPromptLayer);
}

void CSaveLoad2::ShowError(bool writing)
{
    ShowPrompt(kPromptError, writing ? kTextWriteError : kTextReadError);
}

void CSaveLoad2::Abort()
{
    ClosePrompt();
}

void CSaveLoad2::Shutdown()
{
    Abort();
    SetOperation(kOpNone);
}

void CSaveLoad2::ValidateImage(SSavePlayerRecord& record)
{
    const ESaveHeader header = saveimage::CheckHeader(record.m_image, GetUserId());
    if (header == kSaveHeaderValid || header == kSaveHeaderNew) return;
    saveimage::ClearHeader(record.m_image);
    record.m_bKeepAside = 1;
}

bool CSaveLoad2::ApplyBlocks(SSavePlayerRecord& record)
{
    if (!record.m_bFileBacked) return true;
    COptions& options = GetOptions();
    options.PushOptions(COptions::kMaskProgress | COptions::kMaskSettings);
    std::memcpy(options.GetRecord().m_au, record.m_image.m_auOptions, SOptionsRecord::kSize);
    options.ApplyOptions(COptions::kMaskProgress);
    return true;
}

bool CSaveLoad2::StoreBlocks(SSavePlayerRecord& record)
{
    const SOptionsRecord& source =
        record.m_bFileBacked ? GetOptions().GetRecord() : GetOptions().GetDefaultRecord();
    if (!record.m_bFileBacked && saveimage::CheckHeader(record.m_image, GetUserId()) == kSaveHeaderValid)
    {
        record.m_auNewFlags[2] = 1;
        return true;
    }
    std::memcpy(record.m_image.m_auOptions, source.m_au, SOptionsRecord::kSize);
    record.m_image.m_uBlocksValid = 1;
    saveimage::WriteHeader(record.m_image, GetUserId());
    record.m_auNewFlags[2] = 1;
    return true;
}

void CSaveLoad2::SaveAfterUpdatePrompt()
{
    if (!m_pCurrent) return;
    m_pCurrent->m_auNewFlags[2] = 1;
    m_uPromptKind = kPromptNone;
    if (m_uOperation == kOpNone) m_uOperation = kOpStoreBlocks;
    SetStep(kStepWriting);
}

bool CSaveLoad2::WriteSlot(int32_t player, int32_t slot, const char* description, const void* stream,
                           int32_t size)
{
    if (slot < 0 || slot >= SSaveImage::kSlots || size < 0 || size > SSaveSlot::kRoom ||
        (size > 0 && !stream))
        return false;
    SSavePlayerRecord* record = const_cast<SSavePlayerRecord*>(FindRecord(player));
    if (!record) return false;
    SSaveImage& image = record->m_image;
    if (size > 0) std::memcpy(image.m_aSlots[slot].m_auData, stream, size_t(size));
    std::memset(image.m_aSlots[slot].m_auData + size, 0, size_t(SSaveSlot::kRoom - size));
    saveimage::SetSlotName(image, slot, description);
    if (!saveimage::TouchSlot(image, slot)) return false;
    saveimage::WriteHeader(image, GetUserId());
    return StoreBlocks(*record);
}

void CSaveLoad2::Update()
{
    if (m_uOperation == kOpNone) return;
    Poll();
    if (m_uOperation == kOpNone || !m_pCurrent) return;
    switch (m_uStep)
    {
    case kStepDecide:
        ValidateImage(*m_pCurrent);
        if (m_uOperation == kOpLoadRecord && m_pCurrent->m_image.m_uBlocksValid == 0)
            m_uOperation = kOpStoreBlocks;
        if (m_uOperation == kOpLoadRecord)
        {
            if (!ApplyBlocks(*m_pCurrent))
            {
                ShowError(false);
                break;
            }
            if (m_pCurrent->m_bFileBacked) m_bOptionsApplied = 1;
            if (saveimage::MarkStartPrompted(m_pCurrent->m_image) &&
                (m_uPromptKind == kPromptNone || IsBusyNotice(m_uPromptKind)))
                ShowPrompt(kPromptSaveAfterUpdate, 11080);
            if (m_uPromptKind != kPromptNone && !IsBusyNotice(m_uPromptKind))
                m_uStep = kStepWaitPrompt;
            else
                SetOperation(kOpNone);
        }
        else if (StoreBlocks(*m_pCurrent))
            SetStep(kStepWriting);
        else
            ShowError(true);
        break;
    case kStepWaitPrompt:
        if (GetPopupDialog().IsLayerOpen(kPromptLayer))
        {
            if (IsBusyNotice(m_uPromptKind) && GetClock().GetSeconds(true) - m_fPromptTime > kNoticeSeconds)
            {
                ClosePrompt();
                SetOperation(kOpNone);
            }
        }
        else
            SetOperation(kOpNone);
        break;
    default:
        break;
    }
}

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

// ---------------------------------------------------------------------------------

void CSaveLoad2_X64::Shutdown()
{
    CSaveLoad2::Shutdown();
    m_bFileEnabled = false;
}

void CSaveLoad2_X64::SetPlatformOverride(const char* baseFolder, uint64_t userId)
{
    m_bOverride = true;
    m_uOverrideUser = userId;
    m_szOverrideFolder[0] = 0;
    if (baseFolder) std::strncpy(m_szOverrideFolder, baseFolder, sizeof(m_szOverrideFolder) - 1);
}

const char* CSaveLoad2_X64::GetBaseFolder() const
{
    if (m_bOverride) return m_szOverrideFolder[0] ? m_szOverrideFolder : nullptr;
    return GetSteamWrapper().GetInstallDir();
}

uint64_t CSaveLoad2_X64::GetUserId() const
{
    return m_bOverride ? m_uOverrideUser : GetSteamWrapper().GetUserId();
}

bool CSaveLoad2_X64::RequestRead()
{
    m_bReadRequest = true;
    return true;
}

void CSaveLoad2_X64::Poll()
{
    if (m_bReadRequest)
    {
        m_bReadRequest = false;
        SetStep(kStepReading);
        return;
    }
    if (m_uStep == kStepWriting)
    {
        if (m_uPromptKind == kPromptNone)
            SetOperation(kOpNone);
        else
            m_uStep = kStepWaitPrompt;
    }
}

bool CSaveLoad2_X64::ReadFile()
{
    if (!m_bFileEnabled || !m_pCurrent)
    {
        ShowError(false);
        return false;
    }
    SSavePlayerRecord& record = *m_pCurrent;
    if (!record.m_bFileBacked)
    {
        record.m_bReadAgain = 0;
        SetStep(kStepDecide);
        return true;
    }
    char path[savefile::kPathSize];
    if (!savefile::MakeSavePath(GetBaseFolder(), path, int32_t(sizeof(path))))
    {
        ShowError(false);
        return false;
    }
    switch (savefile::Read(path, record.m_image))
    {
    case kSaveReadDone:
        record.m_bReadAgain = 0;
        SetStep(kStepDecide);
        return true;
    case kSaveReadMissing:
        // Created with the current options at the write that follows.
        saveimage::ClearHeader(record.m_image);
        record.m_bReadAgain = 0;
        m_uOperation = kOpStoreBlocks;
        SetStep(kStepDecide);
        return false;
    case kSaveReadShort:
        // A damaged file is never trusted: an empty table replaces it at the next write
        // and the file is kept aside first.
        saveimage::ClearHeader(record.m_image);
        record.m_bKeepAside = 1;
        record.m_bReadAgain = 0;
        SetStep(kStepDecide);
        return true;
    default:
        // Nothing read can be trusted; the next operation reads again.
        saveimage::ClearHeader(record.m_image);
        record.m_bReadAgain = 1;
        ShowError(false);
        return false;
    }
}

bool CSaveLoad2_X64::WriteFile()
{
    if (!m_bFileEnabled || !m_pCurrent)
    {
        ShowError(true);
        return false;
    }
    SSavePlayerRecord& record = *m_pCurrent;
    saveimage::WriteHeader(record.m_image, GetUserId());
    if (!record.m_bFileBacked)
    {
        record.m_auNewFlags[2] = 0;
        return true;
    }
    char folder[savefile::kPathSize];
    char path[savefile::kPathSize];
    const char* base = GetBaseFolder();
    if (!savefile::MakeSaveFolder(base, folder, int32_t(sizeof(folder))) ||
        !savefile::MakeSavePath(base, path, int32_t(sizeof(path))) || !os::CreateFolder(folder) ||
        !savefile::Write(path, record.m_image, record.m_bKeepAside != 0))
    {
        ShowError(true);
        return false;
    }
    record.m_bKeepAside = 0;
    record.m_auNewFlags[2] = 0;
    return true;
}

CSaveLoad2_X64& GetSaveLoad()
{
    static CSaveLoad2_X64 s_saveLoad;
    return s_saveLoad;
}
