// Polishing a take on its way to MP3: where speech is found, the gating of
// the loudness, the limiter, and real speech through wav2mp3 --polish,
// measured afterwards with ffmpeg.

#include "Mp3TestSupport.h"
#include "SpeechTake.h"

#include "audio/SoundPolish.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ebur128.h>

#include <cmath>
#include <map>

using namespace enctest;
using namespace murmelo::test;

namespace {

double Power(double db) {
    return std::pow(10.0, db / 10);
}

QString Tool(const char* name) {
    QString binDir = qEnvironmentVariable("MURMELO_BIN_DIR");
    if (binDir.isEmpty())
        binDir = QCoreApplication::applicationDirPath();
    return binDir + "/" + name;
}

void WriteTake(const QString& path, int rate, int channels, const std::vector<std::int16_t>& pcm) {
    writeFile(path, wavBytes(rate, channels, pcm));
}

// A quiet voice (a tone with harmonics) between a second of room at each
// end, with single-sample clicks in the first channel every half second
// that polishing would lift far past the ceiling. The clicks fall at every
// offset within a millisecond, so that the limiter must catch each one
// wherever its block boundaries lie.
std::vector<std::int16_t> ClickTake(int rate, int channels) {
    std::vector<std::int16_t> pcm;
    std::uint32_t lcg = 5;
    const int ms = std::max(1, rate / 1000);
    int click = 0;
    for (int i = 0; i < rate * 5; ++i) {
        const bool voice = i >= rate && i < rate * 4;
        const bool clickHere =
            voice && i >= rate + rate / 2 && (i - rate) % (rate / 2) == (click * 7) % ms;
        if (clickHere)
            ++click;
        for (int c = 0; c < channels; ++c) {
            lcg = lcg * 1664525u + 1013904223u;
            double v = (double(lcg >> 16) / 65536.0 - 0.5) * 0.0004;
            if (voice)
                v += 0.02 * (std::sin(2 * M_PI * 180 * i / rate) +
                             0.5 * std::sin(2 * M_PI * 540 * i / rate + c));
            if (clickHere && c == 0)
                v = 0.3;
            pcm.push_back(std::int16_t(std::lround(v * 32767)));
        }
    }
    return pcm;
}

// The largest 4x oversampled magnitude of interleaved samples, as the
// interpolator sees them, with silence around them.
float TruePeakOf(const std::vector<std::int16_t>& pcm, int channels) {
    TTruePeak tp;
    float top = 0;
    const std::size_t frames = pcm.size() / std::size_t(channels);
    for (int c = 0; c < channels; ++c) {
        std::vector<float> x(frames + 20, 0.0f);
        for (std::size_t i = 0; i < frames; ++i)
            x[i + 10] = pcm[i * std::size_t(channels) + std::size_t(c)] / 32768.0f;
        for (std::size_t i = 10; i < frames + 10; ++i)
            top = std::max(top, tp.PeakAt(&x[i], 1));
    }
    return top;
}

} // namespace

TEST(PolishLoudness, GatingOfMomentaryBlocksAgreesWithLibebur128) {
    // Speech-like bursts at several levels with quiet gaps, so that both
    // gates have work to do.
    const int rate = 22050;
    const int hop = (rate + 5) / 10;
    std::vector<std::int16_t> pcm;
    std::uint32_t lcg = 7;
    const double levels[] = {0.3, 0.05, 0.0005, 0.2, 0.01, 0.00001, 0.4};
    for (double a : levels)
        for (int i = 0; i < rate * 7 / 10; ++i) {
            lcg = lcg * 1664525u + 1013904223u;
            const double noise = double(lcg >> 16) / 65536.0 - 0.5;
            pcm.push_back(std::int16_t(std::lround(
                32767 * a * (0.7 * std::sin(2 * M_PI * 300 * i / rate) + 0.6 * noise))));
        }
    ebur128_state* whole = ebur128_init(1, rate, EBUR128_MODE_I);
    ebur128_state* parts = ebur128_init(1, rate, EBUR128_MODE_M);
    std::vector<double> blocks;
    for (std::size_t at = 0, n = 0; at + std::size_t(hop) <= pcm.size(); at += std::size_t(hop)) {
        ebur128_add_frames_short(parts, &pcm[at], std::size_t(hop));
        if (++n >= 4) {
            double m = 0;
            ebur128_loudness_momentary(parts, &m);
            blocks.push_back(std::isfinite(m) ? Power(m + 0.691) : 0);
        }
    }
    ebur128_add_frames_short(whole, pcm.data(), pcm.size() / hop * hop);
    double reference = 0;
    ebur128_loudness_global(whole, &reference);
    ebur128_destroy(&whole);
    ebur128_destroy(&parts);
    EXPECT_NEAR(GatedLoudness(blocks), reference, 0.01);
    EXPECT_EQ(GatedLoudness({}), TPolishReport::kSilent);
    EXPECT_EQ(GatedLoudness({Power(-80 + 0.691)}), TPolishReport::kSilent) << "below -70 LUFS";
}

