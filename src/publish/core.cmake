# GUI-free publishing: the FTP client, its reply parser, the session's rules
# and its messages.
target_sources(murmelo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FtpReply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransferClient.h
  ${CMAKE_CURRENT_LIST_DIR}/FtpClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KnownCertificates.h ${CMAKE_CURRENT_LIST_DIR}/KnownCertificates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SftpClient.h ${CMAKE_CURRENT_LIST_DIR}/SftpClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FtpMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FtpSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UploadRequest.cpp)
# SFTP through libssh
target_link_libraries(murmelo_core PRIVATE PkgConfig::LIBSSH)
