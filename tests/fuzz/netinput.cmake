# Fuzz target of the network input queue's message decoding, seeded from corpus/netinput.
qzt_fuzz(netinput ${CMAKE_CURRENT_LIST_DIR}/fuzz_netinput.cpp)
