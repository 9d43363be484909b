# Fuzz target of the powerup file reader, seeded from corpus/powerups.
qzt_fuzz(powerups ${CMAKE_CURRENT_LIST_DIR}/fuzz_powerups.cpp)
