/*
 * Checks where the working folders go and how the players' folder is kept up to date.
 * DefaultWorkingFolders puts the MP3, MRL and SWF folders beside the program when its folder can
 * be written, and otherwise under the user's data folder, marking that choice with PerUser.
 * LoadFolders takes the MP3 and MRL folders from the store when stored there and from the given
 * defaults when not. RefreshPlayerCopy copies the player files from the program's SWF folder into
 * the user's and reports whether that worked.
 */
#include "platform/WorkingFolders.h"
#include "core/SettingsIO.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE here only leaves this helper on failure; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // The marker text makes a missing file compare unequal to any expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class WorkingFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Pointing XDG_DATA_HOME into the temporary folder sends the user's data folder there, so
        // expected per-user paths can be built with path().
        qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toUtf8());
    }
    // Unset again so later tests see the environment they started with.
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }
    QString path(const QString& rel) const { return tmp.path() + '/' + rel; }
    QTemporaryDir tmp;
};

TEST_F(WorkingFoldersTest, AWritableProgramFolderKeepsTheFoldersBesideTheProgram) {
    const QString exe = path("portable");
    ASSERT_TRUE(QDir().mkpath(exe));
    // An empty folder the test can write counts as writable, so all three folders sit beside it
    // with trailing slashes.
    const TWorkingFolders f = DefaultWorkingFolders(exe);
    EXPECT_FALSE(f.PerUser);
    EXPECT_EQ(f.Mp3, exe + "/MP3/");
    EXPECT_EQ(f.Gen, exe + "/MRL/");
    EXPECT_EQ(f.Swf, exe + "/SWF/");
    // the probe leaves nothing behind
    EXPECT_TRUE(
        QDir(exe).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(WorkingFoldersTest, AProgramFolderNobodyCanWriteSendsThemToTheUsersDataFolder) {
    // /proc refuses new files even to the superuser, as a read-only mount does
    for (const QString& exe : {QStringLiteral("/proc"), QStringLiteral("/proc/self/")}) {
        SCOPED_TRACE(exe.toStdString());
        // The same answer holds with and without a trailing slash on the program folder.
        const TWorkingFolders f = DefaultWorkingFolders(exe);
        EXPECT_TRUE(f.PerUser);
        EXPECT_EQ(f.Mp3, path("data/Murmelo/MP3/"));
        EXPECT_EQ(f.Gen, path("data/Murmelo/MRL/"));
        EXPECT_EQ(f.Swf, path("data/Murmelo/SWF/"));
        EXPECT_FALSE(QFileInfo::exists(f.Mp3)); // deciding makes nothing
    }
    // A folder that does not exist counts as not writable.
    EXPECT_FALSE(FolderIsWritable(path("no such folder")));
}

TEST_F(WorkingFoldersTest, StoredFoldersWinOverEitherDefault) {
    TSettingsStore store(path("store.reg"));
    // The fields are, in order, the MP3, MRL and SWF folders and the PerUser mark.
    TWorkingFolders perUser{path("data/Murmelo/MP3/"), path("data/Murmelo/MRL/"),
                            path("data/Murmelo/SWF/"), true};
    WizardState st;
    // With nothing stored yet, every folder comes from the defaults.
    LoadFolders(store, st, perUser);
    EXPECT_EQ(st.Mp3Folder, perUser.Mp3);
    EXPECT_EQ(st.GenFolder, perUser.Gen);
    EXPECT_EQ(st.SwfFolder, perUser.Swf);

    // The folders are stored in the Settings section under the value names MP3Path and MRLPath.
    ASSERT_TRUE(store.WriteString("Settings", "MP3Path", "/home/me/voice/"));
    ASSERT_TRUE(store.WriteString("Settings", "MRLPath", "/srv/out/"));
    LoadFolders(store, st, perUser);
    EXPECT_EQ(st.Mp3Folder, "/home/me/voice/");
    EXPECT_EQ(st.GenFolder, "/srv/out/");
    EXPECT_EQ(st.SwfFolder, perUser.Swf); // the players' folder is never stored
}

TEST_F(WorkingFoldersTest, ThePlayerCopyFollowsTheProgramAndKeepsTheUsersParameterFiles) {
    const QString program = path("program/SWF/"), user = path("data/Murmelo/SWF/");
    ASSERT_TRUE(QDir().mkpath(program));
    writeFile(program + "Blue Wave.swf", "movie 1");
    writeFile(program + "Blue Wave.htm", "<html>");
    writeFile(program + "Blue Wave.mp3", "chime");
    writeFile(program + "Blue Wave.txt", "autostart=0&end=yes\r\n"); // left over in the program
    // The program's player file is made read-only, yet its copy must end up writable, as checked
    // below.
    QFile::setPermissions(program + "Blue Wave.swf",
                          QFileDevice::ReadOwner | QFileDevice::ReadOther);

    ASSERT_TRUE(RefreshPlayerCopy(program, user));
    EXPECT_EQ(readFile(user + "Blue Wave.swf"), "movie 1");
    EXPECT_EQ(readFile(user + "Blue Wave.htm"), "<html>");
    EXPECT_EQ(readFile(user + "Blue Wave.mp3"), "chime");
    EXPECT_FALSE(QFileInfo::exists(user + "Blue Wave.txt"));
    EXPECT_TRUE(QFileInfo(user + "Blue Wave.swf").isWritable());

    // the user's parameter file stays; a changed player and a new one arrive
    writeFile(user + "Blue Wave.txt", "autostart=1&end=yes\r\n");
    // Write permission is restored only so the test can change the program's player file.
    QFile::setPermissions(program + "Blue Wave.swf",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeFile(program + "Blue Wave.swf", "movie 2");
    writeFile(program + "Slim.swf", "slim");
    // The second refresh overwrites the changed player, adds the new one and leaves the user's
    // parameter file untouched.
    ASSERT_TRUE(RefreshPlayerCopy(program, user));
    EXPECT_EQ(readFile(user + "Blue Wave.swf"), "movie 2");
    EXPECT_EQ(readFile(user + "Slim.swf"), "slim");
    EXPECT_EQ(readFile(user + "Blue Wave.txt"), "autostart=1&end=yes\r\n");
}

TEST_F(WorkingFoldersTest, APlayerCopyThatCannotBeMadeIsReported) {
    const QString program = path("program/SWF/");
    ASSERT_TRUE(QDir().mkpath(program));
    writeFile(program + "A.swf", "a");
    // A destination that cannot be created makes the refresh report failure.
    EXPECT_FALSE(RefreshPlayerCopy(program, "/proc/murmelo-swf/"));
    // a file in the way of the copy
    ASSERT_TRUE(QDir().mkpath(path("user/A.swf")));
    // A folder named like the player file blocks its copy, and the refresh reports failure.
    EXPECT_FALSE(RefreshPlayerCopy(program, path("user/")));
}

} // namespace
