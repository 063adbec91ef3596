#include "platform/Art.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#ifndef MURMELO_ART_PNG
#include <QSvgRenderer>
#endif

// The pictures live in a static library, whose resources must be registered
// by hand before the first use.
static void RegisterArt() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(art);
        return true;
    }();
    (void)registered;
}

QPixmap ArtPixmap(const QString& name, QSize logicalSize, const QWidget* forWidget) {
    RegisterArt();
    const qreal dpr = forWidget ? forWidget->devicePixelRatioF() : qApp->devicePixelRatio();
    QPixmap pm(logicalSize * dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
#ifdef MURMELO_ART_PNG
    // Without an SVG renderer: the larger rendering wherever the screen scales up.
    const QString suffix = dpr > 1 ? QStringLiteral("@2x") : QString();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(pm.rect(), QPixmap(QStringLiteral(":/art/%1%2.png").arg(name, suffix)));
#else
    QSvgRenderer renderer(QStringLiteral(":/art/%1.svg").arg(name));
    renderer.render(&p);
#endif
    p.end();
    pm.setDevicePixelRatio(dpr);
    return pm;
}
