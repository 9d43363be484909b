# Helpers shared by every folder's CMakeLists.txt.

# qzt_library(<name> SOURCES <files...> [DEPS <libraries...>])
# One OBJECT library per folder; the name follows the folder's path (core_files).
function(qzt_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  # The game library's own calls bind inside it: the compiler may inline and call directly
  # rather than through the symbol table, which nothing outside overrides.
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  # A section per function, for the link order to place.
  if(QZT_LINK_ORDER)
    target_compile_options(${name} PRIVATE -ffunction-sections)
  endif()
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QZT_OBJECT_LIBRARIES ${name})
endfunction()

# Gathers every OBJECT library declared so far into one shared library.
function(qzt_link_game_library name)
  get_property(libs GLOBAL PROPERTY QZT_OBJECT_LIBRARIES)
  add_library(${name} SHARED)
  # Linking the OBJECT libraries directly puts all their objects in the library.
  target_link_libraries(${name} PRIVATE ${libs})
  target_link_libraries(${name} PUBLIC ZLIB::ZLIB PNG::PNG PkgConfig::TINYXML2 Threads::Threads)
  # Calls inside the library go straight to their functions, and the rest of its symbols
  # are bound when the program starts rather than on each one's first call mid-game.
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions -Wl,-z,now)
  # The listed functions first, in their order; the rest after them as usual. A name the
  # list has and the library lacks (renamed since) is passed over without a word.
  if(QZT_LINK_ORDER)
    set(order ${CMAKE_SOURCE_DIR}/cmake/qzt_game.order)
    target_link_options(${name} PRIVATE -fuse-ld=lld -Wl,--symbol-ordering-file=${order}
                        -Wl,--no-warn-symbol-ordering)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()

# qzt_test(<folder label> <files...>): one GoogleTest program per test folder,
# every test in it labelled with the folder's name.
function(qzt_test label)
  set(target test_${label})
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE qzt_game GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE QZT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QZT_DATA_DIR="${CMAKE_BINARY_DIR}/data")
  qzt_discover_tests(${target} LONG "${QZT_LONG_TESTS_${label}}" PROPERTIES LABELS ${label})
endfunction()

# qzt_discover_tests(<target> [LONG <gtest filter>] [LONG_COST <n>] [EXCEPT <gtest filter>]
#                    PROPERTIES <properties...>): the program's tests under ctest but those
# EXCEPT names (discovered by the caller with properties of their own); those LONG names,
# the ones that take a minute or so, with a cost, so that ctest -j starts them first and
# runs the many short ones beside them rather than leaving a long one for the end.
function(qzt_discover_tests target)
  cmake_parse_arguments(ARG "" "LONG;LONG_COST;EXCEPT" "PROPERTIES" ${ARGN})
  if(NOT ARG_LONG_COST)
    set(ARG_LONG_COST 50)
  endif()
  if(ARG_LONG)
    gtest_discover_tests(${target} TEST_FILTER "${ARG_LONG}" DISCOVERY_TIMEOUT 60
                         PROPERTIES ${ARG_PROPERTIES} COST ${ARG_LONG_COST})
  endif()
  set(rest ${ARG_LONG} ${ARG_EXCEPT})
  list(JOIN rest ":" rest)
  if(rest)
    gtest_discover_tests(${target} TEST_FILTER "-${rest}" DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  endif()
endfunction()

# qzt_serial_test(<folder label> <name> <files...>): a GoogleTest program whose tests run
# alone (wall-clock limits), labelled with the folder's name.
function(qzt_serial_test label name)
  qzt_test_program(${label} ${name} ${ARGN})
  gtest_discover_tests(test_${label}_${name} PROPERTIES LABELS ${label} RUN_SERIAL TRUE DISCOVERY_TIMEOUT 60)
endfunction()

# qzt_test_program(<folder label> <name> <files...>): a GoogleTest program test_LABEL_NAME
# whose tests the caller discovers with the properties they need.
function(qzt_test_program label name)
  set(target test_${label}_${name})
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE qzt_game GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE QZT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QZT_DATA_DIR="${CMAKE_BINARY_DIR}/data")
endfunction()

# qzt_bench(<name> <files...>): one Google Benchmark program.
function(qzt_bench name)
  add_executable(bench_${name} ${ARGN})
  target_link_libraries(bench_${name} PRIVATE qzt_game benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
endfunction()
