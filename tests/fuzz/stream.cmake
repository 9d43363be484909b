# Fuzz target of the saved-game stream reader, seeded from corpus/stream.
qzt_fuzz(stream ${CMAKE_CURRENT_LIST_DIR}/fuzz_stream.cpp)
