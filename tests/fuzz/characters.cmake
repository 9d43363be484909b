# Fuzz target of the characters' save block reader, seeded from corpus/characters.
qzt_fuzz(characters ${CMAKE_CURRENT_LIST_DIR}/fuzz_characters.cpp)
