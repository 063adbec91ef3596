# Windows-side pieces of publishing.
target_sources(murmelo_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SystemSound.cpp)
