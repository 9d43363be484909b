// The platform part of the save system: "game.sav" under "SavesDir" of the installation
// folder, read whole and written whole through a temporary file.
#include <cstring>

#include "core/Report.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoad.h"
#include "online/platform/SteamWrapper.h"
#include "os/Os.h"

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
        // Created with the current options and profile at the write that follows; an
        // operation that only reads goes on with the empty table.
        saveimage::ClearHeader(record.m_image);
        record.m_bReadAgain = 0;
        if (m_uOperation == kOpLoadRecord) m_uOperation = kOpStoreBlocks;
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
        // Nothing read can be trusted, and the file is never replaced while it cannot be
        // read: the next operation reads again.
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
    if (record.m_bReadAgain)
    {
        // Writing an image that was never read would replace every saved game on disk.
        ReportError("CSaveLoad2_X64::WriteFile(): game.sav has not been read in this run; not written\n");
        ShowError(true);
        return false;
    }
    char folder[savefile::kPathSize];
    char path[savefile::kPathSize];
    const char* base = GetBaseFolder();
    if (!savefile::MakeSaveFolder(base, folder, int32_t(sizeof(folder))) ||
        !savefile::MakeSavePath(base, path, int32_t(sizeof(path))))
    {
        ReportError("CSaveLoad2_X64::WriteFile(): no usable installation folder for game.sav\n");
        ShowError(true);
        return false;
    }
    if (!os::CreateFolder(folder))
    {
        ReportError("CSaveLoad2_X64::WriteFile(): the folder \"%s\" cannot be made\n", folder);
        ShowError(true);
        return false;
    }
    if (!savefile::Write(path, record.m_image, record.m_bKeepAside != 0))
    {
        ShowError(true);
        return false;
    }
    record.m_bKeepAside = 0;
    record.m_auNewFlags[2] = 0;
    return true;
}
