#include "web/PublishedPage.h"

#include "core/FileCopy.h"
#include "web/WebText.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString kTranscriptId = QStringLiteral("vmTranscript");

// The page as one text, a byte a character: the template's own bytes pass
// through untouched whatever their encoding, and what is put in is ASCII.
QString Join(const QList<QByteArray>& lines) {
    return QString::fromLatin1(lines.join('\n'));
}

QList<QByteArray> Split(const QString& text) {
    QList<QByteArray> lines;
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split(QChar('\n')))
        lines << line.toLatin1();
    return lines;
}

// Replaces each match by what `with` makes of it; the replacement is taken
// literally (a name may hold a backslash).
QString ReplaceEach(const QString& text, const QRegularExpression& re,
                    const std::function<QString(const QRegularExpressionMatch&)>& with) {
    QString out;
    qsizetype from = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        out += with(m);
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// The catalogue's language goes only into a page that declares none: a
// template written in a language of its own says so itself.
QString WithLanguage(const QString& text, const QString& language) {
    if (!IsLanguageTag(language))
        return text;
    static const QRegularExpression htmlTag(QStringLiteral("<html\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression langAttr(QStringLiteral("\\s(?:xml:)?lang\\s*="),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = htmlTag.match(text);
    if (!m.hasMatch() || langAttr.match(m.captured(0)).hasMatch())
        return text;
    QString out = text;
    return out.insert(m.capturedStart() + 5 /* after "<html" */,
                      QStringLiteral(" lang=\"%1\"").arg(language));
}

QString LabelOf(const QString& key, const TPageTexts& t) {
    if (key == QLatin1String("player"))
        return t.Player;
    if (key == QLatin1String("play"))
        return t.Play;
    if (key == QLatin1String("pause"))
        return t.Pause;
    if (key == QLatin1String("stop"))
        return t.Stop;
    if (key == QLatin1String("progress"))
        return t.Progress;
    return {};
}

// A template's title is its own; only a title marked for it takes the
// message's name (data-label="name") or a catalogue text.
QString WithTitle(const QString& text, const TPageFacts& f) {
    static const QRegularExpression title(
        QStringLiteral("(<title\\b[^>]*\\sdata-label=\"([a-z]+)\"[^>]*>).*?(</title>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return ReplaceEach(text, title, [&f](const QRegularExpressionMatch& m) {
        const QString key = m.captured(2);
        const QString label = key == QLatin1String("name") ? f.Name : LabelOf(key, f.Texts);
        return label.trimmed().isEmpty() ? m.captured(0)
                                         : m.captured(1) + HtmlText(label) + m.captured(3);
    });
}

// Names the marked elements; with `describedBy` the player also points at
// the transcript.
QString WithLabels(const QString& text, const TPageTexts& t, const QString& describedBy) {
    static const QRegularExpression marked(
        QStringLiteral("<[A-Za-z][^>]*\\sdata-label=\"([a-z]+)\"[^>]*>"));
    static const QRegularExpression named(QStringLiteral("(\\s(?:aria-label|title)=)\"[^\"]*\""));
    return ReplaceEach(text, marked, [&](const QRegularExpressionMatch& m) {
        QString tag = m.captured(0);
        if (tag.startsWith(QLatin1String("<title"), Qt::CaseInsensitive))
            return tag; // its text is the name, see WithTitle
        const QString key = m.captured(1);
        const QString label = LabelOf(key, t);
        if (!label.trimmed().isEmpty()) {
            tag = ReplaceEach(tag, named, [&label](const QRegularExpressionMatch& a) {
                return a.captured(1) + QChar('"') + HtmlText(label) + QChar('"');
            });
        }
        if (key == QLatin1String("player") && !describedBy.isEmpty()) {
            const qsizetype end =
                tag.endsWith(QLatin1String("/>")) ? tag.size() - 2 : tag.size() - 1;
            tag.insert(end, QStringLiteral(" aria-describedby=\"%1\"").arg(describedBy));
        }
        return tag;
    });
}

// Where what belongs under the player goes: after the player's object, else
// at the end of the body.
qsizetype UnderThePlayer(const QString& text) {
    const QLatin1String object("</object>");
    const qsizetype end = text.lastIndexOf(object, -1, Qt::CaseInsensitive);
    if (end >= 0)
        return end + object.size();
    const qsizetype body = text.lastIndexOf(QLatin1String("</body"), -1, Qt::CaseInsensitive);
    return body >= 0 ? body : text.size();
}

QString Published(const QString& transcript) {
    QString t = transcript;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QChar('\r'), QChar('\n'));
    return t.trimmed();
}

QString Common(const QList<QByteArray>& lines, const TPageFacts& f, bool describe) {
    QString text = Join(lines);
    text = WithLanguage(text, f.Texts.Language.trimmed());
    text = WithTitle(text, f);
    return WithLabels(text, f.Texts, describe ? kTranscriptId : QString());
}

QString TranscriptHeading(const TPageTexts& t) {
    return HtmlText(t.Transcript.trimmed().isEmpty() ? QStringLiteral("Transcript") : t.Transcript);
}

QString TranscriptText(const QString& transcript) {
    return QStringLiteral("<p class=\"vm-transcript-text\" id=\"%1\">%2</p>")
        .arg(kTranscriptId, HtmlText(transcript));
}

} // namespace

TPageTexts PageTextsFrom(const std::function<QString(const char* key)>& text) {
    TPageTexts t;
    t.Language = text("WebPageLanguage");
    t.Player = text("WebPlayerLbl");
    t.Play = text("WebPlayBtn");
    t.Pause = text("WebPauseBtn");
    t.Stop = text("WebStopBtn");
    t.Progress = text("WebProgressLbl");
    t.Transcript = text("WebTranscriptLbl");
    return t;
}

bool IsLanguageTag(const QString& tag) {
    // a two- or three-letter language code (what browsers and screen readers
    // know), then subtags for script, region or variant
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$"));
    return re.match(tag).hasMatch();
}

QString HtmlText(const QString& text) {
    QString out;
    const QString escaped = HtmlEscape(text);
    out.reserve(escaped.size());
    for (const char32_t u : escaped.toUcs4()) {
        if ((u < 0x20 && u != '\t' && u != '\n') || (u >= 0x7f && u < 0xa0))
            continue; // no text, and numbered references to C1 read as other letters
        if (u > 0x7e)
            out += QStringLiteral("&#%1;").arg(uint(u));
        else
            out += QChar(char16_t(u));
    }
    return out;
}

QList<QByteArray> MakePlayerPage(const QList<QByteArray>& lines, const TPageFacts& f) {
    const QString transcript = Published(f.Transcript);
    QString text = Common(lines, f, !transcript.isEmpty());
    if (!transcript.isEmpty()) {
        // a small frame shows only the player (the page's style hides the
        // disclosure there); the description still reaches a screen reader
        text.insert(
            UnderThePlayer(text),
            QStringLiteral("\n<details class=\"vm-transcript\">\n<summary>%1</summary>\n%2\n"
                           "</details>")
                .arg(TranscriptHeading(f.Texts), TranscriptText(transcript)));
    }
    return Split(text);
}

QList<QByteArray> MakeEmailPage(const QList<QByteArray>& lines, const TPageFacts& f) {
    const QString transcript = Published(f.Transcript);
    QString text = Common(lines, f, false);
    if (!transcript.isEmpty()) {
        text.insert(UnderThePlayer(text),
                    QStringLiteral("\n<section class=\"vm-transcript\" "
                                   "aria-labelledby=\"vmTranscriptTitle\">\n"
                                   "<h2 id=\"vmTranscriptTitle\">%1</h2>\n%2\n</section>")
                        .arg(TranscriptHeading(f.Texts), TranscriptText(transcript)));
    }
    // one main landmark headed by the message's name around the whole body
    const QString heading = QStringLiteral("<h1 class=\"vm-title\">%1</h1>").arg(HtmlText(f.Name));
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch body = bodyTag.match(text);
    if (body.hasMatch())
        text.insert(body.capturedEnd(), QStringLiteral("\n<main>\n") + heading);
    else
        text.prepend(QStringLiteral("<main>\n") + heading + QChar('\n'));
    const qsizetype end = text.lastIndexOf(QLatin1String("</body"), -1, Qt::CaseInsensitive);
    if (end >= 0)
        text.insert(end, QStringLiteral("</main>\n"));
    else
        text.append(QStringLiteral("\n</main>"));
    return Split(text);
}

QString LoadTranscript(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QChar('\r'), QChar('\n'));
}

bool SaveTranscript(const QString& path, const QString& text, QString* error) {
    if (text.trimmed().isEmpty()) {
        QFile f(path);
        if (!f.exists() || f.remove())
            return true;
        if (error)
            *error = f.errorString();
        return false;
    }
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QChar('\r'), QChar('\n'));
    lines.replace(QChar('\n'), QLatin1String("\r\n"));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(lines.toUtf8()) < 0) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return CommitSaved(f, error);
}
