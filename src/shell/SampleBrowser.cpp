/*
 * Navigate records the address and emits Navigating before any loading; with the web engine built
 * in, the view is created on first use inside a margin-less layout, and show and hide events
 * unmute and mute it.
 */
#include "shell/SampleBrowser.h"

#include <QVBoxLayout>
#ifdef MURMELO_WEB_ENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

TSampleBrowser::TSampleBrowser(QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
}

void TSampleBrowser::Navigate(const QUrl& url) {
    Location = url;
    emit Navigating(url);
#ifdef MURMELO_WEB_ENGINE
    if (!Engine) {
        Engine = new QWebEngineView(this);
        layout()->addWidget(Engine);
        // A view made while the widget is hidden starts muted, since the hide event came before
        // the view existed.
        Mute(!isVisible());
    }
    Engine->load(url);
#endif
}

void TSampleBrowser::Mute([[maybe_unused]] bool muted) {
#ifdef MURMELO_WEB_ENGINE
    if (Engine)
        Engine->page()->setAudioMuted(muted);
#endif
}

void TSampleBrowser::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Mute(false);
}

void TSampleBrowser::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    Mute(true);
}
