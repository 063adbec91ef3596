#include "web/PublishedSet.h"

#include "core/FileCopy.h"
#include "core/PublishedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace {
const QByteArray kBody = "<BODY";
const QByteArray kEmailBody = "<BODY onLoad=\"resizeTo(250, 250); moveTo(50, 50)\"";

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameFile(const QString& a, const QString& b) {
    std::error_code ec;
    return QFileInfo::exists(a) && QFileInfo::exists(b) &&
           std::filesystem::equivalent(QFile::encodeName(a).toStdString(),
                                       QFile::encodeName(b).toStdString(), ec);
}
} // namespace

QByteArray ReplaceNoCase(const QByteArray& text, const QByteArray& from, const QByteArray& to) {
    if (from.isEmpty())
        return text;
    QByteArray out;
    out.reserve(text.size());
    const qsizetype m = from.size();
    qsizetype i = 0;
    while (i < text.size()) {
        bool match = i + m <= text.size();
        for (qsizetype k = 0; match && k < m; ++k)
            match = Lower(text[i + k]) == Lower(from[k]);
        if (match) {
            out += to;
            i += m;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

TPublishResult GeneratePublishedSet(const TPublishInput& in, const TPublishHooks& hooks) {
    TPublishResult r;
    // each position once: a copy that ends reaches the position that follows it
    int shown = -1;
    auto progress = [&hooks, &shown](int p) {
        if (hooks.Progress && p != shown)
            hooks.Progress(p);
        shown = p;
    };
    auto fail = [&r](const QString& file, const QString& why) {
        r.FailedFile = file;
        r.Reason = why;
        return r;
    };
    const TPublishedFiles set(in.Recording);
    const QString mp3Target = in.GenFolder + set.Mp3(), swfTarget = in.GenFolder + set.Movie();
    const QString page = in.GenFolder + set.Page(), emailPage = in.GenFolder + set.EmailPage();
    const QString params = in.GenFolder + set.Params();
    const QString mp3Source = Mp3FileOf(in.Mp3Folder, in.Recording);
    const QString movie = in.SwfFolder + in.Player + ".swf";
    const QString tmpl = in.SwfFolder + in.Player + ".htm";

    // A copy that did not happen must not pass for a published file.
    auto copy = [&](const QString& from, const QString& to, int fromPercent, int toPercent) {
        if (SameFile(from, to))
            return true; // already in place
        TCopyOutcome c;
        const TWork work = [&](const TWorkProgress& report) {
            c = CopyOneFile(from, to, [&report](qint64 done, qint64 total) {
                report(total > 0 ? double(done) / double(total) : 1.0);
            });
        };
        (hooks.Runner ? hooks.Runner : TWorkRunner(RunHere))(
            work, [&](double f) { progress(fromPercent + int((toPercent - fromPercent) * f)); });
        if (c.State == TCopyOutcome::Copied)
            return true;
        if (c.State == TCopyOutcome::SourceMissing) {
            // the platform's own words for a file that is not there
            QFile missing(from);
            static_cast<void>(missing.open(QIODevice::ReadOnly));
            fail(from, missing.errorString());
        } else {
            fail(to, c.Error);
        }
        return false;
    };

    progress(10);
    if (!copy(mp3Source, mp3Target, 10, 30))
        return r;
    r.Files << mp3Target;
    progress(30);
    if (!copy(movie, swfTarget, 30, 40))
        return r;
    r.Files << swfTarget;
    progress(40);
    progress(50);

    QList<QByteArray> lines;
    QString why;
    if (!LoadTextLines(tmpl, &lines, &why))
        return fail(tmpl, why);
    if (hooks.CodeReady)
        hooks.CodeReady();
    progress(60);
    // The player's name stands in the template for its own files (movie,
    // sound, parameters), so each becomes the published name as an address.
    // The encoded name holds nothing that an attribute, a script string or
    // page text would read as markup or code.
    const QByteArray p = EightBit(in.Player), segment = EightBit(set.Segment());
    for (QByteArray& line : lines)
        line = ReplaceNoCase(line, p, segment);
    progress(70);
    // the page's language, names and transcript come after the player's
    // name was replaced, so nothing a user typed is taken for it
    const TPageFacts facts{in.Recording, in.Transcript, in.Texts};
    if (!SaveTextLines(page, MakePlayerPage(lines, facts), &why))
        return fail(page, why);
    r.Files << page;
    if (hooks.EmailReady)
        hooks.EmailReady();
    for (QByteArray& line : lines)
        line = ReplaceNoCase(line, kBody, kEmailBody);
    r.PageLines = MakeEmailPage(lines, facts);
    if (!SaveTextLines(emailPage, r.PageLines, &why))
        return fail(emailPage, why);
    r.Files << emailPage;
    progress(80);
    if (hooks.PagesWritten)
        hooks.PagesWritten();
    progress(90);
    r.ParamLine = PlayerParamString(in.Options, TParamUse::Published);
    if (!SaveTextLines(params, {EightBit(r.ParamLine)}, &why))
        return fail(params, why);
    r.Files << params;
    progress(100);
    r.Ok = true;
    return r;
}

QString GenerationErrorText(const TPublishResult& r, const QString& message) {
    return message + QStringLiteral("\r") + QDir::toNativeSeparators(r.FailedFile) +
           QStringLiteral(": ") + r.Reason;
}
