#include "platform/Worker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <exception>
#include <memory>
#include <mutex>

namespace {

// Holds back the user's input while work runs; everything else (paint,
// timers, resizes, queued calls) goes on.
class TInputHold : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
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
            return true;
        case QEvent::Close:
            e->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, e);
        }
    }
};

// Progress from the worker, handed to the calling thread without flooding
// its queue: one delivery pending at a time, carrying the latest value.
struct TProgressRelay {
    std::mutex Lock;
    double Latest = 0;
    bool Pending = false;
};

} // namespace

void RunHere(const TWork& work, const TWorkProgress& onProgress) {
    work([&onProgress](double f) {
        if (onProgress)
            onProgress(f);
    });
}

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
