#include "audio/SoundPolish.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kFullScale = 32768.0;
constexpr double kPi = 3.14159265358979323846;
// Frames of the gating block: 400 ms made of four 100 ms hops.
constexpr int kHopsPerBlock = 4;
// How often the analysis lets the window work, in hops (about 3 s of sound).
constexpr int kTickEveryHops = 32;
// Share of the analysis spent on the pass over the whole take.
constexpr double kFirstPassShare = 0.8;
// A limiter gain this close to 1 counts as no change.
constexpr double kUnity = 1.0 - 1e-4;

double PowerToLufs(double power) {
    return power > 0 ? -0.691 + 10.0 * std::log10(power) : TPolishReport::kSilent;
}

double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

struct EburState {
    ebur128_state* st = nullptr;
    ~EburState() {
        if (st)
            ebur128_destroy(&st);
    }
};

// Sum of squares and largest magnitude of a run of samples.
void Accumulate(const std::int16_t* p, std::size_t count, std::int64_t& energy, int& peak) {
    std::int64_t e = 0;
    int pk = peak;
    for (std::size_t i = 0; i < count; ++i) {
        const int v = p[i];
        e += std::int64_t(v * v);
        const int a = v < 0 ? -v : v;
        pk = a > pk ? a : pk;
    }
    energy += e;
    peak = pk;
}

// Largest magnitude in reach of the interpolator around each sample of one
// channel: m[i] = max |x[i - kBefore .. i + kAfter]| (van Herk / Gil-Werman,
// a few operations a sample whatever the reach).
void ReachMax(const float* x, std::size_t n, int stride, std::vector<float>& m) {
    constexpr std::size_t w = TTruePeak::kBefore + TTruePeak::kAfter + 1;
    std::vector<float> a(n), fwd(n), bwd(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = std::fabs(x[i * std::size_t(stride)]);
    for (std::size_t i = 0; i < n; ++i)
        fwd[i] = (i % w == 0) ? a[i] : std::max(fwd[i - 1], a[i]);
    for (std::size_t i = n; i-- > 0;)
        bwd[i] = (i + 1 == n || (i + 1) % w == 0) ? a[i] : std::max(bwd[i + 1], a[i]);
    // a full window spans at most two blocks; near the buffer's ends
    // nothing is ruled out
    m.assign(n, std::numeric_limits<float>::max());
    for (std::size_t i = TTruePeak::kBefore; i + TTruePeak::kAfter < n; ++i)
        m[i] = std::max(bwd[i - TTruePeak::kBefore], fwd[i + TTruePeak::kAfter]);
}

std::int16_t Quantise(float v) {
    v = std::clamp(v, -32768.0f, 32767.0f);
    return std::int16_t(v + (v >= 0 ? 0.5f : -0.5f));
}

} // namespace

TTruePeak::TTruePeak() {
    // Windowed sinc at the quarter points; each phase passes DC unchanged.
    constexpr double halfWidth = kBefore + 1.5;
    bound_ = 1;
    for (int k = 0; k < 3; ++k) {
        const double t = (k + 1) / 4.0;
        double sum = 0, sumAbs = 0;
        double c[kTaps];
        for (int m = 0; m < kTaps; ++m) {
            const double d = (m - kBefore) - t;
            const double sinc = std::sin(kPi * d) / (kPi * d);
            const double w = 0.5 * (1 + std::cos(kPi * d / halfWidth));
            c[m] = sinc * w;
            sum += c[m];
        }
        for (int m = 0; m < kTaps; ++m) {
            coef_[k][m] = float(c[m] / sum);
            sumAbs += std::fabs(c[m] / sum);
        }
        bound_ = std::max(bound_, float(sumAbs) * 1.0001f);
    }
}

double GatedLoudness(const std::vector<double>& blockPower) {
    const double absGate = std::pow(10.0, (-70.0 + 0.691) / 10.0);
    double sum = 0;
    std::size_t n = 0;
    for (double p : blockPower)
        if (p >= absGate) {
            sum += p;
            ++n;
        }
    if (n == 0)
        return TPolishReport::kSilent;
    const double relGate = sum / double(n) * std::pow(10.0, -10.0 / 10.0);
    double sum2 = 0;
    std::size_t n2 = 0;
    for (double p : blockPower)
        if (p >= absGate && p >= relGate) {
            sum2 += p;
            ++n2;
        }
    return PowerToLufs(sum2 / double(n2));
}

