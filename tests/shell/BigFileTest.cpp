// A long talk of 300 MB through the window: its import, its copy into the
// published set and the copy to a folder run while the window goes on
// answering, the bars move on the way, and every copy is whole.

#include "WindowTestSupport.h"

#include "audio/MP3Player.h"
#include "publish/FTPSendUnit.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, mono, unpadded: 417 bytes of silence.
QByteArray SilentFrame() {
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0xC0);
    return frame;
}

// About 300 MB, some twenty minutes of sound.
constexpr qint64 kFrames = 300LL * 1024 * 1024 / 417;

bool WriteLongTalk(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray frame = SilentFrame();
    QByteArray chunk;
    for (int i = 0; i < 10000; ++i)
        chunk += frame;
    for (qint64 left = kFrames; left > 0; left -= 10000) {
        const qint64 n = std::min<qint64>(left, 10000) * frame.size();
        if (f.write(chunk.constData(), n) != n)
            return false;
    }
    return f.flush();
}

bool SameBytes(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(4 << 20) != fb.read(4 << 20))
            return false;
    }
    return true;
}

// Counts the window's timer turns during a handler and what a bar showed.
class TWatch {
  public:
    explicit TWatch(QProgressBar* bar) {
        QObject::connect(&Timer, &QTimer::timeout, [this, bar] {
            ++Ticks;
            Seen.push_back(bar->value());
        });
        Timer.start(10);
    }
    bool SawBetween(int low, int high) const {
        return std::any_of(Seen.begin(), Seen.end(), [&](int v) { return v > low && v < high; });
    }
    int Ticks = 0;
    std::vector<int> Seen;

  private:
    QTimer Timer;
};

class BigFileTest : public WindowTest {
  protected:
    void TearDown() override {
        delete Main;
        WindowTest::TearDown();
    }
    void Select(const QString& entry) {
        Main->SourcePage().FilesList->setCurrentItem(
            Main->SourcePage().FilesList->findItems(entry, Qt::MatchExactly).value(0));
        Main->FilesListClick();
    }
    TMainForm1* Main = nullptr;
};

TEST_F(BigFileTest, ALongTalkImportsPublishesAndCopiesWhileTheWindowAnswers) {
    Touch(ProgramDir() + "SWF/Blue.swf", "FWS movie");
    Touch(ProgramDir() + "SWF/Blue.htm", "<html><body><object data=\"Blue.swf\"></object></body>"
                                         "</html>\r\n");
    Main = new TMainForm1;
    MakePeerWindows(*Main);
    Main->show();

    auto source = std::make_unique<QTemporaryDir>();
    const QString talk = source->path() + "/Long talk.mp3";
    ASSERT_TRUE(WriteLongTalk(talk));

    // Step 1: the import copies it with a moving bar
    Responder.FileAnswers.push_back({talk});
    {
        TWatch watch(Main->SourcePage().MP3Progress);
        Main->ImportBtnClick();
        EXPECT_GE(watch.Ticks, 3) << "the window stood still during the import";
        EXPECT_TRUE(watch.SawBetween(0, 100));
    }
    EXPECT_TRUE(Responder.Messages.empty());
    const QString imported = Mp3Dir() + "Long talk.mp3";
    ASSERT_TRUE(SameBytes(talk, imported));
    source.reset(); // the disk holds one copy less from here on
    EXPECT_EQ(Main->SourcePage().MP3Progress->value(), 0);
    EXPECT_FALSE(QFile::exists(imported + ".part"));

    // choosing it plays from what the import measured, again and again
    const int scans = TMP3Player::FullScans();
    Select("Long talk");
    Select("Long talk");
    EXPECT_EQ(TMP3Player::FullScans(), scans);
    ASSERT_TRUE(Main->SourcePage().Player && Main->SourcePage().Player->IsOpen());
    EXPECT_NEAR(Main->SourcePage().Player->Length(), kFrames * 1152 * 1000 / 44100, 1000);

    // Step 3: the recording's copy into the published set
    {
        TWatch watch(Main->GeneratePage().GenerateProgress);
        Main->GenerateBtnClick();
        EXPECT_GE(watch.Ticks, 3) << "the window stood still during generation";
        EXPECT_TRUE(watch.SawBetween(10, 30));
    }
    EXPECT_TRUE(Responder.Messages.empty());
    EXPECT_TRUE(Main->Session.State().Generated);
    EXPECT_EQ(Main->GeneratePage().GenerateProgress->value(), 100);
    ASSERT_TRUE(SameBytes(imported, GenDir() + "Long_talk.mp3"));
    QFile::remove(imported);

    // Step 4: the copy to a folder
    QTemporaryDir folder;
    Responder.FolderAnswers.push_back(folder.path());
    {
        TWatch watch(Main->GeneratePage().GenerateProgress);
        Main->LMDButton1Click();
        EXPECT_GE(watch.Ticks, 3) << "the window stood still during the copy to a folder";
    }
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Text,
              "Files were copied would you like to open \"where they saved\" now?");
    EXPECT_TRUE(SameBytes(GenDir() + "Long_talk.mp3", folder.filePath("Long_talk.mp3")));
    for (const char* name :
         {"Long_talk.swf", "Long_talk.htm", "Long_talk.txt", "Long_talk_email.htm"})
        EXPECT_TRUE(SameBytes(GenDir() + name, folder.filePath(name))) << name;
}

} // namespace
