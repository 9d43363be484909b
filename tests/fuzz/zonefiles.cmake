# Fuzz targets of the zone instance files, the zone character lists (".chrb") and the sound
# table, each seeded with the demo's compiled files of its kind.
set(stage ${CMAKE_BINARY_DIR}/data-stage)
qzt_fuzz(zone ${CMAKE_CURRENT_LIST_DIR}/fuzz_zone.cpp)
qzt_fuzz(chrb ${CMAKE_CURRENT_LIST_DIR}/fuzz_chrb.cpp)
target_compile_definitions(fuzz_chrb PRIVATE QZT_FUZZ_STAGE="${stage}")
qzt_fuzz(soundtable ${CMAKE_CURRENT_LIST_DIR}/fuzz_soundtable.cpp)
# Seeds: the zone files and character lists of the demo's maps, and the sound table.
foreach(target zone chrb)
  set(seeds ${CMAKE_BINARY_DIR}/seeds/${target})
  if(target STREQUAL zone)
    set(pattern "*.xmlb")
  else()
    set(pattern "*.chrb")
  endif()
  add_custom_target(fuzz_${target}_seeds
    COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
    COMMAND sh -c "for f in ${stage}/maps/${pattern}; do [ -f \"$f\" ] && cp \"$f\" ${seeds}/; done; true"
    DEPENDS data VERBATIM)
  add_dependencies(fuzz_${target} fuzz_${target}_seeds)
endforeach()
set(seeds ${CMAKE_BINARY_DIR}/seeds/soundtable)
add_custom_target(fuzz_soundtable_seeds
  COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
  COMMAND ${CMAKE_COMMAND} -E copy ${stage}/data/shared_sounds.xmlb ${seeds}/
  DEPENDS data)
add_dependencies(fuzz_soundtable fuzz_soundtable_seeds)
