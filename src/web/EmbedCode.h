#pragma once
// What Step 5 offers for pasting: the Flash embed snippet, the e-mail link
// and the one-line web page code, all pointing at the published files in the
// folder the user's "URL to this folder" names. Every address carries the
// published name encoded, and every attribute value is escaped for HTML.

#include "core/PublishedFiles.h"

#include <QString>
#include <QStringList>

// The 26 lines of the embed snippet.
QStringList EmbedCodeLines(const TPublishedFiles& files, const QString& url);

// The link to the published e-mail page.
QString EmailLink(const TPublishedFiles& files, const QString& url);

// One <iframe> line that shows the published page, for any current browser.
QString PageCodeLine(const TPublishedFiles& files, const QString& url);
