// Step 2 (the player's style and buttons) and Step 3 (generation, preview
// and the transcript).

#include "core/TextCatalogue.h"
#include "shell/PageParts.h"
#include "shell/Pages.h"
#include "shell/SampleBrowser.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>

using namespace PageParts;

// Index 2: the banner, the player list with its help picture, the option boxes, the sample
// browser, the link options button and a hidden link label, with the bottom bar last.
TPlayerPage::TPlayerPage() : TWizardPage(2) {
    BuildBanner(LMDLabel14, &LMDLabel15, &LMDLabel13);
    // BuildBanner creates these labels through its arguments, so they can only be given their
    // names afterwards.
    named(LMDLabel14, "LMDLabel14");
    named(LMDLabel15, "LMDLabel15");
    named(LMDLabel13, "LMDLabel13");
    swfGroup = group(this, "swfGroup", {8, 68, 200, 196});
    swfList = named(new QListWidget(swfGroup), "swfList");
    swfList->setGeometry(10, 22, 156, 164);
    imgHelp11 = helpImage(swfGroup, "imgHelp11", {172, 24});
    // the option boxes spread over the group's width (buttonsGroupResize)
    buttonsGroup = group(this, "buttonsGroup", {8, 270, 400, 78});
    PlayBtnCheck = named(new QCheckBox(buttonsGroup), "PlayBtnCheck");
    PlayBtnCheck->setGeometry(16, 20, 110, 20);
    PauseBtnCheck = named(new QCheckBox(buttonsGroup), "PauseBtnCheck");
    PauseBtnCheck->setGeometry(133, 20, 110, 20);
    StopBtnCheck = named(new QCheckBox(buttonsGroup), "StopBtnCheck");
    StopBtnCheck->setGeometry(256, 20, 110, 20);
    AutoStartCheck = named(new QCheckBox(buttonsGroup), "AutoStartCheck");
    AutoStartCheck->setGeometry(256, 49, 82, 20);
    imgHelp10 = helpImage(buttonsGroup, "imgHelp10", {341, 43});
    // designed states: every button shown, no automatic start
    PlayBtnCheck->setChecked(true);
    PauseBtnCheck->setChecked(true);
    StopBtnCheck->setChecked(true);
    sampleGroup = group(this, "sampleGroup", {216, 68, 386, 196});
    WB2 = named(new TSampleBrowser(sampleGroup), "WB2");
    WB2->setGeometry(10, 22, 366, 164);
    LinkOptionsBtn = button(this, "LinkOptionsBtn", {416, 280, 130, kBtnH});
    LMDSimpleLabel1 = label(this, "LMDSimpleLabel1", {416, 318, 186, 18});
    // The label is rich text so that it can carry the link that LoadTexts fills in, and it stays
    // hidden here.
    LMDSimpleLabel1->setTextFormat(Qt::RichText);
    LMDSimpleLabel1->setCursor(Qt::PointingHandCursor);
    LMDSimpleLabel1->setVisible(false);
    BuildBottomBar();
}

void TPlayerPage::LoadTexts(const TTextCatalogue& cat) {
    // The shared banner and bar texts are loaded first, then this page's own.
    TWizardPage::LoadTexts(cat);
    const auto T = StringsOf(cat);
    const auto parts = PartsOf(cat);
    caption(LMDLabel14, T("Step2ChoosePlCntrlLbl"));
    caption(LMDLabel15, T("Step2SelFlashStngLbl"));
    caption(LMDLabel13, T("Step2Step2Lbl"));
    swfGroup->setTitle(T("Step2SelPlStyleGrp"));
    buttonsGroup->setTitle(T("Step2SelOptUWantGrp"));
    PlayBtnCheck->setText(T("Step2PlayBtnChck"));
    PauseBtnCheck->setText(T("Step2PauseBtnChck"));
    StopBtnCheck->setText(T("Step2StopBtnChck"));
    AutoStartCheck->setText(T("Step2AutoStartChck"));
    sampleGroup->setTitle(T("Step2SampleGrp"));
    MorePlayersUrl = T("Step2MorePlayersLblUrl");
    // The address and the caption are both escaped before going into the markup, so an `&` or `<`
    // in the catalogue becomes `&amp;` or `&lt;` and cannot break the link.
    LMDSimpleLabel1->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                 .arg(MorePlayersUrl.toHtmlEscaped(),
                                      LabelText(T("Step2MorePlayersLbl")).toHtmlEscaped()));
    LinkOptionsBtn->setText(T("Step2LinkOptionsBtn"));
    hint(LinkOptionsBtn, T("Step2LinkOptionsBtnHint"));
    hint(swfList, T("Step2swfListHint"));
    hint(imgHelp10, JoinCR(parts({"Step2SelOptimgHelpHint0", "Step2SelOptimgHelpHint1"}), 2));
    hint(imgHelp11, T("Step2PlayerStyleimgHelpHint"));
}

