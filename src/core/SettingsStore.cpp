/*
 * Keeps settings in a text file of bracketed key paths, each followed by quoted name=value lines,
 * and holds them in memory as a tree of TStoreKey nodes. ParseStoreText builds the tree from bytes
 * and FormatStoreText writes it back. Comments, damaged lines and untouched value lines are
 * written out exactly as they were read, so a save changes only what was set. TSettingsStore
 * places its root path below the product key and reloads the whole file for every read or write.
 * Writes refuse to replace a file that cannot be read or whose first non-blank line is not the
 * header. TSettingsBatch queues writes and erases and applies them with one load and one save.
 */
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif
#endif

namespace {

// Must be the first non-blank line of the file, after an optional byte order mark; a file that
// starts with anything else counts as foreign and is never overwritten.
const char kHeader[] = "Murmelo Settings Store 1";
// A settings file is a few kilobytes; anything far bigger is not ours, and
// reading it whole would only waste memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
// Deeper paths come only from damage; bounding them keeps the tree shallow.
constexpr int kMaxDepth = 64;

// All key and value names compare without regard to case, so "HZ" and "hz" name the same value.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Ordering for the binary search over Subkeys. It is valid only while Subkeys stays sorted without
// regard to case, which FindOrAdd keeps by inserting at the lower bound.
bool Less(const TStoreKey& k, const QString& name) {
    return k.Name.compare(name, Qt::CaseInsensitive) < 0;
}

// Returns the value of one hex digit, or -1 for any other character.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads a quoted, escaped text starting at line[pos] == '"'; leaves pos after
// the closing quote.
bool ParseQuoted(const QString& line, qsizetype& pos, QString& out) {
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return true;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the very end of the line leaves the text unterminated.
        if (++pos >= line.size())
            return false;
        // a backslash that starts no escape is itself (hand-written paths)
        auto literal = [&] {
            out += u'\\';
            --pos;
        };
        switch (line[pos].unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u'"':
            out += u'"';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'u': {
            int v = 0;
            bool hex = pos + 4 < line.size();
            for (int i = 1; hex && i <= 4; ++i) {
                const int d = HexDigit(line[pos + i]);
                hex = d >= 0;
                v = v * 16 + d;
            }
            if (!hex) {
                literal();
                break;
            }
            // Each escape gives one UTF-16 unit; a surrogate pair is written as two escapes and
            // comes back as two units.
            out += QChar(char16_t(v));
            pos += 4;
            break;
        }
        default:
            literal();
            break;
        }
    }
    return false; // no closing quote
}

// Characters written as they are. Lone surrogates, controls, separators that
// editors treat as line breaks and byte order marks are escaped instead, so the
// file stays valid, visible UTF-8 and every text comes back unit for unit.
bool PlainChar(QChar c) {
    return !c.isSurrogate() && c.isPrint() && c.category() != QChar::Separator_Line &&
           c.category() != QChar::Separator_Paragraph && c != QChar(0xFEFF);
}

void AppendEscapedUnit(QString& out, char16_t u) {
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1String("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QLatin1Char(hex[(u >> shift) & 0xF]);
}

void AppendQuoted(QString& out, const QString& s) {
    out += u'"';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        // A valid surrogate pair is kept as it is if the code point it forms is printable;
        // otherwise both halves are escaped. A lone half falls through to PlainChar below and is
        // escaped.
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            const char32_t ucs = QChar::surrogateToUcs4(c, s[i + 1]);
            if (QChar::isPrint(ucs)) {
                out += c;
                out += s[i + 1];
            } else {
                AppendEscapedUnit(out, c.unicode());
                AppendEscapedUnit(out, s[i + 1].unicode());
            }
            ++i;
            continue;
        }
        if (!PlainChar(c))
            AppendEscapedUnit(out, c.unicode());
        else
            out += c;
    }
    out += u'"';
}

