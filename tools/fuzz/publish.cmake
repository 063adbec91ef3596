# Fuzz target for the FTP reply parser, the reader of a server's bytes.
# Included from this folder's CMakeLists.txt after murmelo_add_fuzzer is defined.
murmelo_add_fuzzer(fuzz_ftpreply SOURCES fuzz_ftpreply.cpp FuzzFile.h ${_src}/publish/FtpReply.cpp)