TSpeechSpan FindSpeech(const std::vector<double>& framePower) {
    TSpeechSpan span;
    const std::size_t n = framePower.size();
    if (n == 0)
        return span;
    auto db = [](double p) { return 10.0 * std::log10(std::max(p, 1e-12)); };

    // The speech level: the loudest 200 ms, so that a click of the mouse
    // does not set it.
    constexpr std::size_t half = 10;
    std::vector<double> prefix(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + framePower[i];
    double speech = -120;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t a = i >= half ? i - half : 0;
        const std::size_t b = std::min(n, i + half + 1);
        speech = std::max(speech, db((prefix[b] - prefix[a]) / double(b - a)));
    }

    // The room: the quietest tenth of the frames that hold any sound at all
    // (digital silence at the very start of a capture says nothing of it).
    std::vector<double> levels;
    levels.reserve(n);
    for (double p : framePower)
        if (db(p) > -100)
            levels.push_back(db(p));
    if (levels.empty())
        return span;
    const auto tenth = levels.begin() + std::ptrdiff_t(levels.size() / 10);
    std::nth_element(levels.begin(), tenth, levels.end());
    const double room = *tenth;

    constexpr double minContrast = 12; // dB between speech and room
    constexpr std::size_t minRun = 5;  // frames: 50 ms
    constexpr std::size_t minSpeech = 20;
    if (speech - room < minContrast)
        return span;
    const double threshold = std::max(speech - 30.0, room + 6.0);

    std::size_t total = 0;
    bool any = false;
    for (std::size_t i = 0; i < n;) {
        if (db(framePower[i]) < threshold) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && db(framePower[j]) >= threshold)
            ++j;
        if (j - i >= minRun) {
            if (!any)
                span.First = i;
            span.Last = j - 1;
            any = true;
            total += j - i;
        }
        i = j;
    }
    span.Found = any && total >= minSpeech;
    return span;
}

bool TPolishPlan::readFrames(QFile& wav, qint64 frame, qint64 count,
                             std::vector<std::int16_t>& out) const {
    out.resize(std::size_t(count * channels_));
    if (count == 0)
        return true;
    const qint64 bytes = count * frameBytes();
    return wav.seek(offset_ + frame * frameBytes()) &&
           wav.read(reinterpret_cast<char*>(out.data()), bytes) == bytes;
}

