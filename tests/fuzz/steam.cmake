# Fuzz target of the channel-0 protocol (client, game server, peer tickets), seeded from
# corpus/steam.
qzt_fuzz(steam ${CMAKE_CURRENT_LIST_DIR}/fuzz_steam.cpp)
# Fuzz target of the LAN backend's directory datagrams and link packets, seeded from
# corpus/steam_lan.
qzt_fuzz(steam_lan ${CMAKE_CURRENT_LIST_DIR}/fuzz_steam_lan.cpp)
