#pragma once
// A new take under a recording's name: it is converted beside its final name
// and replaces an earlier recording of that name only once it is whole, so a
// failed conversion never costs the user the recording they had.

#include <QString>
#include <functional>

struct TTakeOutcome {
    enum TKind {
        Committed,       // the MP3 file is in place and the WAV file is gone
        NothingRecorded, // there was no WAV file to convert
        Failed,          // the conversion or the replace failed; both old files stay
    } Kind = Failed;
    // An earlier recording of the name was there when the take was committed:
    // replaced when Committed, kept otherwise.
    bool Replaced = false;
    QString Failure; // the reason, when Failed
};

// Writes the take `wavName` as `mp3Name`: `encode` converts it into the file
// it is given (beside `mp3Name`) and returns why it could not, empty when it
// did. Only a whole conversion is renamed over `mp3Name`, in one step.
TTakeOutcome CommitTake(const QString& wavName, const QString& mp3Name,
                        const std::function<QString(const QString& partName)>& encode);
