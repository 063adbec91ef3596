#pragma once
// The few socket calls the upload clients make themselves, alike on POSIX and on Windows:
// the SFTP client's own connect (so a refused or unreachable server gets its own message
// and Cancel can end the wait), a copy handed to libssh, shutdown to interrupt a blocked
// call; and the FTP client's last read of a secure data connection after Qt let go of it.
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace SocketOps {

#ifdef Q_OS_WIN
using Handle = SOCKET;
inline const Handle Invalid = INVALID_SOCKET;
enum Errors : int { Refused = WSAECONNREFUSED, TimedOut = WSAETIMEDOUT, InProgress = WSAEWOULDBLOCK };

inline int LastError() { return WSAGetLastError(); }
inline Handle Open(int family) {
    // libssh makes sure Windows Sockets are started before its first use; so do we.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
    const Handle s = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s != INVALID_SOCKET) {
        u_long on = 1;
        ::ioctlsocket(s, FIONBIO, &on);
        ::SetHandleInformation(HANDLE(s), HANDLE_FLAG_INHERIT, 0);
    }
    return s;
}
inline void SetBlocking(Handle s) {
    u_long off = 0;
    ::ioctlsocket(s, FIONBIO, &off);
}
inline bool WaitWritable(Handle s, int ms) {
    WSAPOLLFD p{s, POLLOUT, 0};
    return ::WSAPoll(&p, 1, ms) > 0;
}
inline void Close(Handle s) { ::closesocket(s); }
inline void Shutdown(Handle s) { ::shutdown(s, SD_BOTH); }
inline void ShutdownSending(Handle s) { ::shutdown(s, SD_SEND); }
inline void SetNonBlocking(Handle s) {
    u_long on = 1;
    ::ioctlsocket(s, FIONBIO, &on);
}
inline long long Receive(Handle s, char* buffer, int size) { return ::recv(s, buffer, size, 0); }
inline bool WouldBlock(int e) { return e == WSAEWOULDBLOCK || e == WSAEINTR; }
// A second handle on the same connection, closed apart from the first.
inline Handle Duplicate(Handle s) {
    WSAPROTOCOL_INFOW info;
    if (::WSADuplicateSocketW(s, ::GetCurrentProcessId(), &info) != 0)
        return INVALID_SOCKET;
    return ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}
#else
using Handle = int;
inline const Handle Invalid = -1;
enum Errors : int { Refused = ECONNREFUSED, TimedOut = ETIMEDOUT, InProgress = EINPROGRESS };

inline int LastError() { return errno; }
inline Handle Open(int family) {
    return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}
inline void SetBlocking(Handle s) { ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) & ~O_NONBLOCK); }
inline bool WaitWritable(Handle s, int ms) {
    pollfd p{s, POLLOUT, 0};
    return ::poll(&p, 1, ms) > 0;
}
inline void Close(Handle s) { ::close(s); }
inline void Shutdown(Handle s) { ::shutdown(s, SHUT_RDWR); }
inline void ShutdownSending(Handle s) { ::shutdown(s, SHUT_WR); }
inline void SetNonBlocking(Handle) {} // a copy shares the original's flags, non-blocking in Qt
inline long long Receive(Handle s, char* buffer, int size) { return ::read(s, buffer, size); }
inline bool WouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR; }
inline Handle Duplicate(Handle s) { return ::fcntl(s, F_DUPFD_CLOEXEC, 0); }
#endif

// What getaddrinfo's error code means.
inline QString LookupErrorText(int code) {
#ifdef Q_OS_WIN
    return QString::fromWCharArray(::gai_strerrorW(code));
#else
    return QString::fromLocal8Bit(::gai_strerror(code));
#endif
}

inline QString ErrorText(int e) {
#ifdef Q_OS_WIN
    return qt_error_string(e);
#else
    return QString::fromLocal8Bit(::strerror(e));
#endif
}

// The connect's own outcome once the socket became writable: 0 or the error.
inline int ConnectResult(Handle s) {
    int e = 0;
    socklen_t len = sizeof e;
    ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&e), &len);
    return e;
}

} // namespace SocketOps
