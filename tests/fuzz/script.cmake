# Fuzz target of the script compiler, file and inline texts, seeded from corpus/script.
qzt_fuzz(script ${CMAKE_CURRENT_LIST_DIR}/fuzz_script.cpp)
