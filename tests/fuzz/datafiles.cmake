# Fuzz targets of the data and settings files read by name (strings, subtitles, dialogs,
# the simulator's tables, cursors, the settings files, the platform settings file), the
# console command lines and the run options. Each is seeded with the demo's files of its
# kind (copied from the compiled data) or, where the demo has none, from corpus/NAME.
# qzt_fuzz_seeds(TARGET FILE_OR_FOLDER...): copies the compiled data's files into the
# target's seed folder before it builds.
function(qzt_fuzz_seeds target)
  set(seeds ${CMAKE_BINARY_DIR}/seeds/${target})
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds})
  foreach(item IN LISTS ARGN)
    if(item MATCHES "/$")
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${item} ${seeds})
    else()
      list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${item} ${seeds}/)
    endif()
  endforeach()
  add_custom_target(fuzz_${target}_seeds ${commands} DEPENDS data)
  add_dependencies(fuzz_${target} fuzz_${target}_seeds)
endfunction()

set(stage ${CMAKE_BINARY_DIR}/data-stage)
qzt_fuzz(strings ${CMAKE_CURRENT_LIST_DIR}/fuzz_strings.cpp)
qzt_fuzz_seeds(strings ${stage}/data/strings.xmlb)
qzt_fuzz(subtitles ${CMAKE_CURRENT_LIST_DIR}/fuzz_subtitles.cpp)
qzt_fuzz_seeds(subtitles ${stage}/subtitles/)
qzt_fuzz(dialog ${CMAKE_CURRENT_LIST_DIR}/fuzz_dialog.cpp)
qzt_fuzz_seeds(dialog ${stage}/dialogs/)
qzt_fuzz(simulator ${CMAKE_CURRENT_LIST_DIR}/fuzz_simulator.cpp)
qzt_fuzz_seeds(simulator ${stage}/data/simulator.xmlb)
qzt_fuzz(cursor ${CMAKE_CURRENT_LIST_DIR}/fuzz_cursor.cpp)
qzt_fuzz_seeds(cursor ${CMAKE_BINARY_DIR}/data/cursors/)
qzt_fuzz(ini ${CMAKE_CURRENT_LIST_DIR}/fuzz_ini.cpp)
qzt_fuzz_seeds(ini ${CMAKE_SOURCE_DIR}/data/build.ini)
qzt_fuzz(lansettings ${CMAKE_CURRENT_LIST_DIR}/fuzz_lansettings.cpp)
qzt_fuzz_seeds(lansettings ${CMAKE_SOURCE_DIR}/platform/steam/lan_two_identities.ini)
qzt_fuzz(runoptions ${CMAKE_CURRENT_LIST_DIR}/fuzz_runoptions.cpp)
qzt_fuzz(command ${CMAKE_CURRENT_LIST_DIR}/fuzz_command.cpp)
qzt_fuzz(graphicsoptions ${CMAKE_CURRENT_LIST_DIR}/fuzz_graphicsoptions.cpp)
qzt_fuzz(menu ${CMAKE_CURRENT_LIST_DIR}/fuzz_menu.cpp)
qzt_fuzz_seeds(menu ${stage}/ui/menus/)
qzt_fuzz(fonts ${CMAKE_CURRENT_LIST_DIR}/fuzz_fonts.cpp)
target_include_directories(fuzz_fonts PRIVATE ${CMAKE_SOURCE_DIR}/tools)
qzt_fuzz(packages ${CMAKE_CURRENT_LIST_DIR}/fuzz_packages.cpp)
qzt_fuzz_seeds(packages ${stage}/packages/generated/maps/)
# The font seeds: each demo table with an even first byte, each demo font file with an odd one.
set(font_seeds ${CMAKE_BINARY_DIR}/seeds/fonts)
add_custom_target(fuzz_fonts_seeds
  COMMAND ${CMAKE_COMMAND} -E make_directory ${font_seeds}
  COMMAND sh -c "for f in ${stage}/ui/fonts/*.xmlb; do b=$(basename $f); (printf '\\000'; cat $f) > ${font_seeds}/table_$b; (printf '\\001'; cat $f) > ${font_seeds}/font_$b; done"
  DEPENDS data VERBATIM)
add_dependencies(fuzz_fonts fuzz_fonts_seeds)
