// Files made by real encoders: lame, sox and (when present) ffmpeg.

#include "Mp3Bytes.h"
#include "audio/MPEGaudio.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace mp3bytes;

namespace {

// Fixture that makes its input files with external tools inside one scratch folder per test. Each
// test then scans the results with TMPEGaudio. Because `files` is a member, everything written
// under `files.path()` belongs to the current test only.
class RealFilesTest : public ::testing::Test {
  protected:
    // GTEST_SKIP in SetUp skips the whole test body when sox or lame is missing. Every test needs
    // sox for `wav()`, even the ffmpeg one, so ffmpeg alone is not enough.
    void SetUp() override {
        for (const char* tool : {"sox", "lame"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
    }
    // Used only for ffmpeg, which is optional and checked inside its own test rather than in
    // SetUp.
    static bool have(const char* tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

    // Waits up to 60 seconds. A timeout, a crash or a nonzero exit code counts as failure. The
    // failure is recorded without being fatal (ADD_FAILURE, with the tool's stderr) and returns
    // false, so each caller chooses whether to stop with ASSERT or carry on.
    bool run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                          << p.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }
    // Five seconds of pink noise (something to encode at a varying rate).
    QString wav(int rate, int channels) {
        // The file name carries the rate and the channel count. A second call with the same pair
        // finds the file already there and reuses it instead of running sox again; for example,
        // the three 44100 Hz stereo encodings share one input.
        const QString path = files.path(QString("in-%1-%2.wav").arg(rate).arg(channels));
        if (!QFileInfo::exists(path))
            run("sox", {"-n", "-r", QString::number(rate), "-c", QString::number(channels), "-b",
                        "16", path, "synth", "5", "pinknoise", "vol", "0.3"});
        return path;
    }
    // The caller's options come first, then `--quiet`, the input and the output. The return value
    // of `run` is ignored: a failed encode is already recorded, and the output path is returned
    // either way.
    QString lame(const QString& name, int rate, int channels, QStringList options) {
        const QString out = files.path(name);
        options << "--quiet" << wav(rate, channels) << out;
        run("lame", options);
        return out;
    }
    Files files;
};

// Each row encodes the same kind of input at one rate and mode. Version numbers use the header-bit
// values: 3 is MPEG 1, 2 is MPEG 2 and 0 is MPEG 2.5.
TEST_F(RealFilesTest, LameStreams) {
    struct Case {
        const char* name;
        int rate, channels;
        QStringList options;
        int version;
        int sampleRate;
        const char* vbr; // "" for none
        int kbps;        // 0: only a plausible rate is checked
        double tolerance;
    } cases[] = {
        {"cbr.mp3", 44100, 2, {"-b", "128"}, 3, 44100, "", 128, 0.1},
        {"cbr-mono.mp3", 48000, 1, {"-b", "64", "-m", "m"}, 3, 48000, "", 64, 0.1},
        {"vbr.mp3", 44100, 2, {"-V", "2"}, 3, 44100, "Xing", 0, 0.1},
        {"vbr-mono.mp3", 32000, 1, {"-V", "4", "-m", "m"}, 3, 32000, "Xing", 0, 0.1},
        {"mpeg2.mp3", 22050, 1, {"-b", "32", "-m", "m"}, 2, 22050, "", 32, 0.2},
        {"mpeg2-vbr.mp3", 24000, 2, {"-V", "5"}, 2, 24000, "Xing", 0, 0.2},
        {"mpeg2-vbr-mono.mp3", 16000, 1, {"-V", "6", "-m", "m"}, 2, 16000, "Xing", 0, 0.2},
        {"mpeg25.mp3", 8000, 1, {"-b", "16", "-m", "m"}, 0, 8000, "", 16, 0.3},
        {"mpeg25-vbr.mp3", 11025, 2, {"-V", "7"}, 0, 11025, "Xing", 0, 0.3},
    };
    // The tolerance widens for the lower-rate versions (0.1, then 0.2, then 0.3 seconds), since
    // those rows run at lower sample rates.
    for (const Case& c : cases) {
        const QString path = lame(c.name, c.rate, c.channels, c.options);
        TMPEGaudio r;
        ASSERT_TRUE(r.ScanFile(path)) << c.name;
        EXPECT_TRUE(r.IsValid()) << c.name;
        EXPECT_EQ(r.Frame().VersionID, c.version) << c.name;
        EXPECT_EQ(r.Frame().LayerID, TMPEGaudio::MPEG_LAYER_III) << c.name;
        EXPECT_EQ(r.SampleRate(), c.sampleRate) << c.name;
        // Mono is checked both ways. The mode must be mono for one channel, and must not be mono
        // for two.
        EXPECT_EQ(r.Frame().ModeID == TMPEGaudio::MPEG_CM_MONO, c.channels == 1) << c.name;
        // When no VBR header is found, the ID compares as an empty string, which matches the ""
        // rows.
        EXPECT_EQ(r.VBR().Found ? r.VBR().ID : QString(), c.vbr) << c.name;
        // lame's own delay and padding add a little
        EXPECT_NEAR(r.Duration(), 5.0 + c.tolerance / 2, c.tolerance / 2) << c.name;
        // The size-based rate is bits divided by seconds: 80000 bytes over 5.0 seconds gives
        // 80000*8/5/1000 = 128 kbit/s. The duration check above is written as centre 5+t/2 with
        // margin t/2, so it accepts 5.0 to 5+t; with t = 0.1 that is 5.0 to 5.1 seconds.
        const double sizeRate = QFileInfo(path).size() * 8 / r.Duration() / 1000;
        // A nonzero kbps marks a constant-rate row, where the rate must match exactly. For VBR
        // rows, the reported average rate only has to land within 3 kbit/s of the rate worked out
        // from the file size.
        if (c.kbps) {
            EXPECT_EQ(r.AudioBitRate(), c.kbps) << c.name;
        } else {
            EXPECT_NEAR(r.AudioBitRate(), sizeRate, 3) << c.name;
        }
        // The encoder name is checked only on files without a VBR header.
        if (!r.VBR().Found) {
            EXPECT_TRUE(r.Encoder().startsWith("LAME"))
                << c.name << ": " << r.Encoder().toStdString();
        }
    }
}

// The same input is encoded three ways. One file is untagged. One carries an ID3v2 tag with 300
// bytes of padding plus an ID3v1 tag. One carries only a UTF-16 ID3v2 tag. The scans of all three
// must agree on the audio.
TEST_F(RealFilesTest, LameTagsDoNotMoveTheAudio) {
    const QString plain = lame("plain.mp3", 44100, 2, {"-b", "96"});
    const QString tagged = lame("tagged.mp3", 44100, 2,
                                {"-b", "96", "--add-id3v2", "--pad-id3v2-size", "300", "--tt",
                                 "Title", "--ta", "Artist", "--tl", "Album", "--ty", "2004", "--tn",
                                 "7/12", "--tg", "Rock", "--tc", "A comment"});
    const QString utf16 =
        lame("utf16.mp3", 44100, 2,
             {"-b", "96", "--id3v2-only", "--id3v2-utf16", "--tt",
              QString::fromUtf8("Grüße aus Köln"), "--ta", QString::fromUtf8("Дмитрий")});
    TMPEGaudio p, t, u;
    ASSERT_TRUE(p.ScanFile(plain));
    ASSERT_TRUE(t.ScanFile(tagged));
    ASSERT_TRUE(u.ScanFile(utf16));

    EXPECT_TRUE(t.ID3v2().Exists());
    // The tag is larger than 300 because the requested padding alone is 300 bytes, and the text
    // frames come on top of it.
    EXPECT_GT(t.ID3v2().Size(), 300);
    EXPECT_EQ(t.ID3v2().Title(), "Title");
    EXPECT_EQ(t.ID3v2().Artist(), "Artist");
    EXPECT_EQ(t.ID3v2().Album(), "Album");
    EXPECT_EQ(t.ID3v2().Year(), "2004");
    // The track text "7/12" is read as track 7.
    EXPECT_EQ(t.ID3v2().Track(), 7);
    EXPECT_EQ(t.ID3v2().Comment(), "A comment");
    EXPECT_TRUE(t.ID3v1().Exists());
    EXPECT_EQ(t.ID3v1().VersionID(), 2);
    EXPECT_EQ(t.ID3v1().Track(), 7);
    EXPECT_EQ(t.ID3v1().Title(), "Title");
    // 17 is Rock in the standard ID3v1 genre list.
    EXPECT_EQ(t.ID3v1().GenreID(), 17);

    EXPECT_EQ(u.ID3v2().Title(), QString::fromUtf8("Grüße aus Köln"));
    EXPECT_EQ(u.ID3v2().Artist(), QString::fromUtf8("Дмитрий"));
    // `--id3v2-only` keeps lame from appending an ID3v1 tag.
    EXPECT_FALSE(u.ID3v1().Exists());

    // Tags are left out of the duration.
    EXPECT_NEAR(t.Duration(), p.Duration(), 1e-9);
    // A margin of 1e-9 demands practically the same duration, so neither tag may change how the
    // frames are counted.
    EXPECT_NEAR(u.Duration(), p.Duration(), 1e-9);
    EXPECT_EQ(t.AudioBitRate(), 96);
}

// Layer II files and ID3v2.3/2.4 tags made by ffmpeg. ffmpeg is optional, so its absence skips
// just this test.
TEST_F(RealFilesTest, FfmpegLayerIIAndID3v24) {
    if (!have("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* name;
        int rate;
        QStringList options;
        int version, layer, kbps;
    } cases[] = {
        {"l2.mp2", 48000, {"-c:a", "mp2", "-b:a", "192k"}, 3, 2, 192},
        {"l2-lsf.mp2", 24000, {"-c:a", "mp2", "-b:a", "64k"}, 2, 2, 64},
        {"v23.mp3",
         44100,
         {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3", "-metadata", "title=Drei",
          "-metadata", "artist=Künstler", "-metadata", "date=2021", "-metadata", "genre=Jazz"},
         3,
         1,
         128},
        {"v24.mp3",
         44100,
         {"-c:a", "libmp3lame", "-b:a", "128k", "-metadata", "title=Vier"},
         3,
         1,
         128},
    };
    for (const Case& c : cases) {
        const QString out = files.path(c.name);
        // `-y` overwrites without asking, and `-loglevel error` keeps stderr to real errors for
        // the failure message. The input is always the stereo file at the row's rate.
        QStringList args{"-loglevel", "error", "-y", "-i", wav(c.rate, 2)};
        args << c.options << out;
        // ASSERT, because with no output file the scans below would have nothing to read.
        ASSERT_TRUE(run("ffmpeg", args));
        TMPEGaudio r;
        ASSERT_TRUE(r.ScanFile(out)) << c.name;
        EXPECT_TRUE(r.IsValid()) << c.name;
        EXPECT_EQ(r.Frame().VersionID, c.version) << c.name;
        // Layer values use the header-bit encoding as well: 2 is Layer II and 1 is Layer III.
        EXPECT_EQ(r.Frame().LayerID, c.layer) << c.name;
        EXPECT_EQ(r.AudioBitRate(), c.kbps) << c.name;
        // This accepts 4.95 to 5.15 seconds.
        EXPECT_NEAR(r.Duration(), 5.05, 0.1) << c.name;
    }
    // ffmpeg writes Latin-1 or UTF-16 texts into ID3v2.3 tags...
    TMPEGaudio v3;
    // This reuses the file made by the loop above, so it depends on the "v23.mp3" row having run.
    ASSERT_TRUE(v3.ScanFile(files.path("v23.mp3")));
    EXPECT_EQ(v3.ID3v2().VersionID(), 3);
    EXPECT_EQ(v3.ID3v2().Title(), "Drei");
    EXPECT_EQ(v3.ID3v2().Artist(), QString::fromUtf8("Künstler"));
    EXPECT_EQ(v3.ID3v2().Year(), "2021");
    EXPECT_EQ(v3.ID3v2().Genre(), "Jazz");
    // ...and UTF-8 texts into ID3v2.4 tags, which are not read; the tag is
    // still skipped.
    TMPEGaudio v4;
    ASSERT_TRUE(v4.ScanFile(files.path("v24.mp3")));
    EXPECT_EQ(v4.ID3v2().VersionID(), 4);
    // Being larger than 10 bytes shows a tag with content was found, even though its texts are not
    // read.
    EXPECT_GT(v4.ID3v2().Size(), 10);
    EXPECT_EQ(v4.ID3v2().Title(), "");
    // Equal durations show that the unread v2.4 tag is skipped just as the v2.3 one is.
    EXPECT_NEAR(v4.Duration(), v3.Duration(), 1e-9);
}

} // namespace
