// The online message catalogue as one table.
#include "online/session/NetCatalogue.h"

namespace netcat
{
namespace
{
// Describes the online messages in a constant table that Entries exposes whole and Find searches
// by id. Rows stand in ascending id order with gaps, for example from 10 to 15, so a row's
// position is not its id. A size of 0 means that the length travels with the message, not that the
// payload is empty: message 46 is listed with 0 although the checksum tracker sends 12 bytes. Rows
// marked kUnspecified are the ones with kNoSender, and the two values should change together when
// a message gains a sender.
constexpr SEntry kEntries[] = {
    {0, "NETMSG_RELIABLE", 0, kUnspecified, kNoSender},
    {1, "NETMSG_INPUT_1", 10, kReliable, kInputQueue},
    {2, "NETMSG_INPUT_2", 2, kReliable, kInputQueue},
    {3, "NETMSG_INPUT_3", 6, kReliable, kInputQueue},
    {4, "NETMSG_INPUT_4", 4, kReliable, kInputQueue},
    {5, "NETMSG_INPUT_5", 8, kReliable, kInputQueue},
    {6, "NETMSG_INPUT_6", 52, kReliable, kInputQueue},
    {7, "NETMSG_INPUT_7", 44, kReliable, kInputQueue},
    {8, "NETMSG_INPUT_8", 46, kReliable, kInputQueue},
    {9, "NETMSG_SILENCE_REPORT", 0, kReliable, kSession},
    {10, "NETMSG_PACKET_NUMBER", 2, kUnreliable, kLayer},
    {15, "NETMSG_PACKET_ACK", 0, kUnreliable, kLayer},
    {16, "NETMSG_PING", 0, kReplace, kLayer},
    {17, "NETMSG_PONG", 0, kUnreliable, kLayer},
    {18, "NETMSG_SPLIT_HEADER", 0, kReliable, kLayer},
    {19, "NETMSG_SPLIT_PART", 0, kReliable, kLayer},
    {20, "NETMSG_JOIN_REQUEST", 0, kReliable, kLobby},
    {22, "NETMSG_JOIN_ACCEPTED", 0, kReliable, kLobby},
    {23, "NETMSG_LOBBY_ENDED", 0, kUnspecified, kNoSender},
    {24, "NETMSG_GAME_DESC", 0, kUnreliable, kLobby},
    {25, "NETMSG_GAME_QUERY", 0, kUnspecified, kNoSender},
    {26, "NETMSG_PLAYER_INFO", 0, kReliable, kLobby},
    {27, "NETMSG_PLAYER_ASSIGNED", 0, kReliable, kLobby},
    {28, "NETMSG_JOIN_REFUSED", 0, kUnreliable, kSession},
    {29, "NETMSG_JOIN_BAD_VERSION", 0, kReliable, kLobby},
    {30, "NETMSG_PLAYER_FLAG", 0, kReliable, kLobby},
    {31, "NETMSG_PLAYER_RECORD", 0, kReliable, kLobby},
    {35, "NETMSG_PAIRING", 0, kReliable, kLobby},
    {38, "NETMSG_START_GAME", 0, kReliable, kLobby},
    {40, "NETMSG_MENU_40", 0, kUnspecified, kNoSender},
    {41, "NETMSG_MENU_DONE", 0, kUnspecified, kNoSender},
    {43, "NETMSG_DROP_NOTICE", 12, kReliable, kSession},
    {44, "NETMSG_READY", 0, kReliable, kLobby},
    {46, "NETMSG_CHECKSUMS", 0, kReliable, kSession},
    {56, "NETMSG_MENU_56", 0, kUnspecified, kNoSender},
    {57, "NETMSG_MENU_57", 0, kUnspecified, kNoSender},
    {58, "NETMSG_RELEASE_POPUP", 0, kUnspecified, kNoSender},
    {62, "NETMSG_OUTFIT", 0, kReliable, kMenuFlow},
    {63, "NETMSG_HERO_CHOICE_LOCK", 0, kReliable, kMenuFlow},
    {64, "NETMSG_HERO_CHOICE_LOCK_ANSWER", 0, kReliable, kMenuFlow},
    {65, "NETMSG_HERO_CHOICE", 0, kReliable, kMenuFlow},
    {66, "NETMSG_TEAM_EDIT", 0, kReliable, kMenuFlow},
    {67, "NETMSG_EQUIPMENT_LOCK", 0, kReliable, kMenuFlow},
    {68, "NETMSG_EQUIPMENT_LOCK_ANSWER", 0, kReliable, kMenuFlow},
    {69, "NETMSG_HERO_SHEET", 0, kReliable, kMenuFlow},
    {70, "NETMSG_ITEM_ACTION", 0, kReliable, kMenuFlow},
    {71, "NETMSG_MENU_READY", 0, kReliable, kMenuFlow},
    {72, "NETMSG_SAVE_HEADER", 0, kReliable, kLobby},
    {73, "NETMSG_SAVE_CHUNK", 0, kReliable, kLobby},
    {74, "NETMSG_SAVE_ACK_J", 0, kUnspecified, kNoSender},
    {75, "NETMSG_SAVE_ACK", 0, kReliable, kLobby},
    {76, "NETMSG_MENU_LOADED", 0, kReliable, kMenuFlow},
    {77, "NETMSG_MENU_RESUME", 0, kUnspecified, kNoSender},
    {78, "NETMSG_MENU_BUSY", 0, kReliable, kMenuFlow},
    {79, "NETMSG_SPAWN_PORTAL", 0, kReliable, kMenuFlow},
    {80, "NETMSG_SIM_SUMMARY", 0, kReliable, kGameSide},
    {81, "NETMSG_SIM_SUMMARY_REQUEST", 0, kReliable, kGameSide},
    {82, "NETMSG_OPEN_TEAM_MENU", 0, kReliable, kGameSide},
    {83, "NETMSG_CYCLE_FRAMES", 0, kUnspecified, kNoSender},
    {85, "NETMSG_MOVIE", 0, kReliableReplace, kGameSide},
    {86, "NETMSG_PLAYER_MASK", 0, kUnspecified, kNoSender},
    {87, "NETMSG_BACK_READY", 0, kReliable, kSession},
    {88, "NETMSG_INPUT_CONTROL", 0, kReliable, kSession},
    {89, "NETMSG_INPUT_RESEND", 0, kReliable, kInputQueue},
    {90, "NETMSG_INPUT_90", 0, kReliable, kInputQueue},
    {91, "NETMSG_WAIT_POPUP", 0, kReliable, kMenuFlow},
    {92, "NETMSG_LOBBY_EVENT", 0, kUnspecified, kNoSender},
    {93, "NETMSG_WAIT_NOTICE", 0, kReliable, kGameSide},
    {94, "NETMSG_PORTAL_REQUEST", 0, kReliable, kGameSide},
    {95, "NETMSG_SAVING", 0, kReliable, kGameSide},
    {96, "NETMSG_SAVED", 0, kReliable, kGameSide},
    {97, "NETMSG_LOBBY_RESET", 0, kReliable, kLobby},
    {99, "NETMSG_INPUT_99", 4, kReliable, kInputQueue},
    {100, "NETMSG_INPUT_100", 8, kReliable, kInputQueue},
    {101, "NETMSG_INPUT_101", 6, kReliable, kInputQueue},
    {102, "NETMSG_INPUT_102", 48, kByQueue, kInputQueue},
    {103, "NETMSG_INPUT_103", 50, kByQueue, kInputQueue},
    {104, "NETMSG_INPUT_104", 46, kByQueue, kInputQueue},
    {105, "NETMSG_INPUT_105", 50, kByQueue, kInputQueue},
    {106, "NETMSG_INPUT_106", 48, kByQueue, kInputQueue},
    {107, "NETMSG_JOIN_RUNNING", 0, kReliable, kLobby},
    {109, "NETMSG_MONEY", 0, kReliable, kMenuFlow},
    {110, "NETMSG_HERO_REQUEST", 0, kReliable, kMenuFlow},
    {111, "NETMSG_HERO_REFUSED", 0, kReliable, kMenuFlow},
    {112, "NETMSG_MENU_ALL_READY", 0, kReliable, kMenuFlow},
    {114, "NETMSG_JOIN_RECORD", 0, kReliable, kSession},
    {115, "NETMSG_MENU_SYNC", 0, kReliable, kGameSide},
};
} // namespace

// Hands out the table itself, not a copy. It is constant data with static storage, so the pointer
// stays valid for the whole run and the caller must not free it. Valid indexes run from 0 to count
// - 1 and are row positions, so entry 11 is NETMSG_PACKET_ACK with id 15, not a message 11.
const SEntry* Entries(uint32_t& count)
{
    // Derived from the array's size, so a new row is counted without any other change.
    count = uint32_t(sizeof(kEntries) / sizeof(kEntries[0]));
    return kEntries;
}

// Scans the rows and returns the first with the id: Find(46) gives NETMSG_CHECKSUMS, while
// Find(11) falls in a gap and gives null, so callers must test the result. Ids must stay unique,
// as a second row with the same id would never be found.
const SEntry* Find(uint32_t id)
{
    // The row's 8-bit id is widened for the comparison and the argument is not cut down. An id
    // such as 302 therefore matches nothing, although its low byte is 46.
    for (const SEntry& entry : kEntries)
        if (entry.m_uId == id) return &entry;
    return nullptr;
}
} // namespace netcat
