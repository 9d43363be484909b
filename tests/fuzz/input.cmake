# Fuzz target of the input script of a headless run, seeded from corpus/input.
qzt_fuzz(input ${CMAKE_CURRENT_LIST_DIR}/fuzz_input.cpp)