TEST(PolishSpeech, FoundFromTheTakesOwnLevelsOnly) {
    // 10 ms frames in dB; `room` frames are noise at the given level with a
    // little spread, `speech` frames alternate as syllables do.
    struct Piece {
        int frames;
        double db;
    };
    auto take = [](std::initializer_list<Piece> pieces) {
        std::vector<double> p;
        std::uint32_t lcg = 3;
        for (const Piece& s : pieces)
            for (int i = 0; i < s.frames; ++i) {
                lcg = lcg * 1664525u + 1013904223u;
                const double jitter = (double(lcg >> 16) / 65536.0 - 0.5) * 2;
                p.push_back(s.db <= -200 ? 0.0 : Power(s.db + jitter));
            }
        return p;
    };
    struct Case {
        const char* what;
        std::vector<double> frames;
        bool found;
        std::size_t first, last;
    };
    const Case cases[] = {
        {"quiet room, speech", take({{200, -70}, {150, -30}, {30, -50}, {120, -35}, {200, -70}}),
         true, 200, 499},
        {"noisy room still trims",
         take({{200, -42}, {150, -25}, {40, -42}, {100, -27}, {200, -42}}), true, 200, 489},
        {"a mouse click is no speech",
         take({{100, -60}, {2, -20}, {100, -60}, {100, -30}, {100, -60}}), true, 202, 301},
        {"digital silence at the start says nothing of the room",
         take({{300, -300}, {100, -50}, {100, -28}, {100, -50}}), true, 400, 499},
        {"room only", take({{600, -55}}), false, 0, 0},
        {"room with a door slam", take({{300, -55}, {3, -15}, {300, -55}}), false, 0, 0},
        {"silence only", take({{300, -300}}), false, 0, 0},
        {"nothing", {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const TSpeechSpan s = FindSpeech(c.frames);
        EXPECT_EQ(s.Found, c.found) << c.what;
        if (s.Found && c.found) {
            EXPECT_EQ(s.First, c.first) << c.what;
            EXPECT_EQ(s.Last, c.last) << c.what;
        }
    }
}

// The interpolator run over a whole stretch at once must give what it gives
// sample by sample, at the stretch's ragged end too; under a floor it may
// only skip values that could not have reached the floor.
TEST(PolishTruePeak, AStretchAtOnceAgreesWithSampleBySample) {
    TTruePeak tp;
    for (const std::size_t n : {std::size_t(1), std::size_t(7), std::size_t(400)})
        for (const float floor : {0.0f, 0.5f, 0.8f}) {
            SCOPED_TRACE(testing::Message() << n << " samples, floor " << floor);
            // a quiet tone with loud stretches that start right after a group
            // of four, so that a group whose own samples are quiet still has
            // loud neighbours; padded as the interpolator needs
            std::vector<float> x(n + TTruePeak::kBefore + TTruePeak::kAfter);
            for (std::size_t i = 0; i < x.size(); ++i) {
                const std::size_t k = i - TTruePeak::kBefore;
                const bool loud =
                    i >= TTruePeak::kBefore && ((k >= 4 && k < 12) || (k >= 200 && k < 260));
                x[i] = loud ? 0.9f : float(0.1 * std::sin(0.9 * double(i) + 0.3));
            }
            const float* at = x.data() + TTruePeak::kBefore;
            std::vector<float> run(n);
            tp.PeaksOf(at, n, run.data(), floor);
            for (std::size_t i = 0; i < n; ++i) {
                const float one = tp.PeakAt(at + i, 1);
                if (one > floor)
                    EXPECT_EQ(run[i], one) << "at " << i;
                else
                    EXPECT_LE(run[i], std::max(one, floor)) << "at " << i;
            }
        }
}

TEST(PolishLimiter, ABuzzingVoiceIsHeldSteadyUnderTheCeiling) {
    // A 105 Hz buzz (twenty harmonics in phase: peaks 16 dB above its
    // level) after a second of room: brought to -16 LUFS its peaks would
    // pass the ceiling, so the limiter works on every period. Its gain must
    // not rise and fall from one period to the next.
    QTemporaryDir dir;
    const int rate = 22050;
    std::vector<std::int16_t> pcm;
    std::uint32_t lcg = 11;
    for (int i = 0; i < rate * 5; ++i) {
        lcg = lcg * 1664525u + 1013904223u;
        // room before and after; under the buzz it would blur the peaks
        double v = (double(lcg >> 16) / 65536.0 - 0.5) * 0.0004;
        if (i >= rate && i < rate * 4)
            v = 0;
        if (i >= rate && i < rate * 4)
            for (int h = 1; h <= 20; ++h)
                v += 0.0015 * std::cos(2 * M_PI * 105 * h * double(i) / rate);
        pcm.push_back(std::int16_t(std::lround(v * 32767)));
    }
    const QString wav = dir.filePath("buzz.wav");
    WriteTake(wav, rate, 1, pcm);

    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TPolishSettings settings;
    TPolishPlan plan;
    ASSERT_TRUE(plan.AnalyseTake(f, WavDataOffset, rate, 1, settings, {}));
    const TPolishReport& r = plan.Report();
    ASSERT_TRUE(r.SpeechFound);
    EXPECT_NEAR(r.TrimmedStart, 1 - settings.MarginSeconds, 0.02);
    EXPECT_NEAR(r.TrimmedEnd, 1 - settings.MarginSeconds, 0.02);
    // a steady buzz held at the ceiling cannot get louder than it then is
    EXPECT_LE(r.LoudnessOut, settings.TargetLufs + 0.3);
    EXPECT_GT(r.LoudnessOut, settings.TargetLufs - 3);
    EXPECT_LE(r.TruePeakOut, settings.CeilingDbtp + 0.01);

    std::vector<std::int16_t> out(std::size_t(plan.EndByte() - plan.BeginByte()) / 2);
    ASSERT_TRUE(plan.Read(f, plan.BeginByte(), out.data(), plan.EndByte() - plan.BeginByte()));
    // the polished samples' own true peak, as the interpolator sees it
    const float top = TruePeakOf(out, 1);
    EXPECT_LE(20 * std::log10(top), settings.CeilingDbtp + 0.01);
    EXPECT_NEAR(20 * std::log10(top), r.TruePeakOut, 0.01) << "the report tells the real peak";

    // Over the steady part of the buzz (its first and last 0.3 s left out:
    // attack and the margin) every sample is the recorded one times the same
    // gain: a gain that dips at each period's peak and recovers until the
    // next distorts the voice, whatever the peaks do.
    const std::size_t offset = std::size_t(plan.BeginByte() - WavDataOffset) / 2;
    const std::size_t start = std::size_t(settings.MarginSeconds * rate + 0.3 * rate);
    const std::size_t stop = out.size() - std::size_t(settings.MarginSeconds * rate + 0.3 * rate);
    double lo = 1e9, hi = -1e9, loudest = -1e9;
    for (std::size_t k = start; k < stop; ++k) {
        const int in = pcm[offset + k];
        if (std::abs(in) < 150)
            continue;
        const double g = 20 * std::log10(double(out[k]) / in);
        lo = std::min(lo, g);
        hi = std::max(hi, g);
        loudest = std::max(loudest, 20 * std::log10(std::abs(out[k]) / 32768.0));
    }
    EXPECT_LT(hi - lo, 0.1) << "the gain pumps with the periods";
    EXPECT_GT(loudest, settings.CeilingDbtp - 0.5) << "the limiter was at work";
}

TEST(PolishLimiter, ClicksAreCaughtWhereverTheyFallInAMillisecond) {
    struct Format {
        int rate, channels;
    };
    for (const Format fm : {Format{22050, 1}, Format{44100, 2}, Format{11025, 1}}) {
        SCOPED_TRACE(testing::Message() << fm.rate << " Hz, " << fm.channels << " channels");
        QTemporaryDir dir;
        const std::vector<std::int16_t> pcm = ClickTake(fm.rate, fm.channels);
        const QString wav = dir.filePath("clicks.wav");
        WriteTake(wav, fm.rate, fm.channels, pcm);
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const TPolishSettings settings;
        TPolishPlan plan;
        ASSERT_TRUE(plan.AnalyseTake(f, WavDataOffset, fm.rate, fm.channels, settings, {}));
        const TPolishReport& r = plan.Report();
        ASSERT_TRUE(r.SpeechFound);
        // lifted this far, every click would pass the ceiling by 10 dB
        ASSERT_GT(20 * std::log10(0.3) + r.GainDb, settings.CeilingDbtp + 10);

        std::vector<std::int16_t> out(std::size_t(plan.EndByte() - plan.BeginByte()) / 2);
        ASSERT_TRUE(plan.Read(f, plan.BeginByte(), out.data(), plan.EndByte() - plan.BeginByte()));
        const double peak = 20 * std::log10(TruePeakOf(out, fm.channels));
        EXPECT_LE(peak, settings.CeilingDbtp + 0.01);
        EXPECT_NEAR(peak, r.TruePeakOut, 0.01) << "the report tells the real peak";

        // Just before the second click the voice has its full gain again.
        const std::size_t offset = std::size_t(plan.BeginByte() - WavDataOffset) / 2;
        const std::size_t before =
            std::size_t(fm.rate * 2 - fm.rate * 35 / 1000) * std::size_t(fm.channels) - offset;
        double lo = 1e9;
        for (std::size_t k = before; k < before + std::size_t(fm.rate / 50 * fm.channels); ++k)
            if (std::abs(pcm[offset + k]) > 300)
                lo = std::min(lo, 20 * std::log10(double(out[k]) / pcm[offset + k]));
        EXPECT_NEAR(lo, r.GainDb, 0.1) << "the limiter lets go between clicks";
    }
}

namespace {

struct Printed {
    std::map<QString, QString> Values;
    std::vector<int> Progress;
    bool ReportFirst = false;
};

Printed RunPolish(const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(Tool("wav2mp3"), QStringList{"--polish"} + args);
    p.waitForFinished(120000);
    *exitCode = p.exitCode();
    Printed out;
    bool progressSeen = false;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("progress ")) {
            progressSeen = true;
            out.Progress.push_back(line.mid(9).toInt());
        } else if (const int colon = line.indexOf(": "); colon > 0) {
            out.Values[QString::fromLatin1(line.left(colon))] =
                QString::fromLatin1(line.mid(colon + 2));
            out.ReportFirst = !progressSeen;
        }
    }
    return out;
}

} // namespace

