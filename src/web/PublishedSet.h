#pragma once
// Generation of the published file set: the recording, the player movie, the
// page made from the player's template, its e-mail variant and the player's
// parameter file, all named after the recording in the generated-files folder.

#include "platform/Worker.h"
#include "web/PlayerStyles.h"
#include "web/PublishedPage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TPublishInput {
    QString Recording;                       // R: the MP3 file's base name in Mp3Folder
    QString Player;                          // P: the player's name in SwfFolder
    QString Mp3Folder, SwfFolder, GenFolder; // each ends with a separator
    TPlayerOptions Options;
    QString Transcript; // what the message says; blank for none
    TPageTexts Texts;   // the pages' language and names, from the catalogue
};

// Called as the run reaches each point; all may be empty.
struct TPublishHooks {
    std::function<void(int)> Progress;  // 10, 30, 40, 50, 60, 70, 80, 90, 100
    std::function<void()> CodeReady;    // after the template was read
    std::function<void()> EmailReady;   // after the page was written
    std::function<void()> PagesWritten; // after the e-mail page was written
    // Where the copies of the recording and the movie run; on the calling
    // thread when empty. Progress moves from 10 to 30 during the first copy
    // and from 30 to 40 during the second.
    TWorkRunner Runner;
};

struct TPublishResult {
    bool Ok = false;
    QString FailedFile;          // the file the run stopped at
    QString Reason;              // the platform's words for it
    QStringList Files;           // the files written, in the order written
    QList<QByteArray> PageLines; // the e-mail page's lines
    QString ParamLine;
};

// Replaces every occurrence of `from`, ignoring the letter case of ASCII
// letters; other bytes match exactly.
QByteArray ReplaceNoCase(const QByteArray& text, const QByteArray& from, const QByteArray& to);

// Runs the generation. A copy that fails (source missing, target not
// writable) stops the run like any write that fails; what was written before
// stays.
TPublishResult GeneratePublishedSet(const TPublishInput& in, const TPublishHooks& hooks = {});

// The message of a failed run: `message` (the program's file-error text), then
// on the next line the file it stopped at and the platform's reason.
QString GenerationErrorText(const TPublishResult& result, const QString& message);
