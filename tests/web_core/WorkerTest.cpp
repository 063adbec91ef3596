// Long work off the calling thread: the caller's events go on except the
// user's input, progress arrives on the caller's thread, and a failure of the
// work reaches the caller.

#include "platform/Worker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class TEventLog : public QObject {
  public:
    std::vector<QEvent::Type> Seen;

  protected:
    bool event(QEvent* e) override {
        Seen.push_back(e->type());
        return true;
    }
};

TEST(RunOnWorker, TheCallersEventsGoOnWhileTheWorkRunsOnAnotherThread) {
    int argc = 1;
    char name[] = "worker_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    TEventLog target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::KeyPress));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));

    const QThread* caller = QThread::currentThread();
    const QThread* worker = nullptr;
    std::vector<double> progress;
    bool progressOnCaller = true;
    RunOnWorker(
        [&](const TWorkProgress& report) {
            worker = QThread::currentThread();
            for (int i = 1; i <= 4; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                report(i / 4.0);
            }
        },
        [&](double f) {
            progressOnCaller = progressOnCaller && QThread::currentThread() == caller;
            progress.push_back(f);
        });
    EXPECT_NE(worker, caller);
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(progressOnCaller);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // a key pressed during the work is dropped; every other event is handled
    EXPECT_EQ(target.Seen, std::vector<QEvent::Type>{QEvent::User});

    EXPECT_THROW(RunOnWorker([](const TWorkProgress&) { throw std::runtime_error("disk"); }, {}),
                 std::runtime_error);
}

} // namespace