bool TPolishPlan::AnalyseTake(QFile& wav, qint64 dataOffset, int rate, int channels,
                              const TPolishSettings& settings, const TPolishTick& tick) {
    *this = TPolishPlan();
    settings_ = settings;
    offset_ = dataOffset;
    rate_ = rate;
    channels_ = channels;
    frames_ = std::max<qint64>(0, wav.size() - dataOffset) / frameBytes();
    frameLen_ = std::max(1, (rate + 50) / 100);
    hop_ = (rate + 5) / 10; // as libebur128 counts its 100 ms
    if (rate <= 0 || channels < 1 || channels > 2 || hop_ < 1)
        return false;

    // The one pass over the whole take: frame levels for the trim, and the
    // power of every gating block from libebur128's momentary loudness read
    // exactly at the block ends.
    EburState meter;
    meter.st = ebur128_init(unsigned(channels), unsigned(rate), EBUR128_MODE_M);
    if (!meter.st)
        return false;
    if (!wav.seek(offset_))
        return false;
    std::vector<std::int16_t> buf(std::size_t(hop_) * std::size_t(channels));
    std::int64_t frameEnergy = 0;
    int framePeak = 0;
    qint64 frameFill = 0;
    const double scale2 = 1.0 / (kFullScale * kFullScale);
    qint64 done = 0;
    int hops = 0;
    while (done < frames_) {
        const qint64 n = std::min<qint64>(hop_, frames_ - done);
        const qint64 bytes = n * frameBytes();
        if (wav.read(reinterpret_cast<char*>(buf.data()), bytes) != bytes)
            return false;
        ebur128_add_frames_short(meter.st, buf.data(), std::size_t(n));
        std::int64_t hopEnergy = 0;
        int unusedPeak = 0;
        Accumulate(buf.data(), std::size_t(n * channels), hopEnergy, unusedPeak);
        hopPower_.push_back(double(hopEnergy) * scale2);
        if (n == hop_ && ++hops >= kHopsPerBlock) {
            double m = 0;
            ebur128_loudness_momentary(meter.st, &m);
            blockPower_.push_back(std::isfinite(m) ? std::pow(10.0, (m + 0.691) / 10.0) : 0.0);
        }
        for (qint64 at = 0; at < n;) {
            const qint64 take = std::min<qint64>(n - at, frameLen_ - frameFill);
            Accumulate(buf.data() + at * channels, std::size_t(take * channels), frameEnergy,
                       framePeak);
            frameFill += take;
            at += take;
            if (frameFill == frameLen_) {
                framePower_.push_back(double(frameEnergy) * scale2 / double(frameLen_));
                framePeak_.push_back(float(framePeak / kFullScale));
                frameEnergy = 0;
                framePeak = 0;
                frameFill = 0;
            }
        }
        done += n;
        if (tick && (done == frames_ || (done / hop_) % kTickEveryHops == 0))
            tick(kFirstPassShare * double(done) / double(std::max<qint64>(1, frames_)));
    }
    if (frameFill > 0) {
        framePower_.push_back(double(frameEnergy) * scale2 / double(frameFill));
        framePeak_.push_back(float(framePeak / kFullScale));
    }

    const TSpeechSpan speech = FindSpeech(framePower_);
    keepBegin_ = 0;
    keepEnd_ = frames_;
    if (speech.Found) {
        const qint64 margin = qint64(std::llround(settings_.MarginSeconds * rate));
        keepBegin_ = std::max<qint64>(0, qint64(speech.First) * frameLen_ - margin);
        keepEnd_ = std::min<qint64>(frames_, qint64(speech.Last + 1) * frameLen_ + margin);
    }
    report_.SpeechFound = speech.Found;
    report_.TrimmedStart = double(keepBegin_) / rate;
    report_.TrimmedEnd = double(frames_ - keepEnd_) / rate;

    // The gating blocks that lie wholly in what is kept.
    std::vector<double> kept;
    for (std::size_t j = 0; j < blockPower_.size(); ++j) {
        const qint64 a = qint64(j) * hop_;
        if (a >= keepBegin_ && a + kHopsPerBlock * hop_ <= keepEnd_)
            kept.push_back(blockPower_[j]);
    }
    report_.LoudnessIn = GatedLoudness(kept);

    double gain = 1;
    if (speech.Found && std::isfinite(report_.LoudnessIn)) {
        gain = DbToGain(settings_.TargetLufs - report_.LoudnessIn);
        // The limiter takes some loudness off the peaks; the gain may grow
        // by up to 3 dB to give it back.
        const double maxGain = gain * DbToGain(3.0);
        if (!findPeaks(wav, maxGain))
            return false;
        // Two rounds: the first assumes the loss stays as it is, the second
        // follows the loss's growth with the gain (secant on dB).
        double gainDb = 20 * std::log10(gain);
        double lastDb = 0, lastLufs = 0;
        for (int round = 0; round < 2; ++round) {
            planLimiter(gain);
            double lufs = 0;
            if (!predictLoudness(wav, gain, lufs))
                return false;
            if (!std::isfinite(lufs))
                break;
            double step = settings_.TargetLufs - lufs;
            if (round > 0 && std::fabs(lufs - lastLufs) > 0.01)
                step *= (gainDb - lastDb) / (lufs - lastLufs);
            lastDb = gainDb;
            lastLufs = lufs;
            gainDb = std::min(gainDb + std::clamp(step, -6.0, 6.0), 20 * std::log10(maxGain));
            gain = DbToGain(gainDb);
            if (tick)
                tick(kFirstPassShare + (1 - kFirstPassShare) * 0.3 * (round + 1));
        }
        planLimiter(gain);
        double lufs = 0;
        if (!predictLoudness(wav, gain, lufs))
            return false;
        report_.LoudnessOut = lufs;
    } else {
        // Nothing is changed: no speech (the user is told), or too little
        // kept to measure.
        report_.LoudnessOut = report_.LoudnessIn;
        if (speech.Found && !findPeaks(wav, gain))
            return false;
        planLimiter(gain);
    }
    gain_ = gain;
    report_.GainDb = 20 * std::log10(gain);
    if (!measureTruePeak(wav))
        return false;
    if (tick)
        tick(1.0);
    return true;
}

