/*
 * Plays MP3 files through a Qt audio sink that pulls 16-bit PCM from TMP3PcmSource, a read-only
 * sequential device wrapping an mpg123 handle. Opening a source measures the file's length in
 * frames, which reads the whole file unless a process-wide cache holds a count. That cache is
 * guarded by a mutex, keyed by absolute path, and checked against device, inode, size and
 * modification time. TMP3Player creates a sink per play starting from the current decoder
 * position, suspends it for Stop and Pause, and drops it on Rewind, Close and at the end.
 * Positions come from the frame where the sink started plus the sink's processed time.
 */
#include "audio/MP3Player.h"

#include <QAudioSink>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <sys/stat.h>
#endif

namespace {

QString Mpg123Text(mpg123_handle* h, int err) {
    return QString::fromUtf8(h ? mpg123_strerror(h) : mpg123_plain_strerror(err));
}

// Measuring a file's length reads all of it, seconds for a long talk; a click
// in the list opens the file again each time. A file is the same while its
// inode, size and modification time are: a re-take or a replacing import
// writes a new file, which is measured anew.
struct TFileIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    bool operator==(const TFileIdentity&) const = default;
};

bool IdentityOf(const QString& path, TFileIdentity* id) {
#ifdef Q_OS_WIN
    // No inode numbers to go by; the writers of a new file there also give it a new time.
    const QFileInfo fi(path);
    if (!fi.exists())
        return false;
    *id = {0, 0, fi.size(), fi.lastModified().toMSecsSinceEpoch() * 1000000};
    return true;
#else
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *id = {st.st_dev, st.st_ino, st.st_size,
           qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    return true;
#endif
}

struct TMeasured {
    TFileIdentity Identity;
    off_t Frames = 0;
};

// The cache is shared by every source on any thread, so each lookup and each insert takes
// MeasuredLock.
std::mutex MeasuredLock;
QHash<QString, TMeasured> Measured; // by absolute path
std::atomic<int> FullScanCount{0};

} // namespace

