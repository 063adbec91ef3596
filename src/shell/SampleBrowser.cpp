#include "shell/SampleBrowser.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

TSampleBrowser::TSampleBrowser(QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
}

void TSampleBrowser::Navigate(const QUrl& url) {
    Location = url;
    emit Navigating(url);
    if (!Engine) {
        Engine = new QWebEngineView(this);
        layout()->addWidget(Engine);
        Mute(!isVisible());
    }
    Engine->load(url);
}

void TSampleBrowser::Mute(bool muted) {
    if (Engine)
        Engine->page()->setAudioMuted(muted);
}

void TSampleBrowser::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Mute(false);
}

void TSampleBrowser::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    Mute(true);
}
