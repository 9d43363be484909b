// Fuzz target of the saved-game reader: the input is read as a save stream of its own
// length, or (when its first byte is odd) laid from its third byte over a sound stream
// written by a fresh session, at a block the second byte picks, in the load mode the
// second byte's low bits pick. Every marker, size and count
// check must hold without a crash, and a refused stream must leave the game as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "entities/EntityState.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"

namespace
{
struct SState
{
    std::unique_ptr<CGame> m_game;
    std::unique_ptr<EntityStateStore> m_store;
    std::vector<uint8_t> m_sound;
    std::vector<uint8_t> m_work;
};

SState& GetState()
{
    static SState s_state;
    if (!s_state.m_game)
    {
        s_state.m_game = std::make_unique<CGame>();
        s_state.m_store = std::make_unique<EntityStateStore>();
        s_state.m_game->SetZoneStateStore(s_state.m_store.get());
        s_state.m_sound.assign(CSaveGameStream::kCapacity, 0);
        CSaveGameStream stream;
        stream.BeginWrite(s_state.m_sound.data(), int32_t(s_state.m_sound.size()));
        if (!s_state.m_game->WriteSaveGame(stream)) std::abort();
        s_state.m_sound.resize(size_t(stream.GetUsed()));
    }
    return s_state;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SState& state = GetState();
    const bool overlay = size > 0 && (data[0] & 1u);
    const int32_t mode = size > 1 ? int32_t(data[1] & 3u) : 0;
    if (overlay && size > 2)
    {
        // The rest of the input replaces the sound stream's bytes from a block the second
        // byte picks, so that the damage reaches every block.
        state.m_work = state.m_sound;
        const size_t at = (size_t(data[1] >> 2) * 4096u) % state.m_work.size();
        const size_t n = size - 2 < state.m_work.size() - at ? size - 2 : state.m_work.size() - at;
        std::memcpy(state.m_work.data() + at, data + 2, n);
    }
    else if (overlay)
        state.m_work = state.m_sound;
    else
        state.m_work.assign(data, data + size);

    const SGameState before = *state.m_game->GetSavedState();
    const SSideMissionStack missions = GetMissionMgr().GetSaveBlock();
    CSaveGameStream stream;
    stream.BeginRead(state.m_work.data(), int32_t(state.m_work.size() < size_t(CSaveGameStream::kCapacity)
                                                      ? state.m_work.size()
                                                      : size_t(CSaveGameStream::kCapacity)));
    if (!state.m_game->ReadSaveGame(stream, mode, false) &&
        (std::memcmp(&before, state.m_game->GetSavedState(), sizeof(before)) != 0 ||
         std::memcmp(&missions, &GetMissionMgr().GetSaveBlock(), sizeof(missions)) != 0))
        std::abort(); // a refused stream changed the game
    return 0;
}
