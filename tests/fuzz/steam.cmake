# Fuzz target of the channel-0 protocol (client, game server, peer tickets), seeded from
# corpus/steam.
qzt_fuzz(steam ${CMAKE_CURRENT_LIST_DIR}/fuzz_steam.cpp)
