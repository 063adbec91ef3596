// The design's handlers of the main window: each hands its event to the page
// that does the work. And the host side of the pages: what one page asks of
// the window, or of another page through it.

#include "shell/MainUnit1.h"

#include "publish/FTPSendUnit.h"
#include "shell/SampleBrowser.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

// --- the host ------------------------------------------------------------------

QString TMainForm1::SelectedRecording() const {
    // Host queries go straight to the page that owns the control, so the window keeps no copy of
    // its own that could differ from what that page shows.
    return Source->SelectedRecording();
}

QString TMainForm1::SelectedPlayer() const {
    return Players->SelectedPlayer();
}

// The site address is the URL box's text as it stands at this moment, typed or written by code,
// not a value stored elsewhere.
QString TMainForm1::SiteAddress() const {
    return Upload->URLEdit->text();
}

// A sample picked in the browser is shown in Step 3 by handing its address to the Generate page's
// WB3 to navigate to.
void TMainForm1::SampleChosen(const QUrl& sample) {
    Generate->WB3->Navigate(sample);
}

// Both outdated notices only make the code page gather its information again; nothing is cleared
// here.
void TMainForm1::CodeOutdated() {
    Code->GetCodeInfo();
}

void TMainForm1::EmailOutdated() {
    Code->GetEmailInfo();
}

// Another page reports that pages were written, and the window passes that on to the code page
// through this call.
void TMainForm1::PagesWritten() {
    Code->PagesWritten();
}

// --- Step 1 ----------------------------------------------------------------------

void TMainForm1::FnameEditChange() {
    Source->FnameEditChange();
}
void TMainForm1::RecRadioClick() {
    Source->RecRadioClick();
}
void TMainForm1::PlayRadioClick() {
    Source->PlayRadioClick();
}
void TMainForm1::ImportFiles() {
    Source->ImportFiles();
}
void TMainForm1::FilesListClick() {
    Source->FilesListClick();
}
bool TMainForm1::FilesListKeyDown(int key) {
    return Source->FilesListKeyDown(key);
}
void TMainForm1::DeleteMP3() {
    Source->DeleteMP3();
}
void TMainForm1::ImportBtnClick() {
    Source->ImportBtnClick();
}
void TMainForm1::PolishCheckClick() {
    Source->PolishCheckClick();
}
void TMainForm1::ShowPlayerBtns(const QString& appearance) {
    Source->ShowPlayerBtns(appearance);
}
void TMainForm1::imgRecClick() {
    Source->imgRecClick();
}
void TMainForm1::imgStopClick() {
    Source->imgStopClick();
}
void TMainForm1::imgPlayClick() {
    Source->imgPlayClick();
}
void TMainForm1::imgPauseClick() {
    Source->imgPauseClick();
}
// Each tick of the timer is passed to the source page, which decides whether there is anything to
// update.
void TMainForm1::Timer1Timer() {
    Source->Timer1Timer();
}
void TMainForm1::PlayerFinished() {
    Source->PlayerFinished();
}
void TMainForm1::StartDSPRecord() {
    Source->StartDSPRecord();
}
void TMainForm1::StopDSPRecord() {
    Source->StopDSPRecord();
}
// Disable and Enable share one page call and differ only in the flag, so the two can never leave
// different sets of buttons in different states.
void TMainForm1::DisableButtons() {
    Source->SetButtonsEnabled(false);
}
void TMainForm1::EnableButtons() {
    Source->SetButtonsEnabled(true);
}

// --- Step 2 ----------------------------------------------------------------------

