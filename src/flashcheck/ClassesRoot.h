#pragma once

#include "FlashCheck.h"

#include <QByteArray>
#include <QString>

// The classes root where the platform has no registry: a registry export text file.

namespace flashcheck {

// A default value as the export file gives it, before it becomes the 8-bit text of a read.
struct RegTextValue {
    DefaultValue::Status status = DefaultValue::Status::CannotOpen;
    QString text; // only meaningful when status == Read
};

// The classes root as a registry export text file (what regedit writes: a
// "Windows Registry Editor Version 5.00" or "REGEDIT4" header, [key] lines,
// @="..." default values). Used where the platform has no registry.
class RegFileClassesRoot : public ClassesRoot {
  public:
    explicit RegFileClassesRoot(QString filePath);
    // The text value as the 8-bit bytes a registry read returns, terminating zero included.
    DefaultValue readDefaultValue(const std::string& keyPath) const override;

    // <user config folder>/flashcheck/classes.reg ($XDG_CONFIG_HOME, default ~/.config).
    static QString defaultFilePath();

  private:
    QString m_filePath;
};

// The parsing behind RegFileClassesRoot, on the file's bytes. A default value
// missing from the text reads as CannotOpen, like a missing key.
RegTextValue readDefaultValueFromRegText(const QByteArray& fileBytes, const QString& keyPath);

// Registry export files come as UTF-16LE with a BOM (regedit 5), UTF-8 with or
// without a BOM, or Windows-1252 (REGEDIT4). Undecodable UTF-8 falls back to Windows-1252.
QString decodeRegText(const QByteArray& fileBytes);

// Stands in for a character that has no 8-bit code (ASCII SUB). It compares below '7'.
inline constexpr char kNoAnsiCode = '\x1a';

// The 8-bit text of a value: Windows-1252, one byte per character. Characters up to U+00FF
// that 1252 does not reassign keep their Latin-1 code; a character with no 1252 code
// (anything else above U+00FF, including a surrogate pair) becomes kNoAnsiCode, so it
// counts as one byte and never passes the version rule.
QByteArray toAnsiBytes(const QString& text);

} // namespace flashcheck
