#pragma once
// Counts from outside how often a file is replaced by a rename into its
// folder (the store's only way of writing), using inotify on the folder.

#include <QFile>
#include <QString>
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