// A path component may go unquoted only if it has no leading or trailing space, no character at
// which the key-line parser stops, and only plain characters; an empty component must be quoted.
bool IsBareComponent(const QString& s) {
    if (s.isEmpty() || s.front() == u' ' || s.back() == u' ')
        return false;
    for (const QChar c : s) {
        if (c == u'\\' || c == u'[' || c == u']' || c == u'"' || !PlainChar(c))
            return false;
    }
    return true;
}

// Splits a line such as [a\b\"c d"] into components at backslashes. Each component is bare text up
// to the next backslash, bracket or quote, or else a quoted text. The line fails on an empty
// component, on anything other than a backslash or the final ']' after a quoted part, or on a path
// deeper than kMaxDepth.
bool ParseKeyLine(const QString& line, QStringList& path) {
    // line is trimmed and starts with '['
    if (line.size() < 2 || line.back() != u']')
        return false;
    path.clear();
    qsizetype pos = 1;
    const qsizetype end = line.size() - 1; // index of the final ']'
    while (true) {
        QString comp;
        if (pos < end && line[pos] == u'"') {
            // The quoted text must close before the final ']'.
            if (!ParseQuoted(line, pos, comp) || pos > end)
                return false;
        } else {
            const qsizetype start = pos;
            while (pos < end && line[pos] != u'\\' && line[pos] != u']' && line[pos] != u'"' &&
                   line[pos] != u'[')
                ++pos;
            comp = line.mid(start, pos - start);
            if (comp.isEmpty())
                return false;
        }
        path.append(comp);
        if (path.size() > kMaxDepth)
            return false;
        if (pos == end)
            return true;
        if (line[pos] != u'\\')
            return false;
        ++pos;
    }
}

// Parses "name" = "text", allowing spaces or tabs around '='. The name must be quoted, and a
// quoted text must end the line exactly.
bool ParseValueLine(const QString& line, QString& name, QString& text) {
    qsizetype pos = 0;
    if (!ParseQuoted(line, pos, name))
        return false;
    while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t'))
        ++pos;
    if (pos >= line.size() || line[pos] != u'=')
        return false;
    ++pos;
    while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t'))
        ++pos;
    if (pos < line.size() && line[pos] != u'"') {
        // typed by hand without quotes: the rest of the line as it stands
        text = line.mid(pos).trimmed();
        return true;
    }
    if (!ParseQuoted(line, pos, text))
        return false;
    return pos == line.size();
}

// A line kept as it was read. Reading takes one carriage return off a line's
// end (CR LF files), so a kept line that itself ends with one gets one more:
// otherwise every save would eat one.
void AppendKeptLine(QString& out, const QString& line) {
    out += line;
    if (line.endsWith(u'\r'))
        out += u'\r';
    out += u'\n';
}

void AppendValueLine(QString& out, const TStoreValue& v) {
    // A value keeps its original line while it is a kept line or still holds the line it was
    // parsed from. SetValue clears Line on a change, so only changed or new values are formatted
    // again.
    if (v.Kept || !v.Line.isNull()) {
        AppendKeptLine(out, v.Line);
        return;
    }
    AppendQuoted(out, v.Name);
    out += u'=';
    AppendQuoted(out, v.Text);
    out += u'\n';
}

// path holds the names of the enclosing keys. Each key prints its full path, then its values, its
// kept trailing lines and a blank line, then its subkeys depth first; a key with no values still
// gets its own line.
void FormatKey(QString& out, const TStoreKey& key, QStringList& path) {
    path.append(key.Name);
    out += u'[';
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (i > 0)
            out += u'\\';
        if (IsBareComponent(path[i]))
            out += path[i];
        else
            AppendQuoted(out, path[i]);
    }
    out += QLatin1String("]\n");
    for (const TStoreValue& v : key.Values)
        AppendValueLine(out, v);
    for (const QString& line : key.Trailing)
        AppendKeptLine(out, line);
    out += u'\n';
    for (const TStoreKey& sub : key.Subkeys)
        FormatKey(out, sub, path);
    path.removeLast();
}

QStringList SplitRoot(const QString& rootKey) {
    QStringList parts;
    for (const QString& p : rootKey.split(u'\\'))
        if (!p.isEmpty())
            parts.append(p);
    return parts;
}

} // namespace

