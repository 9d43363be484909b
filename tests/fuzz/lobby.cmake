# Fuzz target of the lobby's message handlers on a bare module, seeded from corpus/lobby.
qzt_fuzz(lobby ${CMAKE_CURRENT_LIST_DIR}/fuzz_lobby.cpp)
