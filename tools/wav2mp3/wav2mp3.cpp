// wav2mp3 [--polish] [--polished-wav OUT.wav] IN.wav OUT.mp3 RATE CHANNELS KBPS
// Converts a 46-byte-header WAV file as the program does after a recording
// and prints every progress position the conversion sets, one per line.
// With --polish the take is polished on the way as the "Polish the sound"
// box does, and what was done is printed before the progress lines.
// --polished-wav also writes the samples exactly as the encoder receives
// them, in the same 46-byte layout, so that a benchmark can time the
// encoder alone on the polished take.
#include "audio/MP3export.h"
#include "audio/WaveFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: wav2mp3 [--polish] [--polished-wav OUT.wav] IN.wav OUT.mp3 RATE "
                 "CHANNELS KBPS\n"
                 "  RATE 11025, 22050 or 44100; CHANNELS 1 or 2; KBPS bit rate\n"
                 "  --polish        trim the silence at both ends, even out the loudness\n"
                 "  --polished-wav  also write the samples the encoder receives to OUT.wav\n"
                 "                  (46-byte header, as the recordings have)\n");
    return 2;
}

QByteArray Figure(double value) {
    return std::isfinite(value) ? QByteArray::number(value, 'f', 2) : QByteArray("-inf");
}

void PrintReport(const TPolishReport& r) {
    std::printf("speech: %s\n", r.SpeechFound ? "found" : "none, kept whole");
    std::printf("trimmed-start: %.3f\n", r.TrimmedStart);
    std::printf("trimmed-end: %.3f\n", r.TrimmedEnd);
    std::printf("loudness-in: %s\n", Figure(r.LoudnessIn).constData());
    std::printf("loudness-out: %s\n", Figure(r.LoudnessOut).constData());
    std::printf("true-peak-out: %s\n", Figure(r.TruePeakOut).constData());
}

bool number(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0;
}

// The library's encoder, with every chunk it is given also appended to a
// WAV file: what is written is what was encoded, whatever happened before.
class TTeeEncoder : public TBladeMp3Encoder {
  public:
    TTeeEncoder(const QString& name, int rate, int channels)
        : wav_(name), rate_(rate), channels_(channels) {}
    bool Open() { return wav_.open(QIODevice::WriteOnly | QIODevice::Truncate) && writeHeader(); }
    bool Close() {
        const bool ok = !failed_ && writeHeader();
        wav_.close();
        return ok && wav_.error() == QFileDevice::NoError;
    }
    BE_ERR EncodeChunk(HBE_STREAM stream, std::uint32_t samples, const std::int16_t* pcm,
                       std::uint8_t* output, std::uint32_t* outputBytes) override {
        const qint64 bytes = qint64(samples) * 2;
        if (wav_.write(reinterpret_cast<const char*>(pcm), bytes) != bytes)
            failed_ = true;
        data_ += quint64(bytes);
        return TBladeMp3Encoder::EncodeChunk(stream, samples, pcm, output, outputBytes);
    }

  private:
    bool writeHeader() {
        const QByteArray h = TWaveFileStream::Header(rate_, 16, channels_, quint32(data_));
        const qint64 at = wav_.pos();
        return wav_.seek(0) && wav_.write(h) == h.size() &&
               wav_.seek(std::max<qint64>(at, h.size()));
    }
    QFile wav_;
    int rate_, channels_;
    quint64 data_ = 0;
    bool failed_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    bool polish = false;
    QString polishedWav;
    while (args.size() > 1 && args[1].startsWith(QLatin1String("--"))) {
        if (args[1] == QLatin1String("--polish")) {
            polish = true;
            args.removeAt(1);
        } else if (args[1] == QLatin1String("--polished-wav") && args.size() > 2) {
            polishedWav = args[2];
            args.remove(1, 2);
        } else {
            return usage();
        }
    }
    if (args.size() != 6)
        return usage();
    TMp3Format format;
    if (!number(args[3], format.SampleRate) || !number(args[4], format.Channels) ||
        !number(args[5], format.BitRate) || (format.Channels != 1 && format.Channels != 2))
        return usage();

    // What polishing did comes first; the progress of its analysis is held
    // back until then.
    std::vector<int> held;
    bool told = !polish;
    TMp3Progress progress;
    progress.SetProgress = [&](int value) {
        if (told)
            std::printf("progress %d\n", value);
        else
            held.push_back(value);
    };
    progress.ProcessEvents = [] { QCoreApplication::processEvents(); };
    TBladeMp3Encoder plain;
    TTeeEncoder tee(polishedWav, format.SampleRate, format.Channels);
    if (!polishedWav.isEmpty() && !tee.Open()) {
        std::fprintf(stderr, "wav2mp3: cannot write %s\n", qPrintable(polishedWav));
        return 1;
    }
    try {
        const TPolishSettings settings = PolishSettingsFor(format.BitRate);
        ConvertToMp3(
            args[1], args[2], format, progress, polish ? &settings : nullptr,
            [&](const TPolishReport& report) {
                PrintReport(report);
                told = true;
                for (int v : held)
                    std::printf("progress %d\n", v);
            },
            polishedWav.isEmpty() ? static_cast<TMp3Encoder&>(plain) : tee);
    } catch (const TMp3ExportError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "wav2mp3: %s\n", e.what());
        return 1;
    }
    if (!polishedWav.isEmpty() && !tee.Close()) {
        std::fprintf(stderr, "wav2mp3: cannot write %s\n", qPrintable(polishedWav));
        return 1;
    }
    return 0;
}