void TPlayerPage::SpreadOptions() {
    // The width is split into thirds. At the designed width of 400, t is 133: Pause sits at 133,
    // Stop and AutoStart at 256, and the help picture at 341, matching the designed places.
    // Widening the group to 600 moves them to 200, 390 and 475.
    const int t = buttonsGroup->width() / 3;
    PauseBtnCheck->move(t, PauseBtnCheck->y());
    StopBtnCheck->move(2 * t - 10, StopBtnCheck->y());
    AutoStartCheck->move(2 * t - 10, AutoStartCheck->y());
    imgHelp10->move(2 * t + 75, imgHelp10->y());
}

// Index 3: the generate group on the left, with the sample above the transcript on the right.
TGeneratePage::TGeneratePage() : TWizardPage(3) {
    BuildBanner(LMDLabel12, nullptr, &LMDLabel16);
    named(LMDLabel12, "LMDLabel12");
    named(LMDLabel16, "LMDLabel16");
    mainGroup3 = group(this, "mainGroup3", {8, 68, 250, 270});
    LMDLabel19 = label(mainGroup3, "LMDLabel19", {10, 22, 230, 130}, true);
    FileSettingsBtn = button(mainGroup3, "FileSettingsBtn", {10, 160, 110, kBtnH});
    GenerateBtn = button(mainGroup3, "GenerateBtn", {10, 192, 110, kBtnH});
    PreviewBtn = button(mainGroup3, "PreviewBtn", {128, 192, 90, kBtnH});
    imgHelp3 = helpImage(mainGroup3, "imgHelp3", {222, 194});
    GenerateProgress = named(new QProgressBar(mainGroup3), "GenerateProgress");
    GenerateProgress->setGeometry(10, 228, 230, 22);
    // The bar runs from 0 to 100 and starts empty.
    GenerateProgress->setRange(0, 100);
    GenerateProgress->setValue(0);
    // the sample keeps room for the player; the transcript box goes under it
    LMDGroupBox12 = group(this, "LMDGroupBox12", {266, 68, 336, 150});
    WB3 = named(new TSampleBrowser(LMDGroupBox12), "WB3");
    WB3->setGeometry(10, 22, 316, 118);
    TranscriptGroup = group(this, "TranscriptGroup", {266, 222, 336, 116});
    TranscriptMemo = named(new QPlainTextEdit(TranscriptGroup), "TranscriptMemo");
    TranscriptMemo->setGeometry(10, 22, 316, 84);
    // Tab moves the focus on instead of typing a tab into the transcript.
    TranscriptMemo->setTabChangesFocus(true);
    BuildBottomBar();
}

void TGeneratePage::LoadTexts(const TTextCatalogue& cat) {
    TWizardPage::LoadTexts(cat);
    const auto T = StringsOf(cat);
    const auto parts = PartsOf(cat);
    caption(LMDLabel12, T("Step3GenPreviewLbl"));
    caption(LMDLabel16, T("Step3Step3Lbl"));
    mainGroup3->setTitle(T("Step3Gen&PrevGrp"));
    LMDGroupBox12->setTitle(T("Step3SampleGrp"));
    FileSettingsBtn->setText(T("Step3FileSettingsBtn"));
    GenerateBtn->setText(T("Step3GenerateBtn"));
    PreviewBtn->setText(T("Step3PreviewBtn"));
    caption(LMDLabel19, JoinCR(parts({"Step3CongatulLbl0", "Step3CongatulLbl1"}), 2));
    hint(imgHelp3, T("Step3PreviewimgHelpHint0"));
    TranscriptGroup->setTitle(T("Step3TranscriptLbl"));
    // The box has no label of its own, so it borrows the group's caption as the name read out for
    // it.
    TranscriptMemo->setAccessibleName(LabelText(T("Step3TranscriptLbl")));
    hint(TranscriptMemo, T("Step3TranscriptHint"));
    // The hint also shows inside the box while the transcript is empty.
    TranscriptMemo->setPlaceholderText(DisplayText(T("Step3TranscriptHint")));
}
