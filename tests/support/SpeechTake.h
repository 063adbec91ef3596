#pragma once

// Real speech for the polishing tests: espeak-ng says a sentence, sox trims
// it to the speech itself and sets its peak to -30 dBFS, and the take puts
// two seconds of low room noise before and after it (the noise runs under
// the speech too). ffmpeg's ebur128 filter measures what comes out.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace murmelo::test {

inline bool HaveTools(const QStringList& tools) {
    for (const QString& t : tools)
        if (QStandardPaths::findExecutable(t).isEmpty())
            return false;
    return true;
}

inline bool Run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.setProcessChannelMode(out ? QProcess::MergedChannels : QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAll();
    return true;
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct SpeechTake {
    std::vector<std::int16_t> Speech; // the speech alone, interleaved
    std::vector<std::int16_t> Take;   // noise, speech over noise, noise
    double SpeechSeconds = 0;
    double LeadSeconds = 2; // noise before the speech
};

inline std::vector<std::int16_t> Samples(const QByteArray& raw) {
    std::vector<std::int16_t> s(std::size_t(raw.size()) / 2);
    std::memcpy(s.data(), raw.constData(), s.size() * 2);
    return s;
}

// Empty Take when a tool failed. `noiseOnly` leaves the speech out.
inline SpeechTake MakeSpeechTake(const QString& dir, int rate, int channels,
                                 bool noiseOnly = false) {
    SpeechTake t;
    const QString said = dir + "/said.wav", speech = dir + "/speech.wav",
                  padded = dir + "/padded.wav", noise = dir + "/noise.wav", raw = dir + "/take.raw",
                  speechRaw = dir + "/speech.raw";
    const QString r = QString::number(rate), c = QString::number(channels);
    if (!Run("espeak-ng", {"-w", said,
                           "Hello, this is a voice message for the visitors of my "
                           "website. Thank you for listening, and see you soon."}) ||
        !Run("sox", {said,   "-r",      r,      "-c",      c,      "-b",      "16",
                     speech, "silence", "1",    "0.01",    "-60d", "reverse", "silence",
                     "1",    "0.01",    "-60d", "reverse", "gain", "-n",      "-30"}) ||
        !Run("sox", {speech, "-t", "raw", "-e", "signed", "-b", "16", speechRaw}))
        return t;
    t.Speech = Samples(ReadAll(speechRaw));
    t.SpeechSeconds = double(t.Speech.size()) / channels / rate;
    const QString total = QString::number(t.SpeechSeconds + 2 * t.LeadSeconds, 'f', 4);
    if (!Run("sox", {speech, padded, "vol", noiseOnly ? "0" : "1", "pad", "2", "2"}) ||
        !Run("sox", {"-n", "-r", r, "-c", c, "-b", "16", noise, "synth", total, "pinknoise", "gain",
                     "-n", "-55"}) ||
        !Run("sox", {"-m", "-v", "1", padded, "-v", "1", noise, "-t", "raw", "-e", "signed", "-b",
                     "16", raw}))
        return t;
    t.Take = Samples(ReadAll(raw));
    return t;
}

struct Loudness {
    bool Ok = false;
    double Integrated = 0; // LUFS
    double TruePeak = 0;   // dBTP
};

// ffmpeg's EBU R128 meter with its true peak, on any file ffmpeg decodes.
inline Loudness MeasureWithFfmpeg(const QString& file) {
    QByteArray out;
    Loudness l;
    if (!Run(
            "ffmpeg",
            {"-hide_banner", "-nostats", "-i", file, "-af", "ebur128=peak=true", "-f", "null", "-"},
            &out))
        return l;
    const QString text = QString::fromLatin1(out);
    const auto i = QRegularExpression(R"(I:\s+(-?[0-9.]+|-inf) LUFS\s*\n\s*Threshold)").match(text);
    const auto p =
        QRegularExpression(R"(True peak:\s*\n\s*Peak:\s+(-?[0-9.]+|-inf) dBFS)").match(text);
    if (!i.hasMatch() || !p.hasMatch())
        return l;
    l.Integrated = i.captured(1).toDouble();
    l.TruePeak = p.captured(1) == "-inf" ? -HUGE_VAL : p.captured(1).toDouble();
    l.Ok = true;
    return l;
}

// Decoded samples (interleaved) of an MP3 file, as ffmpeg decodes it.
inline std::vector<std::int16_t> DecodeWithFfmpeg(const QString& mp3, const QString& rawOut) {
    if (!Run("ffmpeg",
             {"-v", "error", "-y", "-i", mp3, "-f", "s16le", "-acodec", "pcm_s16le", rawOut}))
        return {};
    return Samples(ReadAll(rawOut));
}

// Where the speech sits in a polished take: the offset (in 10 ms frames)
// at which the speech's level contour matches the take's best, and how well
// (correlation of the two contours in dB, 1 is a perfect match). The whole
// speech must lie within the take for a match to count.
struct Placement {
    int Offset = -1;
    double Match = 0;
};

inline std::vector<double> Contour(const std::vector<std::int16_t>& s, int rate, int channels) {
    const std::size_t frame = std::size_t(rate / 100) * std::size_t(channels);
    std::vector<double> db;
    for (std::size_t at = 0; at + frame <= s.size(); at += frame) {
        double e = 0;
        for (std::size_t k = at; k < at + frame; ++k)
            e += double(s[k]) * s[k];
        db.push_back(10 * std::log10(e / double(frame) + 1.0));
    }
    return db;
}

inline Placement PlaceSpeech(const std::vector<std::int16_t>& speech,
                             const std::vector<std::int16_t>& take, int rate, int channels) {
    const std::vector<double> a = Contour(speech, rate, channels),
                              b = Contour(take, rate, channels);
    Placement best;
    if (a.size() < 2 || b.size() < a.size())
        return best;
    double ma = 0;
    for (double v : a)
        ma += v;
    ma /= double(a.size());
    for (std::size_t off = 0; off + a.size() <= b.size(); ++off) {
        double mb = 0;
        for (std::size_t k = 0; k < a.size(); ++k)
            mb += b[off + k];
        mb /= double(a.size());
        double sab = 0, saa = 0, sbb = 0;
        for (std::size_t k = 0; k < a.size(); ++k) {
            const double x = a[k] - ma, y = b[off + k] - mb;
            sab += x * y;
            saa += x * x;
            sbb += y * y;
        }
        const double r = sab / std::sqrt(saa * sbb + 1e-12);
        if (r > best.Match) {
            best.Match = r;
            best.Offset = int(off);
        }
    }
    return best;
}

} // namespace murmelo::test