// The lowest rates lift the encoded peaks most: the published file still
// stays at or below -1 dBTP. (Their loudness comes out near -17 LUFS on this
// peaky take, as the ceiling takes more off.)
TEST(PolishTool, LowBitRatesKeepTheEncodedPeaksUnderTheCeiling) {
    if (!HaveTools({"espeak-ng", "sox", "ffmpeg"}))
        GTEST_SKIP() << "needs espeak-ng, sox and ffmpeg";
    for (const int kbps : {8, 16, 32}) {
        SCOPED_TRACE(kbps);
        const int rate = kbps == 32 ? 22050 : 11025;
        for (int take = 0; take < 3; ++take) { // the room noise differs each time
            QTemporaryDir dir;
            const SpeechTake t = MakeSpeechTake(dir.path(), rate, 1);
            ASSERT_FALSE(t.Take.empty()) << "espeak-ng or sox failed";
            const QString wav = dir.filePath("MRL_TMP.WAV"), mp3 = dir.filePath("out.mp3");
            WriteTake(wav, rate, 1, t.Take);
            int rc = -1;
            RunPolish({wav, mp3, QString::number(rate), "1", QString::number(kbps)}, &rc);
            ASSERT_EQ(rc, 0);
            const Loudness out = MeasureWithFfmpeg(mp3);
            ASSERT_TRUE(out.Ok);
            EXPECT_LE(out.TruePeak, -1.0);
            EXPECT_NEAR(out.Integrated, -16.5, 1.5);
        }
    }
}

