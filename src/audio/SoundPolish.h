// Polishing a finished take before it is converted: the room before the
// first word and after the last one is cut, and the voice is brought to the
// loudness of the web (integrated loudness measured with libebur128) with its
// true peak kept below a ceiling by gain and a look-ahead limiter.
//
// The take is never loaded whole: an analysis reads the WAV file once from
// start to end and then only the stretches around its peaks; the polished
// samples are made chunk by chunk while they are encoded. The WAV file
// itself is only read.
#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

struct TPolishSettings {
    double TargetLufs = -16.0;
    // Ceiling the limiter holds the 4x oversampled peaks to. Set below the
    // -1 dBTP the published file must meet, since MP3 encoding adds a
    // little to the peaks.
    double CeilingDbtp = -2.0;
    double MarginSeconds = 0.25; // kept before the first and after the last speech
    double LookAheadSeconds = 0.005;
    // The gain holds this long after a peak before it recovers, so that it
    // does not rise and fall with every period of a voice (a buzz).
    double HoldSeconds = 0.04;
    double ReleaseSeconds = 0.08;
};

// The settings for a take encoded at `kbps`. Low bit rates cut the highs
// lower and quantise more coarsely, which lifts the encoded peaks further
// above the polished ones (by up to 2.4 dB at 8 kbit/s, 0.8 dB at 32), so
// their ceiling sits lower.
TPolishSettings PolishSettingsFor(int kbps);

struct TPolishReport {
    static constexpr double kSilent = -std::numeric_limits<double>::infinity();
    bool SpeechFound = false;
    double TrimmedStart = 0;      // seconds cut before the first speech
    double TrimmedEnd = 0;        // seconds cut after the last speech
    double LoudnessIn = kSilent;  // LUFS of the kept part as recorded
    double LoudnessOut = kSilent; // LUFS of the kept part as polished
    double TruePeakOut = kSilent; // dBTP of the polished samples
    double GainDb = 0;
};

// 4x oversampling peak reader (48-tap polyphase interpolator, as the true
// peak meters of BS.1770 use): the largest magnitude at a sample and at the
// three points between it and the next one.
class TTruePeak {
  public:
    static constexpr int kBefore = 5; // samples needed before the one looked at
    static constexpr int kAfter = 6;  // and after it
    TTruePeak();
    // x points at the sample; neighbours are `stride` floats apart.
    float PeakAt(const float* x, int stride) const {
        // The half point's taps are symmetric and the quarter points' mirror
        // each other, so the interpolator works on the sums and differences
        // of mirrored neighbours: of the quarter points' values s0 and s2,
        // the larger magnitude is (|s0 + s2| + |s0 - s2|) / 2.
        float half = 0, sum = 0, diff = 0;
        for (int m = 0; m < kPairs; ++m) {
            const float a = x[(m - kBefore) * stride], b = x[(kAfter - m) * stride];
            half += coefHalf_[m] * (a + b);
            sum += coefSum_[m] * (a + b);
            diff += coefDiff_[m] * (a - b);
        }
        const float quarter = (std::fabs(sum) + std::fabs(diff)) * 0.5f;
        return std::max(std::max(std::fabs(x[0]), std::fabs(half)), quarter);
    }
    // out[i] = PeakAt(&x[i], 1) for i in [0, n): one channel's samples in a
    // plain array, with kBefore valid values before x and kAfter after
    // x + n - 1. Four at a time, for a whole run of samples; where no value
    // can exceed `floor`, out holds instead a bound of at most `floor` that
    // no value there exceeds.
    void PeaksOf(const float* x, std::size_t n, float* out, float floor = 0) const;
    // No interpolated value can exceed the largest neighbour times this.
    float Bound() const { return bound_; }

  private:
    static constexpr int kTaps = kBefore + kAfter + 1;
    static constexpr int kPairs = kTaps / 2;
    static_assert(kTaps % 2 == 0, "taps pair up around the points between samples");
    float coefHalf_[kPairs]; // the half point's taps
    float coefSum_[kPairs];  // quarter point's taps plus their mirror
    float coefDiff_[kPairs]; // and less it
    float bound_ = 1;
};

// Integrated loudness (LUFS) of 400 ms gating blocks given as their mean
// K-weighted power: absolute gate at -70 LUFS, relative gate 10 LU below.
double GatedLoudness(const std::vector<double>& blockPower);

// Where speech is, from the power of consecutive 10 ms frames (mean square,
// full scale 1). The threshold follows the take's own speech level and its
// room: frames count as speech when they stand out from the quietest tenth
// of the take and lie within 30 dB of its loudest 200 ms; a stretch of speech
// lasts at least 50 ms. False when nothing in the take stands out as speech.
struct TSpeechSpan {
    bool Found = false;
    std::size_t First = 0; // first speech frame
    std::size_t Last = 0;  // last speech frame
};
TSpeechSpan FindSpeech(const std::vector<double>& framePower);

