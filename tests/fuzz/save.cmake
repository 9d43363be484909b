# Fuzz target of the "game.sav" reader on a file held in memory, seeded from corpus/save.
qzt_fuzz(save ${CMAKE_CURRENT_LIST_DIR}/fuzz_save.cpp)
