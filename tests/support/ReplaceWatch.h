#pragma once
// Counts from outside how often a file is replaced by a rename into its
// folder (the store's only way of writing), using inotify on the folder
// (ReadDirectoryChangesW on Windows).

#include <QFile>
#include <QString>
#ifdef _WIN32
#include <windows.h>

class TReplaceWatch {
  public:
    // The folder must exist; only renames onto `fileName` are counted.
    TReplaceWatch(const QString& folder, QString fileName) : m_name(std::move(fileName)) {
        m_dir = CreateFileW(reinterpret_cast<const wchar_t*>(folder.utf16()), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_ok = m_dir != INVALID_HANDLE_VALUE && m_event && Arm();
    }
    ~TReplaceWatch() {
        if (m_dir != INVALID_HANDLE_VALUE) {
            CancelIo(m_dir);
            CloseHandle(m_dir);
        }
        if (m_event)
            CloseHandle(m_event);
    }
    TReplaceWatch(const TReplaceWatch&) = delete;
    TReplaceWatch& operator=(const TReplaceWatch&) = delete;

    bool Ok() const { return m_ok; }

    // Replaces seen since the watch began. The system keeps the changes
    // that come between two reads in the handle's own buffer.
    int Replaces() {
        DWORD n = 0;
        while (m_ok && GetOverlappedResult(m_dir, &m_over, &n, FALSE)) {
            if (n == 0) // the system's buffer ran over: changes were lost
                m_ok = false;
            for (DWORD at = 0; n > 0 && at < n;) {
                const auto* ev = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(m_buf + at);
                const QString name = QString::fromWCharArray(ev->FileName, ev->FileNameLength / 2);
                if (ev->Action == FILE_ACTION_RENAMED_NEW_NAME && name == m_name)
                    ++m_count;
                if (!ev->NextEntryOffset)
                    break;
                at += ev->NextEntryOffset;
            }
            m_ok = m_ok && Arm();
        }
        return m_count;
    }

  private:
    bool Arm() {
        m_over = OVERLAPPED{};
        m_over.hEvent = m_event;
        ResetEvent(m_event);
        return ReadDirectoryChangesW(m_dir, m_buf, sizeof m_buf, FALSE,
                                     FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &m_over, nullptr);
    }
    QString m_name;
    HANDLE m_dir = INVALID_HANDLE_VALUE;
    HANDLE m_event = nullptr;
    OVERLAPPED m_over{};
    alignas(DWORD) char m_buf[16384];
    bool m_ok = false;
    int m_count = 0;
};
#else
#include <sys/inotify.h>
#include <unistd.h>

class TReplaceWatch {
  public:
    // The folder must exist; only renames onto `fileName` are counted.
    TReplaceWatch(const QString& folder, QString fileName) : m_name(std::move(fileName)) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            // IN_CREATE too: the temporary file made before each rename
            // comes between two renames, which inotify would otherwise fold
            // into one event while they are unread
            m_ok = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                     IN_MOVED_TO | IN_CREATE) >= 0;
    }
    ~TReplaceWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TReplaceWatch(const TReplaceWatch&) = delete;
    TReplaceWatch& operator=(const TReplaceWatch&) = delete;

    bool Ok() const { return m_ok; }

    // Replaces seen since the watch began; the kernel queues the event before
    // rename() returns, so everything done so far is counted.
    int Replaces() {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                if ((ev->mask & IN_MOVED_TO) && ev->len > 0 &&
                    QFile::decodeName(ev->name) == m_name)
                    ++m_count;
                if (ev->mask & IN_Q_OVERFLOW)
                    m_ok = false;
                at += ssize_t(sizeof(inotify_event)) + ev->len;
            }
        }
        return m_count;
    }

  private:
    QString m_name;
    int m_fd = -1;
    bool m_ok = false;
    int m_count = 0;
};
#endif
