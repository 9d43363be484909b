# Fuzz target of the inventory's save block reader.
qzt_fuzz(inventory ${CMAKE_CURRENT_LIST_DIR}/fuzz_inventory.cpp)
target_include_directories(fuzz_inventory PRIVATE ${CMAKE_SOURCE_DIR}/tools)
