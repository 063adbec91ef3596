#pragma once
// The servers the tests run as child processes (vsftpd, sshd): waiting until
// one takes connections, and stopping it.

#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

// True once `process` takes a connection on `port` of 127.0.0.1 and, when
// `greeting` is given, its first line starts with it; false when the process
// ended or never got there within about ten seconds.
inline bool WaitUntilListening(QProcess& process, quint16 port, const QByteArray& greeting = {}) {
    for (int i = 0; i < 100 && process.state() == QProcess::Running; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(100) &&
            (greeting.isEmpty() || (s.waitForReadyRead(2000) && s.readAll().startsWith(greeting))))
            return true;
        QThread::msleep(50);
    }
    return false;
}

inline void StopPeer(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}
