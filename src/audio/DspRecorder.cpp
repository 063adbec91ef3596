/*
 * Records from the capture stream into a WAV file. The constructor builds the stream and routes
 * its data, error and lost-device callbacks back into this object. StartDSPRecord opens a writer
 * and starts capture in the exact requested format, and each filled-buffer event moves waiting
 * bytes through CaptureFilled into the writer. StartDSPRecord calls StopDSPRecord first and on
 * each of its failures, and StopDSPRecord always stops capture before completing the writer.
 */
#include "audio/DspRecorder.h"

#include <algorithm>

TDspRecorder::TDspRecorder(const BackendFactory& backend, Hooks hooks)
    : MakeWaveWriter([](const QString& path) { return std::make_unique<TWaveFileStream>(path); }),
      hooks_(std::move(hooks)) {
    try {
        // A null factory and a factory that returns nullptr both give the stream no back end, so
        // its constructor throws and the handler below runs.
        CaptureStream = std::make_unique<TdspSoundCaptureStream>(backend ? backend() : nullptr);
    } catch (const std::exception& e) {
        CaptureStream.reset();
        CaptureDevice = -1;
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    CaptureStream->OnData = hooks_.OnData;
    CaptureStream->OnError = [this](const QString& text) { ShowError(text); };
    CaptureStream->OnLost = [this](const QString& why) { CaptureLost(why); };
    CaptureDevice = CaptureStream->DeviceCount() > 0 ? 0 : -1;
}

TDspRecorder::~TDspRecorder() {
    StopDSPRecord();
}

void TDspRecorder::ShowError(const QString& text) {
    if (hooks_.ShowError)
        hooks_.ShowError(text);
    else
        qWarning("%s", qPrintable(text));
}

void TDspRecorder::StartDSPRecord() {
    StopDSPRecord();
    try {
        WaveWriter = MakeWaveWriter(TempWavName);
        WaveWriter->Messages = WaveTexts;
        WaveWriter->SetPCMFormat(SampleRate, SampleBits, Channels);
        WaveWriter->Open();
        if (!CaptureStream)
            throw TCaptureError(QStringLiteral("No sound capture device could be opened."));
        // This is set before StartCapture because the stream starts its notifier timer only when
        // this handler exists.
        CaptureStream->OnFilledBuffer = [this] { CaptureFilled(); };
        if (hooks_.SetSpectrumSize)
            hooks_.SetSpectrumSize(SampleRate);
        const auto& formats = CaptureStream->SupportedFormats();
        const TCaptureFormat wanted{SampleRate, SampleBits, Channels};
        // Only an exact match of rate, bits and channels is accepted, and the position found is
        // the index SetCaptureFormat expects.
        const auto it = std::find(formats.begin(), formats.end(), wanted);
        if (it == formats.end()) {
            if (hooks_.ShowMessage)
                hooks_.ShowMessage(UnsupportedFormatText);
            StopDSPRecord();
            return;
        }
        CaptureStream->SetCaptureFormat(static_cast<int>(it - formats.begin()));
        CaptureStream->StartCapture();
    } catch (const std::exception& e) {
        StopDSPRecord();
        ShowError(QString::fromStdString(e.what()));
    }
}

void TDspRecorder::StopDSPRecord() {
    if (CaptureStream)
        CaptureStream->StopCapture();
    if (WaveWriter) {
        // The state, name and reason are read before reset destroys the writer, and only a file
        // that was opened but could not be finished is reported.
        const bool opened = WaveWriter->IsOpen();
        const bool ok = WaveWriter->Finish();
        const QString name = WaveWriter->Name();
        const QString why = WaveWriter->ErrorString();
        WaveWriter.reset();
        // An incomplete header would make the converter misread the samples.
        if (opened && !ok)
            ShowError(IncompleteFileText.arg(name, why));
    }
}

void TDspRecorder::CaptureLost(const QString& why) {
    try {
        // what arrived before the device went belongs to the recording
        if (CaptureStream && CaptureStream->FilledSize() > 0)
            CaptureFilled();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    StopDSPRecord();
    if (hooks_.CaptureLost)
        hooks_.CaptureLost(why);
    else
        ShowError(why);
}

void TDspRecorder::CaptureFilled() {
    if (!CaptureStream || !WaveWriter)
        return;
    auto& block = CaptureStream->DataBlock;
    // At most one DataBlock is moved per event. With 44100 bytes waiting and a 22050-byte block,
    // 22050 are read now and the rest on the next tick.
    const qint64 n = std::min<qint64>(CaptureStream->FilledSize(), qint64(block.size()));
    if (n <= 0)
        return;
    const qint64 got = CaptureStream->Read(block.data(), n);
    try {
        WaveWriter->Write(block.data(), got);
    } catch (...) {
        StopDSPRecord();
        throw;
    }
}
