/*
 * Tests TDspRecorder, built from a factory of FakeCaptureBackend objects that share one
 * FakeCaptureState, with hooks the fixture records: errors, messages, spectrum sizes and data
 * blocks. Each test records to a temporary WAV file through StartDSPRecord and StopDSPRecord,
 * pushes audio as the device would, and pumps the event loop until the recorder has stored it. It
 * then reads the file back and checks that the header sizes match the file's length after
 * refusals, failed starts, restarts and a full disk.
 */
#include "audio/DspRecorder.h"
#include "FakeCapture.h"
#include "WavBytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Pumps the event loop until done holds or ms passes (2 s by default). A timeout is not itself a
// failure; the expectations that follow catch it.
void PumpUntil(const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A complete file: its sizes agree with its length.
void ExpectComplete(const QByteArray& f) {
    ASSERT_GE(f.size(), 46);
    EXPECT_EQ(f.left(4), "RIFF");
    // The RIFF size at offset 4 is the length minus 8. The data size at 42 is the length minus the
    // 46-byte header; its field sits just before the audio.
    EXPECT_EQ(U32At(f, 4), uint32_t(f.size() - 8));
    EXPECT_EQ(U32At(f, 42), uint32_t(f.size() - 46));
}

struct RecorderFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<FakeCaptureState> state = std::make_shared<FakeCaptureState>();
    QStringList errors, messages;
    std::vector<int> spectrumSizes;
    std::function<void(const char*, int)> onData;

    // Each call makes a new recorder that writes MRL_TMP.WAV in the temporary folder. Its OnData
    // hook forwards to whatever onData the test sets later, so a test can install the handler
    // after Make.
    std::unique_ptr<TDspRecorder> Make() {
        TDspRecorder::Hooks hooks;
        hooks.ShowError = [this](const QString& t) { errors << t; };
        hooks.ShowMessage = [this](const QString& t) { messages << t; };
        hooks.OnData = [this](const char* d, int n) {
            if (onData)
                onData(d, n);
        };
        hooks.SetSpectrumSize = [this](int r) { spectrumSizes.push_back(r); };
        auto r = std::make_unique<TDspRecorder>(
            [this] { return std::make_unique<FakeCaptureBackend>(state); }, hooks);
        r->TempWavName = dir.filePath("MRL_TMP.WAV");
        return r;
    }
};

