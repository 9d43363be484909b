# Fuzz targets of the file layer's readers: packed folder archives and zip archives.
qzt_fuzz(archive ${CMAKE_CURRENT_LIST_DIR}/fuzz_archive.cpp)
qzt_fuzz(zip ${CMAKE_CURRENT_LIST_DIR}/fuzz_zip.cpp)
