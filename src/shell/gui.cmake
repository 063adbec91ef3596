target_sources(murmelo_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GenerateAndPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Libraries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkingCode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainHandlers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainUnit1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PeerWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PublishPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SampleBrowser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SourceList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SourcePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SourceTake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplashUnit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UploadAndCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WizardPage.cpp
)
# the About box names the libraries with the versions it runs with
target_link_libraries(murmelo_gui PRIVATE mp3lame::mp3lame PkgConfig::EBUR128 PkgConfig::LIBSSH)
target_compile_definitions(murmelo_gui PRIVATE MURMELO_MPG123_VERSION="${MPG123_VERSION}")
