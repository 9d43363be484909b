# Fuzz target of the fight-style loader, seeded with the demo's fight and power styles and
# shared nodes.
qzt_fuzz(fightstyle ${CMAKE_CURRENT_LIST_DIR}/fuzz_fightstyle.cpp)
set(fightstyle_seeds ${CMAKE_BINARY_DIR}/seeds/fightstyle)
add_custom_target(fuzz_fightstyle_seeds
  COMMAND ${CMAKE_COMMAND} -E make_directory ${fightstyle_seeds}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/data-stage/data/shared_nodes.xmlb
          ${CMAKE_BINARY_DIR}/data-stage/data/shared_nodes_combat.xmlb ${fightstyle_seeds}/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/data-stage/data/fightstyles ${fightstyle_seeds}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/data-stage/data/powerstyles ${fightstyle_seeds}
  DEPENDS data)
add_dependencies(fuzz_fightstyle fuzz_fightstyle_seeds)
