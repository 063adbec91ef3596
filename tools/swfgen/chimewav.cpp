// chimewav OUT.wav FREQUENCY...
// Synthesises the demo sound of a player: each frequency rings as a soft
// bell note, 22050 Hz mono 16-bit, in the 46-byte-header WAV layout that
// the program's MP3 conversion reads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

void put16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<unsigned char>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: chimewav OUT.wav FREQUENCY...\n");
        return 2;
    }
    constexpr int rate = 22050;
    constexpr double step = 0.32; // seconds between note onsets
    constexpr double ring = 1.4;  // how long a note rings
    const int notes = argc - 2;
    const int total = static_cast<int>((step * (notes - 1) + ring) * rate);
    std::vector<double> mix(static_cast<std::size_t>(total), 0.0);
    for (int n = 0; n < notes; ++n) {
        char* end = nullptr;
        double f = std::strtod(argv[2 + n], &end);
        if (*end != '\0' || f < 50 || f > 5000) {
            std::fprintf(stderr, "chimewav: %s is not a frequency from 50 to 5000 Hz\n",
                         argv[2 + n]);
            return 2;
        }
        const int start = static_cast<int>(step * n * rate);
        for (int i = 0; start + i < total; ++i) {
            double t = static_cast<double>(i) / rate;
            double attack = std::min(1.0, t / 0.004); // no click at the onset
            double env = attack * std::exp(-t * 3.2);
            double w = 2 * std::numbers::pi * f * t;
            // a bell: the fundamental with a quieter, faster-fading partial
            double v = std::sin(w) + 0.35 * std::exp(-t * 4.0) * std::sin(2.76 * w);
            mix[static_cast<std::size_t>(start + i)] += 0.28 * env * v;
        }
    }
    // fade the tail out so the file ends in silence
    const int fade = rate / 10;
    for (int i = 0; i < fade; ++i)
        mix[static_cast<std::size_t>(total - 1 - i)] *= static_cast<double>(i) / fade;

    std::vector<unsigned char> out;
    const std::uint32_t data = static_cast<std::uint32_t>(total) * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 38 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 18);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate);
    put32(out, rate * 2); // bytes per second
    put16(out, 2);        // block align
    put16(out, 16);       // bits per sample
    put16(out, 0);        // no extra format bytes
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data);
    for (double v : mix) {
        long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
        put16(out, static_cast<unsigned>(s) & 0xFFFF);
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "chimewav: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
