#include "audio/SoundPolish.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// 1 ms sub-blocks in a 10 ms analysis frame.
constexpr int kSubsPerFrame = 10;
// Slack for the rounding of a polished sample, full scale 1.
constexpr float kQuantSlack = 2.0f / 32768.0f;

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
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero, hi = zero, lo = zero;
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // pairs of squares: at most 2^31, which an unsigned lane holds
        const __m128i sq = _mm_madd_epi16(v, v);
        acc = _mm_add_epi64(acc, _mm_unpacklo_epi32(sq, zero));
        acc = _mm_add_epi64(acc, _mm_unpackhi_epi32(sq, zero));
        hi = _mm_max_epi16(hi, v);
        lo = _mm_min_epi16(lo, v);
    }
    if (i + 4 <= count) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
        const __m128i sq = _mm_madd_epi16(v, v);
        acc = _mm_add_epi64(acc, _mm_unpacklo_epi32(sq, zero));
        hi = _mm_max_epi16(hi, v);
        lo = _mm_min_epi16(lo, v);
        i += 4;
    }
    // lane maxima of the largest values and of the negated smallest ones
    // (~v is -v - 1, which holds -(-32768) in 16 bits)
    auto laneMax = [](__m128i x) {
        x = _mm_max_epi16(x, _mm_shuffle_epi32(x, 0x4E));
        x = _mm_max_epi16(x, _mm_shuffle_epi32(x, 0xB1));
        x = _mm_max_epi16(x, _mm_shufflelo_epi16(x, 0xB1));
        return int(std::int16_t(_mm_cvtsi128_si32(x)));
    };
    pk = std::max({pk, laneMax(hi), laneMax(_mm_xor_si128(lo, _mm_set1_epi32(-1))) + 1});
    alignas(16) std::int64_t parts[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(parts), acc);
    e = parts[0] + parts[1];
#endif
    for (; i < count; ++i) {
        const int v = p[i];
        e += std::int64_t(v * v);
        const int a = v < 0 ? -v : v;
        pk = a > pk ? a : pk;
    }
    energy += e;
    peak = pk;
}

// Round to the nearest sample value, ties to even, as the eight-at-a-time
// scaling (Scale8) does.
std::int16_t Quantise(float v) {
    v = std::clamp(v, -32768.0f, 32767.0f);
#if defined(__SSE2__)
    return std::int16_t(_mm_cvtss_si32(_mm_set_ss(v)));
#else
    return std::int16_t(std::nearbyint(v));
#endif
}

#if defined(__SSE2__)
// p[k] = Quantise(p[k] * g[k]) for eight samples, the gains of the first
// four in ga and of the last four in gb.
inline void Scale8(std::int16_t* p, __m128 ga, __m128 gb) {
    const __m128 top = _mm_set1_ps(32767.0f), bottom = _mm_set1_ps(-32768.0f);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128 a = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16));
    __m128 b = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16));
    a = _mm_max_ps(_mm_min_ps(_mm_mul_ps(a, ga), top), bottom);
    b = _mm_max_ps(_mm_min_ps(_mm_mul_ps(b, gb), top), bottom);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
}
#endif

// p[k] = Quantise(p[k] * g) for count samples.
void ScaleConst(std::int16_t* p, std::size_t count, float g) {
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128 gv = _mm_set1_ps(g);
    for (; k + 8 <= count; k += 8) {
        Scale8(p + k, gv, gv);
    }
#endif
    for (; k < count; ++k)
        p[k] = Quantise(float(p[k]) * g);
}

// gains[i] = g * (base + (j0 + i + 1) * slope) for i in [0, count): the
// limiter's straight line over a sub-block from its frame j0 on. Four at a
// time, so up to three values past the end are written too.
void FillRamp(float* gains, std::size_t count, float g, float base, float slope, std::size_t j0) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 gv = _mm_set1_ps(g), bv = _mm_set1_ps(base), sv = _mm_set1_ps(slope);
    const float j = float(j0 + 1);
    __m128 jv = _mm_setr_ps(j, j + 1, j + 2, j + 3);
    const __m128 four = _mm_set1_ps(4.0f);
    for (; i < count; i += 4) {
        _mm_storeu_ps(gains + i, _mm_mul_ps(gv, _mm_add_ps(bv, _mm_mul_ps(jv, sv))));
        jv = _mm_add_ps(jv, four);
    }