TEST(PolishTool, SpeechComesOutTrimmedAtWebLoudnessUnderTheCeiling) {
    if (!HaveTools({"espeak-ng", "sox", "ffmpeg"}))
        GTEST_SKIP() << "needs espeak-ng, sox and ffmpeg";
    struct Format {
        int rate, channels, kbps;
    };
    for (const Format fm : {Format{22050, 1, 32}, Format{44100, 2, 128}}) {
        SCOPED_TRACE(QString("%1 Hz, %2 channels").arg(fm.rate).arg(fm.channels).toStdString());
        QTemporaryDir dir;
        const SpeechTake take = MakeSpeechTake(dir.path(), fm.rate, fm.channels);
        ASSERT_FALSE(take.Take.empty()) << "espeak-ng or sox failed";
        const QString wav = dir.filePath("MRL_TMP.WAV"), mp3 = dir.filePath("out.mp3");
        WriteTake(wav, fm.rate, fm.channels, take.Take);
        const QByteArray before = ReadAll(wav);

        int rc = -1;
        const Printed p = RunPolish({wav, mp3, QString::number(fm.rate),
                                     QString::number(fm.channels), QString::number(fm.kbps)},
                                    &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(ReadAll(wav), before) << "the WAV file is only read";
        for (const char* key :
             {"trimmed-start", "trimmed-end", "loudness-in", "loudness-out", "true-peak-out"})
            EXPECT_TRUE(p.Values.count(key)) << key;
        EXPECT_TRUE(p.ReportFirst) << "what was done comes before the progress";
        EXPECT_EQ(p.Values.at("speech"), "found");
        ASSERT_FALSE(p.Progress.empty());
        EXPECT_TRUE(std::is_sorted(p.Progress.begin(), p.Progress.end()));
        EXPECT_EQ(p.Progress.back(), 100);

        // about the 2 s of room before and after, less the 0.25 s kept
        EXPECT_NEAR(p.Values.at("trimmed-start").toDouble(), take.LeadSeconds - 0.25, 0.15);
        EXPECT_NEAR(p.Values.at("trimmed-end").toDouble(), take.LeadSeconds - 0.25, 0.15);
        const Loudness in = MeasureWithFfmpeg(wav);
        ASSERT_TRUE(in.Ok);
        EXPECT_NEAR(p.Values.at("loudness-in").toDouble(), in.Integrated, 0.5);

        const Loudness out = MeasureWithFfmpeg(mp3);
        ASSERT_TRUE(out.Ok);
        EXPECT_NEAR(out.Integrated, -16, 1);
        EXPECT_LE(out.TruePeak, -1.0);
        EXPECT_NEAR(p.Values.at("loudness-out").toDouble(), out.Integrated, 0.5);
        std::printf("[ figures  ] %d Hz %d ch: mp3 %.1f LUFS, true peak %.1f dBTP; printed in %s, "
                    "out %s, peak %s\n",
                    fm.rate, fm.channels, out.Integrated, out.TruePeak,
                    qPrintable(p.Values.at("loudness-in")), qPrintable(p.Values.at("loudness-out")),
                    qPrintable(p.Values.at("true-peak-out")));

        const std::vector<std::int16_t> decoded = DecodeWithFfmpeg(mp3, dir.filePath("d.raw"));
        const double seconds = double(decoded.size()) / fm.channels / fm.rate;
        EXPECT_NEAR(seconds, take.SpeechSeconds, 0.6)
            << "speech " << take.SpeechSeconds << " s, polished " << seconds << " s";
        // the speech as it is in the take, room and all
        const std::size_t lead = std::size_t(take.LeadSeconds * fm.rate) * std::size_t(fm.channels);
        const std::vector<std::int16_t> said(take.Take.begin() + std::ptrdiff_t(lead),
                                             take.Take.begin() +
                                                 std::ptrdiff_t(lead + take.Speech.size()));
        const Placement at = PlaceSpeech(said, decoded, fm.rate, fm.channels);
        EXPECT_GT(at.Match, 0.9) << "the whole speech is in the polished take";
        EXPECT_NEAR(at.Offset / 100.0, 0.25, 0.1) << "a quarter second kept before it";
        std::printf("[ figures  ] speech %.3f s, polished %.3f s, speech found at %.2f s "
                    "(match %.3f)\n",
                    take.SpeechSeconds, seconds, at.Offset / 100.0, at.Match);
    }
}

TEST(PolishTool, ARoomWithoutSpeechIsConvertedAsRecorded) {
    if (!HaveTools({"espeak-ng", "sox"}))
        GTEST_SKIP() << "needs espeak-ng and sox";
    QTemporaryDir dir;
    const SpeechTake take = MakeSpeechTake(dir.path(), 22050, 1, true);
    ASSERT_FALSE(take.Take.empty());
    const QString wav = dir.filePath("MRL_TMP.WAV");
    WriteTake(wav, 22050, 1, take.Take);

    int rc = -1;
    const Printed p = RunPolish({wav, dir.filePath("polished.mp3"), "22050", "1", "32"}, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(p.Values.at("speech"), "none, kept whole");
    EXPECT_EQ(p.Values.at("trimmed-start").toDouble(), 0);
    EXPECT_EQ(p.Values.at("trimmed-end").toDouble(), 0);
    EXPECT_EQ(p.Values.at("loudness-out"), p.Values.at("loudness-in"));

    QProcess plain;
    plain.start(Tool("wav2mp3"), {wav, dir.filePath("plain.mp3"), "22050", "1", "32"});
    ASSERT_TRUE(plain.waitForFinished(60000));
    ASSERT_EQ(plain.exitCode(), 0);
    const QByteArray a = ReadAll(dir.filePath("polished.mp3")),
                     b = ReadAll(dir.filePath("plain.mp3"));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_TRUE(a == b) << "the take went out exactly as recorded";
}

TEST(PolishTool, PolishedWavHoldsWhatTheEncoderGot) {
    // What --polished-wav writes must be the polished samples exactly, in
    // the recordings' layout: converted plainly they make the same MP3.
    QTemporaryDir dir;
    const int rate = 22050;
    const std::vector<std::int16_t> pcm = ClickTake(rate, 1);
    const QString wav = dir.filePath("take.wav"), polishedWav = dir.filePath("polished.wav");
    WriteTake(wav, rate, 1, pcm);
    int rc = -1;
    RunPolish(
        {"--polished-wav", polishedWav, wav, dir.filePath("polished.mp3"), "22050", "1", "32"},
        &rc);
    ASSERT_EQ(rc, 0);

    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TPolishPlan plan;
    ASSERT_TRUE(plan.AnalyseTake(f, WavDataOffset, rate, 1, PolishSettingsFor(32), {}));
    std::vector<std::int16_t> expected(std::size_t(plan.EndByte() - plan.BeginByte()) / 2);
    ASSERT_TRUE(plan.Read(f, plan.BeginByte(), expected.data(), plan.EndByte() - plan.BeginByte()));
    EXPECT_TRUE(ReadAll(polishedWav) == wavBytes(rate, 1, expected));

    QProcess plain;
    plain.start(Tool("wav2mp3"), {polishedWav, dir.filePath("again.mp3"), "22050", "1", "32"});
    ASSERT_TRUE(plain.waitForFinished(60000));
    ASSERT_EQ(plain.exitCode(), 0);
    const QByteArray a = ReadAll(dir.filePath("polished.mp3")),
                     b = ReadAll(dir.filePath("again.mp3"));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_TRUE(a == b);
}
