#pragma once
// Rules of the options dialog that need no window: how a folder box is read
// and checked, and which bit rates go with which sample rates.

#include <QString>

namespace OptionsRules {

// The folder box's text as a folder path: a separator is appended unless the
// text already ends with one. An empty box stays empty.
QString FolderWithSeparator(const QString& text);

// A folder the wizard may keep recordings or published files in: a non-empty,
// absolute path naming an existing folder. An empty box would otherwise mean
// the root folder and a relative one whatever folder the program was started
// from, so both are refused.
bool FolderUsable(const QString& folder);

// 8, 16 and 24 kbit/s are only offered together with 11025 Hz.
inline constexpr int kLowRateHz = 11025;
inline constexpr int kLowestRateAboveLowHz = 32;
inline bool BitRateNeedsLowSampleRate(int kbps) {
    return kbps <= 24;
}
// The bit rate kept when the sample rate becomes `hz`.
inline int BitRateForSampleRate(int hz, int kbps) {
    return hz != kLowRateHz && kbps < kLowestRateAboveLowHz ? kLowestRateAboveLowHz : kbps;
}

} // namespace OptionsRules
