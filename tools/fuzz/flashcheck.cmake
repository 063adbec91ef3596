# Fuzz target for flashcheck's registry export reader (classes.reg in the
# user's config folder). Included from this folder's CMakeLists.txt after
# murmelo_add_fuzzer is defined.
set(_fc ${_src}/flashcheck)
murmelo_add_fuzzer(fuzz_flashcheck SOURCES fuzz_flashcheck.cpp FuzzFile.h
                   ${_fc}/ClassesRoot.cpp ${_fc}/Windows1252.cpp ${_fc}/FlashCheck.cpp)
target_include_directories(fuzz_flashcheck PRIVATE ${_fc})
