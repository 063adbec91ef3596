#include "audio/SoundPolish.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

std::int16_t Quantise(float v) {
    v = std::clamp(v, -32768.0f, 32767.0f);
    return std::int16_t(v + (v >= 0 ? 0.5f : -0.5f));
}

typedef float V4f __attribute__((vector_size(16)));
typedef int V4i __attribute__((vector_size(16)));
typedef short V4s __attribute__((vector_size(8)));

// Quantise(p[k] * gain(k)) for count samples, four at a time; gain(k) is
// the float the scalar path would use.
template <typename Gain> void ScaleSamples(std::int16_t* p, std::size_t count, Gain gain) {
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        V4s s;
        std::memcpy(&s, p + k, sizeof s);
        const V4f g = {gain(k), gain(k + 1), gain(k + 2), gain(k + 3)};
        V4f v = __builtin_convertvector(s, V4f) * g;
        v = v < -32768.0f ? V4f{} - 32768.0f : v;
        v = v > 32767.0f ? V4f{} + 32767.0f : v;
        v += v >= 0 ? V4f{} + 0.5f : V4f{} - 0.5f;
        s = __builtin_convertvector(__builtin_convertvector(v, V4i), V4s);
        std::memcpy(p + k, &s, sizeof s);
    }
    for (; k < count; ++k)
        p[k] = Quantise(float(p[k]) * gain(k));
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

void TTruePeak::PeaksOf(const float* x, std::size_t n, float* out, float floor) const {
    typedef float V4 __attribute__((vector_size(16)));
    auto load = [](const float* p) {
        V4 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    auto absv = [](V4 v) { return v < 0 ? -v : v; };
    auto maxv = [](V4 a, V4 b) { return a > b ? a : b; };
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // Nothing between these four samples can pass the floor when no
        // neighbour in the interpolator's reach comes within bound_ of it.
        float reach = 0;
        for (int m = -kBefore; m < 4 + kAfter; ++m)
            reach = std::max(reach, std::fabs(x[std::ptrdiff_t(i) + m]));
        if (reach * bound_ <= floor) {
            for (std::size_t k = i; k < i + 4; ++k)
                out[k] = std::fabs(x[k]);
            continue;
        }
        V4 s0 = {}, s1 = {}, s2 = {};
        const float* base = x + i - kBefore;
        for (int m = 0; m < kTaps; ++m) {
            const V4 v = load(base + m);
            s0 += coef_[0][m] * v;
            s1 += coef_[1][m] * v;
            s2 += coef_[2][m] * v;
        }
        const V4 r = maxv(maxv(absv(load(x + i)), absv(s0)), maxv(absv(s1), absv(s2)));
        std::memcpy(out + i, &r, sizeof r);
    }
    for (; i < n; ++i)
        out[i] = PeakAt(x + i, 1);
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
    subLen_ = std::max(1, rate / 1000);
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
    std::int64_t subEnergy = 0;
    qint64 subFill = 0;
    double hopK[kHopsPerBlock] = {};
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
        // The K-weighted power of each 100 ms hop alone; a block's power is
        // the mean of its four hops. Asking for the 400 ms momentary value
        // at every hop would sum each sample four times over.
        if (n == hop_) {
            double m = 0;
            ebur128_loudness_window(meter.st, 100, &m);
            hopK[std::size_t(hops % kHopsPerBlock)] =
                std::isfinite(m) ? std::pow(10.0, (m + 0.691) / 10.0) : 0.0;
            if (++hops >= kHopsPerBlock)
                blockPower_.push_back((hopK[0] + hopK[1] + hopK[2] + hopK[3]) / kHopsPerBlock);
        }
        for (qint64 at = 0; at < n;) {
            const qint64 take = std::min<qint64>(n - at, subLen_ - subFill);
            int unused = 0;
            Accumulate(buf.data() + at * channels, std::size_t(take * channels), subEnergy, unused);
            subFill += take;
            at += take;
            if (subFill == subLen_) {
                subPower_.push_back(float(double(subEnergy) * scale2));
                subEnergy = 0;
                subFill = 0;
            }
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
    if (subFill > 0)
        subPower_.push_back(float(double(subEnergy) * scale2));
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
            planLimiter(gain, false);
            double lufs = 0;
            predictLoudness(gain, lufs);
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
        predictLoudness(gain, lufs);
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
    std::vector<float> x[2], tp[2];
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
        // one plain array per channel, so that the interpolator runs over
        // the whole stretch four samples at a time
        const qint64 base = a - TTruePeak::kBefore;
        const std::size_t len = std::size_t(b - a + TTruePeak::kBefore + TTruePeak::kAfter);
        for (int c = 0; c < channels_; ++c) {
            std::vector<float>& xc = x[std::size_t(c)];
            xc.assign(len, 0.0f);
            for (qint64 i = ra; i < rb; ++i)
                xc[std::size_t(i - base)] =
                    float(raw[std::size_t((i - ra) * channels_ + c)] / kFullScale);
            tp[std::size_t(c)].resize(std::size_t(b - a));
            interp_.PeaksOf(xc.data() + TTruePeak::kBefore, std::size_t(b - a),
                            tp[std::size_t(c)].data(), float(ceiling / maxGain));
        }
        const float* t0 = tp[0].data();
        const float* t1 = channels_ > 1 ? tp[1].data() : t0;
        for (qint64 i = a; i < b; ++i) {
            const std::size_t at = std::size_t(i - a);
            const float peak = std::max(t0[at], t1[at]);
            if (double(peak) * maxGain > ceiling)
                peaks_.push_back({i, peak});
        }
        f = g;
    }
    return true;
}