// Progress of the analysis as a fraction 0..1, with a chance to let the
// window work; may throw to abandon the analysis.
using TPolishTick = std::function<void(double fraction)>;

// The plan for one take, made by AnalyseTake and carried out by Read.
class TPolishPlan {
  public:
    // Reads the samples of `wav` from byte `dataOffset` to its end (16-bit,
    // `channels` interleaved, `rate` Hz). False when the file could not be
    // read; the plan is then unusable.
    bool AnalyseTake(QFile& wav, qint64 dataOffset, int rate, int channels,
                     const TPolishSettings& settings, const TPolishTick& tick);

    const TPolishReport& Report() const { return report_; }
    // Byte range of the WAV file whose samples make up the polished take.
    qint64 BeginByte() const { return offset_ + keepBegin_ * frameBytes(); }
    qint64 EndByte() const { return offset_ + keepEnd_ * frameBytes(); }
    // Nothing to do: no speech, so the take goes out exactly as recorded.
    bool Unchanged() const { return !report_.SpeechFound; }

    // Polished samples of the WAV bytes [position, position + bytes), which
    // must lie within BeginByte()..EndByte() on frame boundaries.
    bool Read(QFile& wav, qint64 position, std::int16_t* out, qint64 bytes) const;

  private:
    qint64 frameBytes() const { return qint64(channels_) * 2; }
    bool readFrames(QFile& wav, qint64 frame, qint64 count, std::vector<std::int16_t>& out) const;
    float rawNear(std::size_t sub) const;
    // the sub-blocks the kept part of the take touches, from the first to
    // before the last, no further than `count`
    std::size_t firstKeptSub() const { return std::size_t(keepBegin_ / subLen_); }
    std::size_t endKeptSub(std::size_t count) const {
        return std::min(count, std::size_t((keepEnd_ + subLen_ - 1) / subLen_));
    }
    // how many sub-blocks on either side the interpolator reaches into
    std::size_t reachSubs() const {
        return std::size_t((std::max(TTruePeak::kBefore, TTruePeak::kAfter) + subLen_ - 1) /
                           subLen_);
    }
    bool findPeaks(QFile& wav, double maxGain);
    // The limiter's held gain of every sub-block for this gain.
    void planLimiter(double gain);
    void predictLoudness(double gain, double& lufs) const;
    bool measureTruePeak(QFile& wav);
    // The limiter's gain over sub-block b, a straight line:
    // Base + (j + 1) * Slope at its j-th frame.
    struct Ramp {
        float Base, Slope;
    };
    float heldAt(std::ptrdiff_t b) const {
        return b >= 0 && std::size_t(b) < held_.size() ? held_[std::size_t(b)] : 1.0f;
    }
    Ramp rampOf(std::size_t b) const {
        return {b < base_.size() ? base_[b] : 1.0f,
                (heldAt(std::ptrdiff_t(b)) - heldAt(std::ptrdiff_t(b) - lookSubs_)) /
                    float(subLen_ * lookSubs_)};
    }
    // The limiter leaves sub-block b alone.
    bool idle(std::size_t b) const { return b >= active_.size() || !active_[b]; }

    TPolishSettings settings_;
    TTruePeak interp_;
    qint64 offset_ = 0;
    int rate_ = 0;
    int channels_ = 1;
    qint64 frames_ = 0;
    qint64 keepBegin_ = 0, keepEnd_ = 0; // frames
    int frameLen_ = 0;                   // samples per 10 ms analysis frame
    int hop_ = 0;                        // samples per 100 ms loudness hop
    int subLen_ = 1;                     // samples per 1 ms sub-block
    int lookSubs_ = 1;                   // sub-blocks of the limiter's look-ahead
    std::vector<double> framePower_;
    std::vector<double> hopPower_;       // unweighted power summed per hop
    std::vector<double> blockPower_;     // K-weighted mean power per 400 ms block
    std::vector<float> subPower_;        // unweighted power summed per 1 ms sub-block
    std::vector<std::uint16_t> subPeak_; // largest magnitude per sub-block, in samples
    // Per sub-block, no true peak there exceeds this (full scale 1); exact
    // where the limiter may have to act.
    std::vector<float> subTruePeak_;
    std::vector<float> held_;          // the limiter's held gain per sub-block
    std::vector<float> base_;          // the limiter's gain where each sub-block starts
    std::vector<std::uint8_t> active_; // the limiter's gain is not 1 across the sub-block
    double gain_ = 1;
    TPolishReport report_;
};
