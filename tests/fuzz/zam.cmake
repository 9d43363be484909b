# Fuzz target of the automap file reader, seeded from corpus/zam (the demo zone's file).
qzt_fuzz(zam ${CMAKE_CURRENT_LIST_DIR}/fuzz_zam.cpp)