void TMainForm1::GetSWFs() {
    Players->GetSWFs();
}
void TMainForm1::SelectFirstPlayer() {
    Players->SelectFirstPlayer();
}
void TMainForm1::swfListClick() {
    Players->swfListClick();
}
void TMainForm1::PlayBtnCheckChange() {
    Players->PlayBtnCheckChange();
}
void TMainForm1::PauseBtnCheckChange() {
    Players->PauseBtnCheckChange();
}
void TMainForm1::StopBtnCheckChange() {
    Players->StopBtnCheckChange();
}
void TMainForm1::AutoStartCheckChange() {
    Players->AutoStartCheckChange();
}
// A resize of the buttons group only re-spreads the Step 2 option boxes over the new width.
void TMainForm1::buttonsGroupResize() {
    Players->SpreadOptions();
}
void TMainForm1::LinkOptionsBtnClick() {
    Players->LinkOptionsBtnClick();
}

// --- Step 3 ----------------------------------------------------------------------

void TMainForm1::GenerateBtnClick() {
    Generate->GenerateBtnClick();
}
void TMainForm1::PreviewBtnClick() {
    Generate->PreviewBtnClick();
}
void TMainForm1::LoadTranscriptMemo() {
    Generate->LoadTranscriptMemo();
}
void TMainForm1::TranscriptMemoChange() {
    Generate->TranscriptMemoChange();
}

// --- Step 4 ----------------------------------------------------------------------

QString TMainForm1::GetFtpHost() const {
    return Upload->GetFtpHost();
}
QString TMainForm1::GetFtpUser() const {
    return Upload->GetFtpUser();
}
QString TMainForm1::GetFtpPass() const {
    return Upload->GetFtpPass();
}
QString TMainForm1::GetFtpFolder() const {
    return Upload->GetFtpFolder();
}
void TMainForm1::FTPEditChange() {
    Upload->FTPEditChange();
}
void TMainForm1::UserEditChange() {
    Upload->UserEditChange();
}
void TMainForm1::PassEditChange() {
    Upload->PassEditChange();
}
void TMainForm1::FolderEditChange() {
    Upload->FolderEditChange();
}
void TMainForm1::URLEditChange() {
    Upload->URLEditChange();
}
void TMainForm1::UploadBtnClick() {
    Upload->UploadBtnClick();
}
void TMainForm1::LMDButton1Click() {
    Upload->LMDButton1Click();
}
// Pairs with EnableButtons4, which turns back on both the upload page's buttons and the Generate
// button switched off here.
void TMainForm1::DisableButtons4() {
    Upload->SetButtonsEnabled(false);
    // the set being sent is not written over meanwhile
    Generate->GenerateBtn->setEnabled(false);
}
void TMainForm1::EnableButtons4() {
    // a window closed while its session goes on: the wizard stays with the
    // set being sent until the session ends
    if (Peers.UploadJob && Peers.UploadJob->Running()) {
        // While a session still runs, the page only shows that the upload is going on, and the
        // early return keeps the Generate button off as well.
        Upload->ShowUploadGoingOn();
        return;
    }
    Upload->SetButtonsEnabled(true);
    Generate->GenerateBtn->setEnabled(true);
}
// The session records the outcome first, so the state is already updated when the buttons are
// considered again.
void TMainForm1::UploadEnded(bool ok) {
    Session.UploadEnded(ok);
    // a window the user closed earlier gets no second close to say so
    EnableButtons4();
}

// --- Step 5 ----------------------------------------------------------------------

void TMainForm1::GetCodeInfo() {
    Code->GetCodeInfo();
}
void TMainForm1::GetEmailInfo() {
    Code->GetEmailInfo();
}
// The three code buttons share one view and differ only in the key passed: "code", "email" or
// "page".
void TMainForm1::PlayerCodeBtnClick() {
    Code->ShowCodeView(QStringLiteral("code"));
}
void TMainForm1::EmailCodeBtnClick() {
    Code->ShowCodeView(QStringLiteral("email"));
}
void TMainForm1::PageCodeBtnClick() {
    Code->ShowCodeView(QStringLiteral("page"));
}
// Copying goes through the code page, which knows which of the three views is showing.
void TMainForm1::ClipboardBtnClick() {
    Code->CopyToClipboard();
}
