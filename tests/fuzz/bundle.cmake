# Fuzz target of the bundle stream's entry walker, seeded from corpus/bundle (bundles that
# qztbundle wrote from the demo data).
qzt_fuzz(bundle ${CMAKE_CURRENT_LIST_DIR}/fuzz_bundle.cpp)
