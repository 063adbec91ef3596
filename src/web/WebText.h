#pragma once
// Escapes for the places a text goes on the web: an address's path segment,
// an HTML attribute value, a JavaScript string, a value of the player's
// parameter string.

#include "core/PublishedFiles.h" // PercentEncodeSegment

#include <QString>

// A value inside a double-quoted HTML attribute (or element text): "&", '"',
// "<" and ">" become character references.
QString HtmlEscape(const QString& text);

// A value inside a JavaScript string literal in either quote: quotes,
// backslashes, line breaks, "<" and ">" (so "</script>" cannot end the block)
// and every other control character become escapes.
QString JsStringEscape(const QString& text);

// A value of the "&"-separated parameter string: encoded like a path segment,
// so it can never add or override a pair.
QString EncodeParamValue(const QString& text);
