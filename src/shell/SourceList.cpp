// Step 1's audio source: the list of MP3 files in the MP3 folder, the choice
// between a new and an existing recording, deleting and importing files.

#include "audio/MP3Player.h"
#include "audio/MPEGaudio.h"
#include "core/FileCopy.h"
#include "core/PublishedFiles.h"
#include "core/WizardSession.h"
#include "platform/Worker.h"
#include "publish/FTPSendUnit.h"
#include "shell/Pages.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <system_error>

namespace {
// Hands the list's keys to the page and notices keyboard moves of the
// selection, which choose a file just as a click does.
class TListKeys : public QObject {
  public:
    explicit TListKeys(TSourcePage* page) : QObject(page), Form(page) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (Form->FilesListKeyDown(ke->key()))
                return true;
            auto* list = static_cast<QListWidget*>(watched);
            const int before = list->currentRow();
            QTimer::singleShot(0, Form, [form = Form, list, before] {
                if (list->currentRow() != before && list->currentItem())
                    form->FilesListClick();
            });
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    TSourcePage* Form;
};

// Copies over an existing file without ever losing it: the copy is made
// beside the target and then renamed over it in one step.
bool ReplaceCopy(const QString& from, const QString& to, QString* why,
                 const TCopyProgress& progress) {
    const QString part = to + ".part";
    QFile::remove(part);
    const TCopyOutcome c = CopyOneFile(from, part, progress);
    if (c.State != TCopyOutcome::Copied) {
        QFile src(from);
        *why = c.State == TCopyOutcome::Failed || src.open(QIODevice::ReadOnly)
                   ? c.Error
                   : src.errorString(); // the platform's words for a file that is not there
        QFile::remove(part);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(part).toStdString(),
                            QFile::encodeName(to).toStdString(), ec);
    if (ec) {
        *why = QString::fromStdString(ec.message());
        QFile::remove(part);
        return false;
    }
    return true;
}
} // namespace

void TSourcePage::Wire() {
    OpenDialog.Title = QStringLiteral("Import .MP3 files");
    OpenDialog.Filter = QStringLiteral("MP3 Files (*.MP3 *.mp3)");
    OpenDialog.DefaultExt = QStringLiteral("MP3");
    OpenDialog.MultiSelect = true;
    connect(FnameEdit, &QLineEdit::textChanged, this, &TSourcePage::FnameEditChange);
    connect(RecRadio, &QRadioButton::clicked, this, &TSourcePage::RecRadioClick);
    connect(PlayRadio, &QRadioButton::clicked, this, &TSourcePage::PlayRadioClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TSourcePage::ImportBtnClick);
    connect(FilesList, &QListWidget::itemClicked, this, [this] { FilesListClick(); });
    FilesList->installEventFilter(new TListKeys(this));
    connect(PolishCheck, &QCheckBox::clicked, this, &TSourcePage::PolishCheckClick);
}

