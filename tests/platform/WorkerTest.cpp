// Long work off the calling thread: the caller's events go on, progress
// arrives on the caller's thread and a failure of the work reaches the
// caller. The user's input to the windows open when the work began is held
// off; a box opened during the work is answered as usual.

#include "WindowTestSupport.h"

#include "platform/Dialogs.h"
#include "platform/Worker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(RunOnWorker, TheCallersEventsGoOnWhileTheWorkRunsOnAnotherThread) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);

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

    EXPECT_THROW(RunOnWorker([](const TWorkProgress&) { throw std::runtime_error("disk"); }, {}),
                 std::runtime_error);
}

// Work that lasts until `done` is set (or a generous limit passes).
void WaitFor(const std::atomic<bool>& done) {
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(RunOnWorker, TheOpenWindowsIgnoreInputWhileABoxOpenedMeanwhileIsAnswered) {
    TRealDialogs real;
    QWidget window;
    auto* import = new QPushButton(QStringLiteral("Import"), &window);
    window.show();
    int imports = 0;
    QObject::connect(import, &QPushButton::clicked, [&] { ++imports; });

    QMessageBox* seen = nullptr;
    const auto box = [&]() -> QMessageBox* {
        return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    };
    struct Case {
        const char* How;
        std::function<void(QMessageBox*)> Answer;
        int Expected;
    } cases[] = {
        {"a click on No",
         [](QMessageBox* b) { QTest::mouseClick(b->button(QMessageBox::No), Qt::LeftButton); },
         mrNo},
        {"Enter takes the default button",
         [](QMessageBox* b) {
             QTest::keyClick(b->focusWidget() ? b->focusWidget() : b, Qt::Key_Return);
         },
         mrYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.How);
        std::atomic<bool> answered = false;
        int answer = -1;
        // a click on the window that was open before the work is held off
        QTimer::singleShot(10, [&] { QTest::mouseClick(import, Qt::LeftButton); });
        // then something opens a box, as an upload ending meanwhile does
        QTimer::singleShot(30, [&] {
            answer = MessageDlgPos(QStringLiteral("Go on?"), TMsgDlgType::mtConfirmation,
                                   mbYes | mbNo, -1, -1, &window);
            answered = true;
        });
        // the user answers it; a box still open after the answer is ended
        // from here, so a held box fails the case instead of hanging it
        QTimer answerer;
        int turns = 0;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            QMessageBox* b = box();
            if (!b)
                return;
            seen = b;
            if (turns++ == 0)
                c.Answer(b);
            else if (turns > 100)
                b->hide(); // not done(), which asks for a close a held window refuses
        });
        answerer.start(5);
        RunOnWorker([&](const TWorkProgress&) { WaitFor(answered); }, {});
        answerer.stop();
        EXPECT_TRUE(answered);
        EXPECT_EQ(answer, c.Expected);
        EXPECT_LE(turns, 100) << "the box did not take the answer";
        EXPECT_EQ(imports, 0);
    }
    EXPECT_NE(seen, nullptr);
    // once the work is over the window takes clicks again
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(imports, 1);
}

} // namespace
