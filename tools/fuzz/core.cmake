# Fuzz targets for the core's readers of outside text: the settings store
# file and the text catalogue. Included from this folder's CMakeLists.txt
# after murmelo_add_fuzzer is defined.
murmelo_add_fuzzer(fuzz_store SOURCES fuzz_store.cpp FuzzFile.h ${_src}/core/SettingsStore.cpp)
murmelo_add_fuzzer(fuzz_catalogue SOURCES fuzz_catalogue.cpp FuzzFile.h
                   ${_src}/core/TextCatalogue.cpp ${_src}/core/CatalogueDefaults.cpp)
