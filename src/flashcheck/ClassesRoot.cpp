#include "ClassesRoot.h"

#include "Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringTokenizer>

#include <utility>

namespace flashcheck {

namespace {

// A whole HKEY_CLASSES_ROOT export is some tens of megabytes; anything far beyond that is
// not a registry export, and reading it whole would only exhaust memory.
constexpr qint64 kMaxRegFileSize = qint64(256) * 1024 * 1024;

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

enum class ValueLine { Text, Deleted, NotText, Malformed };

// The right-hand side of a value line, after "@": `="..."` with \\ and \" escapes,
// `=-` (value deleted), or another type (dword:, hex:...).
ValueLine parseDefaultValue(QStringView rest, QString& text) {
    rest = rest.trimmed();
    if (!rest.startsWith(u'='))
        return ValueLine::Malformed;
    rest = rest.mid(1).trimmed();
    if (rest == u"-")
        return ValueLine::Deleted;
    if (!rest.startsWith(u'"'))
        return rest.isEmpty() ? ValueLine::Malformed : ValueLine::NotText;
    text.clear();
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == u'"') {
            // Only blanks may follow the closing quote.
            return rest.mid(i + 1).trimmed().isEmpty() ? ValueLine::Text : ValueLine::Malformed;
        }
        if (c == u'\\') {
            if (i + 1 >= rest.size())
                return ValueLine::Malformed;
            const QChar escaped = rest.at(++i);
            if (escaped != u'\\' && escaped != u'"')
                return ValueLine::Malformed;
            text.append(escaped);
        } else {
            text.append(c);
        }
    }
    return ValueLine::Malformed; // no closing quote
}

bool isHeader(QStringView line) {
    return line == u"Windows Registry Editor Version 5.00" || line == u"REGEDIT4";
}

} // namespace

QString decodeRegText(const QByteArray& fileBytes) {
    const QByteArrayView bytes(fileBytes);
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, bytes.sliced(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, bytes.sliced(3));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes); // an ANSI file, as REGEDIT4 wrote them
}

RegTextValue readDefaultValueFromRegText(const QByteArray& fileBytes, const QString& keyPath) {
    const QString wantedKey = QStringLiteral("HKEY_CLASSES_ROOT\\") + keyPath;
    const QString text = decodeRegText(fileBytes);

    RegTextValue result;
    bool inWantedKey = false;
    bool firstLine = true;
    for (QStringView line : qTokenize(text, u'\n')) {
        line = line.trimmed(); // also drops the '\r' of CRLF files
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        const bool wasFirst = std::exchange(firstLine, false);
        if (wasFirst && isHeader(line))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                // A broken key line must not let its values land in the key before it.
                inWantedKey = false;
                continue;
            }
            QStringView key = line.sliced(1, line.size() - 2);
            const bool deletion = key.startsWith(u'-');
            if (deletion)
                key = key.sliced(1);
            const bool matches = key.compare(wantedKey, Qt::CaseInsensitive) == 0;
            if (deletion && matches)
                result = RegTextValue{};
            inWantedKey = matches && !deletion;
            continue;
        }
        if (!inWantedKey || !line.startsWith(u'@'))
            continue; // named values, hex continuation lines, other keys
        QString value;
        switch (parseDefaultValue(line.sliced(1), value)) {
        case ValueLine::Text:
            result = RegTextValue{DefaultValue::Status::Read, value};
            break;
        case ValueLine::Deleted:
            result = RegTextValue{};
            break;
        case ValueLine::NotText:
        case ValueLine::Malformed:
            result = RegTextValue{DefaultValue::Status::ReadFailed, {}};
            break;
        }
    }
    return result;
}

RegFileClassesRoot::RegFileClassesRoot(QString filePath) : m_filePath(std::move(filePath)) {}

QString RegFileClassesRoot::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/flashcheck/classes.reg");
}

DefaultValue RegFileClassesRoot::readDefaultValue(const std::string& keyPath) const {
    // Only a regular file: a fifo or device in its place would block or never end.
    const QFileInfo info(m_filePath);
    if (!info.isFile() || info.size() > kMaxRegFileSize)
        return {};
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // read(limit) would reserve the whole limit for a file of a few lines: read the size seen
    // and one byte more, then on in pieces should the file have grown, up to the limit.
    QByteArray bytes;
    qint64 want = info.size() + 1;
    while (bytes.size() <= kMaxRegFileSize) {
        const QByteArray piece = file.read(qMin(want, kMaxRegFileSize + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
        want = 64 * 1024;
    }
    if (bytes.size() > kMaxRegFileSize || file.error() != QFileDevice::NoError)
        return {};
    const RegTextValue value = readDefaultValueFromRegText(bytes, QString::fromStdString(keyPath));
    if (value.status != DefaultValue::Status::Read)
        return {value.status, {}};
    // A string value comes back with its terminating zero, as the registry returns it.
    return {DefaultValue::Status::Read, toAnsiBytes(value.text).toStdString() + '\0'};
}

QByteArray toAnsiBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // One byte per code point: a surrogate pair is one character, a lone surrogate is
    // one character with no code.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(cp)) {
            cp = 0xFFFD;
        }
        bytes.append(toWindows1252(cp).value_or(kNoAnsiCode));
    }
    return bytes;
}

} // namespace flashcheck
