# GUI-free publishing: the FTP client and its data connection, its reply
# parser, the SFTP client, the upload job and its messages.
target_sources(murmelo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FtpReply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransferClient.h
  ${CMAKE_CURRENT_LIST_DIR}/FtpClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FtpDataConnection.h ${CMAKE_CURRENT_LIST_DIR}/FtpDataConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KnownCertificates.h ${CMAKE_CURRENT_LIST_DIR}/KnownCertificates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SftpClient.h ${CMAKE_CURRENT_LIST_DIR}/SftpClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UploadMessages.h ${CMAKE_CURRENT_LIST_DIR}/UploadMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UploadJob.h ${CMAKE_CURRENT_LIST_DIR}/UploadJob.cpp)
# SFTP through libssh
target_link_libraries(murmelo_core PRIVATE PkgConfig::LIBSSH)
