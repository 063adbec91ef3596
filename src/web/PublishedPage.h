#pragma once
// What a published page says beyond the player's files: the language it is
// written in, the names a screen reader gives the player and its controls,
// the message's name, and what the message says (its transcript).
//
// A template marks the elements whose names come from the catalogue with
// data-label="KEY" (player, play, pause, stop, progress); their aria-label
// and title take the catalogue's text. A <title> marked data-label="name"
// takes the message's name (or with another key that text); any other title
// is the template's own and stays. The page's <html> tag takes the
// catalogue's language unless the template declares one. Everything put in
// is text, escaped for HTML and written in ASCII (character references
// beyond), so it reads the same in whatever encoding the page is saved, and
// never becomes markup.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

struct TPageTexts {
    QString Language; // a language tag such as "en" or "de-CH"
    QString Player;   // the player as a whole
    QString Play, Pause, Stop;
    QString Progress;   // the progress bar
    QString Transcript; // the transcript's heading and disclosure
};

// The texts from the catalogue, `text` giving a key's value.
TPageTexts PageTextsFrom(const std::function<QString(const char* key)>& text);

struct TPageFacts {
    QString Name;       // the message's name: the recording's, as typed
    QString Transcript; // what it says; blank when there is none
    TPageTexts Texts;
};

// Whether `tag` is a language tag: a two- or three-letter language code and
// subtags ("en", "de-CH", "zh-Hant-TW").
bool IsLanguageTag(const QString& tag);

// Text for an element or a double-quoted attribute: escaped for HTML, every
// character beyond ASCII as a numeric character reference, control
// characters other than tab and line feed left out.
QString HtmlText(const QString& text);

// The published page: the template page (the player's name already replaced)
// in its language with its names, and with a transcript a "Transcript"
// disclosure under the player, which describes the player to a screen reader.
QList<QByteArray> MakePlayerPage(const QList<QByteArray>& lines, const TPageFacts& facts);

// The e-mail page, a page of its own opened from a link: the same player
// under the message's name as its heading, in a main landmark, with the
// transcript shown under the player. `lines` already carry the e-mail page's
// body tag.
QList<QByteArray> MakeEmailPage(const QList<QByteArray>& lines, const TPageFacts& facts);

// The transcript kept beside a recording: UTF-8, read with any line ends.
// A missing file is an empty transcript.
QString LoadTranscript(const QString& path);
// Writes it whole (replacing the old file in one step); a blank text
// removes the file instead.
bool SaveTranscript(const QString& path, const QString& text, QString* error);
