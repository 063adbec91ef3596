# GUI-free rules of the options dialog: folder checks, the recording-format
# rules and the named profiles in the settings store.
target_sources(murmelo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OptionsRules.h ${CMAKE_CURRENT_LIST_DIR}/OptionsRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileStore.h ${CMAKE_CURRENT_LIST_DIR}/ProfileStore.cpp)
