# Fuzz target of the message layer's receive path, seeded from corpus/net.
qzt_fuzz(net ${CMAKE_CURRENT_LIST_DIR}/fuzz_net.cpp)
