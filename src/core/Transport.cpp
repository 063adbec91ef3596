/*
 * Maps each button look to its four button states and its window name through one table, and
 * drives the Step 1 transport mode. Every transition goes through Set, which also updates the
 * shared state's Playing and Paused flags; the source choices and Rec also write SourceMode.
 */
#include "core/Transport.h"

namespace {
struct TLookRow {
    TTransportLook Look;
    const char* Name;
    TTransportButtons Buttons; // Play, Pause, Stop, Rec
};
constexpr TLookRow kLooks[] = {
    {TTransportLook::None, "none", {false, false, false, false}},
    {TTransportLook::Rec, "rec", {false, false, false, true}},
    {TTransportLook::Recording, "recording", {false, false, true, false}},
    {TTransportLook::Play, "play", {true, false, false, false}},
    {TTransportLook::Playing, "playing", {false, true, true, false}},
    {TTransportLook::Pause, "pause", {true, true, true, false}},
    {TTransportLook::PlayRec, "play-rec", {true, false, false, true}},
};
const QString kRec = QStringLiteral("rec");
const QString kPlay = QStringLiteral("play");
} // namespace

// A look missing from kLooks gets all four buttons covered.
TTransportButtons ButtonsOf(TTransportLook look) {
    for (const TLookRow& r : kLooks)
        if (r.Look == look)
            return r.Buttons;
    return {false, false, false, false};
}

// Names match exactly, with letter case, so "Play" gives nothing.
std::optional<TTransportLook> LookNamed(const QString& name) {
    for (const TLookRow& r : kLooks)
        if (name == QLatin1String(r.Name))
            return r.Look;
    return std::nullopt;
}

void TTransport::Set(TMode mode, TTransportLook look) {
    M = mode;
    L = look;
    // Paused counts as playing, so a Stop after Pause still reports a playback.
    S.Playing = mode == TMode::Playing || mode == TMode::Paused;
    S.Paused = mode == TMode::Paused;
}

void TTransport::ChooseRecording() {
    S.SourceMode = kRec;
    Set(TMode::RecReady, TTransportLook::Rec);
}

void TTransport::ChoosePlayback(bool fileOpen) {
    S.SourceMode = kPlay;
    if (fileOpen)
        Set(TMode::Ready, TTransportLook::Play);
    else
        Set(TMode::NoFile, TTransportLook::None);
}

void TTransport::FileOpened() {
    Set(TMode::Ready, TTransportLook::Play);
}

void TTransport::FileClosed() {
    Set(TMode::NoFile, TTransportLook::None);
}

void TTransport::Rec() {
    S.SourceMode = kRec;
    Set(TMode::Recording, TTransportLook::Recording);
}

TTransport::TStopped TTransport::Stop() {
    // Stop ends a playback whenever one was started or the list is the
    // source; only a recording of a new take goes to its conversion.
    const bool playback = S.SourceMode == kPlay || S.Playing;
    Set(TMode::Ready, TTransportLook::Play);
    return playback ? TStopped::Playback : TStopped::Recording;
}

void TTransport::Play() {
    Set(TMode::Playing, TTransportLook::Playing);
}

// Toggles between Playing and Paused; in any other mode nothing changes and Ignored is returned.
TTransport::TPaused TTransport::Pause() {
    if (M == TMode::Playing) {
        Set(TMode::Paused, TTransportLook::Pause);
        return TPaused::Paused;
    }
    if (M == TMode::Paused) {
        Set(TMode::Playing, TTransportLook::Playing);
        return TPaused::Resumed;
    }
    return TPaused::Ignored;
}

// Paused, Ready and every other mode give false, so an end reported while paused leaves the mode
// alone.
bool TTransport::Finished() const {
    return M == TMode::Playing;
}

bool TTransport::Lost() const {
    return M == TMode::Recording;
}

void TTransport::NothingRecorded() {
    Set(TMode::NoFile, TTransportLook::None);
}
