// Fuzz target of the "game.sav" reader: the input is laid over the start of a file image
// (or, when its first byte is odd, written as a file of its own length) and loaded
// through the save system; every header, order and slot check must hold without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "game/save/SaveLoad.h"
#include "game/session/SaveStream.h"
#include "online/ProfileInfo.h"
#include "os/Os.h"
#include "ui/menus/PopupDialog.h"

namespace
{
char s_szFolder[32] = {};

// Reads back only the stream's opening marker of a chosen slot.
class CMarkerHost final : public ISaveGameHost
{
  public:
    bool WriteSaveGame(CSaveGameStream& stream) override
    {
        return stream.WriteMarker("[SAVEGAMESTART: %s]", "f");
    }
    bool ReadSaveGame(CSaveGameStream& stream, int32_t) override { return stream.ReadMarker() != nullptr; }
    bool IsGameStarted() override { return false; }
    bool IsGameOver() override { return false; }
    bool IsCourseActive() override { return false; }
};
CMarkerHost s_host;

struct SState
{
    std::string m_folder;
    std::unique_ptr<SSaveImage> m_image;
    std::unique_ptr<CSaveLoad2_X64> m_system;
};

SState& GetState()
{
    static SState s_state = []
    {
        SState state;
        char pattern[] = "/tmp/qzt-fuzz-save-XXXXXX";
        if (mkdtemp(pattern))
        {
            state.m_folder = pattern;
            std::memcpy(s_szFolder, pattern, sizeof(pattern));
            // The folder name lives in static storage that outlasts every destructor.
            std::atexit(
                []
                {
                    std::error_code error;
                    std::filesystem::remove_all(s_szFolder, error);
                });
        }
        os::CreateFolder((state.m_folder + "/SavesDir").c_str());
        GetProfileInfo().SetSignedIn(0, true);
        SetSaveGameHost(&s_host);
        state.m_image = std::make_unique<SSaveImage>();
        return state;
    }();
    return s_state;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SState& state = GetState();
    if (state.m_folder.empty()) return 0;
    const std::string path = state.m_folder + "/SavesDir/game.sav";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    if (size > 0 && (data[0] & 1))
    {
        std::fwrite(data, 1, size, file);
    }
    else
    {
        std::memset(state.m_image.get(), 0, sizeof(SSaveImage));
        std::memcpy(state.m_image.get(), data, size < sizeof(SSaveImage) ? size : sizeof(SSaveImage));
        std::fwrite(state.m_image.get(), sizeof(SSaveImage), 1, file);
    }
    std::fclose(file);

    // A new system each run: the file is read by a record that owns no image yet.
    state.m_system = std::make_unique<CSaveLoad2_X64>();
    uint64_t owner = 0;
    if (size >= 16) std::memcpy(&owner, data + 8, 8);
    state.m_system->SetPlatformOverride(state.m_folder.c_str(), owner);
    GetPopupDialog().CloseAll();
    if (state.m_system->Process(CSaveLoad2::kOpLoadRecord, 0))
    {
        for (int i = 0; i < 8 && state.m_system->GetState() != 0; ++i)
        {
            state.m_system->Update();
            GetPopupDialog().Close(1);
        }
    }
    const SSavePlayerRecord* record = state.m_system->FindRecord(0);
    if (record)
    {
        const SSaveImage& image = record->m_image;
        if (image.m_iUsedSlots < 0 || image.m_iUsedSlots > SSaveImage::kSlots) std::abort();
        for (int i = 0; i < image.m_iUsedSlots; ++i)
            if (image.m_aiOrder[i] < 0 || image.m_aiOrder[i] >= SSaveImage::kSlots) std::abort();
        state.m_system->WriteSlot(0, int32_t(size % 12) - 1, "fuzz", data, int32_t(size < 64 ? size : 64));
        // The chooser lists the slots and a pick loads one, within the ten slots.
        if (state.m_system->Process(CSaveLoad2::kOpLoadGame, 0))
        {
            state.m_system->Update();
            state.m_system->ChooseFile(int32_t(size % 12) - 1);
            state.m_system->Update();
            state.m_system->Abort();
        }
    }
    return 0;
}
