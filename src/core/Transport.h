#pragma once
// The Rec / Stop / Play / Pause buttons of Step 1 as a state machine: what
// the recorder and the player are doing, driven by the buttons and by what
// the player and the recorder report, and which buttons each look offers.

#include "core/WizardState.h"

#include <optional>

// The looks of the four buttons.
enum class TTransportLook { None, Rec, Recording, Play, Playing, Pause, PlayRec };

struct TTransportButtons {
    bool Play, Pause, Stop, Rec; // active (true) or covered
    bool operator==(const TTransportButtons&) const = default;
};

TTransportButtons ButtonsOf(TTransportLook look);
// A look by the name the windows use ("none", "rec", "recording", "play",
// "playing", "pause", "play-rec"); nothing for an unknown name.
std::optional<TTransportLook> LookNamed(const QString& name);

class TTransport {
  public:
    enum class TMode {
        NoFile,    // nothing to play and nothing to record with
        RecReady,  // a new recording may start
        Recording, // capturing into the temporary WAV file
        Ready,     // a file is open, stopped
        Playing,
        Paused,
    };
    // What Stop ended, so the window knows what work follows.
    enum class TStopped { Playback, Recording };
    enum class TPaused { Ignored, Paused, Resumed };

    // Keeps the state's Playing, Paused and SourceMode up to date, which
    // the rest of the window reads.
    explicit TTransport(WizardState& state) : S(state) {}

    TMode Mode() const { return M; }
    TTransportLook Look() const { return L; }
    // Sets the look alone (a window that covers the buttons by name).
    void Show(TTransportLook look) { L = look; }

    // the source choice
    void ChooseRecording();              // Rec radio: a new recording
    void ChoosePlayback(bool fileOpen);  // Play radio, with or without an open file
    void FileOpened();                   // a list entry has been opened
    void FileClosed();                   // its file went away (deleted, folder changed)
    // the buttons
    void Rec();
    TStopped Stop();
    void Play();
    TPaused Pause();
    // The player reached the end: true when that ends the playback (not
    // while paused, nor when nothing plays), which then runs Stop's work.
    bool Finished() const;
    // The capture device went away: true when a recording is running,
    // which is then stopped as Stop would.
    bool Lost() const;
    // A stopped recording left no file to convert.
    void NothingRecorded();

  private:
    void Set(TMode mode, TTransportLook look);
    WizardState& S;
    TMode M = TMode::RecReady;
    TTransportLook L = TTransportLook::Rec;
};
