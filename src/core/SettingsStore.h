#pragma once
// The per-user settings store: the same keys, sections, value names and value
// texts the program has always kept under "Software\Vantrel Software\Murmelo.net",
// held in one text file in the user's config folder instead of a registry.
//
// Every read opens the file, parses it and forgets it again; every write
// re-reads the current file, changes one value and replaces the whole file
// atomically (temporary file beside it, flushed and synced, renamed over the
// old one). The file is created readable by its owner only, as it holds the
// FTP password. Names of keys and values match without regard to case.
//
// File format (UTF-8, one item per line, modelled on a registry export):
//
//   Murmelo Settings Store 1
//   [Software\Vantrel Software\Murmelo.net\Settings]
//   "MP3Path"="/home/me/Murmelo/MP3/"
//   "HZ"="22050"
//
//   [Software\Vantrel Software\Murmelo.net\Multiple\Ftp\"Site \\ \"A\""]
//   "FTP"="ftp.example.com"
//
// - A line "[path]" opens a key; the path is the key's name components from
//   the top, separated by "\". A component made only of printable characters
//   other than \ [ ] " and without blanks at its ends is written bare; any
//   other component is written in double quotes with the escapes below, so
//   every key name (brackets, backslashes, quotes, line breaks) survives.
// - A line "name"="text" is a value of the key opened last; both sides are
//   quoted and escaped.
// - Escapes inside quotes: \\ \" \n \r \t and \uXXXX (four hex digits, one
//   UTF-16 unit) for every other character that is not printable. A
//   backslash that starts none of these is the text it is (a hand-written
//   path "C:\Music" reads as typed).
// - A value written without quotes ("HZ"=44100) reads as the text after "=".
// - Empty lines and the header line are skipped. Every other line the reader
//   does not understand (comments, damage, values under a broken key line) is
//   kept verbatim in its key and place through every rewrite, so nothing a
//   user typed is lost; a value keeps its line as written until the program
//   changes it. Keys and values are merged case-blind; the last value wins.
// - A file whose first line is not the header is not ours: it reads as empty
//   and is never replaced (see Foreign()).
// - Subkeys are kept sorted case-blind (the order a registry lists them);
//   values keep the order in which they were first written.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// A value of a key, or a line of it the reader did not understand.
struct TStoreValue {
    QString Name;
    QString Text;
    QString Line;      // as read; written back as long as the value is unchanged
    bool Kept = false; // a line kept verbatim, not a value
};

// One key of the store's tree, as parsed from or written to the file.
struct TStoreKey {
    QString Name;
    QList<TStoreValue> Values; // in write order, kept lines in their places
    // A broken key line met inside this key and the lines under it, up to the
    // next good key line: always written after the values, so a value added
    // later never ends up under the broken line.
    QStringList Trailing;
    std::vector<TStoreKey> Subkeys; // sorted case-blind by Name

    const TStoreKey* Find(const QString& name) const;
    TStoreKey* Find(const QString& name);
    TStoreKey& FindOrAdd(const QString& name);
    bool Remove(const QString& name);
    const QString* Value(const QString& name) const;
    void SetValue(const QString& name, const QString& text);
};

// Reader and writer of the file format above. The reader never fails: what
// it cannot parse it keeps as lines, and sets *damaged when there were any.
TStoreKey ParseStoreText(const QByteArray& bytes, bool* damaged = nullptr);
// The text starts with the header line (blank lines and a byte order mark
// before it allowed), or holds nothing but blanks.
bool IsStoreText(const QByteArray& bytes);
QByteArray FormatStoreText(const TStoreKey& top);

// Makes `dir` where it is missing, its own level readable by its owner
// only: the program's configuration folder holds the store (with the FTP
// password) and the SSH known hosts, and whichever is written first makes it.
bool MakeOwnerOnlyFolder(const QString& dir);

class TSettingsStore {
  public:
    // rootKey names fixed keys below the product key, separated by "\"
    // (e.g. "Multiple"); sections are then relative to it. A section argument
    // is always ONE key name, taken literally: a "\" in it is part of the name,
    // so profile names of any text work. To reach a key whose name is user
    // text and address sections below it, use Below().
    explicit TSettingsStore(QString filePath, QString rootKey = {});

    // <GenericConfigLocation>/Vantrel Software/Murmelo.net.reg
    static QString DefaultFilePath();
    // "Software\Vantrel Software\Murmelo.net", the key every store lives under
    static QStringList ProductKeyPath();

    // A store rooted at the subkey `name` (any text) of this store's root.
    TSettingsStore Below(const QString& name) const;

    QString FilePath() const { return m_filePath; }

    // The root key of this store exists (for the default root: the product
    // key exists, which is false before the first run has saved anything).
    bool KeyExists() const;
    // A file is at the store's place that is not a settings store (its first
    // line is not the header). It reads as empty and no write replaces it.
    bool Foreign() const;

    QString ReadString(const QString& section, const QString& name, const QString& def) const;
    int ReadInteger(const QString& section, const QString& name, int def) const;
    bool ReadBool(const QString& section, const QString& name, bool def) const;
    bool ValueExists(const QString& section, const QString& name) const;
    // value names of a section in stored order (empty when it does not exist)
    QStringList ValueNames(const QString& section) const;

    // false when the file could not be replaced; the old file is then intact
    bool WriteString(const QString& section, const QString& name, const QString& value);
    bool WriteInteger(const QString& section, const QString& name, int value);
    bool WriteBool(const QString& section, const QString& name, bool value);

    // Removes the section's key with all its values and subkeys; true also
    // when there was nothing to remove.
    bool EraseSection(const QString& section);
    // names of the keys directly below `section`, sorted case-blind
    QStringList SubSections(const QString& section) const;

    // integer text rule shared with the profile reader: optional blanks and
    // sign, decimal digits, within int range
    static bool ParseInteger(const QString& text, int& out);

  private:
    friend class TSettingsBatch;
    enum class LoadResult { Ok, Missing, Unreadable, Foreign };
    LoadResult Load(TStoreKey& top) const;
    bool Save(const TStoreKey& top) const;
    // the section below the store's root in `top` (the root itself for an
    // empty name); null when the file has none
    const TStoreKey* FindSection(const TStoreKey& top, const QString& section) const;
    TStoreKey* FindSection(TStoreKey& top, const QString& section) const;
    TStoreKey& MakeSection(TStoreKey& top, const QString& section) const;

    QString m_filePath;
    QStringList m_root; // full path from the top, product key included
};

// Many changes to one store file, written in ONE replace: everything a close
// saves lands together or not at all, so a crash cannot leave a new host with
// an old password. The changes are collected and applied at Commit() to the
// file as it is then, each with the same rules as the store's own write of
// it, so the file ends exactly as after the same writes made one by one.
class TSettingsBatch {
  public:
    // Changes go to the store's file; sections are relative to the store's
    // root (a Below() store reaches keys named by user text).
    explicit TSettingsBatch(const TSettingsStore& store);

    void WriteString(const QString& section, const QString& name, const QString& value);
    void WriteInteger(const QString& section, const QString& name, int value);
    void WriteBool(const QString& section, const QString& name, bool value);
    // false (and nothing recorded) for the empty section, as the store refuses it
    bool EraseSection(const QString& section);

    // Reads the file once, applies every change in order and replaces the
    // file once; false when it could not (unreadable or foreign file, failed
    // replace): the old file is then intact. Nothing to change writes nothing.
    bool Commit();

  private:
    struct Change {
        bool Erase = false;
        QString Section, Name, Text;
    };
    TSettingsStore m_store;
    std::vector<Change> m_changes;
};
