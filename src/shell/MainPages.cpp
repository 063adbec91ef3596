// The main window's frame around the pages: the stack that shows one page
// at a time, the placement of the pages' controls as the window grows, and
// the window's own texts.

#include "platform/Art.h"
#include "shell/MainUnit1.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QStackedWidget>
#include <QVBoxLayout>

// The order in which pages are added fixes their indexes: Welcome 0, Source 1, Players 2, Generate
// 3, Upload 4, Code 5. Page(i), GoToPage and the constructor's loops all depend on this order.
void TMainForm1::BuildPages() {
    Stack = new QStackedWidget(this);
    Stack->setObjectName(QStringLiteral("PageControl"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Stack);
    Welcome = new TWelcomePage;
    Stack->addWidget(Welcome);
    Source = new TSourcePage;
    Stack->addWidget(Source);
    Players = new TPlayerPage;
    Stack->addWidget(Players);
    Generate = new TGeneratePage;
    Stack->addWidget(Generate);
    Upload = new TUploadPage;
    Stack->addWidget(Upload);
    Code = new TCodePage;
    Stack->addWidget(Code);
    // Every page is attached to the window as its host before any text, picture or placement
    // reaches it.
    for (int i = 0; i < Stack->count(); ++i)
        Page(i).Attach(*this);
    // Only Welcome's logo is loaded from the art here; FormShow later copies it to pages 1 to 5,
    // and imgHelp1 is likewise the source for the other help pictures.
    Welcome->Logo->setPixmap(ArtPixmap(QStringLiteral("logo"), QSize(53, 53), this));
    Source->imgHelp1->setPixmap(ArtPixmap(QStringLiteral("help"), QSize(20, 20), this));
}

// Every widget in the stack is taken to be a TWizardPage, and the index must lie between 0 and
// count minus 1.
TWizardPage& TMainForm1::Page(int index) const {
    return *static_cast<TWizardPage*>(Stack->widget(index));
}

// The base class handles the event first. Then every page, hidden ones included, is placed for the
// new size, so a page that is switched to later already fits.
void TMainForm1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    for (int i = 0; i < Stack->count(); ++i)
        Page(i).Place(size());
}

void TMainForm1::LoadTexts() {
    const TTextCatalogue cat = ProgramCatalogue();
    // All keys are looked up in the catalogue's "Strings" section.
    auto T = [&cat](const char* key) { return cat.Text("Strings", key); };
    SetApplicationTitle(T("ApplicationTitle"));
    setWindowTitle(T("MainFormCaption"));
    for (int i = 0; i < Stack->count(); ++i)
        Page(i).LoadTexts(cat);

    // message texts, kept for the window's lifetime
    static const char* const kMessages[] = {
        "MainFormCloseDlg0",
        "MainFormCloseDlg1",
        "MainFormDelFileDlg",
        "MainFormSelSoundDlg",
        "MainFormSelBtnStyleDlg",
        "MainFormGenPlyerDlg",
        "MainFormSelSoundFlashDlg",
        "MainFormSelBtnStyleFlashDlg",
        "MainFormFilesGeneratedDlg",
        "MainFormFileErrorDlg",
        "MainFormSelSoundUploadDlg",
        "MainFormFileNotExistsDlg0",
        "MainFormFileNotExistsDlg1",
        "MainFormEmptyUserNameDlg",
        "MainFormEmptyPasswDlg",
        "MainFormUploadingFilesCpt",
        "MainFormSelSoundPrevFlashDlg",
        "MainFormGenPlayerBefPrevDlg",
        "MainFormFileCannotPrevDlg",
        "MainFormRecProblemDlg0",
        "MainFormRecProblemDlg1",
        "MainFormMp3DirNotExistsDlg",
        "MainFormRecCompleteDlg",
        "MainFormNotWaveDlg",
        "MainFormProvideFileNameDlg",
        "MainFormFileExistsReplaceDlg",
        "MainFormUploadNotCompleteDlg",
        "MainFormUnsuppFormatDlg",
        "MainFormAdvAreaCpt0",
        "MainFormAdvAreaCpt1",
        "MainFormAdvAreaCpt2",
        "MainFormAdvAreaCpt3",
        "MainFormFilesToPCCopiedDlg",
        "MainFormFilesCopyDlg",
        "MainHelpLink",
        "MainMp3HeaderError",
        // the program's own messages beyond the designed ones
        "MainSettingsNotSavedDlg",
        "MainSettingsForeignDlg",
        "MainImportCopyFailedDlg",
        "MainRecLostDlg",
        "MainRecOldKeptDlg",
        "MainNameEmptyDlg",
        "MainNameSeparatorDlg",
        "MainNameControlDlg",
        "MainNameTooLongDlg",
        "MainNameSharedFilesDlg",
        "MainImportNameDlg",
        "MainTranscriptSaveDlg",
        "MainBrowserFailedDlg",
        // the published pages' language and names
        "WebPageLanguage",
        "WebPlayerLbl",
        "WebPlayBtn",
        "WebPauseBtn",
        "WebStopBtn",
        "WebProgressLbl",
        "WebTranscriptLbl",
        "MainFormBadPortDlg",
        "MainRecWavIncompleteDlg",
        "MainRecWavLimitDlg",
        "MainRecWavShortWriteDlg",
        "MainPolishNoSpeechDlg",
    };
    // Each text is stored under the key it was read with; Msg looks it up the same way, and any
    // key not in this list comes back as an empty text.
    for (const char* key : kMessages)
        Messages.insert(QString::fromLatin1(key), T(key));
}