bool TPolishPlan::findPeaks(QFile& wav, double maxGain) {
    peaks_.clear();
    const double ceiling = DbToGain(settings_.CeilingDbtp);
    const double limit = ceiling / (maxGain * interp_.Bound());
    const std::size_t frameCount = framePeak_.size();
    auto near = [&](std::size_t f) {
        float p = framePeak_[f];
        if (f > 0)
            p = std::max(p, framePeak_[f - 1]);
        if (f + 1 < frameCount)
            p = std::max(p, framePeak_[f + 1]);
        return p;
    };
    const std::size_t firstFrame = std::size_t(keepBegin_ / frameLen_);
    const std::size_t lastFrame =
        std::min(frameCount, std::size_t((keepEnd_ + frameLen_ - 1) / frameLen_));
    std::vector<std::int16_t> raw;
    std::vector<float> x;
    std::vector<float> reach[2];
    for (std::size_t f = firstFrame; f < lastFrame;) {
        if (near(f) <= limit) {
            ++f;
            continue;
        }
        std::size_t g = f;
        while (g < lastFrame && near(g) > limit)
            ++g;
        const qint64 a = std::max(keepBegin_, qint64(f) * frameLen_);
        const qint64 b = std::min(keepEnd_, qint64(g) * frameLen_);
        // neighbours of the run for the interpolator, silence past the take
        const qint64 ra = std::max<qint64>(0, a - TTruePeak::kBefore);
        const qint64 rb = std::min(frames_, b + TTruePeak::kAfter);
        if (!readFrames(wav, ra, rb - ra, raw))
            return false;
        const qint64 base = a - TTruePeak::kBefore;
        x.assign(std::size_t((b - a + TTruePeak::kBefore + TTruePeak::kAfter) * channels_), 0.0f);
        for (qint64 i = ra; i < rb; ++i)
            for (int c = 0; c < channels_; ++c)
                x[std::size_t((i - base) * channels_ + c)] =
                    float(raw[std::size_t((i - ra) * channels_ + c)] / kFullScale);
        const std::size_t len = x.size() / std::size_t(channels_);
        for (int c = 0; c < channels_; ++c)
            ReachMax(&x[std::size_t(c)], len, channels_, reach[std::size_t(c)]);
        const float skip = float(limit);
        for (qint64 i = a; i < b; ++i) {
            const std::size_t at = std::size_t(i - base);
            float tp = 0;
            for (int c = 0; c < channels_; ++c)
                if (reach[std::size_t(c)][at] > skip)
                    tp = std::max(tp,
                                  interp_.PeakAt(&x[at * std::size_t(channels_) + std::size_t(c)],
                                                 channels_));
            if (double(tp) * maxGain > ceiling)
                peaks_.push_back({i, tp});
        }
        f = g;
    }
    return true;
}

