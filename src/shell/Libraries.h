#pragma once
// The libraries the program is built with, as the About box names them.

#include <QList>
#include <QString>

struct TLibrary {
    QString Name;
    QString Version; // of the library the program runs with, where it says so
    QString Licence;
};
QList<TLibrary> ProgramLibraries();
// One line per library: "Name Version (Licence)".
QString LibraryLines();
// Where the licence texts are: the setup puts them beside the program, Linux
// keeps each package's in its documentation folder.
QString LicenceFolder();
