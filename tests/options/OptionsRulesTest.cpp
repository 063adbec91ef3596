/*
 * Checks two groups of option rules. FolderWithSeparator adds a trailing slash to a folder box's
 * text unless it already ends in one, and FolderUsable accepts only the result for an existing
 * folder given by an absolute path. BitRateForSampleRate keeps a bit rate below 32 only at 11025
 * Hz and raises it to 32 at any other sample rate; BitRateNeedsLowSampleRate marks those low
 * rates.
 */
#include "options/OptionsRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace OptionsRules;

TEST(OptionsRules, FolderBoxesAreCheckedWithTheirSeparator) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    QDir(d).mkdir("sub");
    // An empty plain file, so that a path to a file can be shown to be refused as a folder.
    QFile file(d + "/plain.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        QString Box;
        QString Folder;
        bool Usable;
    };
    const Case cases[] = {
        {d + "/sub", d + "/sub/", true},
        {d + "/sub/", d + "/sub/", true},
        {d + "/missing", d + "/missing/", false},
        {d + "/plain.txt", d + "/plain.txt/", false}, // a file is no folder
        // an empty box would make the root folder the working folder
        {"", "", false},
        // a relative path would depend on where the program was started
        {"sub", "sub/", false},
        {".", "./", false},
    };
    // With the temporary folder as the working folder, "sub" and "." do exist relative to it, so
    // their refusal rests on being relative and not on being absent.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(d);
    for (const Case& c : cases) {
        EXPECT_EQ(FolderWithSeparator(c.Box), c.Folder) << c.Box.toStdString();
        EXPECT_EQ(FolderUsable(FolderWithSeparator(c.Box)), c.Usable) << c.Box.toStdString();
    }
    // EXPECT failures do not end the test, so the saved working folder is always put back here for
    // the later tests.
    QDir::setCurrent(saved);
}

TEST(OptionsRules, LowBitRatesOnlyAt11025Hz) {
    struct Case {
        int Hz, Kbps, Kept;
    };
    // For example, 8 kbps at 44100 Hz comes back as 32, and 16 at 8000 Hz also as 32, while 8 and
    // 24 stay as they are at 11025 Hz; 64 is never changed.
    const Case cases[] = {{44100, 8, 32}, {22050, 24, 32}, {22050, 32, 32}, {44100, 64, 64},
                          {11025, 8, 8},  {11025, 24, 24}, {22050, 31, 32}, {8000, 16, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(BitRateForSampleRate(c.Hz, c.Kbps), c.Kept) << c.Hz << " " << c.Kbps;
    EXPECT_TRUE(BitRateNeedsLowSampleRate(24));
    EXPECT_FALSE(BitRateNeedsLowSampleRate(32));
}
