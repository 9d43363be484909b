# Fuzz target of the script compiler, file and inline texts, seeded from corpus/script and
# the demo's scripts (each as a file text: a first byte that is even, then the text).
qzt_fuzz(script ${CMAKE_CURRENT_LIST_DIR}/fuzz_script.cpp)
file(GLOB_RECURSE script_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/scripts/*.py)
foreach(source IN LISTS script_sources)
  file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR}/data/scripts ${source})
  string(REPLACE "/" "_" name "${name}")
  file(READ ${source} text)
  file(WRITE ${CMAKE_BINARY_DIR}/seeds/script/${name} "\n${text}")
endforeach()
