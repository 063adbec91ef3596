/*
 * Provides controls built on labels: an image that acts as a push button, a fixed-size help
 * picture, a caption drawn twice with a one-pixel offset for a 3D look, and a list item that
 * orders names case-blind. The image button emits clicked on a left-button release or on Space,
 * Return or Enter, and draws its own focus mark.
 */
#include "ui/Widgets.h"

#include "platform/Art.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

TImageButton::TImageButton(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TImageButton::setArt(const QString& name, QSize size) {
    Art = name;
    ArtSize = size;
    setPixmap(ArtPixmap(name, size, this));
}

void TImageButton::mouseReleaseEvent(QMouseEvent* e) {
    // The release must fall inside the button, so a user can cancel a click by dragging off the
    // button before letting go.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(e);
}

void TImageButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit clicked();
        // An accepted key that skips the label's handler does not reach the parent, so Return here
        // does not also press a dialog's default button.
        e->accept();
        return;
    }
    QLabel::keyPressEvent(e);
}

void TImageButton::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (hasFocus()) {
        QPainter p(this);
        QPen pen(palette().highlight().color(), 1, Qt::DotLine);
        p.setPen(pen);
        // QLabel draws no focus mark, so a dotted rectangle in the highlight colour is drawn along
        // the inner edge.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

THelpImage::THelpImage(QWidget* parent) : QLabel(parent) {
    setFixedSize(20, 20);
    // TabFocus lets keyboard users reach the picture and read its hint, while a mouse click gives
    // it no focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::WhatsThisCursor);
}

void THelpImage::CopyPicture(const THelpImage* from) {
    setPixmap(from->pixmap());
}

TEffectLabel::TEffectLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

void TEffectLabel::setStyle3D(Style s) {
    if (Effect == s)
        return;
    Effect = s;
    update();
}

void TEffectLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = contentsRect();
    const QColor light = palette().light().color();
    const QColor dark = palette().dark().color();
    const QColor text = palette().windowText().color();
    if (Effect == tdExtrude) {
        // Raised: a dark shadow below right, the text on top.
        p.setPen(dark);
        p.drawText(r.translated(1, 1), alignment(), this->text());
        p.setPen(text);
        p.drawText(r, alignment(), this->text());
    } else {
        // Sunken: a light edge below right, greyed text on top.
        p.setPen(light);
        p.drawText(r.translated(1, 1), alignment(), this->text());
        p.setPen(dark);
        p.drawText(r, alignment(), this->text());
    }
}

bool TSortedListItem::operator<(const QListWidgetItem& other) const {
    const int blind = text().compare(other.text(), Qt::CaseInsensitive);
    // names differing only in case keep one stable order
    return blind != 0 ? blind < 0 : text() < other.text();
}

QListWidgetItem* AddSortedEntry(QListWidget* list, const QString& text) {
    auto* item = new TSortedListItem(text);
    // The list takes ownership of the item. If the list sorts its items, the item's place comes
    // from the operator above.
    list->addItem(item);
    return item;
}
