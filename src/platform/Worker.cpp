#include "platform/Worker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <memory>
#include <mutex>

namespace {

// Holds back the user's input to the windows open when the work began, so a
// second click on Import or a close of the window cannot start while the
// first copy is half done; everything else (paint, timers, resizes, queued
// calls) goes on. A window that opens during the work (a box of an upload that
// ends meanwhile, a question of its session) is answered as usual: holding it
// too would leave it open for good.
class TInputHold : public QObject {
  public:
    TInputHold() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return; // no windows to hold
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            Held.insert(w);
            if (QWindow* handle = w->windowHandle())
                Held.insert(handle);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!IsInput(e->type()) || !HeldWindow(watched))
            return QObject::eventFilter(watched, e);
        if (e->type() == QEvent::Close)
            e->ignore();
        return true;
    }

  private:
    static bool IsInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
    bool HeldWindow(QObject* o) const {
        if (o->isWidgetType())
            return Held.contains(static_cast<QWidget*>(o)->window());
        return o->isWindowType() && Held.contains(o);
    }
    // compared by address only, never dereferenced: a held window deleted
    // during the work leaves a harmless stale entry
    QSet<const QObject*> Held;
};

// Progress from the worker, handed to the calling thread without flooding
// its queue: one delivery pending at a time, carrying the latest value.
struct TProgressRelay {
    std::mutex Lock;
    double Latest = 0;
    bool Pending = false;
};

} // namespace

void RunOnWorker(const TWork& work, const TWorkProgress& onProgress) {
    if (!QCoreApplication::instance()) {
        RunHere(work, onProgress); // no event loop to keep going
        return;
    }
    auto relay = std::make_shared<TProgressRelay>();
    QObject receiver; // lives on the calling thread; queued deliveries die with it
    const QPointer<QObject> target(&receiver);
    auto report = [relay, target, &onProgress](double f) {
        {
            const std::lock_guard<std::mutex> lock(relay->Lock);
            relay->Latest = f;
            if (relay->Pending)
                return;
            relay->Pending = true;
        }
        QMetaObject::invokeMethod(
            target.data(),
            [relay, &onProgress] {
                double latest;
                {
                    const std::lock_guard<std::mutex> lock(relay->Lock);
                    latest = relay->Latest;
                    relay->Pending = false;
                }
                if (onProgress)
                    onProgress(latest);
            },
            Qt::QueuedConnection);
    };

    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(report);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    TInputHold hold;
    QCoreApplication::instance()->installEventFilter(&hold);
    thread->start();
    loop.exec();
    thread->wait();
    QCoreApplication::instance()->removeEventFilter(&hold);
    {
        // the last value may still wait in the queue, which drops it with the receiver
        const std::lock_guard<std::mutex> lock(relay->Lock);
        if (!relay->Pending)
            relay.reset();
    }
    if (relay && onProgress)
        onProgress(relay->Latest);
    if (failure)
        std::rethrow_exception(failure);
}
