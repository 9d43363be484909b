// Fuzz target of the "game.sav" reader: the input is laid over the start of a file image
// (or, when the top bit of its eighth byte is set, taken as a file of its own length:
// no version of the format sets it) held in memory,
// and loaded through the save system; every header, order and slot check must hold
// without a crash. Nothing touches the disk, so thousands of inputs run each second.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/save/SaveFile.h"
#include "game/save/SaveLoad.h"
#include "game/session/SaveStream.h"
#include "online/ProfileInfo.h"
#include "ui/menus/PopupDialog.h"

namespace
{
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
    std::unique_ptr<uint8_t[]> m_file;
    savefile::SMemoryFile m_memory;
    std::unique_ptr<CSaveLoad2_X64> m_system;
    size_t m_uDirty = 0; // bytes of the file that the last run may have set
};

SState& GetState()
{
    static SState s_state = []
    {
        SState state;
        state.m_file.reset(new uint8_t[kSaveImageSize]());
        state.m_memory.m_pBytes = state.m_file.get();
        state.m_memory.m_uCapacity = size_t(kSaveImageSize);
        savefile::SetMemoryFile(&state.m_memory);
        GetProfileInfo().OverrideSignInState(0, CProfileInfo::kOnline);
        SetSaveGameHost(&s_host);
        state.m_system = std::make_unique<CSaveLoad2_X64>();
        state.m_system->SetPlatformOverride("/fuzz", 0);
        return state;
    }();
    return s_state;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SState& state = GetState();
    savefile::SMemoryFile& file = state.m_memory;
    const size_t laid = size < size_t(kSaveImageSize) ? size : size_t(kSaveImageSize);
    // Only what the last run set is cleared, so a small input costs little.
    std::memset(state.m_file.get(), 0, state.m_uDirty > laid ? state.m_uDirty : laid);
    if (laid) std::memcpy(state.m_file.get(), data, laid);
    file.m_bExists = size > 0;
    file.m_uSize = size >= 8 && (data[7] & 0x80) ? size : size_t(kSaveImageSize);
    state.m_uDirty = laid;

    // The file is read by a record that owns no image yet.
    CSaveLoad2_X64& system = *state.m_system;
    system.ForgetRecords();
    uint64_t owner = 0;
    if (size >= 16) std::memcpy(&owner, data + 8, 8);
    system.SetPlatformOverride("/fuzz", owner);
    GetPopupDialog().CloseAll();
    const uint32_t writes = file.m_uWrites;
    if (system.Process(CSaveLoad2::kOpLoadRecord, 0))
    {
        for (int i = 0; i < 8 && system.GetState() != 0; ++i)
        {
            system.Update();
            GetPopupDialog().Close(1);
        }
    }
    // A write stored a whole image there.
    if (file.m_uWrites != writes) state.m_uDirty = size_t(kSaveImageSize);
    const SSavePlayerRecord* record = system.FindRecord(0);
    if (record)
    {
        const SSaveImage& image = record->m_image;
        if (image.m_iUsedSlots < 0 || image.m_iUsedSlots > SSaveImage::kSlots) std::abort();
        for (int i = 0; i < image.m_iUsedSlots; ++i)
            if (image.m_aiOrder[i] < 0 || image.m_aiOrder[i] >= SSaveImage::kSlots) std::abort();
        system.WriteSlot(0, int32_t(size % 12) - 1, "fuzz", data, int32_t(size < 64 ? size : 64));
        // The chooser lists the slots and a pick loads one, within the ten slots.
        if (system.Process(CSaveLoad2::kOpLoadGame, 0))
        {
            system.Update();
            system.ChooseFile(int32_t(size % 12) - 1);
            system.Update();
            system.Abort();
        }
    }
    return 0;
}
