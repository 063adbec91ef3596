/*
 * Tests TdspSoundCaptureStream over a FakeCaptureBackend. The fixture's FakeCaptureState is shared
 * with every backend it makes. Through it a test chooses which formats the device accepts, pushes
 * bytes as captured audio from any thread, and makes start or stop fail. The tests then check the
 * format list, the buffer size, reads that run past the buffer's end, dropping on overflow, the
 * filled-buffer event and the error paths. Pump runs the Qt event loop so work queued for the main
 * thread can run.
 */
#include "FakeCapture.h"
#include "audio/DspSoundCaptureStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Byte i is (i*13 + seed) mod 256; seed 1 gives 1, 14, 27, and so on. Blocks made with different
// seeds differ, so a misplaced or lost byte shows up in a comparison.
QByteArray Bytes(int n, int seed) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 13 + seed) & 0xff);
    return b;
}

// Runs the event loop in 5 ms slices until about ms milliseconds have passed. Anything the stream
// queues for this thread only runs inside such a pump.
void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct StreamFixture : ::testing::Test {
    std::shared_ptr<FakeCaptureState> state = std::make_shared<FakeCaptureState>();
    // Each stream gets a new backend, but all backends share state. Settings made on state before
    // this call, such as can or startError, therefore shape the stream's probing and starting.
    std::unique_ptr<TdspSoundCaptureStream> MakeStream() {
        return std::make_unique<TdspSoundCaptureStream>(
            std::make_unique<FakeCaptureBackend>(state));
    }
    // Selects a format by value from the supported list.
    static void Select(TSoundCaptureStream& s, TCaptureFormat f) {
        const auto& list = s.SupportedFormats();
        const auto it = std::find(list.begin(), list.end(), f);
        ASSERT_NE(it, list.end());
        // SetCaptureFormat takes an index into SupportedFormats, so the position found by value is
        // converted to an int index.
        s.SetCaptureFormat(int(it - list.begin()));
    }
};

TEST(CaptureFormats, ProbeOrderIsRateThenBitsThenChannels) {
    const auto order = CaptureProbeOrder();
    // The order has 7 rates, times 4 sample sizes, times 2 channel counts, which gives 56 formats.
    // Each rate has 8 entries, so the rate changes slowest.
    ASSERT_EQ(order.size(), 7u * 4u * 2u);
    const std::vector<TCaptureFormat> head = {
        {8000, 8, 1}, {8000, 8, 2}, {8000, 16, 1}, {8000, 16, 2}, {8000, 24, 1}};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), order.begin()));
    // Index 8 is the second rate's first entry. Index 19 is the third rate's fourth entry (16-bit
    // stereo). Index 33 (4*8+1) is the fifth rate's second entry (8-bit stereo).
    EXPECT_EQ(order[8], (TCaptureFormat{11025, 8, 1}));
    EXPECT_EQ(order[16 + 3], (TCaptureFormat{22050, 16, 2}));
    EXPECT_EQ(order[33], (TCaptureFormat{44100, 8, 2}));
    EXPECT_EQ(order.back(), (TCaptureFormat{96000, 32, 2}));
}

TEST_F(StreamFixture, FormatsTheDeviceCannotDeliverAreNotListed) {
    // The fake device refuses 24-bit samples and 33075 Hz. The list must be the probe order with
    // exactly those formats removed, in the same order.
    state->can = [](const TCaptureFormat& f) {
        return f.BitsPerSample != 24 && f.SampleRate != 33075;
    };
    auto s = MakeStream();
    std::vector<TCaptureFormat> expected;
    for (const auto& f : CaptureProbeOrder())
        if (f.BitsPerSample != 24 && f.SampleRate != 33075)
            expected.push_back(f);
    EXPECT_EQ(s->SupportedFormats(), expected);
}

TEST_F(StreamFixture, BufferHoldsOneSecondAndAtLeast8000Bytes) {
    auto s = MakeStream();
    Select(*s, {44100, 16, 2});
    s->Start();
    // One second at 44100 Hz, 16-bit stereo is 44100 * 2 * 2 = 176400 bytes.
    EXPECT_EQ(s->BufferSize(), 176400);
    EXPECT_EQ(state->started, (TCaptureFormat{44100, 16, 2}));
    s->Stop();
    s->SetBufferLength(100); // 1600 bytes at 8000 Hz 16-bit mono
    Select(*s, {8000, 16, 1});
    s->Start();
    // 100 ms would be only 1600 bytes, so the 8000-byte minimum applies.
    EXPECT_EQ(s->BufferSize(), 8000);
    s->Stop();
}

TEST_F(StreamFixture, ReadsExactlyTheWaitingBytesAcrossTheWrap) {
    auto s = MakeStream();
    s->SetBufferLength(100);
    Select(*s, {8000, 16, 1}); // 8000-byte buffer
    s->Start();
    // Both blocks go into an 8000-byte buffer. After the first block is read, writing resumes at
    // 6000. The 5000-byte block therefore fills the last 2000 bytes and continues with 3000 bytes
    // at the start.
    const QByteArray a = Bytes(6000, 1), b = Bytes(5000, 2);
    ASSERT_TRUE(state->Push(a));
    EXPECT_EQ(s->FilledSize(), 6000);
    QByteArray out(6000, '\0');
    EXPECT_EQ(s->Read(out.data(), 6000), 6000);
    EXPECT_EQ(out, a);
    EXPECT_EQ(s->FilledSize(), 0);
    state->Push(b); // runs over the end of the buffer
    QByteArray out2(5000, '\0');
    EXPECT_EQ(s->Read(out2.data(), 5000), 5000);
    EXPECT_EQ(out2, b);
    s->Stop();
}

