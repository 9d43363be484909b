// The catalogue of the online message ids: name, size class, reliability and who sends
// each one. The message layer's fixed-size table and the session's handlers follow it.
#pragma once
#include <cstdint>

namespace netcat
{
enum ESender : uint8_t
{
    kNoSender,   // dispatched only, or never sent by this program
    kLayer,      // the message layer itself
    kSession,    // the online session and its watch
    kInputQueue, // the network input queue
    kLobby,      // the lobby (search, host and join)
    kMenuFlow,   // the network menu flow
    kGameSide,   // other parts of the game (save writer, local players, screens, scripts)
};

enum EReliable : uint8_t
{
    kUnreliable,
    kReliable,
    kReliableReplace, // reliable, replacing what is queued of the id
    kReplace,         // unreliable, replacing what is queued of the id
    kByQueue,         // as the input queue sets it
    kUnspecified,     // never sent
};

struct SEntry
{
    uint8_t m_uId;
    const char* m_pszName;
    uint16_t m_uFixed; // the fixed payload size, 0 when the size travels with the message
    EReliable m_eReliable;
    ESender m_eSender;
};

// The entries in ascending id order.
const SEntry* Entries(uint32_t& count);
// The entry of an id, or null when the id is not in the catalogue.
const SEntry* Find(uint32_t id);
} // namespace netcat
