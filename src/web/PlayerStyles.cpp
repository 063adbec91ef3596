/*
 * Lists the player movies of a folder and their display names, builds each player's one-line
 * parameter string from the wizard's choices, and reads and writes the CR LF text files that carry
 * such lines. WriteSampleParamFile joins these steps: it turns the options into the sample string,
 * converts it to 8 bits and saves it as one line beside the player.
 */
#include "web/PlayerStyles.h"

#include "core/FileCopy.h"
#include "core/TextCatalogue.h"
#include "web/WebText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

QString PlayerParamString(const TPlayerOptions& o, TParamUse use) {
    auto bit = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // A published player always gets powered=0; a sample shows the link unless the user removed
    // it.
    const bool powered = use == TParamUse::Sample && !o.RemoveLink;
    QString s = QStringLiteral("autostart=") + bit(o.AutoStart);
    s += QStringLiteral("&powered=") + bit(powered);
    s += QStringLiteral("&playbtn=") + bit(o.PlayBtn);
    s += QStringLiteral("&stopbtn=") + bit(o.StopBtn);
    s += QStringLiteral("&pausebtn=") + bit(o.PauseBtn);
    // With Reseller off or an empty affiliate the pair is left out. For example, a sample with all
    // buttons, no autostart and the link kept gives
    // "autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&end=yes".
    if (o.Reseller && !o.Affiliate.isEmpty())
        s += QStringLiteral("&affiliate=") +
             EncodeParamValue(o.Affiliate); // never a pair of its own
    s += QStringLiteral("&end=yes");
    return s;
}

TPlayerOptions PlayerOptionsOf(const TPlayerChoice& player, const TLinkOptions& links) {
    TPlayerOptions o;
    o.AutoStart = player.AutoStart;
    o.PlayBtn = player.PlayBtn;
    o.StopBtn = player.StopBtn;
    o.PauseBtn = player.PauseBtn;
    o.Reseller = links.Reseller;
    o.RemoveLink = links.RemoveLink;
    o.Affiliate = links.Affiliate;
    return o;
}

QStringList ListPlayers(const QString& swfFolder) {
    QDir dir(swfFolder);
    // Hidden movies count too; the name must end in ".swf" exactly, since the
    // movie is later opened under that name.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList players;
    for (const QFileInfo& fi : entries) {
        const QString name = fi.fileName();
        // The match is case-sensitive, and the length test skips a file named only ".swf", which
        // would give an empty player name.
        if (name.endsWith(QStringLiteral(".swf")) && name.size() > 4)
            players << name.left(name.size() - 4);
    }
    // The desktop this program grew up on lists a folder by name; keep that
    // order instead of the file system's arbitrary one.
    std::sort(players.begin(), players.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case are then ordered case-sensitively, so the result does not
        // depend on the folder's listing order.
        return c != 0 ? c < 0 : a < b;
    });
    return players;
}

QStringList PlayerLabels(const QStringList& players, const TTextCatalogue& cat) {
    QStringList labels;
    for (const QString& player : players) {
        const QString label = cat.TextOr(QStringLiteral("Strings"),
                                         QStringLiteral("Step2PlayerName") + player, player);
        labels << (label.trimmed().isEmpty() ? player : label);
    }
    // a label shared with another entry tells the two apart by neither
    const QStringList wanted = labels;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (wanted[i] == players[i])
            continue;
        for (qsizetype j = 0; j < labels.size(); ++j) {
            // Example: with players "A" and "B", a catalogue label "b" for "A" matches player "B"
            // case-blind, so "A" is shown as "A". The checks read the wanted labels, so reverting
            // one entry never changes the outcome for another.
            if (j != i && (wanted[j].compare(wanted[i], Qt::CaseInsensitive) == 0 ||
                           players[j].compare(wanted[i], Qt::CaseInsensitive) == 0)) {
                labels[i] = players[i];
                break;
            }
        }
    }
    return labels;
}

bool SaveTextLines(const QString& path, const QList<QByteArray>& lines, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    for (const QByteArray& line : lines) {
        f.write(line);
        f.write("\r\n", 2);
    }
    return CommitSaved(f, error);
}

bool LoadTextLines(const QString& path, QList<QByteArray>* lines, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The list is cleared only after a successful read, so a failed read leaves the caller's lines
    // as they were.
    lines->clear();
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = all[i];
        if (c != '\r' && c != '\n')
            continue;
        lines->append(all.mid(start, i - start));
        // Only CR followed by LF counts as one break, so "a\n\rb" gives "a", "" and "b". A final
        // line ending adds no empty line: "a\r\n" gives just "a".
        if (c == '\r' && i + 1 < n && all[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines->append(all.mid(start));
    return true;
}

QByteArray EightBit(const QString& text) {
    // EightBit and FromEightBit use the same local 8-bit encoding, so text written by one reads
    // back through the other on the same system.
    return text.toLocal8Bit();
}

QString FromEightBit(const QByteArray& bytes) {
    return QString::fromLocal8Bit(bytes);
}

bool WriteSampleParamFile(const QString& swfFolder, const QString& player,
                          const TPlayerOptions& options, QString* error) {
    // The folder is joined without a separator, so swfFolder must already end in one.
    return SaveTextLines(swfFolder + player + QStringLiteral(".txt"),
                         {EightBit(PlayerParamString(options, TParamUse::Sample))}, error);
}
