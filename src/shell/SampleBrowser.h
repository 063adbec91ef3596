#pragma once
// A player sample shown inside the wizard. The browser engine is heavy to
// start, so it is created the first time a page is shown in it. Only a
// sample the user can see is heard: the two steps that show one sample
// would otherwise play it twice at once.

#include <QUrl>
#include <QWidget>

class QWebEngineView;

class TSampleBrowser : public QWidget {
    Q_OBJECT
  public:
    explicit TSampleBrowser(QWidget* parent = nullptr);
    void Navigate(const QUrl& url);
    QUrl LocationURL() const { return Location; }
    QWebEngineView* View() const { return Engine; }

  signals:
    void Navigating(const QUrl& url); // each navigation, also to the same page

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void Mute(bool muted);
    QWebEngineView* Engine = nullptr;
    QUrl Location;
};
