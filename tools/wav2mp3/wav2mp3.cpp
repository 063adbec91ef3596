// wav2mp3 [--polish] IN.wav OUT.mp3 RATE CHANNELS KBPS
// Converts a 46-byte-header WAV file as the program does after a recording
// and prints every progress position the conversion sets, one per line.
// With --polish the take is polished on the way as the "Polish the sound"
// box does, and what was done is printed before the progress lines.
#include "audio/MP3export.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: wav2mp3 [--polish] IN.wav OUT.mp3 RATE CHANNELS KBPS\n"
                         "  RATE 11025, 22050 or 44100; CHANNELS 1 or 2; KBPS bit rate\n"
                         "  --polish  trim the silence at both ends, even out the loudness\n");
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool polish = args.size() > 1 && args[1] == QLatin1String("--polish");
    if (polish)
        args.removeAt(1);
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
    try {
        const TPolishSettings settings;
        ConvertToMp3(args[1], args[2], format, progress, polish ? &settings : nullptr,
                     [&](const TPolishReport& report) {
                         PrintReport(report);
                         told = true;
                         for (int v : held)
                             std::printf("progress %d\n", v);
                     });
    } catch (const TMp3ExportError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "wav2mp3: %s\n", e.what());
        return 1;
    }
    return 0;
}
