/*
 * Captures audio from one input device through a Qt audio source that lives on a dedicated thread,
 * handing whole sample frames to the caller's sink. The backend's Start and Stop run the worker's
 * Start and Stop on that thread with blocking queued calls, so the caller waits for their result
 * while the worker's state is used on the capture thread. While capturing, a timer on the owning
 * thread checks the system's input list every 250 ms and reports a vanished device through OnLost.
 * The worker reports a source that stops with an error through a copy of the same callback.
 */
#include "audio/SoundCapture.h"

#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>

class TQtCaptureBackend::Worker : public QObject {
  public:
    // Runs on the capture thread.
    QString Start(const QAudioDevice& device, const TCaptureFormat& f, const Sink& sink,
                  const std::function<void(const QString&)>& lost) {
        const QAudioFormat format = ToAudioFormat(f);
        source_ = new QAudioSource(device, format, this);
        // About 20 ms of audio per delivery keeps the level display lively.
        source_->setBufferSize(std::max(f.AvgBytesPerSec() / 5, 4096));
        sink_ = sink;
        // At least 1, so the modulo in Pull never divides by zero when BlockAlign gives 0.
        align_ = std::max(1, f.BlockAlign());
        carry_.clear();
        io_ = source_->start();
        // The error text is read before Stop deletes the source, and Stop leaves the worker as if
        // it had never started.
        if (!io_ || source_->error() != QAudio::NoError) {
            const QString why = ErrorText(source_->error());
            Stop();
            return why;
        }
        // With the worker as context, Pull runs on the capture thread.
        QObject::connect(io_, &QIODevice::readyRead, this, [this] { Pull(); });
        // a capture that stops with an error on its own has lost its device
        QObject::connect(source_, &QAudioSource::stateChanged, this,
                         [this, lost](QAudio::State state) {
                             // Stop disconnects this handler before stopping the source, so only a
                             // stop the code did not ask for, with an error set, reaches here.
                             if (!source_ || state != QAudio::StoppedState ||
                                 source_->error() == QAudio::NoError)
                                 return;
                             if (lost)
                                 lost(ErrorText(source_->error()));
                         });
        return {};
    }

    void Stop() {
        if (source_) {
            // The handler is disconnected first so that the stop below is not taken for a lost
            // device. The last Pull hands on what is still buffered before the source goes.
            QObject::disconnect(source_, &QAudioSource::stateChanged, this, nullptr);
            if (io_)
                Pull();
            source_->stop();
            delete source_;
        }
        source_ = nullptr;
        io_ = nullptr;
        sink_ = nullptr;
        carry_.clear();
    }

  private:
    static QString ErrorText(QAudio::Error e) {
        switch (e) {
        case QAudio::OpenError:
            return QStringLiteral("The sound capture device could not be opened. It may be in "
                                  "use by another program or refuse this format.");
        case QAudio::IOError:
            return QStringLiteral("The sound capture device stopped delivering audio.");
        case QAudio::FatalError:
            return QStringLiteral("The sound capture device is not available.");
        default:
            return QStringLiteral("The sound capture could not be started.");
        }
    }

    void Pull() {
        if (!io_ || !sink_)
            return;
        const QByteArray got = io_->readAll();
        if (got.isEmpty())
            return;
        // Hand on whole sample frames only, keeping a torn frame for the next round.
        carry_.append(got);
        // For example, with align_ 4 and 10 bytes in carry_, whole is 8: eight bytes go to the
        // sink and two wait for the next read.
        const qsizetype whole = carry_.size() - carry_.size() % align_;
        if (whole > 0) {
            sink_(carry_.constData(), whole);
            carry_.remove(0, whole);
        }
    }

    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
    Sink sink_;
    int align_ = 1;
    QByteArray carry_;
};

TQtCaptureBackend::TQtCaptureBackend() : device_(QMediaDevices::defaultAudioInput()) {
    thread_.setObjectName(QStringLiteral("capture"));
    // No parent, so the worker can move to the thread. The thread's finished signal deletes it
    // there.
    worker_ = new Worker;
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
    watch_.setInterval(250);
    QObject::connect(&watch_, &QTimer::timeout, [this] { CheckDevice(); });
}

TQtCaptureBackend::~TQtCaptureBackend() {
    // Stop needs the thread still running for its blocking call, so it comes before quit. wait
    // then lets finished delete the worker.
    Stop();
    thread_.quit();
    thread_.wait();
}

int TQtCaptureBackend::CaptureDeviceCount() {
    // The static local fixes the count at the first call, so inputs added or removed later are not
    // counted.
    static const int count = static_cast<int>(QMediaDevices::audioInputs().size());
    return count;
}

QAudioFormat TQtCaptureBackend::ToAudioFormat(const TCaptureFormat& f) {
    QAudioFormat format;
    switch (f.BitsPerSample) {
    case 8:
        format.setSampleFormat(QAudioFormat::UInt8); // 8-bit WAV samples are unsigned too
        break;
    case 16:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    case 32:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    default:
        return {};
    }
    format.setSampleRate(f.SampleRate);
    format.setChannelCount(f.Channels);
    return format;
}

bool TQtCaptureBackend::CanCapture(const TCaptureFormat& f) {
    const QAudioFormat format = ToAudioFormat(f);
    return !device_.isNull() && format.isValid() && device_.isFormatSupported(format);
}

void TQtCaptureBackend::Start(const TCaptureFormat& f, Sink sink) {
    if (device_.isNull())
        throw TCaptureError(QStringLiteral("There is no sound capture device."));
    if (!ToAudioFormat(f).isValid())
        throw TCaptureError(QStringLiteral("The capture format is not supported."));
    QString why;
    // The lambda gets its own copy, so changing OnLost later does not reach a capture already
    // running.
    const auto lost = OnLost;
    // The call waits until the worker has run the lambda, which is why it can take why, f and sink
    // by reference.
    QMetaObject::invokeMethod(
        worker_, [&] { why = worker_->Start(device_, f, sink, lost); },
        Qt::BlockingQueuedConnection);
    if (!why.isEmpty())
        throw TCaptureError(why);
    watch_.start();
}

void TQtCaptureBackend::CheckDevice() {
    const QByteArray id = device_.id();
    for (const QAudioDevice& d : QMediaDevices::audioInputs())
        if (d.id() == id)
            return;
    // The timer stops first, so a missing device is reported once per Start.
    watch_.stop();
    if (OnLost)
        OnLost(QStringLiteral("The sound capture device is no longer available."));
}

void TQtCaptureBackend::Stop() {
    watch_.stop();
    // A blocking queued call needs the capture thread's event loop, so it is made only while the
    // thread runs.
    if (thread_.isRunning())
        QMetaObject::invokeMethod(
            worker_, [this] { worker_->Stop(); }, Qt::BlockingQueuedConnection);
}

std::unique_ptr<ICaptureBackend> CreateDefaultCaptureBackend() {
    return std::make_unique<TQtCaptureBackend>();
}