#endif
    for (; i < count; ++i)
        gains[i] = g * (base + float(j0 + i + 1) * slope);
}

// p[k] = Quantise(p[k] * gains[k / channels]) for `frames` frames.
void ScaleGains(std::int16_t* p, std::size_t frames, int channels, const float* gains) {
    const std::size_t count = frames * std::size_t(channels);
    std::size_t k = 0;
#if defined(__SSE2__)
    for (; k + 8 <= count; k += 8) {
        __m128 ga, gb;
        if (channels == 1) {
            ga = _mm_loadu_ps(gains + k);
            gb = _mm_loadu_ps(gains + k + 4);
        } else {
            const __m128 g4 = _mm_loadu_ps(gains + k / 2);
            ga = _mm_unpacklo_ps(g4, g4);
            gb = _mm_unpackhi_ps(g4, g4);
        }
        Scale8(p + k, ga, gb);
    }
#endif
    for (; k < count; ++k)
        p[k] = Quantise(float(p[k]) * gains[k / std::size_t(channels)]);
}

} // namespace

TPolishSettings PolishSettingsFor(int kbps) {
    TPolishSettings s;
    if (kbps < 16)
        s.CeilingDbtp = -3.5;
    else if (kbps < 32)
        s.CeilingDbtp = -3.0;
    else if (kbps < 64)
        s.CeilingDbtp = -2.5;
    return s;
}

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
            c[m] /= sum;
            sumAbs += std::fabs(c[m]);
        }
        bound_ = std::max(bound_, float(sumAbs) * 1.0001f);
        // the quarter points' taps mirror each other, the half point's are
        // its own mirror image
        for (int m = 0; m < kPairs; ++m) {
            if (k == 0) {
                coefSum_[m] = float(c[m] + c[kTaps - 1 - m]);
                coefDiff_[m] = float(c[m] - c[kTaps - 1 - m]);
            } else if (k == 1) {
                coefHalf_[m] = float(c[m]);
            }
        }
    }
}