void TPolishPlan::planLimiter(double gain, bool keepGain) {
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

    // The share of each sub-block's power the limiter takes off, for the
    // loudness prediction, gathered while the gain is made.
    subLoss_.assign(subPower_.size(), 0.0f);
    const float perSub = 1.0f / float(subLen_);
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
        // counters in place of n % L and n / subLen_ on every sample
        std::size_t slotAt = 0;
        std::size_t sub = std::size_t(span.Start / subLen_);
        int subAt = int(span.Start % subLen_);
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
            double& slot = ring[slotAt];
            if (++slotAt == ring.size())
                slotAt = 0;
            box += held - slot;
            slot = held;
            const double h = std::min(1.0, box / double(L));
            if (keepGain)
                span.Gain.push_back(float(h));
            if (sub < subLoss_.size())
                subLoss_[sub] += float(1 - h * h) * perSub;
            if (++subAt == subLen_) {
                subAt = 0;
                ++sub;
            }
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

void TPolishPlan::predictLoudness(double gain, double& lufs) const {
    // What the limiter takes off, per hop, in plain power; each block loses
    // that share of its K-weighted power.
    std::vector<double> lost(hopPower_.size(), 0.0);
    for (std::size_t k = 0; k < subLoss_.size(); ++k)
        if (subLoss_[k] > 0) {
            const std::size_t hop = std::size_t(qint64(k) * subLen_ / hop_);
            if (hop < lost.size())
                lost[hop] += double(subLoss_[k]) * double(subPower_[k]);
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
    std::vector<float> y[2], tp;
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
        const std::size_t len = std::size_t(b - a + TTruePeak::kBefore + TTruePeak::kAfter);
        for (int c = 0; c < channels_; ++c)
            y[std::size_t(c)].assign(len, 0.0f);
        std::size_t hint = 0;
        for (qint64 i = ra; i < rb; ++i) {
            const float g = float(gain_) * limiterGainAt(i, hint);
            for (int c = 0; c < channels_; ++c)
                y[std::size_t(c)][std::size_t(i - base)] =
                    float(Quantise(raw[std::size_t((i - ra) * channels_ + c)] * g) / kFullScale);
        }
        tp.resize(std::size_t(b - a));
        for (int c = 0; c < channels_; ++c) {
            interp_.PeaksOf(y[std::size_t(c)].data() + TTruePeak::kBefore, tp.size(), tp.data(),
                            best);
            for (float v : tp)
                best = std::max(best, v);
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
            const float* h = it->Gain.data() + (n - it->Start);
            const std::size_t count = std::size_t((stop - n) * channels_);
            if (channels_ == 1)
                ScaleSamples(p, count, [&](std::size_t k) { return g * h[k]; });
            else
                ScaleSamples(p, count, [&](std::size_t k) { return g * h[k / 2]; });
            n = stop;
            ++it;
        } else {
            const qint64 stop = it != spans_.end() ? std::min(end, it->Start) : end;
            ScaleSamples(p, std::size_t((stop - n) * channels_), [g](std::size_t) { return g; });
            n = stop;
        }
    }
    return true;
}
