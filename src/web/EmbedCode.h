#pragma once
// What Step 5 offers for pasting: the Flash embed snippet, the e-mail link
// and the one-line web page code, all pointing at the published files in the
// folder the user's "URL to this folder" names.

#include <QString>
#include <QStringList>

// The recording name as published: every blank becomes "_".
QString PublishedName(const QString& recording);

// The folder address as typed, with "/" appended unless it ends with one.
QString UrlFolder(const QString& url);

// The address of a published file without its extension: the folder address
// and N, or N alone (beside the page) when no address is given. An address
// typed with "https://" keeps its scheme; any other gets "http://".
QString BaseAddress(const QString& published, const QString& url);

// The 26 lines of the embed snippet.
QStringList EmbedCodeLines(const QString& published, const QString& url);

// The link to the published e-mail page.
QString EmailLink(const QString& published, const QString& url);

// One <iframe> line that shows the published page, for any current browser.
QString PageCodeLine(const QString& published, const QString& url);

// The URL box's rule: a leading "http://" (any letter case) is dropped, as
// often as the text starts with it.
QString StripHttp(const QString& text);

// Whether the text starts with "https://" (any letter case).
bool HasHttpsScheme(const QString& text);
