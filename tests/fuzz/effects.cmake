# Fuzz target of the effect file reader, seeded with the demo's effect files.
qzt_fuzz(effects ${CMAKE_CURRENT_LIST_DIR}/fuzz_effects.cpp)
set(effects_seeds ${CMAKE_BINARY_DIR}/seeds/effects)
add_custom_target(fuzz_effects_seeds
  COMMAND ${CMAKE_COMMAND} -E make_directory ${effects_seeds}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/data-stage/effects ${effects_seeds}
  DEPENDS data)
add_dependencies(fuzz_effects fuzz_effects_seeds)
