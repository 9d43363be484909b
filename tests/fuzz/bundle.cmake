# Fuzz target of the bundle stream's entry walker.
qzt_fuzz(bundle ${CMAKE_CURRENT_LIST_DIR}/fuzz_bundle.cpp)
