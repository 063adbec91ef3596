/*
 * Builds the program's text catalogue and turns catalogue captions into what Qt controls show.
 */
#include "ui/Texts.h"

#include "platform/ProgramFolder.h"

#include <QStringList>

TTextCatalogue ProgramCatalogue() {
    return TTextCatalogue(ProgramFolder() + "English.ini");
}

QString JoinCR(const QStringList& parts, int crs) {
    // Example: parts {"a", "b"} with crs 2 give "a\r\rb", which DisplayText turns into two line
    // breaks.
    return parts.join(QString(crs, QChar('\r')));
}

QString DisplayText(const QString& text) {
    QString out;
    // Reserving the input's length is enough, since each input character gives at most one output
    // character.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR LF or LF CR pair is one break; a CR CR is two.
            if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') &&
                text[i + 1] != c)
                ++i;
            out += QChar('\n');
        } else {
            out += c;
        }
    }
    return out;
}

QString LabelText(const QString& caption) {
    QString out;
    const QString t = DisplayText(caption);
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            // Example: "Save &As && Close" gives "Save As & Close", and a lone "&" at the very end
            // is dropped.
            if (i + 1 < t.size() && t[i + 1] == '&') {
                out += QChar('&');
                ++i;
            }
            continue;
        }
        out += t[i];
    }
    return out;
}
