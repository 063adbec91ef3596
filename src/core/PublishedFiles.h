#pragma once
// What a recording's name becomes once it is published: the name the five
// files share, the files themselves, and their web addresses. Generation, the
// step guards, the upload, the copy to a folder and the linking code all ask
// here, so a name can never mean one file in one place and another elsewhere.

#include "core/RecordingFiles.h"

#include <QString>
#include <QStringList>

class TPublishedFiles {
  public:
    // `recording` is an entry of the audio list: an MP3 file's name without
    // its extension.
    explicit TPublishedFiles(const QString& recording);

    const QString& Recording() const { return R; }
    // N: the recording's name with every blank made "_"; the files on disk
    // carry it as it is, only addresses encode it.
    const QString& Name() const { return N; }

    QString Mp3() const { return N + QStringLiteral(".mp3"); }
    QString Movie() const { return N + QStringLiteral(".swf"); }
    QString Page() const { return N + QStringLiteral(".htm"); }
    QString EmailPage() const { return N + QStringLiteral("_email.htm"); }
    QString Params() const { return N + QStringLiteral(".txt"); }

    // What the message says, as typed on Step 3: kept beside the recording's
    // MP3 in the MP3 folder (never published as a file of its own, and never
    // listed, since the audio list shows only MP3 files).
    QString Transcript() const { return R + QStringLiteral(".transcript.txt"); }
    QString TranscriptIn(const QString& mp3Folder) const { return mp3Folder + Transcript(); }

    // The five file names in the order the generation writes them.
    QStringList WriteOrder() const;
    // The five file names in the order they are uploaded and copied.
    QStringList SendOrder() const;
    // `folder` (ending with a separator) + each name, in send order.
    QStringList PathsIn(const QString& folder) const;
    // The first file of the set (send order) that is not a file in `folder`;
    // empty when the whole set is there.
    QString MissingIn(const QString& folder) const;
    bool CompleteIn(const QString& folder) const { return MissingIn(folder).isEmpty(); }

    // N as one path segment of an address.
    QString Segment() const;
    // Where the files are on the web, for the "URL to this folder" as the URL
    // box leaves it. With no URL the page and the movie are named relative to
    // the page that embeds them; the e-mail link keeps its absolute form.
    QString PageAddress(const QString& url) const;
    QString MovieAddress(const QString& url) const;
    QString EmailAddress(const QString& url) const;

  private:
    QString Base(const QString& url) const;
    QString R, N;
};

// Why a name cannot be a recording's (TNameProblem of core/RecordingFiles.h):
// every file the name makes must fit.
TNameProblem CheckRecordingName(const QString& name);

// One path segment of an address: the unreserved characters of an address
// (letters and digits of ASCII, "-", ".", "_", "~") stay, the UTF-8 bytes of
// everything else become "%XX" with upper-case hex digits.
QString PercentEncodeSegment(const QString& text);

// The folder address as typed, with "/" appended unless it ends with one.
QString UrlFolder(const QString& url);
// The URL box's rule: a leading "http://" (any letter case) is dropped, as
// often as the text starts with it.
QString StripHttp(const QString& text);
// Whether the text starts with "https://" (any letter case).
bool HasHttpsScheme(const QString& text);
