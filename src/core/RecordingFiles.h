#pragma once
// The MP3 folder's side of a recording's name: where its MP3 file is, and the
// reasons a name cannot be a recording's.

#include <QString>

// Why a name cannot be a recording's (typed for a new take or carried by an
// imported file), or None.
enum class TNameProblem { None, Empty, Separator, Control, TooLong };

// The longest name, in bytes of the file system's encoding, that one
// published file (or the transcript beside the recording) may have.
inline constexpr int kMaxFileNameBytes = 255;
// A file written again is first written whole under its own name and
// ".XXXXXX" (QSaveFile's temporary) and then renamed over the old one, so
// that temporary name has to fit too, or the second save of a file fails.
inline constexpr int kReplaceTempBytes = 7;

// The MP3 file of an audio list entry in `mp3Folder` (ending with a
// separator): the entry with ".mp3" in whatever letter case the file has,
// the lower-case one first; entry + ".mp3" when there is none yet.
QString Mp3FileOf(const QString& mp3Folder, const QString& entry);
