# Fuzz target of the binary-XML loader, seeded from corpus/xmlb (files that xmlbc wrote).
qzt_fuzz(xmlb ${CMAKE_CURRENT_LIST_DIR}/fuzz_xmlb.cpp)