// ---- tree ---------------------------------------------------------------

const TStoreKey* TStoreKey::Find(const QString& name) const {
    // Binary search without regard to case; returns null if no subkey has the name.
    auto it = std::lower_bound(Subkeys.begin(), Subkeys.end(), name, Less);
    return it != Subkeys.end() && SameName(it->Name, name) ? &*it : nullptr;
}

TStoreKey* TStoreKey::Find(const QString& name) {
    return const_cast<TStoreKey*>(std::as_const(*this).Find(name));
}

// Inserting at the lower bound keeps Subkeys sorted, which Find and Remove rely on. If a key of
// that name already exists in any case, it is returned instead, so its first spelling stays.
TStoreKey& TStoreKey::FindOrAdd(const QString& name) {
    auto it = std::lower_bound(Subkeys.begin(), Subkeys.end(), name, Less);
    if (it != Subkeys.end() && SameName(it->Name, name))
        return *it;
    TStoreKey k;
    k.Name = name;
    return *Subkeys.insert(it, std::move(k));
}

// Removes the whole subtree; false when there was no such key.
bool TStoreKey::Remove(const QString& name) {
    auto it = std::lower_bound(Subkeys.begin(), Subkeys.end(), name, Less);
    if (it == Subkeys.end() || !SameName(it->Name, name))
        return false;
    Subkeys.erase(it);
    return true;
}

// Kept entries are skipped: they hold comments, damaged lines and earlier copies of a repeated
// name, and none of these count as values.
const QString* TStoreKey::Value(const QString& name) const {
    for (const TStoreValue& v : Values)
        if (!v.Kept && SameName(v.Name, name))
            return &v.Text;
    return nullptr;
}

void TStoreKey::SetValue(const QString& name, const QString& text) {
    // an existing value keeps the spelling it was created with
    for (TStoreValue& v : Values) {
        if (!v.Kept && SameName(v.Name, name)) {
            if (v.Text != text) {
                v.Text = text;
                v.Line = QString(); // changed: written in the store's own form
            }
            return;
        }
    }
    // A new value has no original line, so it is written in the store's form, after the existing
    // entries.
    Values.append({name, text, QString(), false});
}

namespace {

// Decodes the bytes as UTF-8 and drops one leading byte order mark.
QString WithoutBom(const QByteArray& bytes) {
    QString all = QString::fromUtf8(bytes);
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    return all;
}

} // namespace

// True when the first non-blank line is the header, and also when there is no non-blank line at
// all, so an empty file counts as a store file.
bool IsStoreText(const QByteArray& bytes) {
    const QString all = WithoutBom(bytes);
    for (QStringView raw : QStringView(all).split(u'\n')) {
        const QStringView line = raw.trimmed();
        if (!line.isEmpty())
            return line == QLatin1String(kHeader);
    }
    return true;
}

TStoreKey ParseStoreText(const QByteArray& bytes, bool* damaged) {
    TStoreKey top;
    bool bad = false;
    const QString all = WithoutBom(bytes);
    // where lines go: the key opened last; lines before any key and lines
    // under a broken key line stay where they are, in the key before them
    TStoreKey* current = &top;
    bool valuesAllowed = true; // lines before any key are kept among top's values
    QStringList path;
    QString name, text;
    // Keeps a line unchanged apart from one trailing carriage return. While values are allowed,
    // the line goes among current's values as a kept entry, so it is written back in the same
    // place; otherwise it goes to Trailing, after them.
    auto keep = [&](QStringView raw) {
        QString line = raw.toString();
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (valuesAllowed)
            current->Values.append({QString(), QString(), line, true});
        else
            current->Trailing.append(line);
    };
    for (QStringView raw : QStringView(all).split(u'\n')) {
        const QString line = raw.trimmed().toString();
        // The header is dropped here; FormatStoreText always writes it anew.
        if (line.isEmpty() || line == kHeader)
            continue;
        if (line.startsWith(u';') || line.startsWith(u'#')) {
            keep(raw);
            continue;
        }
        if (line.startsWith(u'[')) {
            // Repeated key lines, in any case, lead to the same node, so their values merge.
            if (ParseKeyLine(line, path)) {
                current = &top;
                for (const QString& comp : path)
                    current = &current->FindOrAdd(comp);
                valuesAllowed = true;
            } else {
                // values under a broken key line must not land in the key before it
                valuesAllowed = false;
                keep(raw);
                bad = true;
            }
        } else if (valuesAllowed && current != &top && ParseValueLine(line, name, text)) {
            // a repeated value: the last one counts, the earlier line stays
            for (TStoreValue& v : current->Values)
                if (!v.Kept && SameName(v.Name, name))
                    v.Kept = true;
            // The raw, untrimmed line is stored, so an unchanged value is written back exactly as
            // it was read.
            QString kept = raw.toString();
            if (kept.endsWith(u'\r'))
                kept.chop(1);
            current->Values.append({name, text, kept, false});
        } else {
            keep(raw);
            bad = true;
        }
    }
    if (damaged)
        *damaged = bad;
    return top;
}

