/*
 * Names each library with its version and licence for the About box. Versions come from the
 * libraries' own calls or build macros where the code has them, and Windows builds add two more
 * entries.
 */
#include "shell/Libraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>

#include <ebur128.h>
#include <lame/lame.h>
#include <libssh/libssh.h>
#ifdef Q_OS_WIN
#include <mbedtls/version.h>
#endif

QList<TLibrary> ProgramLibraries() {
    int major = 0, minor = 0, patch = 0;
    ebur128_get_version(&major, &minor, &patch);
    // libssh says "0.11.5/mbedtls/..."; the first part is its own version
    const QString ssh = QString::fromLatin1(ssh_version(0)).section(QChar('/'), 0, 0);
    QList<TLibrary> list = {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("LGPL-3.0")},
        {QStringLiteral("LAME"), QString::fromLatin1(get_lame_version()),
         QStringLiteral("LGPL-2.0-or-later")},
        {QStringLiteral("mpg123"), QStringLiteral(MURMELO_MPG123_VERSION),
         QStringLiteral("LGPL-2.1")},
        {QStringLiteral("libebur128"), QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch),
         QStringLiteral("MIT")},
        {QStringLiteral("libssh"), ssh, QStringLiteral("LGPL-2.1-or-later")},
    };
#ifdef Q_OS_WIN
    // These entries exist only in Windows builds; other builds list five libraries.
    list.append({QStringLiteral("Mbed TLS"), QStringLiteral(MBEDTLS_VERSION_STRING),
                 QStringLiteral("Apache-2.0")});
    // The version is empty, so LibraryLines prints this entry as "MinGW-w64 runtime, GCC runtime
    // (ZPL-2.1, …)" with no version.
    list.append({QStringLiteral("MinGW-w64 runtime, GCC runtime"), QString(),
                 QStringLiteral("ZPL-2.1, MIT, GPL-3.0 with the GCC Runtime Library Exception")});
#endif
    return list;
}

QString LibraryLines() {
    QStringList lines;
    for (const TLibrary& l : ProgramLibraries())
        lines << (l.Version.isEmpty() ? l.Name : l.Name + QChar(' ') + l.Version) +
                     QStringLiteral(" (") + l.Licence + QChar(')');
    return lines.join(QChar('\n'));
}

QString LicenceFolder() {
#ifdef Q_OS_WIN
    // On Windows the licence texts are in a "licences" folder beside the executable, shown with
    // native separators.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/licences"));
#else
    return QStringLiteral("/usr/share/doc");
#endif
}
