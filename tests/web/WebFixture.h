#pragma once
// A scratch program folder with MP3/, SWF/ and MRL/, and small fake players:
// a movie and a template page of the same name.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class WebFolders : public ::testing::Test {
  public:
    QString Mp3() const { return Root.path() + "/MP3/"; }
    QString Swf() const { return Root.path() + "/SWF/"; }
    QString Gen() const { return Root.path() + "/MRL/"; }

  protected:
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        for (const char* sub : {"MP3", "SWF", "MRL"})
            QDir(Root.path()).mkpath(QString::fromLatin1(sub));
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A player: movie bytes and a template page.
    void AddPlayer(const QString& name, const QByteArray& page,
                   const QByteArray& movie = "FWS\x07movie") {
        Write(Swf() + name + ".swf", movie);
        Write(Swf() + name + ".htm", page);
    }
    void AddRecording(const QString& name, const QByteArray& bytes = "ID3\x03mp3 bytes") {
        Write(Mp3() + name + ".mp3", bytes);
    }

    QTemporaryDir Root;
};