void TPolishPlan::planLimiter(double gain) {
    spans_.clear();
    const double ceiling = DbToGain(settings_.CeilingDbtp);
    // The gain reaches each peak's need over the look-ahead and holds it
    // across the interpolator's reach on both sides of the peak.
    const qint64 L = std::max<qint64>(1, std::llround(settings_.LookAheadSeconds * rate_));
    const qint64 K = std::max(TTruePeak::kBefore, TTruePeak::kAfter);
    const qint64 ahead = L - 1 + K;
    const qint64 hold = std::llround(settings_.HoldSeconds * rate_);
    const double release = 1 - std::exp(-1.0 / (settings_.ReleaseSeconds * rate_));

    std::vector<Event> events;
    for (const Event& e : peaks_)
        if (double(e.Peak) * gain > ceiling)
            events.push_back({e.Frame, float(ceiling / (double(e.Peak) * gain))});

    std::vector<double> ring(static_cast<std::size_t>(L));
    std::vector<Event> window;
    std::size_t i = 0;
    while (i < events.size()) {
        Span span;
        span.Start = std::max<qint64>(0, events[i].Frame - ahead);
        // rising needs, for the smallest in reach: window[head..] is live
        window.clear();
        std::size_t head = 0;
        std::fill(ring.begin(), ring.end(), 1.0);
        double box = double(L);
        double held = 1;
        std::size_t j = i;
        for (qint64 n = span.Start;; ++n) {
            const qint64 reach = n + L - 1 + K;
            while (j < events.size() && events[j].Frame <= reach) {
                while (window.size() > head && window.back().Peak >= events[j].Peak)
                    window.pop_back();
                window.push_back(events[j]);
                ++j;
            }
            while (window.size() > head && window[head].Frame < n - K - hold)
                ++head;
            const bool none = window.size() == head;
            const double need = none ? 1.0 : double(window[head].Peak);
            // falls at once, recovers with the release time
            held = std::min(need, held + (1 - held) * release);
            double& slot = ring[std::size_t(n % L)];
            box += held - slot;
            slot = held;
            const double h = std::min(1.0, box / double(L));
            span.Gain.push_back(float(h));
            const bool idle = none && held >= kUnity && h >= kUnity &&
                              (j >= events.size() || events[j].Frame - ahead > n + 1);
            if (idle || n + 1 >= frames_)
                break;
        }
        spans_.push_back(std::move(span));
        i = j;
    }
}

float TPolishPlan::limiterGainAt(qint64 frame, std::size_t& hint) const {
    while (hint < spans_.size() && spans_[hint].Start + qint64(spans_[hint].Gain.size()) <= frame)
        ++hint;
    if (hint < spans_.size() && spans_[hint].Start <= frame)
        return spans_[hint].Gain[std::size_t(frame - spans_[hint].Start)];
    return 1.0f;
}

bool TPolishPlan::predictLoudness(QFile& wav, double gain, double& lufs) const {
    // What the limiter takes off, per hop, in plain power; each block loses
    // that share of its K-weighted power.
    std::vector<double> lost(hopPower_.size(), 0.0);
    std::vector<std::int16_t> raw;
    const double scale2 = 1.0 / (kFullScale * kFullScale);
    for (const Span& s : spans_) {
        const qint64 count = std::min<qint64>(qint64(s.Gain.size()), frames_ - s.Start);
        if (!readFrames(wav, s.Start, count, raw))
            return false;
        for (qint64 k = 0; k < count; ++k) {
            const double h = s.Gain[std::size_t(k)];
            if (h >= 1.0)
                continue;
            double p = 0;
            for (int c = 0; c < channels_; ++c) {
                const double v = raw[std::size_t(k * channels_ + c)];
                p += v * v;
            }
            const std::size_t hop = std::size_t((s.Start + k) / hop_);
            if (hop < lost.size())
                lost[hop] += (1 - h * h) * p * scale2;
        }
    }
    std::vector<double> blocks;
    for (std::size_t j = 0; j < blockPower_.size(); ++j) {
        const qint64 a = qint64(j) * hop_;
        if (a < keepBegin_ || a + kHopsPerBlock * hop_ > keepEnd_)
            continue;
        double plain = 0, cut = 0;
        for (std::size_t k = j; k < j + kHopsPerBlock && k < hopPower_.size(); ++k) {
            plain += hopPower_[k];
            cut += lost[k];
        }
        const double keep = plain > 0 ? std::max(0.0, 1 - cut / plain) : 1.0;
        blocks.push_back(blockPower_[j] * gain * gain * keep);
    }
    lufs = GatedLoudness(blocks);
    return true;
}

