# Fuzz target of the movie file reader and the movie player, seeded from corpus/movie.
qzt_fuzz(movie ${CMAKE_CURRENT_LIST_DIR}/fuzz_movie.cpp)
