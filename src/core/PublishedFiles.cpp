#include "core/PublishedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
bool Unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

const QString kHttp = QStringLiteral("http://");
const QString kHttps = QStringLiteral("https://");
} // namespace

QString PercentEncodeSegment(const QString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (Unreserved(c)) {
            out += QLatin1Char(c);
            continue;
        }
        const auto b = static_cast<unsigned char>(c);
        out += QLatin1Char('%');
        out += QLatin1Char(kHex[b >> 4]);
        out += QLatin1Char(kHex[b & 0x0f]);
    }
    return out;
}

namespace {
// An address typed with "https://" keeps its scheme; any other gets "http://".
QString Scheme(const QString& url) {
    return HasHttpsScheme(url) ? QString() : kHttp;
}
} // namespace

TPublishedFiles::TPublishedFiles(const QString& recording)
    : R(recording), N(QString(recording).replace(QChar(' '), QChar('_'))) {}

QStringList TPublishedFiles::WriteOrder() const {
    return {Mp3(), Movie(), Page(), EmailPage(), Params()};
}

QStringList TPublishedFiles::SendOrder() const {
    return {Mp3(), Movie(), Page(), Params(), EmailPage()};
}

QStringList TPublishedFiles::PathsIn(const QString& folder) const {
    QStringList paths;
    for (const QString& name : SendOrder())
        paths << folder + name;
    return paths;
}

QString TPublishedFiles::MissingIn(const QString& folder) const {
    for (const QString& path : PathsIn(folder))
        if (!QFileInfo(path).isFile()) // a folder of that name is no file to send
            return path;
    return {};
}

QString TPublishedFiles::Segment() const {
    return PercentEncodeSegment(N);
}

QString TPublishedFiles::Base(const QString& url) const {
    if (url.isEmpty())
        return Segment();
    return Scheme(url) + UrlFolder(url) + Segment();
}

QString TPublishedFiles::PageAddress(const QString& url) const {
    return Base(url) + QStringLiteral(".htm");
}

QString TPublishedFiles::MovieAddress(const QString& url) const {
    return Base(url) + QStringLiteral(".swf");
}

QString TPublishedFiles::EmailAddress(const QString& url) const {
    return Scheme(url) + UrlFolder(url) + Segment() + QStringLiteral("_email.htm");
}

namespace {
// A file name's length as the file system limits it: bytes of the encoded
// name on Linux, UTF-16 units on Windows (where the local 8-bit encoding
// would turn every character it lacks into one "?").
qsizetype NameUnits(const QString& file) {
#ifdef Q_OS_WIN
    return file.size();
#else
    return QFile::encodeName(file).size();
#endif
}
} // namespace

TNameProblem CheckRecordingName(const QString& name) {
    if (name.trimmed().isEmpty())
        return TNameProblem::Empty;
    for (const QChar c : name) {
        if (c == QChar('/') || c == QChar('\\'))
            return TNameProblem::Separator;
        if (c.category() == QChar::Other_Control)
            return TNameProblem::Control;
    }
    // every file a recording's name makes must fit, the transcript beside
    // the MP3 included, and so must the temporary each is written through
    // when it is written again
    const TPublishedFiles set(name);
    const QStringList files = set.WriteOrder() << set.Transcript();
    for (const QString& file : files)
        if (NameUnits(file) + kReplaceTempBytes > kMaxFileNameBytes)
            return TNameProblem::TooLong;
    return TNameProblem::None;
}

QString UrlFolder(const QString& url) {
    return url.endsWith(QChar('/')) ? url : url + QChar('/');
}

QString StripHttp(const QString& text) {
    QString t = text;
    while (t.startsWith(kHttp, Qt::CaseInsensitive))
        t = t.mid(kHttp.size());
    return t;
}

bool HasHttpsScheme(const QString& text) {
    return text.startsWith(kHttps, Qt::CaseInsensitive);
}