TEST_F(RecorderFixture, DeviceListDecidesCaptureDevice) {
    // With the fake's default device list, device 0 is chosen. With no devices, CaptureDevice is
    // -1 and no error is shown.
    EXPECT_EQ(Make()->CaptureDevice, 0);
    state->devices = 0;
    EXPECT_EQ(Make()->CaptureDevice, -1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RecorderFixture, StreamThatCannotBeCreatedIsReportedOnceAndRecordingIsRefused) {
    TDspRecorder r(
        []() -> std::unique_ptr<ICaptureBackend> {
            throw TCaptureError(QStringLiteral("no sound system"));
        },
        {[this](const QString& t) { errors << t; }, nullptr, nullptr, nullptr, nullptr});
    // The factory's throw is reported once, in the constructor, which leaves no stream and no
    // device.
    EXPECT_EQ(errors, QStringList{"no sound system"});
    EXPECT_EQ(r.CaptureStream, nullptr);
    EXPECT_EQ(r.CaptureDevice, -1);
    r.TempWavName = dir.filePath("MRL_TMP.WAV");
    r.StartDSPRecord(); // must not crash; reports and leaves a header-only file
    // Recording with no stream adds a second error rather than crashing, and the file still gets
    // its 46-byte header.
    EXPECT_EQ(errors.size(), 2);
    EXPECT_FALSE(r.Recording());
    EXPECT_EQ(ReadAll(r.TempWavName).size(), 46);
}

TEST_F(RecorderFixture, UnsupportedFormatShowsMessageAndLeavesHeaderOnlyFile) {
    // Every rate except 44100 is accepted. A 44100 Hz request therefore yields a message rather
    // than an error, and no device start or writer follows.
    state->can = [](const TCaptureFormat& f) { return f.SampleRate != 44100; };
    auto r = Make();
    r->SampleRate = 44100;
    r->Channels = 2;
    r->StartDSPRecord();
    EXPECT_EQ(messages, QStringList{"Unsupported Format"});
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(state->starts, 0);
    EXPECT_FALSE(r->Recording());
    EXPECT_EQ(r->WaveWriter, nullptr);
    const QByteArray f = ReadAll(r->TempWavName);
    EXPECT_EQ(f.size(), 46);
    ExpectComplete(f);
    // Offsets 22 and 24 hold the channel count and sample rate. The header records the requested
    // format even though nothing was captured.
    EXPECT_EQ(U16At(f, 22), 2);
    EXPECT_EQ(U32At(f, 24), 44100u);
}

TEST_F(RecorderFixture, DeviceRefusingToStartIsReportedAndRecordingEnds) {
    state->startError = QStringLiteral("The sound capture device could not be opened.");
    auto r = Make();
    r->StartDSPRecord();
    EXPECT_EQ(errors, QStringList{state->startError});
    EXPECT_FALSE(r->Recording());
    EXPECT_EQ(r->WaveWriter, nullptr);
    // The capture block allocated for the failed start is freed again.
    EXPECT_TRUE(r->CaptureStream->DataBlock.empty());
    EXPECT_EQ(ReadAll(r->TempWavName).size(), 46);
}

TEST_F(RecorderFixture, MissingFolderIsReportedAndNoFileExists) {
    auto r = Make();
    // The folder does not exist, so the file cannot be created. The error names the path, and the
    // device is never started.
    r->TempWavName = dir.filePath("gone/MRL_TMP.WAV");
    r->StartDSPRecord();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("gone/MRL_TMP.WAV")) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(r->TempWavName));
    EXPECT_EQ(state->starts, 0);
    EXPECT_FALSE(r->Recording());
}

