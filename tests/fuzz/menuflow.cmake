# Fuzz target of the network menu flow's handlers on a bare module, seeded from
# corpus/menuflow.
qzt_fuzz(menuflow ${CMAKE_CURRENT_LIST_DIR}/fuzz_menuflow.cpp)
