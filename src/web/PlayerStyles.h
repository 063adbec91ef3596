#pragma once
// The player controls beside the program and their parameter file: which
// players there are, and the one line of options each player reads.

#include "core/WizardState.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TTextCatalogue;

struct TPlayerOptions {
    bool AutoStart = false;
    bool PlayBtn = true;
    bool StopBtn = true;
    bool PauseBtn = true;
    bool Reseller = false;
    bool RemoveLink = false;
    QString Affiliate;
};

// the player's buttons and link options of the wizard, as the files carry them
TPlayerOptions PlayerOptionsOf(const TPlayerChoice& player, const TLinkOptions& links);

// The sample beside a player honours the link option; a published player
// never shows the link.
enum class TParamUse { Sample, Published };

// "autostart=..&powered=..&playbtn=..&stopbtn=..&pausebtn=..[&affiliate=..]&end=yes"
QString PlayerParamString(const TPlayerOptions& options, TParamUse use);

// Players are the "*.swf" movies of the folder, listed by name without the
// extension, in the order a case-blind name sort gives.
QStringList ListPlayers(const QString& swfFolder);

// The names the player list shows, one per player: the catalogue's
// "Step2PlayerName" + player where it gives one (our own players read "Round
// Button" rather than "RoundButton"), otherwise the player's own name. Players
// whose names would read alike keep their own names, so that no two entries
// look the same; the player itself is always known by its own name.
QStringList PlayerLabels(const QStringList& players, const TTextCatalogue& cat);

// Text files are written whole, every line ended by CR LF, and replace an
// older file in one step, so a failed write never leaves half a file.
bool SaveTextLines(const QString& path, const QList<QByteArray>& lines, QString* error);
// Reads a text file as lines (CR LF, LF or a lone CR end a line).
bool LoadTextLines(const QString& path, QList<QByteArray>* lines, QString* error);

// The 8-bit form of a text written into the files, and back.
QByteArray EightBit(const QString& text);
QString FromEightBit(const QByteArray& bytes);

// Writes the sample's parameter file `swfFolder` + player + ".txt".
bool WriteSampleParamFile(const QString& swfFolder, const QString& player,
                          const TPlayerOptions& options, QString* error);