QString TSourcePage::SelectedRecording() const {
    const QListWidgetItem* item = FilesList->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TSourcePage::PlaybackCutShort() {
    // a playback ended by another choice gives the controls back as Stop does
    if (State->Playing) {
        SetRadiosEnabled(true);
        SetButtonsEnabled(true);
    }
}

void TSourcePage::FnameEditChange() {
    Session->SetRecordingName(FnameEdit->text());
}

void TSourcePage::RecRadioClick() {
    FnameEdit->setText(Session->Library.ProposeName());
    Session->SetRecordingName(FnameEdit->text());
    if (Player) {
        if (PlayerPlaying())
            PlayerDo([this] { Player->Stop(); });
        Player->Close();
    }
    PlaybackCutShort();
    FilesList->hide();
    FnameLabel->show();
    FnameEdit->show();
    Session->Transport.ChooseRecording();
    ShowTransport();
}

void TSourcePage::PlayRadioClick() {
    FilesList->show();
    FnameLabel->hide();
    FnameEdit->hide();
    const QString recording = SelectedRecording();
    Session->Transport.ChoosePlayback(!recording.isEmpty());
    ShowTransport();
    if (!recording.isEmpty()) {
        Session->SetPlayFile(recording);
        PlayerDo([this] {
            Player->FileName = State->PlayFileName;
            Player->Open();
        });
    }
    MP3Progress->setValue(0);
}

void TSourcePage::ImportFiles() {
    FilesList->clear();
    for (const QString& entry : Session->Library.Entries())
        AddSortedEntry(FilesList, entry);
    const QString imported = Session->TakeImportedSelection();
    if (!imported.isEmpty()) {
        const auto found = FilesList->findItems(imported, Qt::MatchExactly);
        if (!found.isEmpty())
            FilesList->setCurrentItem(found.first());
    }
}

void TSourcePage::FilesListClick() {
    QListWidgetItem* item = FilesList->currentItem();
    if (!item || !item->isSelected())
        return;
    if (PlayerPlaying())
        PlayerDo([this] { Player->Stop(); });
    PlaybackCutShort();
    Session->SetPlayFile(item->text());
    Session->Transport.FileOpened();
    ShowTransport();
    const bool opened = PlayerDo([this] {
        Player->FileName = State->PlayFileName;
        Player->Open();
    });
    if (!opened)
        return;
    // the published set and the upload belonged to the previous choice
    Session->RecordingChosen();
}

bool TSourcePage::FilesListKeyDown(int key) {
    if (key == Qt::Key_Delete) {
        DeleteMP3();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QListWidgetItem* item = FilesList->currentItem();
        if (item && item->isSelected() && imgPlay->isEnabled())
            imgPlayClick();
        return true;
    }
    return false;
}

void TSourcePage::DeleteMP3() {
    QListWidgetItem* item = FilesList->currentItem();
    if (!item || !item->isSelected())
        return;
    if (ShowMessage(Msg("MainFormDelFileDlg"), int(TMsgDlgType::mtWarning), mbOK | mbCancel) !=
        mrOk)
        return;
    if (PlayerPlaying())
        PlayerDo([this] { Player->Stop(); });
    PlaybackCutShort();
    Session->Transport.FileClosed();
    ShowTransport();
    if (Player)
        Player->Close();
    // what the message said goes with it
    if (Session->DeleteRecording(item->text(),
                                 {TPublishedFiles(item->text()).TranscriptIn(State->Mp3Folder)}))
        delete FilesList->takeItem(FilesList->row(item));
}

namespace {

// The MPEG reader gives up on a file too short for its tag checks without
// looking for audio. Such a file that reads fine is still judged by its
// bytes: true when it could not be read, or holds a frame followed by another.
bool ShortFileMayBeMpeg(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (file.size() >= TID3v1::TagSize)
        return true; // long enough for the reader: its failure was a read error
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return true;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    const int count = int(bytes.size());
    for (int pos = 0; pos + 4 <= count; ++pos) {
        if (!TMPEGaudio::IsFrameHeader(b + pos))
            continue;
        TMPEGaudio::FrameData frame;
        TMPEGaudio::DecodeHeader(b + pos, frame);
        const int next = pos + TMPEGaudio::FrameLength(frame);
        if (next + 4 <= count && TMPEGaudio::IsFrameHeader(b + next))
            return true;
    }
    return false;
}

} // namespace

bool TSourcePage::CheckMp3File(const QString& fileName) {
    TMPEGaudio reader;
    const bool scanned = reader.ScanFile(fileName);
    // A file the reader could not read at all is let through (its copy
    // reports its own failure); one it read without finding audio is not.
    const bool refuse =
        scanned ? !reader.IsValid() : !reader.Frame().Found && !ShortFileMayBeMpeg(fileName);
    if (refuse) {
        ShowMessage(QStringLiteral("\r") + Msg("MainMp3HeaderError"), int(TMsgDlgType::mtError),
                    mbOK);
        return false;
    }
    return true;
}

void TSourcePage::ImportBtnClick() {
    Session->ForgetImportedSelection();
    OpenDialog.InitialDir = State->ImportPath;
    const QStringList chosen = OpenFilesDialog(Host->Window(), OpenDialog);
    if (chosen.isEmpty())
        return;
    TAudioLibrary::TImportHooks hooks;
    hooks.NameRefused = [this](const QString& file, const TGuardAnswer& why) {
        ShowMessage(Msg("MainImportNameDlg").arg(QDir::toNativeSeparators(file)) +
                        QStringLiteral("\r") + TextOf(why),
                    int(TMsgDlgType::mtError), mbOK);
    };
    hooks.Acceptable = [this](const QString& file) { return CheckMp3File(file); };
    hooks.AskReplace = [this] {
        switch (ShowMessage(Msg("MainFormFileExistsReplaceDlg"), int(TMsgDlgType::mtWarning),
                            mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll)) {
        case mrYes:
            return TReplacePolicy::Yes;
        case mrNoToAll:
            return TReplacePolicy::NoToAll;
        case mrYesToAll:
            return TReplacePolicy::YesToAll;
        case mrCancel:
            return TReplacePolicy::Cancel;
        default:
            return TReplacePolicy::No;
        }
    };
    hooks.Copy = [this](const QString& file, const QString& target, QString* why) {
        bool copied = false;
        // a long talk takes seconds to copy: the window goes on meanwhile
        RunOnWorker(
            [&](const TWorkProgress& report) {
                copied = ReplaceCopy(file, target, why, [&report](qint64 done, qint64 total) {
                    report(total > 0 ? double(done) / double(total) : 1.0);
                });
                // measured now, so that choosing it in the list does not read it all again
                if (copied)
                    TMP3Player::Measure(target);
            },
            [this](double f) { MP3Progress->setValue(int(100 * f)); });
        MP3Progress->setValue(0);
        return copied;
    };
    // A copy that did not happen must not pass for an import.
    hooks.CopyFailed = [this](const QString& file, const QString& why) {
        ShowMessage(Msg("MainImportCopyFailedDlg").arg(QDir::toNativeSeparators(file), why),
                    int(TMsgDlgType::mtError), mbOK);
    };
    // a cancel keeps the earlier copies; the list shows them at the next refresh
    if (Session->Library.Import(chosen, hooks))
        ImportFiles();
}