// The header and a blank line always come first; top's own entries are the lines that came before
// any key.
QByteArray FormatStoreText(const TStoreKey& top) {
    QString out = QLatin1String(kHeader) + QLatin1String("\n\n");
    for (const TStoreValue& v : top.Values)
        AppendValueLine(out, v);
    for (const QString& line : top.Trailing)
        AppendKeptLine(out, line);
    if (!top.Values.isEmpty() || !top.Trailing.isEmpty())
        out += u'\n';
    QStringList path;
    for (const TStoreKey& k : top.Subkeys)
        FormatKey(out, k, path);
    return out.toUtf8();
}

// ---- store --------------------------------------------------------------

TSettingsStore::TSettingsStore(QString filePath, QString rootKey)
    : m_filePath(std::move(filePath)), m_root(ProductKeyPath() + SplitRoot(rootKey)) {}

// The store file lies under the user's generic config folder.
QString TSettingsStore::DefaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/Vantrel Software/Murmelo.net.reg");
}

QStringList TSettingsStore::ProductKeyPath() {
    return {QStringLiteral("Software"), QStringLiteral("Vantrel Software"),
            QStringLiteral("Murmelo.net")};
}

// A copy whose root goes one key deeper; both copies still read and write the same file.
TSettingsStore TSettingsStore::Below(const QString& name) const {
    TSettingsStore s(*this);
    s.m_root.append(name);
    return s;
}

// Clears top first, so on any result other than Ok the caller sees an empty tree. Missing is not
// an error, but Unreadable and Foreign make every writer give up.
TSettingsStore::LoadResult TSettingsStore::Load(TStoreKey& top) const {
    top = TStoreKey{};
    QFile f(m_filePath);
    if (!f.exists())
        return LoadResult::Missing;
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileSize)
        return LoadResult::Unreadable;
    // in pieces: read(max) would reserve the whole limit for every read
    QByteArray bytes;
    // Stops once the data passes the limit, so a file that grows while it is read still cannot
    // take in much more than one piece beyond it.
    while (!f.atEnd() && bytes.size() <= kMaxFileSize) {
        const QByteArray piece = f.read(64 * 1024);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxFileSize)
        return LoadResult::Unreadable;
    if (!IsStoreText(bytes))
        return LoadResult::Foreign;
    top = ParseStoreText(bytes);
    return LoadResult::Ok;
}

// Walks m_root from top; an empty section means the root key itself. Returns null if any step on
// the path is absent.
const TStoreKey* TSettingsStore::FindSection(const TStoreKey& top, const QString& section) const {
    const TStoreKey* k = &top;
    for (const QString& comp : m_root) {
        k = k->Find(comp);
        if (!k)
            return nullptr;
    }
    return section.isEmpty() ? k : k->Find(section);
}

TStoreKey* TSettingsStore::FindSection(TStoreKey& top, const QString& section) const {
    return const_cast<TStoreKey*>(FindSection(std::as_const(top), section));
}

