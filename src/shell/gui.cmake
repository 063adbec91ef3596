target_sources(murmelo_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainAccount.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainAudioList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainPublish.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainRecording.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainUnit1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWeb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PeerWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SampleBrowser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplashUnit.cpp
)