bool TPolishPlan::measureTruePeak(QFile& wav) {
    // The loudest stretches first; a frame whose neighbourhood cannot reach
    // the largest peak found so far is not looked at.
    const std::size_t frameCount = framePeak_.size();
    const std::size_t firstFrame = std::size_t(keepBegin_ / frameLen_);
    const std::size_t lastFrame =
        std::min(frameCount, std::size_t((keepEnd_ + frameLen_ - 1) / frameLen_));
    std::vector<std::pair<float, std::size_t>> order;
    for (std::size_t f = firstFrame; f < lastFrame; ++f) {
        float p = framePeak_[f];
        if (f > 0)
            p = std::max(p, framePeak_[f - 1]);
        if (f + 1 < frameCount)
            p = std::max(p, framePeak_[f + 1]);
        order.push_back({float(p * gain_ * interp_.Bound()) + 2.0f / 32768.0f, f});
    }
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    float best = 0;
    std::vector<std::int16_t> raw;
    std::vector<float> y;
    std::vector<float> reach[2];
    for (const auto& [bound, f] : order) {
        if (bound <= best)
            break;
        const qint64 a = std::max(keepBegin_, qint64(f) * frameLen_);
        const qint64 b = std::min(keepEnd_, qint64(f + 1) * frameLen_);
        if (a >= b)
            continue;
        // the polished samples around the frame; nothing outside the kept part
        const qint64 ra = std::max(keepBegin_, a - TTruePeak::kBefore);
        const qint64 rb = std::min(keepEnd_, b + TTruePeak::kAfter);
        if (!readFrames(wav, ra, rb - ra, raw))
            return false;
        const qint64 base = a - TTruePeak::kBefore;
        y.assign(std::size_t((b - a + TTruePeak::kBefore + TTruePeak::kAfter) * channels_), 0.0f);
        std::size_t hint = 0;
        for (qint64 i = ra; i < rb; ++i) {
            const float g = float(gain_) * limiterGainAt(i, hint);
            for (int c = 0; c < channels_; ++c)
                y[std::size_t((i - base) * channels_ + c)] =
                    float(Quantise(raw[std::size_t((i - ra) * channels_ + c)] * g) / kFullScale);
        }
        const std::size_t len = y.size() / std::size_t(channels_);
        for (int c = 0; c < channels_; ++c)
            ReachMax(&y[std::size_t(c)], len, channels_, reach[std::size_t(c)]);
        for (qint64 i = a; i < b; ++i)
            for (int c = 0; c < channels_; ++c) {
                const std::size_t at = std::size_t(i - base);
                if (reach[std::size_t(c)][at] * interp_.Bound() > best)
                    best = std::max(best,
                                    interp_.PeakAt(&y[at * std::size_t(channels_) + std::size_t(c)],
                                                   channels_));
            }
    }
    report_.TruePeakOut = best > 0 ? 20 * std::log10(double(best)) : TPolishReport::kSilent;
    return true;
}

bool TPolishPlan::Read(QFile& wav, qint64 position, std::int16_t* out, qint64 bytes) const {
    if (!wav.seek(position) || wav.read(reinterpret_cast<char*>(out), bytes) != bytes)
        return false;
    if (Unchanged())
        return true;
    const qint64 first = (position - offset_) / frameBytes();
    const qint64 end = first + bytes / frameBytes();
    const float g = float(gain_);
    auto it = std::upper_bound(spans_.begin(), spans_.end(), first,
                               [](qint64 f, const Span& s) { return f < s.Start; });
    if (it != spans_.begin() && std::prev(it)->Start + qint64(std::prev(it)->Gain.size()) > first)
        --it;
    qint64 n = first;
    while (n < end) {
        std::int16_t* p = out + (n - first) * channels_;
        if (it != spans_.end() && it->Start <= n) {
            const qint64 stop = std::min(end, it->Start + qint64(it->Gain.size()));
            for (qint64 k = n; k < stop; ++k) {
                const float gk = g * it->Gain[std::size_t(k - it->Start)];
                for (int c = 0; c < channels_; ++c, ++p)
                    *p = Quantise(float(*p) * gk);
            }
            n = stop;
            ++it;
        } else {
            const qint64 stop = it != spans_.end() ? std::min(end, it->Start) : end;
            const std::size_t count = std::size_t((stop - n) * channels_);
            for (std::size_t k = 0; k < count; ++k)
                p[k] = Quantise(float(p[k]) * g);
            n = stop;
        }
    }
    return true;
}