// Creates every absent key on the root path, and the section itself.
TStoreKey& TSettingsStore::MakeSection(TStoreKey& top, const QString& section) const {
    TStoreKey* k = &top;
    for (const QString& comp : m_root)
        k = &k->FindOrAdd(comp);
    return section.isEmpty() ? *k : k->FindOrAdd(section);
}

// An existing folder is used as it is. Otherwise the parent folders are created with default
// permissions and the last one with owner-only permissions; a folder that appears in the meantime
// still counts as success.
bool MakeOwnerOnlyFolder(const QString& dir) {
    if (QFileInfo(dir).isDir())
        return true;
    // the folder is ours: only its owner needs to look into it
    if (!QDir().mkpath(QFileInfo(dir).absolutePath()))
        return false;
    return QDir().mkdir(dir,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
           QFileInfo(dir).isDir();
}

// Writes the whole tree every time, and the old file is replaced only after the new text has been
// written in full.
bool TSettingsStore::Save(const TStoreKey& top) const {
    const QByteArray bytes = FormatStoreText(top);
    const QFileInfo fi(m_filePath);
    const QString dir = fi.absolutePath();
    if (!MakeOwnerOnlyFolder(dir))
        return false;
#ifdef Q_OS_WIN
    // the user's profile folder is private to the user already
    QSaveFile out(m_filePath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
#else
    // QTemporaryFile creates its file with mode 0600, so the text is never
    // visible to others, not even for the moment before a chmod; the rename
    // replaces the old file in one step, so a reader sees old or new, whole.
    QTemporaryFile tmp(dir + u'/' + fi.fileName() + QLatin1String(".XXXXXX"));
    tmp.setAutoRemove(true);
    if (!tmp.open())
        return false;
    // The data is flushed and synced before the rename, so the file that replaces the old one is
    // already complete on disk.
    if (tmp.write(bytes) != bytes.size() || !tmp.flush() || ::fsync(tmp.handle()) != 0)
        return false;
    tmp.close();
    if (tmp.error() != QFileDevice::NoError)
        return false;
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(),
                    QFile::encodeName(m_filePath).constData()) != 0)
        return false;
    // Once renamed, the file is the store itself and must no longer be removed.
    tmp.setAutoRemove(false);
    // make the rename itself durable; the data is already on disk
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
#endif
}

// Also false when the file is unreadable or foreign.
bool TSettingsStore::KeyExists() const {
    TStoreKey top;
    if (Load(top) != LoadResult::Ok)
        return false;
    return FindSection(top, {}) != nullptr;
}

bool TSettingsStore::Foreign() const {
    TStoreKey top;
    return Load(top) == LoadResult::Foreign;
}

// Accepts only an optional sign followed by decimal digits, after trimming. "+7" gives 7 and " 12
// " gives 12, while "1e3", "0x10" and "" fail. A value beyond the int range also fails and leaves
// out untouched.
bool TSettingsStore::ParseInteger(const QString& text, int& out) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    if (i == t.size())
        return false;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < u'0' || t[j] > u'9')
            return false;
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return false; // out of range
    out = v;
    return true;
}

// A failed load leaves top empty, so the default comes back alike for an absent, unreadable or
// foreign file.
QString TSettingsStore::ReadString(const QString& section, const QString& name,
                                   const QString& def) const {
    TStoreKey top;
    Load(top);
    const TStoreKey* k = FindSection(top, section);
    const QString* v = k ? k->Value(name) : nullptr;
    return v ? *v : def;
}

// A value that is present but is not an integer also gives def.
int TSettingsStore::ReadInteger(const QString& section, const QString& name, int def) const {
    TStoreKey top;
    Load(top);
    const TStoreKey* k = FindSection(top, section);
    const QString* v = k ? k->Value(name) : nullptr;
    int out = def;
    if (v && ParseInteger(*v, out))
        return out;
    return def;
}

