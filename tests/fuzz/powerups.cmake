# Fuzz target of the powerup file reader, seeded from corpus/powerups and the demo's
# powerup files.
qzt_fuzz(powerups ${CMAKE_CURRENT_LIST_DIR}/fuzz_powerups.cpp)
set(powerups_seeds ${CMAKE_BINARY_DIR}/seeds/powerups)
add_custom_target(fuzz_powerups_seeds
  COMMAND ${CMAKE_COMMAND} -E make_directory ${powerups_seeds}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/data-stage/data/powerups ${powerups_seeds}
  DEPENDS data)
add_dependencies(fuzz_powerups fuzz_powerups_seeds)
