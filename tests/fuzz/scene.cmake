# Fuzz target of the scene-file reader and the hulls it stores, seeded from corpus/scene.
qzt_fuzz(scene ${CMAKE_CURRENT_LIST_DIR}/fuzz_scene.cpp)
