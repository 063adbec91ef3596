#pragma once
// Where the working folders go when the settings name none. A program folder
// the user can write to (the build folder, a portable copy) keeps MP3/ and
// MRL/ beside the program. An installed program folder is read-only for its
// users, so there the recordings and generated files go to the user's data
// folder, and the players are shown from a per-user copy of SWF/ because
// Step 2 writes each player's parameter file beside its movie.

#include <QString>

struct TWorkingFolders {
    QString Mp3, Gen, Swf; // each ends with "/"
    bool PerUser = false;  // the program folder is not writable
};

// True when a file can really be created in the folder (a probe file is
// made and removed again): this also holds for read-only file systems and
// access lists, which the permission bits alone do not show.
bool FolderIsWritable(const QString& folder);

// The user's own data folder of the program, ending with "/":
// $XDG_DATA_HOME/Murmelo/ (by default ~/.local/share/Murmelo/).
QString UserDataFolder();

// The defaults for a program folder: beside it when it is writable, else
// under UserDataFolder(). Decides only; creates nothing.
TWorkingFolders DefaultWorkingFolders(const QString& programFolder);

// Brings the per-user player folder up to date with the program's: every
// movie, template page and sound that is missing or differs is copied (the
// parameter files are the user's own and stay). False when the copy could
// not be made complete.
bool RefreshPlayerCopy(const QString& programSwf, const QString& userSwf);
