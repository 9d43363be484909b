# Fuzz target of the navigation grid and waypoint graph readers, seeded with the demo
# zone's compiled grid and graph.
qzt_fuzz(nav ${CMAKE_CURRENT_LIST_DIR}/fuzz_nav.cpp)
set(nav_seeds ${CMAKE_BINARY_DIR}/seeds/nav)
add_custom_target(fuzz_nav_seeds
  COMMAND ${CMAKE_COMMAND} -E make_directory ${nav_seeds}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/data-stage/maps/demo_zone.navb ${nav_seeds}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/data-stage/maps/demo_zone.boyb ${nav_seeds}/
  DEPENDS data)
add_dependencies(fuzz_nav fuzz_nav_seeds)