TEST_F(StreamFixture, FullBufferKeepsUnreadAudioAndDropsTheRest) {
    auto s = MakeStream();
    s->SetBufferLength(100);
    Select(*s, {8000, 16, 2}); // 8000 bytes, 4-byte frames
    s->Start();
    // 7000 + 2002 bytes go into 8000: only 1000 bytes of b fit (250 whole 4-byte frames) and 1002
    // are dropped.
    const QByteArray a = Bytes(7000, 3), b = Bytes(2002, 4);
    state->Push(a);
    state->Push(b);
    EXPECT_EQ(s->FilledSize(), 8000);
    EXPECT_EQ(s->DroppedBytes(), 1002);
    QByteArray out(8000, '\0');
    s->Read(out.data(), 8000);
    // Unread audio is kept, and the newest bytes that did not fit are the ones lost.
    EXPECT_EQ(out, a + b.left(1000));
    s->Stop();
}

TEST_F(StreamFixture, ReadWaitsForMissingBytesAndNotAfterStop) {
    auto s = MakeStream();
    Select(*s, {22050, 16, 1});
    s->Start();
    const QByteArray a = Bytes(400, 5);
    // The bytes arrive 120 ms later from another thread, so Read must block until all 400 are
    // there. The 100 ms lower bound leaves slack for timer granularity.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        state->Push(a);
    });
    QByteArray out(400, '\0');
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(s->Read(out.data(), 400), 400);
    EXPECT_GE(t.elapsed(), 100);
    later.join();
    EXPECT_EQ(out, a);
    // These 100 bytes are still unread when Stop runs.
    state->Push(Bytes(100, 6));
    s->Stop();
    // Bytes not read before the stop are gone, and a read does not hang.
    EXPECT_EQ(s->FilledSize(), 0);
    EXPECT_EQ(s->Read(out.data(), 400), 0);
}

TEST_F(StreamFixture, FilledEventRunsOnTheStartingThreadAbout50TimesASecond) {
    auto s = MakeStream();
    Select(*s, {22050, 16, 1});
    int calls = 0;
    bool onMainThread = true;
    s->OnFilledBuffer = [&] {
        ++calls;
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        // The handler drains everything waiting, so each event finds only audio pushed since the
        // last one.
        QByteArray sink(int(s->FilledSize()), '\0');
        s->Read(sink.data(), sink.size());
    };
    s->Start();
    Pump(150);
    EXPECT_EQ(calls, 0) << "event ran with nothing waiting";
    std::atomic<bool> run{true};
    std::thread device([&] {
        while (run) {
            state->Push(Bytes(441 * 2, 7)); // 10 ms of audio
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    Pump(500);
    run = false;
    device.join();
    s->Stop();
    EXPECT_TRUE(onMainThread);
    // About 50 events a second over 500 ms would be 25 calls; the range 12 to 30 allows for
    // scheduling delays.
    EXPECT_GE(calls, 12);
    EXPECT_LE(calls, 30);
}

TEST_F(StreamFixture, ErrorInFilledEventEndsTheNotifierAndIsReported) {
    auto s = MakeStream();
    Select(*s, {22050, 16, 1});
    int calls = 0;
    QStringList errors;
    s->OnFilledBuffer = [&] {
        ++calls;
        throw TCaptureError(QStringLiteral("disk gone"));
    };
    s->OnError = [&](const QString& e) { errors << e; };
    s->Start();
    state->Push(Bytes(100, 8));
    Pump(200);
    // The single push is never read, yet there is only one call in 200 ms. After the throw no
    // further event runs, and the exception's text reaches OnError.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errors, QStringList{"disk gone"});
    s->Stop();
}

TEST_F(StreamFixture, StartCaptureAllocatesOneSecondBlockStopCaptureFreesIt) {
    auto s = MakeStream();
    Select(*s, {11025, 16, 2});
    s->StartCapture();
    // One second at 11025 Hz, 16-bit stereo is 11025 * 4 = 44100 bytes.
    EXPECT_EQ(s->DataBlock.size(), 44100u);
    EXPECT_TRUE(s->Capturing());
    state->stopThrows = true; // a failing stop must not escape
    EXPECT_NO_THROW(s->StopCapture());
    EXPECT_TRUE(s->DataBlock.empty());
    EXPECT_FALSE(s->Capturing());
}

TEST_F(StreamFixture, ReadHandsTheSameBufferAndCountToOnData) {
    auto s = MakeStream();
    Select(*s, {22050, 16, 1});
    const char* seenPtr = nullptr;
    int seenCount = -1;
    QByteArray seenBytes;
    s->OnData = [&](const char* d, int n) {
        seenPtr = d;
        seenCount = n;
        seenBytes = QByteArray(d, n);
    };
    s->StartCapture();
    const QByteArray a = Bytes(300, 9);
    state->Push(a);
    // The read targets DataBlock itself. OnData must receive that same pointer and the count read,
    // with the bytes already in place.
    char* block = s->DataBlock.data();
    EXPECT_EQ(s->Read(block, 300), 300);
    EXPECT_EQ(seenPtr, block);
    EXPECT_EQ(seenCount, 300);
    EXPECT_EQ(seenBytes, a);
    s->StopCapture();
}

TEST_F(StreamFixture, StartRefusedByDeviceLeavesStreamIdle) {
    state->startError = QStringLiteral("device busy");
    auto s = MakeStream();
    s->OnFilledBuffer = [] {};
    try {
        s->StartCapture();
        FAIL() << "start did not fail";
    } catch (const TCaptureError& e) {
        EXPECT_EQ(e.Text, "device busy");
    }
    // The device's text arrives as a TCaptureError. Afterwards the stream is not capturing and
    // holds no buffer.
    EXPECT_FALSE(s->Capturing());
    EXPECT_EQ(s->BufferSize(), 0);
}

} // namespace
