/*
 * Shows the hint of any watched widget that has one by itself, using the stored timeout, so the
 * toolkit's own hint display never runs for that widget.
 */
#include "ui/HintWindow.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

THintWindow::THintWindow(QObject* parent, int hideTimeoutMs)
    : QObject(parent), Timeout(hideTimeoutMs) {}

bool THintWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && !w->toolTip().isEmpty()) {
            auto* he = static_cast<QHelpEvent*>(event);
            QToolTip::showText(he->globalPos(), w->toolTip(), w, w->rect(), Timeout);
            // Passing the widget's rectangle hides the hint once the pointer leaves the widget,
            // and consuming the event stops the default handler from replacing this hint with its
            // own.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
