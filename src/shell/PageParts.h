/*
 * Helpers that make a child widget of `parent`, give it its design name and place it where the
 * design puts it, so each page can build its controls in one line apiece. StringsOf and PartsOf
 * hand back lookups into the catalogue's Strings section, and caption and hint pass the looked-up
 * text through LabelText or DisplayText before it reaches a label or a tooltip.
 */
#pragma once
// Building blocks shared by the wizard's pages: named controls at their
// designed places.

#include "core/TextCatalogue.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace PageParts {
constexpr int kBannerH = 60;
constexpr int kBtnW = 75, kBtnH = 25;

// The widget comes back unchanged, so a call can wrap a `new` expression and the name can be set
// in the same statement.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QLabel* label(QWidget* parent, const char* name, QRect geom, bool wrap = false) {
    auto* l = named(new QLabel(parent), name);
    l->setGeometry(geom);
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

inline QPushButton* button(QWidget* parent, const char* name, QRect geom) {
    auto* b = named(new QPushButton(parent), name);
    b->setGeometry(geom);
    b->setAutoDefault(false);
    return b;
}

inline THelpImage* helpImage(QWidget* parent, const char* name, QPoint at) {
    auto* h = named(new THelpImage(parent), name);
    h->move(at);
    return h;
}

inline QGroupBox* group(QWidget* parent, const char* name, QRect geom) {
    auto* g = named(new QGroupBox(parent), name);
    g->setGeometry(geom);
    return g;
}

// The page texts of the catalogue's Strings section: one text, or several
// as the parts of one.
inline auto StringsOf(const TTextCatalogue& cat) {
    // The lambda holds the catalogue by reference, so the catalogue must outlive every lookup made
    // through it.
    return [&cat](const char* key) { return cat.Text("Strings", key); };
}
inline auto PartsOf(const TTextCatalogue& cat) {
    // The texts come back in the order the keys are given, one per key, with a key given twice
    // yielding its text twice.
    return [&cat](std::initializer_list<const char*> keys) {
        QStringList l;
        for (const char* k : keys)
            l << cat.Text("Strings", k);
        return l;
    };
}
inline void caption(QLabel* l, const QString& text) {
    l->setText(LabelText(text));
}
inline void hint(QWidget* w, const QString& text) {
    w->setToolTip(DisplayText(text));
}
} // namespace PageParts