// Decoded PCM of one MP3 file, read by the audio sink as it plays.
class TMP3PcmSource : public QIODevice {
  public:
    explicit TMP3PcmSource(const QString& path) {
        static std::once_flag once;
        // The library is initialised once per process, whichever thread opens the first file.
        std::call_once(once, [] { mpg123_init(); });
        int err = MPG123_OK;
        h_ = mpg123_new(nullptr, &err);
        if (!h_)
            throw TMediaPlayerError(QStringLiteral("The MP3 decoder could not be started (%1).")
                                        .arg(Mpg123Text(nullptr, err)));
        // Other files must not pass for MPEG audio: stop looking for a frame
        // soon instead of scanning the whole file for something that syncs.
        mpg123_param(h_, MPG123_RESYNC_LIMIT, 2048, 0);
        mpg123_param(h_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Output is first allowed at every supported rate, mono or stereo, but only as signed
        // 16-bit, so the format found below is one the player's Int16 sink setting matches.
        mpg123_format_none(h_);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(h_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

        const QString name = QFileInfo(path).fileName();
        if (!QFileInfo(path).isFile())
            Fail(QStringLiteral("Cannot open %1: the file does not exist.").arg(name));
        if (mpg123_open(h_, QFile::encodeName(path).constData()) != MPG123_OK)
            Fail(QStringLiteral("Cannot open %1: %2").arg(name, Mpg123Text(h_, 0)));
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(h_, &rate, &channels, &encoding) != MPG123_OK)
            Fail(QStringLiteral("Cannot open %1: it is not an MP3 file (%2).")
                     .arg(name, Mpg123Text(h_, 0)));
        // Output is narrowed to the file's own rate and channel count, so only the format found at
        // opening is accepted for decoding.
        mpg123_format_none(h_);
        mpg123_format(h_, rate, channels, MPG123_ENC_SIGNED_16);
        const QString key = QFileInfo(path).absoluteFilePath();
        TFileIdentity id;
        const bool known = IdentityOf(path, &id);
        off_t frames = 0;
        {
            const std::lock_guard<std::mutex> lock(MeasuredLock);
            const auto it = Measured.constFind(key);
            // A cached count is used only when the file's identity could be read and equals the
            // stored one. Otherwise frames stays 0 and the file is scanned.
            if (known && it != Measured.constEnd() && it->Identity == id)
                frames = it->Frames;
        }
        if (frames <= 0) {
            mpg123_scan(h_);
            ++FullScanCount;
            frames = mpg123_length(h_);
            // A file whose identity is unknown, or whose length came out as 0 or less, is not
            // cached and will be scanned again next time.
            if (known && frames > 0) {
                const std::lock_guard<std::mutex> lock(MeasuredLock);
                Measured.insert(key, {id, frames});
            }
        }
        if (frames <= 0)
            Fail(QStringLiteral("Cannot open %1: it holds no MPEG audio.").arg(name));
        rate_ = rate;
        channels_ = channels;
        lengthFrames_ = frames;
        open(QIODevice::ReadOnly);
    }

    ~TMP3PcmSource() override {
        if (h_) {
            mpg123_close(h_);
            mpg123_delete(h_);
        }
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return eof_; }
    // Until the end is reached this claims at least 65536 bytes, so the sink keeps pulling through
    // readData.
    qint64 bytesAvailable() const override {
        return eof_ ? 0 : 65536 + QIODevice::bytesAvailable();
    }

    long Rate() const { return rate_; }
    int Channels() const { return channels_; }
    qint64 LengthFrames() const { return lengthFrames_; }
    qint64 DecodedFrames() const { return decodedFrames_; }
    bool Eof() const { return eof_; }

    void Rewind() {
        mpg123_seek(h_, 0, SEEK_SET);
        decodedFrames_ = 0;
        eof_ = false;
    }

  protected:
    qint64 readData(char* data, qint64 max) override {
        if (eof_)
            return 0;
        const qint64 frameBytes = 2 * channels_;
        // Reads are kept to whole 16-bit frames. Stereo frames are 4 bytes, so a 4099-byte request
        // becomes 4096.
        max -= max % frameBytes;
        qint64 total = 0;
        while (total < max) {
            size_t done = 0;
            const int rc = mpg123_read(h_, reinterpret_cast<unsigned char*>(data + total),
                                       size_t(max - total), &done);
            total += qint64(done);
            // A format-change report is treated like success, and decoding goes on into the
            // remaining space.
            if (rc == MPG123_NEW_FORMAT || rc == MPG123_OK)
                continue;
            // The end, or damage the decoder cannot get past: play what we have.
            eof_ = true;
            break;
        }
        decodedFrames_ += total / frameBytes;
        return total;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    [[noreturn]] void Fail(const QString& text) {
        // A throwing constructor never runs the destructor, so the handle is released here before
        // the error leaves.
        mpg123_close(h_);
        mpg123_delete(h_);
        h_ = nullptr;
        throw TMediaPlayerError(text);
    }

    mpg123_handle* h_ = nullptr;
    long rate_ = 0;
    int channels_ = 0;
    qint64 lengthFrames_ = 0;
    qint64 decodedFrames_ = 0;
    bool eof_ = false;
};

TMP3Player::TMP3Player(QObject* parent) : QObject(parent) {}

bool TMP3Player::Measure(const QString& fileName) {
    try {
        TMP3PcmSource source(fileName);
        return true;
    } catch (const TMediaPlayerError&) {
        return false;
    }
}

int TMP3Player::FullScans() {
    return FullScanCount.load();
}

TMP3Player::~TMP3Player() {
    Close();
}

bool TMP3Player::IsOpen() const {
    return source_ != nullptr;
}

void TMP3Player::Open() {
    Close();
    // Close runs first and drops any sink and earlier source. If the new source throws, the player
    // stays closed in mpNotReady.
    source_ = std::make_unique<TMP3PcmSource>(FileName);
    format_.setSampleFormat(QAudioFormat::Int16);
    format_.setSampleRate(int(source_->Rate()));
    format_.setChannelCount(source_->Channels());
    startFrame_ = 0;
    atEnd_ = false;
    mode_ = TMPModes::mpStopped;
}

void TMP3Player::DropSink() {
    if (!sink_)
        return;
    // The sink is disconnected before stop, so the state change that stopping causes does not
    // reach OnSinkState.
    sink_->disconnect(this);
    sink_->stop();
    delete sink_;
    sink_ = nullptr;
}

void TMP3Player::Close() {
    DropSink();
    source_.reset();
    startFrame_ = 0;
    atEnd_ = false;
    mode_ = TMPModes::mpNotReady;
}

void TMP3Player::RequireOpen(const char* what) const {
    if (!source_)
        throw TMediaPlayerError(
            QStringLiteral("Cannot %1: no media file is open.").arg(QLatin1String(what)));
}

void TMP3Player::Play() {
    RequireOpen("play");
    if (mode_ == TMPModes::mpPlaying)
        return;
    // A file played to its end starts over. Rewind also drops the old sink, so a new one is
    // created below.
    if (atEnd_)
        Rewind();
    // A sink suspended by Stop or Pause resumes where it was, which keeps the position.
    if (sink_ && sink_->state() == QAudio::SuspendedState) {
        sink_->resume();
    } else {
        DropSink();
        // processedUSecs counts from this sink's start, so the decoder frame reached so far
        // becomes the base that Position adds it to.
        startFrame_ = source_->DecodedFrames();
        sink_ = new QAudioSink(QMediaDevices::defaultAudioOutput(), format_, this);
        connect(sink_, &QAudioSink::stateChanged, this, &TMP3Player::OnSinkState);
        // A short output buffer: the sound server otherwise waits for seconds
        // of audio before it starts, and Stop would lag behind as much.
        sink_->setBufferSize(format_.bytesForDuration(200000));
        sink_->start(source_.get());
        // An underrun is accepted here. Any other error removes the sink and is reported with the
        // file name.
        if (sink_->error() != QAudio::NoError && sink_->error() != QAudio::UnderrunError) {
            DropSink();
            throw TMediaPlayerError(
                QStringLiteral("Cannot play %1: the audio output could not be opened.")
                    .arg(QFileInfo(FileName).fileName()));
        }
    }
    mode_ = TMPModes::mpPlaying;
}

void TMP3Player::Stop() {
    RequireOpen("stop");
    if (mode_ == TMPModes::mpPlaying && sink_)
        sink_->suspend();
    // Stop on a paused file only changes the mode, because the sink is already suspended, and a
    // later Play resumes it.
    if (mode_ != TMPModes::mpNotReady)
        mode_ = TMPModes::mpStopped;
}

void TMP3Player::Pause() {
    RequireOpen("pause");
    if (mode_ == TMPModes::mpPlaying) {
        if (sink_)
            sink_->suspend();
        mode_ = TMPModes::mpPaused;
    }
}

void TMP3Player::Rewind() {
    RequireOpen("rewind");
    DropSink();
    source_->Rewind();
    startFrame_ = 0;
    atEnd_ = false;
    mode_ = TMPModes::mpStopped;
}

TMPModes TMP3Player::Mode() const {
    return mode_;
}

qint64 TMP3Player::Length() const {
    // Example: 441000 frames at 44100 Hz give 10000 ms.
    return source_ ? source_->LengthFrames() * 1000 / source_->Rate() : 0;
}

qint64 TMP3Player::Position() const {
    if (!source_)
        return 0;
    // After the end the sink is gone, so the full length is reported instead of a sum.
    if (atEnd_)
        return Length();
    // Example: a sink started at frame 220500 of a 44100 Hz file that has played 1.5 s gives 5000
    // + 1500 = 6500 ms, unless fewer frames were decoded.
    qint64 ms = startFrame_ * 1000 / source_->Rate();
    if (sink_)
        ms += sink_->processedUSecs() / 1000;
    // What was played cannot be ahead of what was decoded.
    return std::min(ms, source_->DecodedFrames() * 1000 / source_->Rate());
}

void TMP3Player::OnSinkState() {
    // This acts only when the sink went idle after the decoder reached its end.
    if (!sink_ || !source_ || sink_->state() != QAudio::IdleState || !source_->Eof())
        return;
    // The decoder ran dry; the output still holds the tail. Let it play out.
    const qint64 left = source_->DecodedFrames() * 1000 / source_->Rate() - Position();
    // The wait is the decoded length minus the played position, plus 30 ms. The captured sink
    // pointer makes a timer belonging to a replaced sink do nothing.
    QTimer::singleShot(std::max<qint64>(left, 0) + 30, this, [this, sink = sink_] {
        if (sink_ == sink && sink_->state() == QAudio::IdleState)
            Finished();
    });
}

void TMP3Player::Finished() {
    DropSink();
    // atEnd_ makes Position report Length and makes the next Play rewind.
    atEnd_ = true;
    mode_ = TMPModes::mpStopped;
    emit PlaybackFinished();
}
