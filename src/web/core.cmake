# GUI-free rules of the web output: the player parameter string, the published
# file set, the embed code and e-mail link.
target_sources(murmelo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlayerStyles.h ${CMAKE_CURRENT_LIST_DIR}/PlayerStyles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebText.h ${CMAKE_CURRENT_LIST_DIR}/WebText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmbedCode.h ${CMAKE_CURRENT_LIST_DIR}/EmbedCode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PublishedSet.h ${CMAKE_CURRENT_LIST_DIR}/PublishedSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PublishedPage.h ${CMAKE_CURRENT_LIST_DIR}/PublishedPage.cpp)