// Any nonzero integer is true; text such as "yes" gives def.
bool TSettingsStore::ReadBool(const QString& section, const QString& name, bool def) const {
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

bool TSettingsStore::ValueExists(const QString& section, const QString& name) const {
    TStoreKey top;
    Load(top);
    const TStoreKey* k = FindSection(top, section);
    return k && k->Value(name);
}

// Names come in file order, with the spelling each was created with.
QStringList TSettingsStore::ValueNames(const QString& section) const {
    TStoreKey top;
    Load(top);
    QStringList names;
    if (const TStoreKey* k = FindSection(top, section))
        for (const TStoreValue& v : k->Values)
            if (!v.Kept)
                names.append(v.Name);
    return names;
}

bool TSettingsStore::WriteString(const QString& section, const QString& name,
                                 const QString& value) {
    TStoreKey top;
    // A file that exists but cannot be read must not be replaced by one that
    // holds only this value: every other setting would be lost.
    const LoadResult r = Load(top);
    if (r == LoadResult::Unreadable || r == LoadResult::Foreign)
        return false;
    // An absent file is created holding only this value; a changed value loses its original line.
    MakeSection(top, section).SetValue(name, value);
    return Save(top);
}

bool TSettingsStore::WriteInteger(const QString& section, const QString& name, int value) {
    return WriteString(section, name, QString::number(value));
}

bool TSettingsStore::WriteBool(const QString& section, const QString& name, bool value) {
    return WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Removes a direct subkey of the root together with everything below it. Returns true, and writes
// nothing, when there is nothing to remove. An empty name is refused, since it would mean the root
// itself.
bool TSettingsStore::EraseSection(const QString& section) {
    if (section.isEmpty())
        return false;
    TStoreKey top;
    const LoadResult r = Load(top);
    if (r == LoadResult::Missing)
        return true;
    if (r == LoadResult::Unreadable || r == LoadResult::Foreign)
        return false;
    TStoreKey* k = FindSection(top, QString());
    if (!k || !k->Remove(section))
        return true;
    return Save(top);
}

// Names come in the case-blind sorted order in which Subkeys is kept.
QStringList TSettingsStore::SubSections(const QString& section) const {
    TStoreKey top;
    Load(top);
    QStringList names;
    if (const TStoreKey* k = FindSection(top, section))
        for (const TStoreKey& sub : k->Subkeys)
            names.append(sub.Name);
    return names;
}

// ---- batch --------------------------------------------------------------

TSettingsBatch::TSettingsBatch(const TSettingsStore& store) : m_store(store) {}

void TSettingsBatch::WriteString(const QString& section, const QString& name,
                                 const QString& value) {
    // Only recorded: the store is untouched until Commit, and changes are applied in order, so a
    // later change to the same value wins.
    m_changes.push_back({false, section, name, value});
}

void TSettingsBatch::WriteInteger(const QString& section, const QString& name, int value) {
    WriteString(section, name, QString::number(value));
}

void TSettingsBatch::WriteBool(const QString& section, const QString& name, bool value) {
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TSettingsBatch::EraseSection(const QString& section) {
    if (section.isEmpty())
        return false;
    m_changes.push_back({true, section, {}, {}});
    return true;
}

// The changes are moved out first, so the batch is empty afterwards whatever the outcome, and a
// later commit does not retry a failed one.
bool TSettingsBatch::Commit() {
    const std::vector<Change> changes = std::move(m_changes);
    m_changes.clear();
    if (changes.empty())
        return true;
    TStoreKey top;
    // as for a single write: an unreadable or foreign file is never replaced
    const TSettingsStore::LoadResult r = m_store.Load(top);
    if (r == TSettingsStore::LoadResult::Unreadable || r == TSettingsStore::LoadResult::Foreign)
        return false;
    bool changed = false;
    for (const Change& c : changes) {
        if (!c.Erase) {
            m_store.MakeSection(top, c.Section).SetValue(c.Name, c.Text);
            changed = true;
            continue;
        }
        // erasing what is not there changes nothing, and alone writes nothing
        if (TStoreKey* k = m_store.FindSection(top, QString()); k && k->Remove(c.Section))
            changed = true;
    }
    // With nothing but erases of absent sections, nothing is saved and the result is true.
    return !changed || m_store.Save(top);
}