void TTruePeak::PeaksOf(const float* x, std::size_t n, float* out, float floor) const {
    typedef float V4 __attribute__((vector_size(16)));
    typedef int V4i __attribute__((vector_size(16)));
    auto load = [](const float* p) {
        V4 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    auto absv = [](V4 v) {
        V4i bits;
        std::memcpy(&bits, &v, sizeof v);
        bits &= 0x7fffffff;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    auto maxv = [](V4 a, V4 b) {
#if defined(__SSE__)
        return V4(_mm_max_ps(a, b));
#else
        return a > b ? a : b;
#endif
    };
    static_assert(kBefore == 5 && kAfter == 6, "the reach below covers x[i - 5] to x[i + 9]");
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // Nothing between these four samples can pass the floor when no
        // neighbour in the interpolator's reach comes within bound_ of it.
        if (floor > 0) {
            const V4 r = maxv(maxv(absv(load(x + i - 5)), absv(load(x + i - 1))),
                              maxv(absv(load(x + i + 3)), absv(load(x + i + 6))));
            const float reach = std::max(std::max(r[0], r[1]), std::max(r[2], r[3])) * bound_;
            if (reach <= floor) {
                for (std::size_t k = i; k < i + 4; ++k)
                    out[k] = reach;
                continue;
            }
        }
        // as PeakAt, four points at a time
        V4 half = {}, sum = {}, diff = {};
        for (int m = 0; m < kPairs; ++m) {
            const V4 a = load(x + i + m - kBefore), b = load(x + i + kAfter - m);
            half += coefHalf_[m] * (a + b);
            sum += coefSum_[m] * (a + b);
            diff += coefDiff_[m] * (a - b);
        }
        const V4 quarter = (absv(sum) + absv(diff)) * 0.5f;
        const V4 r = maxv(maxv(absv(load(x + i)), absv(half)), quarter);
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
    if (rate <= 0 || channels < 1 || channels > 2)
        return false;
    frames_ = std::max<qint64>(0, wav.size() - dataOffset) / frameBytes();
    subLen_ = std::max(1, rate / 1000);
    // whole sub-blocks, so that the one pass sums both from the same sums
    frameLen_ = kSubsPerFrame * subLen_;
    hop_ = (rate + 5) / 10; // as libebur128 counts its 100 ms
    // The limiter plans its held gain per sub-block; over a look-ahead of
    // whole sub-blocks its moving average is then a straight line across
    // each sub-block.
    lookSubs_ = std::max(1, int(std::lround(settings.LookAheadSeconds * rate / subLen_)));
    if (hop_ < 1)
        return false;

    // The one pass over the whole take: the power and peak of every 1 ms
    // sub-block, from which the frame levels for the trim and the hop powers
    // are summed, and the power of every gating block from libebur128's
    // momentary loudness read exactly at the block ends.
    EburState meter;
    meter.st = ebur128_init(unsigned(channels), unsigned(rate), EBUR128_MODE_M);
    if (!meter.st)
        return false;
    if (!wav.seek(offset_))
        return false;
    const std::size_t ch = std::size_t(channels);
    // a hop read after what is left of the last sub-block of the one before
    std::vector<std::int16_t> buf(std::size_t(hop_ + subLen_) * ch);
    const double scale2 = 1.0 / (kFullScale * kFullScale);
    const std::size_t subs = std::size_t((frames_ + subLen_ - 1) / subLen_);
    subPower_.reserve(subs);
    subPeak_.reserve(subs);
    framePower_.reserve(subs / kSubsPerFrame + 1);
    hopPower_.assign(std::size_t((frames_ + hop_ - 1) / hop_), 0.0);
    std::int64_t frameEnergy = 0;
    qint64 frameFill = 0;
    int subsInFrame = 0;
    qint64 subStart = 0;
    auto addSub = [&](const std::int16_t* p, qint64 count) {
        std::int64_t energy = 0;
        int peak = 0;
        Accumulate(p, std::size_t(count) * ch, energy, peak);
        const double power = double(energy) * scale2;
        subPower_.push_back(float(power));
        subPeak_.push_back(std::uint16_t(peak));
        hopPower_[std::size_t(subStart / hop_)] += power;
        subStart += count;
        frameEnergy += energy;
        frameFill += count;
        if (++subsInFrame == kSubsPerFrame) {
            framePower_.push_back(double(frameEnergy) * scale2 / double(frameLen_));
            frameEnergy = 0;
            frameFill = 0;
            subsInFrame = 0;
        }
    };
    qint64 done = 0;
    qint64 carry = 0; // frames of an unfinished sub-block at the start of buf
    int hops = 0;
    double hopK[kHopsPerBlock] = {};
    while (done < frames_) {
        const qint64 n = std::min<qint64>(hop_, frames_ - done);
        const qint64 bytes = n * frameBytes();
        std::int16_t* fresh = buf.data() + std::size_t(carry) * ch;
        if (wav.read(reinterpret_cast<char*>(fresh), bytes) != bytes)
            return false;
        ebur128_add_frames_short(meter.st, fresh, std::size_t(n));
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
        done += n;
        const qint64 have = carry + n;
        const qint64 whole = done == frames_ ? have : have / subLen_ * subLen_;
        for (qint64 at = 0; at < whole; at += subLen_)
            addSub(buf.data() + std::size_t(at) * ch, std::min<qint64>(subLen_, whole - at));
        carry = have - whole;
        if (carry > 0)
            std::memmove(buf.data(), buf.data() + std::size_t(whole) * ch,
                         std::size_t(carry) * ch * sizeof(std::int16_t));
        if (tick && (done == frames_ || (done / hop_) % kTickEveryHops == 0))
            tick(kFirstPassShare * double(done) / double(std::max<qint64>(1, frames_)));
    }
    if (frameFill > 0)
        framePower_.push_back(double(frameEnergy) * scale2 / double(frameFill));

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
        // by up to 4.5 dB to give it back.
        const double maxGain = gain * DbToGain(4.5);
        if (!findPeaks(wav, maxGain))
            return false;
        // Two rounds: the first assumes the loss stays as it is, the second
        // follows the loss's growth with the gain (secant on dB).
        double gainDb = 20 * std::log10(gain);
        double lastDb = 0, lastLufs = 0;
        for (int round = 0; round < 2; ++round) {
            planLimiter(gain);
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
        // kept to measure. Without speech the take goes out as recorded, so
        // there is no limiter either.
        report_.LoudnessOut = report_.LoudnessIn;
        if (!findPeaks(wav, speech.Found ? gain : 0))
            return false;
        if (speech.Found)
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

float TPolishPlan::rawNear(std::size_t sub) const {
    // the sub-blocks the interpolator reaches into from this one
    const std::size_t reach = reachSubs();
    const std::size_t a = sub >= reach ? sub - reach : 0;
    const std::size_t b = std::min(subPeak_.size(), sub + reach + 1);
    int peak = 0;
    for (std::size_t k = a; k < b; ++k)
        peak = std::max(peak, int(subPeak_[k]));
    return float(peak / kFullScale);
}

bool TPolishPlan::findPeaks(QFile& wav, double maxGain) {
    // A bound from the plain peaks everywhere; the interpolated peaks only
    // where the bound lets the largest gain tried pass the ceiling.
    const std::size_t subs = subPeak_.size();
    subTruePeak_.resize(subs);
    for (std::size_t b = 0; b < subs; ++b)
        subTruePeak_[b] = rawNear(b) * interp_.Bound();
    if (maxGain <= 0)
        return true;
    const double ceiling = DbToGain(settings_.CeilingDbtp);
    const float floor = float(ceiling / maxGain);
    const std::size_t first = firstKeptSub(), last = endKeptSub(subs);
    std::vector<std::int16_t> raw;
    std::vector<float> x[2], tp[2];
    for (std::size_t f = first; f < last;) {
        if (subTruePeak_[f] <= floor) {
            ++f;
            continue;
        }
        std::size_t g = f;
        while (g < last && subTruePeak_[g] > floor)
            ++g;
        const qint64 a = std::max(keepBegin_, qint64(f) * subLen_);
        const qint64 b = std::min(keepEnd_, qint64(g) * subLen_);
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
                            tp[std::size_t(c)].data(), floor);
        }
        for (std::size_t k = f; k < g; ++k) {
            const qint64 from = std::max(a, qint64(k) * subLen_) - a;
            const qint64 to = std::min(b, qint64(k + 1) * subLen_) - a;
            float peak = 0;
            for (int c = 0; c < channels_; ++c) {
                const float* t = tp[std::size_t(c)].data();
                for (qint64 i = from; i < to; ++i)
                    peak = std::max(peak, t[i]);
            }
            subTruePeak_[k] = peak;
        }
        f = g;
    }
    return true;
}

void TPolishPlan::planLimiter(double gain) {
    const std::size_t subs = subTruePeak_.size();
    held_.assign(subs, 1.0f);
    const double ceiling = DbToGain(settings_.CeilingDbtp);
    const qint64 B = subLen_;
    const qint64 L = B * lookSubs_;
    const qint64 K = std::max(TTruePeak::kBefore, TTruePeak::kAfter);
    const qint64 hold = std::llround(settings_.HoldSeconds * rate_);
    // A peak's need holds from the sub-block where the gain starts towards
    // it (look-ahead and the interpolator's reach before the peak) to the
    // one where the hold after the reach ends: `ahead` sub-blocks before the
    // peak's own, `behind` after it.
    const std::size_t ahead = std::size_t((B + L + K - 2) / B);
    const std::size_t behind = std::size_t((K + hold + B - 1) / B);
    const double release = 1 - std::exp(-double(B) / (settings_.ReleaseSeconds * rate_));
    const float over = float(ceiling / gain); // true peaks above this need less gain
    const std::size_t first = firstKeptSub(), last = endKeptSub(subs);

    // rising needs, for the smallest in reach: window[head..] is live
    struct Need {
        std::size_t Sub;
        double Gain;
    };
    std::vector<Need> window;
    std::size_t head = 0;
    double h = 1;
    std::size_t e = first;
    for (std::size_t b = first > ahead ? first - ahead : 0; b < subs; ++b) {
        for (; e < last && e <= b + ahead; ++e)
            if (subTruePeak_[e] > over) {
                const double need = ceiling / (double(subTruePeak_[e]) * gain);
                while (window.size() > head && window.back().Gain >= need)
                    window.pop_back();
                window.push_back({e, need});
            }
        while (window.size() > head && window[head].Sub + behind < b)
            ++head;
        if (window.size() == head) {
            window.clear();
            head = 0;
            if (h == 1 && e >= last)
                break;
        }
        const double need = window.size() > head ? window[head].Gain : 1.0;
        // falls at once, recovers with the release time
        h = std::min(need, h + (1 - h) * release);
        if (h >= kUnity && need >= 1)
            h = 1;
        held_[b] = float(h);
    }

    // The start of each sub-block's line, the mean held gain of the
    // look-ahead before it, and where the line is not flat at 1: a held
    // gain below 1 reaches over the look-ahead that follows it.
    const std::size_t m = std::size_t(lookSubs_);
    base_.assign(subs, 1.0f);
    active_.assign(subs, 0);
    std::size_t since = m;  // sub-blocks from the last held gain below 1 to b - 1
    double sum = double(m); // held gains b - m .. b - 1
    for (std::size_t b = 0; b < subs; ++b) {
        const bool before = since < m;
        if (before)
            base_[b] = float(sum / double(m));
        since = held_[b] < 1.0f ? 0 : since + 1;
        active_[b] = before || since == 0;
        // afresh once all are 1 again, so that no rounding lingers
        sum = since >= m ? double(m)
                         : sum + double(held_[b]) - double(heldAt(std::ptrdiff_t(b) - lookSubs_));
    }
}

void TPolishPlan::predictLoudness(double gain, double& lufs) const {
    // What the limiter takes off, per hop, in plain power; each block loses
    // that share of its K-weighted power.
    // A sub-block loses one less the mean square of its gain's line.
    std::vector<double> lost(hopPower_.size(), 0.0);
    const double n = double(subLen_);
    const double s1 = n * (n + 1) / 2, s2 = n * (n + 1) * (2 * n + 1) / 6;
    const std::size_t first = firstKeptSub(), last = endKeptSub(active_.size());
    for (std::size_t k = first; k < last; ++k)
        if (active_[k]) {
            const Ramp r = rampOf(k);
            const double base = r.Base, slope = r.Slope;
            const double square =
                (n * base * base + 2 * base * slope * s1 + slope * slope * s2) / n;
            const std::size_t hop = std::size_t(qint64(k) * subLen_ / hop_);
            if (hop < lost.size())
                lost[hop] += std::max(0.0, 1 - square) * double(subPower_[k]);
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
    // A bound on the polished true peak of every kept sub-block, from its
    // true peak as recorded and the limiter's gain around it; then the
    // polished samples themselves of the sub-blocks whose bound passes the
    // largest peak found so far, the largest bounds first.
    const std::size_t subs = subTruePeak_.size();
    const std::size_t first = firstKeptSub(), last = endKeptSub(subs);
    const qint64 K = std::max(TTruePeak::kBefore, TTruePeak::kAfter);
    const std::ptrdiff_t reach = std::ptrdiff_t(reachSubs());
    const float g = float(gain_);
    std::vector<float> bounds(last > first ? last - first : 0);
    for (std::size_t b = first; b < last; ++b) {
        // The gain's line over sub-block c runs from base_[c] to base_[c + 1].
        const std::size_t from = b >= std::size_t(reach) ? b - std::size_t(reach) : 0;
        bool calm = true;
        for (std::size_t c = from; c <= b + std::size_t(reach); ++c)
            calm = calm && idle(c);
        float hi = 1, lo = 1;
        if (!calm) {
            hi = 0;
            for (std::size_t c = from; c <= b + std::size_t(reach) + 1; ++c) {
                const float v = c < base_.size() ? base_[c] : 1.0f;
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
        }
        // Near the ends of what is kept the interpolator sees silence in
        // place of the recorded neighbours.
        const bool inside =
            qint64(b) * subLen_ - K >= keepBegin_ && qint64(b + 1) * subLen_ - 1 + K < keepEnd_;
        float bound = g * hi * subTruePeak_[b];
        if (!inside)
            bound = g * hi * rawNear(b) * interp_.Bound();
        else if (hi > lo)
            bound += g * (hi - lo) * rawNear(b) * interp_.Bound();
        bounds[b - first] = bound * 1.00001f + kQuantSlack;
    }

    float best = 0;
    std::vector<std::int16_t> y;
    std::vector<float> x, tp;
    auto measure = [&](std::size_t b) {
        const qint64 a = std::max(keepBegin_, qint64(b) * subLen_);
        const qint64 e = std::min(keepEnd_, qint64(b + 1) * subLen_);
        if (a >= e)
            return true;
        // the polished samples around it; nothing outside the kept part
        const qint64 ra = std::max(keepBegin_, a - TTruePeak::kBefore);
        const qint64 rb = std::min(keepEnd_, e + TTruePeak::kAfter);
        y.resize(std::size_t((rb - ra) * channels_));
        if (!Read(wav, offset_ + ra * frameBytes(), y.data(), (rb - ra) * frameBytes()))
            return false;
        const qint64 base = a - TTruePeak::kBefore;
        tp.resize(std::size_t(e - a));
        for (int c = 0; c < channels_; ++c) {
            x.assign(std::size_t(e - a + TTruePeak::kBefore + TTruePeak::kAfter), 0.0f);
            for (qint64 i = ra; i < rb; ++i)
                x[std::size_t(i - base)] =
                    float(y[std::size_t((i - ra) * channels_ + c)] / kFullScale);
            interp_.PeaksOf(x.data() + TTruePeak::kBefore, tp.size(), tp.data(), best);
            for (float v : tp)
                best = std::max(best, v);
        }
        return true;
    };
    if (!bounds.empty()) {
        // the largest bound first, so that few others pass what it holds
        const std::size_t top =
            std::size_t(std::max_element(bounds.begin(), bounds.end()) - bounds.begin());
        if (!measure(first + top))
            return false;
        bounds[top] = 0;
        std::vector<std::pair<float, std::size_t>> order;
        for (std::size_t i = 0; i < bounds.size(); ++i)
            if (bounds[i] > best)
                order.push_back({bounds[i], first + i});
        std::sort(order.begin(), order.end(),
                  [](const auto& p, const auto& q) { return p.first > q.first; });
        for (const auto& [bound, b] : order) {
            if (bound <= best)
                break;
            if (!measure(b))
                return false;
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
    const qint64 B = subLen_;
    // the gain of each frame of a stretch the limiter works on, then all
    // the stretch's samples at once
    constexpr qint64 kRun = 512;
    float gains[kRun + 4];
    for (qint64 n = first; n < end;) {
        std::size_t b = std::size_t(n / B);
        std::int16_t* p = out + (n - first) * channels_;
        qint64 stop = std::min(end, qint64(b + 1) * B);
        if (idle(b)) {
            while (stop < end && idle(std::size_t(stop / B)))
                stop = std::min(end, stop + B);
            ScaleConst(p, std::size_t((stop - n) * channels_), g);
            n = stop;
            continue;
        }
        stop = n;
        while (stop < end && stop - n < kRun && !idle(b = std::size_t(stop / B))) {
            const qint64 to = std::min({end, qint64(b + 1) * B, n + kRun});
            const Ramp r = rampOf(b);
            FillRamp(gains + (stop - n), std::size_t(to - stop), g, r.Base, r.Slope,
                     std::size_t(stop - qint64(b) * B));
            stop = to;
        }
        ScaleGains(p, std::size_t(stop - n), channels_, gains);
        n = stop;
    }
    return true;
}