TEST_F(RecorderFixture, EveryBlockReachesOnDataBeforeTheFileAndTheFileKeepsAllOfIt) {
    auto r = Make();
    r->SampleRate = 11025;
    r->Channels = 2;
    QByteArray seen;
    bool orderOk = true;
    onData = [&](const char* d, int n) {
        // The block is not in the file yet when the level display gets it.
        orderOk = orderOk && r->WaveWriter && r->WaveWriter->DataSize() == seen.size();
        seen.append(d, n);
    };
    r->StartDSPRecord();
    ASSERT_TRUE(r->Recording());
    EXPECT_EQ(state->started, (TCaptureFormat{11025, 16, 2}));
    // SetSpectrumSize receives the sample rate once for this start.
    EXPECT_EQ(spectrumSizes, std::vector<int>{11025});
    EXPECT_EQ(r->CaptureStream->DataBlock.size(), 44100u);

    QByteArray pushed;
    std::atomic<bool> run{true};
    std::thread device([&] {
        for (int i = 0; run && i < 30; ++i) {
            // 441 * 4 bytes is 441 frames of 16-bit stereo, which is 40 ms at 11025 Hz. Each
            // chunk's pattern depends on i, so bytes out of order would show.
            QByteArray chunk(441 * 4, '\0');
            for (int j = 0; j < chunk.size(); ++j)
                chunk[j] = char((i * 31 + j) & 0xff);
            state->Push(chunk);
            pushed.append(chunk);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // Stopping only after all 30 chunks have reached OnData means the file must hold exactly the
    // pushed bytes after its header.
    PumpUntil([&] { return seen.size() >= 30 * 441 * 4; });
    run = false;
    device.join();
    r->StopDSPRecord();
    EXPECT_TRUE(orderOk);
    EXPECT_EQ(seen, pushed);
    const QByteArray f = ReadAll(r->TempWavName);
    ExpectComplete(f);
    EXPECT_EQ(f.mid(46), pushed);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(r->CaptureStream->DataBlock.empty());
}

TEST_F(RecorderFixture, StopRightAfterStartGivesCompleteFile) {
    auto r = Make();
    r->StartDSPRecord();
    state->Push(QByteArray(64, 'a')); // captured but never read
    r->StopDSPRecord();
    r->StopDSPRecord(); // harmless when idle
    const QByteArray f = ReadAll(r->TempWavName);
    ExpectComplete(f);
    // Audio captured but never read does not reach the file; only the header is written.
    EXPECT_EQ(f.size(), 46);
}

TEST_F(RecorderFixture, NewRecordingCompletesTheRunningOneFirst) {
    auto r = Make();
    r->StartDSPRecord();
    state->Push(QByteArray(400, 'a'));
    // Waits until the first recording has stored its 400 bytes before starting again.
    PumpUntil([&] { return r->WaveWriter->DataSize() == 400; });
    bool firstWasComplete = false;
    auto make = r->MakeWaveWriter;
    // Wraps the writer factory to inspect the file when the second start creates its writer. At
    // that point the first file must already be complete: 446 bytes with a data size of 400.
    r->MakeWaveWriter = [&](const QString& path) {
        const QByteArray before = ReadAll(path);
        firstWasComplete = before.size() == 446 && U32At(before, 42) == 400u;
        return make(path);
    };
    r->StartDSPRecord();
    EXPECT_TRUE(firstWasComplete);
    EXPECT_TRUE(r->Recording());
    // The device was stopped exactly once, between the two starts.
    EXPECT_EQ(state->stops, 1);
    r->StopDSPRecord();
    // The second recording received nothing, so the same path now holds only a header.
    EXPECT_EQ(ReadAll(r->TempWavName).size(), 46);
}

// A disk that fills up mid-recording: the recording ends at once, the user is
// told, and everything stored before stays in a file with a correct header.
TEST_F(RecorderFixture, FullDiskEndsRecordingKeepsStoredAudioAndReports) {
    auto r = Make();
    // Every writer's file is a FillingFile sized 46 + 1000 bytes. Of the 1200 bytes pushed in four
    // 300-byte chunks, only 1000 end up stored.
    r->MakeWaveWriter = [](const QString& path) {
        return std::make_unique<TWaveFileStream>(std::make_unique<FillingFile>(path, 46 + 1000),
                                                 path);
    };
    // the wording is the program's (its catalogue's)
    r->WaveTexts.ShortWrite = "Disk full: %1 (%2), the rest is kept.";
    r->StartDSPRecord();
    QByteArray pushed;
    for (int i = 0; i < 4; ++i) {
        QByteArray chunk(300, char('a' + i));
        pushed.append(chunk);
        state->Push(chunk);
        // Waits for each chunk to be stored, with the wait capped at 1000 bytes. After the short
        // write the writer may already be gone, which also ends the wait.
        const qint64 want = std::min<qint64>(pushed.size(), 1000);
        PumpUntil([&] { return !r->WaveWriter || r->WaveWriter->DataSize() >= want; });
    }
    PumpUntil([&] { return !r->Recording(); }, 500);
    EXPECT_FALSE(r->Recording());
    EXPECT_EQ(r->WaveWriter, nullptr);
    EXPECT_EQ(state->stops, 1);
    // Exactly one error is shown, with the catalogue's %1 filled by the file's path.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Disk full: " + r->TempWavName + " ("))
        << errors[0].toStdString();
    const QByteArray f = ReadAll(r->TempWavName);
    ExpectComplete(f);
    // The 1000 bytes stored before the disk filled remain, and the header agrees with them.
    EXPECT_EQ(f.mid(46), pushed.left(1000));
}

} // namespace
