# Fuzz targets of the sound file and sound info readers, seeded from the demo's sound tree
# (the files sndpack writes).
qzt_fuzz(soundfile ${CMAKE_CURRENT_LIST_DIR}/fuzz_soundfile.cpp)
qzt_fuzz(soundinfo ${CMAKE_CURRENT_LIST_DIR}/fuzz_soundinfo.cpp)
foreach(target soundfile soundinfo)
  set(seeds ${CMAKE_BINARY_DIR}/seeds/${target})
  add_custom_target(fuzz_${target}_seeds
    COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/data/sounds ${seeds}
    DEPENDS data)
  add_dependencies(fuzz_${target} fuzz_${target}_seeds)
endforeach()
